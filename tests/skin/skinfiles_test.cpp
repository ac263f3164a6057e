// Finding a skin: the skins folder from the environment, the resolution of a
// skin choice, loading an installed skin, and the built-in default skin.
#include "skin/skinfiles.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/skin/skinfixture.h"

namespace {

// Sets or unsets an environment variable for one test, restoring it after.
class EnvVar {
public:
    // Saves any current value before changing it, so the destructor can restore it; a null value
    // unsets the variable.
    EnvVar(const char* name, const char* value) : name(name) {
        // The value is copied into a string because a later setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was unset when the object was made.
    ~EnvVar() {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name string must outlive the object; every caller here
    // passes a literal.
    const char* name;
    std::optional<std::string> saved;
};

struct FolderCase {
    const char* name;
    const char* xdgDataHome;  // null: unset
    // Null here unsets HOME as well.
    const char* home;
    const char* folder;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SkinsFolder : public ::testing::TestWithParam<FolderCase> {};

// For example, XDG_DATA_HOME "/d" gives "/d/brelko/skins". The relative "d" is passed over for
// HOME's "/h/.local/share/brelko/skins". With neither variable set, or both empty, the result is
// "".
TEST_P(SkinsFolder, FollowsTheDataDirectoryConvention) {
    const FolderCase& c = GetParam();
    EnvVar data("XDG_DATA_HOME", c.xdgDataHome);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(skinsFolder(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(Skin, SkinsFolder,
                         ::testing::Values(FolderCase{"DataHome", "/d", "/h", "/d/brelko/skins"},
                                           FolderCase{"HomeWithoutDataHome", nullptr, "/h",
                                                      "/h/.local/share/brelko/skins"},
                                           FolderCase{"RelativeDataHomeIgnored", "d", "/h",
                                                      "/h/.local/share/brelko/skins"},
                                           FolderCase{"Neither", nullptr, nullptr, ""},
                                           FolderCase{"EmptyHome", "", "", ""}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                             // Names each instance after its case, not its index.
                             return std::string(info.param.name);
                         });

// The working directory is the fixture's; the skins folder lies inside it.
class SkinChoice : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // The working directory is the fixture's temporary directory, so the skins folder under it
        // is removed with it.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        work = cwd;
        data.emplace("XDG_DATA_HOME", (work + "/data").c_str());
        folder = work + "/data/brelko/skins";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Restores XDG_DATA_HOME before the base TearDown leaves and removes the directory it
        // pointed into.
        data.reset();
        SkinTest::TearDown();
    }

    std::string work, folder;
    // Optional because the value depends on the working directory, which is known only in SetUp.
    std::optional<EnvVar> data;
};

TEST_F(SkinChoice, ResolvesNamesToTheWorkingDirectoryThenTheSkinsFolder) {
    mkdir("res/both", 0755);
    mkdir((folder + "/both").c_str(), 0755);
    mkdir((folder + "/installed").c_str(), 0755);
    std::ofstream("res/file");  // not a directory: the folder is asked next
    mkdir((folder + "/file").c_str(), 0755);
    const struct {
        const char* choice;
        std::string dir;
    } cases[] = {
        {"both", "res/both"},       {"installed", folder + "/installed"},
        {"file", folder + "/file"}, {"nowhere", "res/nowhere"},
        {"some/dir", "some/dir"},   {"/abs/dir", "/abs/dir"},
        {"./both", "./both"},
    };
    // "both" exists in both places and res/ wins. "file" is a plain file in res/, so the skins
    // folder's directory is taken. An unknown name still maps to res/. A choice holding a slash is
    // returned unchanged.
    for (const auto& c : cases) EXPECT_EQ(resolveSkinDir(c.choice), c.dir) << c.choice;
}

TEST_F(SkinChoice, ResolvesNamesAmongTheInstalledSkinsLast) {
    const std::string shipped = work + "/shipped";
    mkdir(shipped.c_str(), 0755);
    for (const char* name : {"ours", "both", "local"}) mkdir((shipped + "/" + name).c_str(), 0755);
    mkdir((folder + "/both").c_str(), 0755);
    mkdir("res/local", 0755);
    const struct {
        const char* choice;
        std::string dir;
    } cases[] = {
        {"ours", shipped + "/ours"},
        {"both", folder + "/both"},
        {"local", "res/local"},
        {"nowhere", "res/nowhere"},
    };
    // Taken together, the expected results imply this order: res/, then the skins folder, then the
    // given shipped directory. A name found nowhere still falls back to res/.
    for (const auto& c : cases) EXPECT_EQ(resolveSkinDir(c.choice, shipped), c.dir) << c.choice;
}

TEST_F(SkinChoice, LoadsAnInstalledSkinFromTheSkinsFolder) {
    writeProbeSkin(folder + "/mine");
    loadSkin("mine");
    std::string expected = "loading mine\n";
    for (const char* file : kSheetFiles)
        expected += "loading " + folder + "/mine/" + file + "\n0\n";
    // Expects one line for the skin name, then each sheet's full path in the skins folder followed
    // by "0".
    EXPECT_EQ(loadOutput, expected);
    EXPECT_EQ(skin->sheets().colorNormal, 0x00FF00u);  // the probe skin's PLEDIT.TXT
}

TEST(BuiltinSkin, HoldsEveryFileOfTheDefaultSkin) {
    for (const char* file : kSheetFiles) {
        std::ifstream in(std::string(BRELKO_SOURCE_DIR "/res/winamp/") + file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_FALSE(bytes.empty()) << file;
        // Each built-in file must match the committed default skin byte for byte. Names outside
        // kSheetFiles, such as lowercase "main.png" or "", give an empty view.
        EXPECT_EQ(builtinSkinFile(file), bytes) << file;
    }
    EXPECT_NE(builtinSkinFile("PLEDIT.TXT").find("[Text]"), std::string_view::npos);
    EXPECT_TRUE(builtinSkinFile("main.png").empty());
    EXPECT_TRUE(builtinSkinFile("").empty());
}

}  // namespace
