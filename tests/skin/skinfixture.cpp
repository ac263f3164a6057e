// The skin tests' fixture (see skinfixture.h).
#include "tests/skin/skinfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "config/log.h"
#include "display/nulloutput.h"

void SkinTest::SetUp() {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousDir = cwd;
    char pattern[] = "/tmp/skintest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    workDir = pattern;
    ASSERT_EQ(chdir(workDir.c_str()), 0);
    mkdir("res", 0755);
    // No device: frames stay in the back buffer where the tests read them.
    canvas = std::make_unique<Canvas>(std::make_unique<NullOutput>());
    graphics = std::make_unique<Graphics>(canvas.get());
}

void SkinTest::TearDown() {
    skin.reset();
    graphics.reset();
    {
        LogCapture quiet;  // the canvas's closing lines
        canvas.reset();
    }
    if (!previousDir.empty()) {
        EXPECT_EQ(chdir(previousDir.c_str()), 0);
    }
    if (!workDir.empty()) std::filesystem::remove_all(workDir);
}

int SkinTest::loadSkin(const std::string& name) {
    skin = std::make_unique<SkinManager>();
    LogCapture capture;
    const int result = skin->load(name.c_str(), graphics.get());
    loadOutput = capture.out();
    return result;
}
