// brelko-skin run as a user would: classic archives generated from our own
// art and from probe pixels are imported, the imported skin is loaded and
// drawn, and every sprite on screen is compared with the place its classic
// sprite has in the classic sheets. Hostile archives are refused with one
// line and leave nothing behind; a single bad sheet comes from the built-in
// skin. Also: listing, replacing, naming and previewing; and the classic
// layout drawn from the archive's own sheets, pixel for pixel.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "config/log.h"
#include "display/fboutput.h"
#include "display/nulloutput.h"
#include "skin/layout.h"
#include "skin/skinfiles.h"
#include "tests/skin/classicskin.h"
#include "tests/skin/skinfixture.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct ToolRun {
    int status;
    std::string out, err;
};

// The working directory is the fixture's; the skins folder lies inside it.
class ClassicImport : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        work = fs::current_path().string();
        previousData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
        folder = work + "/data/brelko/skins";
    }
    void TearDown() override {
        if (previousData.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", previousData.c_str(), 1);
        SkinTest::TearDown();
    }

    // brelko-skin with `args` (quoted by the caller where needed).
    ToolRun tool(const std::string& args) {
        const int raw = std::system(
            (std::string(BRELKO_SKIN_TOOL) + " " + args + " >out.txt 2>err.txt").c_str());
        ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile("out.txt"),
                    readFile("err.txt")};
        fs::remove("out.txt");
        fs::remove("err.txt");
        return run;
    }

    // Everything in the skins folder, hidden entries included.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string work, folder, previousData;
};

// --- Round trip --------------------------------------------------------------

struct Recipe {
    const char* name;
    bool ourArt;  // our default art, tinted; else probe pixels
};
void PrintTo(const Recipe& r, std::ostream* os) { *os << r.name; }

// Our art: mixed-case names in a folder, BMPs of 24 bits, 8-bit palettes and
// RLE8, NUMBERS instead of NUMS_EX, no PLAYPAUS, a damaged earlier namesake
// of MAIN, a PLEDIT.TXT as Winamp writes it, and entries to ignore.
std::vector<ZipEntry> ourArtArchive(const ClassicSkin& c) {
    const std::string dir = "Brelko Tint/";
    auto bmp8 = [&](Classic s) { return encodeBmp(c.at(s), {8}); };
    return {
        {dir + "MAIN.BMP", "an earlier namesake that does not decode"},
        {dir + "Main.bmp", encodeBmp(c.at(cMAIN))},
        {dir + "TitleBar.bmp", bmp8(cTITLEBAR)},
        {dir + "cbuttons.BMP", encodeBmp(c.at(cCBUTTONS), {8, true})},
        {dir + "POSBAR.bmp", encodeBmp(c.at(cPOSBAR))},
        {dir + "Volume.Bmp", bmp8(cVOLUME)},
        {dir + "NUMBERS.BMP", bmp8(cNUMBERS)},
        {dir + "text.bmp", bmp8(cTEXT)},
        {dir + "MONOSTER.bmp", bmp8(cMONOSTER)},
        {dir + "ShufRep.bmp", bmp8(cSHUFREP)},
        {dir + "PLEDIT.BMP", bmp8(cPLEDIT)},
        {dir + "pledit.TXT",
         "[text]\r\nNormal=#00FF00\r\ncurrent= \"#FFFFFF\"\r\nNormalBG=#000000\t= list\r\n"},
        {dir + "readme.txt", "made from brelko's own art"},
        {dir + "extra/PLAYPAUS.BMP", encodeBmp(c.at(cPLAYPAUS))},  // two folders down
    };
}

// Probe pixels: flat upper-case names, all sheets, 24-bit BMPs; NUMS_EX wins
// over NUMBERS.
std::vector<ZipEntry> probeArchive(const ClassicSkin& c) {
    std::vector<ZipEntry> entries;
    for (const auto& [sheet, image] : c)
        entries.push_back({std::string(classicName(sheet)) + ".BMP", encodeBmp(image)});
    return entries;
}

struct Region {
    const Image* sheet;
    int x, y, w, h;  // in the sheet
    int dstX, dstY;  // on screen
    const char* what;
};

// The canvas shows exactly the sheet's pixels (as the canvas packs them).
::testing::AssertionResult shows(const Canvas& canvas, const Region& r) {
    for (int y = 0; y < r.h; y++) {
        for (int x = 0; x < r.w; x++) {
            const unsigned char* rgb = r.sheet->at(r.x + x, r.y + y);
            unsigned char packed[3];
            Canvas::pack(packed, rgb[0], rgb[1], rgb[2]);
            const unsigned char* shown =
                canvas.getBuffer() + (r.dstY + y) * canvas.rowBytes() + (r.dstX + x) * 3;
            if (!std::equal(packed, packed + 3, shown))
                return ::testing::AssertionFailure()
                       << r.what << ": (" << r.dstX + x << "," << r.dstY + y
                       << ") is not sheet pixel (" << r.x + x << "," << r.y + y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The title bar's rows 0..13: the classic bar's first S columns, then its
// columns from S + 35 on, for some S that keeps the window buttons whole.
::testing::AssertionResult showsCutTitleBar(const Canvas& canvas, const Image& bar) {
    for (int cut = 0; cut <= 209; cut++) {
        if (shows(canvas, {&bar, 27, 0, cut, 14, 0, 0, ""}) &&
            shows(canvas, {&bar, 27 + cut + 35, 0, 240 - cut, 14, cut, 0, ""}))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the title bar is no cut of the classic one";
}

// Each seek bar column within the colours of the classic columns it was
// resampled from: true of any sound resampling, false for a bar cut, shifted
// or stretched the wrong way.
::testing::AssertionResult showsResampledBar(const Canvas& canvas, const Image& bar, int from,
                                             int to) {
    for (int j = from; j < to; j++) {
        for (int y = 0; y < 10; y++) {
            const unsigned char* p =
                canvas.getBuffer() + (72 + y) * Canvas::ROW_BYTES + (16 + j) * 3;
            const int pixel = p[0] | p[1] << 8 | (p[2] & 3) << 16;
            const int shown[3] = {pixel >> 12, pixel >> 6 & 63, pixel & 63};
            for (int k = 0; k < 3; k++) {
                int low = 255, high = 0;
                for (int i = j * 248 / 212; i < ((j + 1) * 248 + 211) / 212; i++) {
                    low = std::min<int>(low, bar.at(i, y)[k]);
                    high = std::max<int>(high, bar.at(i, y)[k]);
                }
                if (shown[k] < low >> 2 || shown[k] > high >> 2)
                    return ::testing::AssertionFailure() << "seek bar column " << j << " row " << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class RoundTrip : public ClassicImport, public ::testing::WithParamInterface<Recipe> {};

TEST_P(RoundTrip, EverySpriteComesFromItsClassicPlace) {
    const Recipe& recipe = GetParam();
    const ClassicSkin c = recipe.ourArt ? classicFromDefaultSkin() : classicProbe();
    writeFile("Brelko Tint.wsz", zipArchive(recipe.ourArt ? ourArtArchive(c) : probeArchive(c)));
    const std::string name = recipe.ourArt ? "Brelko Tint" : "probe";
    const ToolRun run =
        tool(recipe.ourArt ? "import 'Brelko Tint.wsz'" : "import 'Brelko Tint.wsz' probe");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string installed = "installed " + name + " in " + folder + "/" + name + "\n";
    EXPECT_EQ(run.out, recipe.ourArt ? "PLAYPAUS.PNG taken from the built-in skin\n" + installed
                                     : installed);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{name});

    loadSkin(name);
    EXPECT_EQ(loadOutput.find("taken from"), std::string::npos) << loadOutput;

    const Image playpaus = recipe.ourArt ? builtinSheet("PLAYPAUS.PNG") : c.at(cPLAYPAUS);
    const Image& main = c.at(cMAIN);
    const Image& title = c.at(cTITLEBAR);
    const Image& pos = c.at(cPOSBAR);
    const Image& volume = c.at(cVOLUME);
    const Image& nums = c.at(recipe.ourArt ? cNUMBERS : cNUMS_EX);
    const Image& text = c.at(cTEXT);
    const Image& mono = c.at(cMONOSTER);
    const Image& buttons = c.at(cCBUTTONS);
    const Image& shufrep = c.at(cSHUFREP);
    std::vector<Region> minus = {{&nums, 99, 0, 9, 13, 31, 26, "minus sign"}};
    if (recipe.ourArt) {  // NUMBERS: the blank cell with the middle bar of the "2"
        minus = {{&nums, 90, 0, 9, 6, 31, 26, "minus sign above the bar"},
                 {&nums, 90, 6, 2, 1, 31, 32, "minus sign left of the bar"},
                 {&nums, 20, 6, 5, 1, 33, 32, "minus bar"},
                 {&nums, 97, 6, 2, 1, 38, 32, "minus sign right of the bar"},
                 {&nums, 90, 7, 9, 6, 31, 33, "minus sign below the bar"}};
    }

    const struct {
        const char* what;
        std::function<void()> draw;
        std::vector<Region> regions;
        std::function<::testing::AssertionResult()> alsoShows = nullptr;
    } steps[] = {
        {"background",
         [&] { skin->drawMain(); },
         {
             // MAIN's regions moved with the controls drawn over them.
             {&main, 0, 14, 236, 1, 0, 14, "title bar row 14, from MAIN"},
             {&main, 271, 14, 4, 1, 236, 14, "title bar row 14, right end"},
             {&main, 0, 15, 10, 101, 0, 15, "left frame"},
             {&main, 271, 15, 4, 101, 236, 15, "right frame"},
             {&main, 36, 24, 33, 17, 29, 24, "sign and minutes"},
             {&main, 69, 24, 31, 17, 63, 24, "colon and seconds"},
             {&main, 105, 23, 126, 15, 96, 22, "text box"},
             {&main, 257, 23, 14, 15, 222, 22, "text box end"},
             {&main, 105, 39, 46, 15, 99, 39, "kbps"},
             {&main, 151, 39, 30, 15, 146, 39, "kHz"},
             {&main, 212, 39, 60, 15, 176, 39, "mono and stereo"},
             {&main, 105, 55, 72, 15, 68, 55, "volume frame"},
             {&main, 158, 70, 114, 15, 122, 70, "seek groove end"},
             {&main, 13, 86, 123, 23, 12, 86, "transport area"},
             {&main, 162, 104, 80, 5, 156, 103, "below shuffle and repeat"},
             {&title, 304, 0, 8, 43, 10, 22, "clutter bar"},
             // Classic button rings around our cut-down buttons.
             {&shufrep, 28, 0, 46, 15, 158, 88, "shuffle ring"},
             {&shufrep, 0, 0, 28, 15, 204, 88, "repeat ring"},
             {&shufrep, 0, 61, 46, 12, 185, 58, "EQ and PL rings"},
         },
         [&] { return showsCutTitleBar(*canvas, title); }},
        {"song information",
         [&] {
             skin->setSongInfo(278, "B@", 44, 320, true);
             skin->setStatus(1, false, false);
             skin->drawTitle();
         },
         {
             {&playpaus, 0, 0, 9, 9, 20, 28, "playing"},
             {&text, 65, 6, 4, 6, 102, 26, "("},
             {&text, 0, 6, 4, 6, 107, 26, "length 0"},
             {&text, 20, 6, 4, 6, 112, 26, "length 4"},
             {&text, 60, 6, 4, 6, 117, 26, ":"},
             {&text, 15, 6, 4, 6, 122, 26, "length 3"},
             {&text, 40, 6, 4, 6, 127, 26, "length 8"},
             {&text, 70, 6, 4, 6, 132, 26, ")"},
             {&text, 15, 6, 4, 6, 105, 43, "kbps 3"},
             {&text, 10, 6, 4, 6, 110, 43, "kbps 2"},
             {&text, 0, 6, 4, 6, 115, 43, "kbps 0"},
             {&text, 20, 6, 4, 6, 151, 43, "kHz 4"},
             {&text, 20, 6, 4, 6, 156, 43, "kHz 4"},
             {&text, 5, 0, 5, 6, 142, 26, "title B"},
             {&text, 135, 0, 5, 6, 147, 26, "title @"},
             {&mono, 29, 12, 27, 12, 176, 41, "mono, unlit"},
             {&mono, 55, 12, 1, 12, 203, 41, "mono's spare column"},
             {&mono, 0, 0, 29, 12, 204, 41, "stereo, lit"},
         }},
        {"seek bar and time",
         [&] { skin->drawProgresBar(205); },
         {
             {&pos, 248, 0, 29, 10, 150, 72, "thumb"},
             {&pos, 276, 0, 1, 10, 179, 72, "thumb's last column again"},
             {&nums, 90, 0, 9, 13, 31, 26, "blank sign"},
             {&nums, 0, 0, 9, 13, 41, 26, "minutes 0"},
             {&nums, 27, 0, 9, 13, 53, 26, "minutes 3"},
             {&nums, 18, 0, 9, 13, 72, 26, "seconds 2"},
             {&nums, 45, 0, 9, 13, 84, 26, "seconds 5"},
         },
         [&] {
             const auto left = showsResampledBar(*canvas, pos, 0, 150 - 16);
             return left ? showsResampledBar(*canvas, pos, 180 - 16, 212) : left;
         }},
        {"held thumb, remaining time",
         [&] {
             MainState state = skin->state();
             state.timeMode = 1;
             state.progressDragging = true;
             state.progressX = 100;
             skin->setState(state);
             skin->drawProgresBar(205);
         },
         {
             {&pos, 278, 0, 29, 10, 85, 72, "held thumb"},
             {&pos, 306, 0, 1, 10, 114, 72, "held thumb's last column again"},
             {&nums, 9, 0, 9, 13, 53, 26, "minutes 1"},
             {&nums, 9, 0, 9, 13, 72, 26, "seconds 1"},
             {&nums, 27, 0, 9, 13, 84, 26, "seconds 3"},
         }},
        {"minus sign", [] {}, minus},
        {"volume",
         [&] {
             skin->setVolume(60);
             skin->drawVolume();
         },
         {
             {&volume, 0, 287, 38, 10, 70, 59, "strip 19"},
             {&volume, 15, 423, 14, 10, 108, 59, "thumb"},
         }},
        {"held volume thumb",
         [&] {
             MainState state = skin->state();
             state.volumePressed = true;
             skin->setState(state);
             skin->drawVolume();
         },
         {{&volume, 0, 423, 14, 10, 108, 59, "held thumb"}}},
        {"buttons",
         [&] { skin->drawControl(); },
         {
             {&buttons, 0, 0, 114, 18, 15, 88, "transport"},
             {&shufrep, 29, 1, 45, 13, 159, 89, "shuffle"},
             {&shufrep, 1, 1, 27, 13, 205, 89, "repeat"},
         }},
        {"held and toggled buttons",
         [&] {
             MainState state = skin->state();
             state.controlBtnPressed = true;
             state.controlBtnIndex = 2;
             state.shuffle = true;
             state.repeatPressed = true;
             skin->setState(state);
             skin->drawControl();
         },
         {
             {&buttons, 46, 18, 22, 18, 61, 88, "held pause"},
             {&shufrep, 29, 31, 45, 13, 159, 89, "shuffle on"},
             {&shufrep, 1, 16, 27, 13, 205, 89, "repeat held"},
         }},
        {"EQ and PL",
         [&] { skin->drawEqpl(); },
         {
             {&shufrep, 1, 62, 21, 10, 186, 59, "EQ"},
             {&shufrep, 23, 74, 21, 10, 208, 59, "PL, lit while the playlist shows"},
         }},
    };
    for (const auto& step : steps) {
        step.draw();
        for (const Region& r : step.regions) EXPECT_TRUE(shows(*canvas, r)) << step.what;
        if (step.alsoShows) {
            EXPECT_TRUE(step.alsoShows()) << step.what;
        }
    }

    if (recipe.ourArt) {  // PLEDIT.TXT's colours, the missing one from the built-in skin
        EXPECT_EQ(skin->sheets().colorNormal, 0x00FF00u);
        EXPECT_EQ(skin->sheets().colorCurrent, 0xFFFFFFu);
        EXPECT_EQ(skin->sheets().colorNormalBG, 0x000000u);
        EXPECT_EQ(skin->sheets().colorSelectedBG, 0x183A36u);
    }
}

INSTANTIATE_TEST_SUITE_P(Skin, RoundTrip,
                         ::testing::Values(Recipe{"OurArt", true}, Recipe{"ProbePixels", false}),
                         [](const ::testing::TestParamInfo<Recipe>& info) {
                             return std::string(info.param.name);
                         });

// --- Hostile and damaged archives ------------------------------------------

// A complete probe skin, with `changes` applied: entries replaced by name or
// added.
std::string probeWith(std::vector<ZipEntry> changes) {
    std::vector<ZipEntry> entries = probeArchive(classicProbe());
    for (ZipEntry& change : changes) {
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const ZipEntry& e) { return e.name == change.name; });
        if (same != entries.end())
            *same = std::move(change);
        else
            entries.push_back(std::move(change));
    }
    return zipArchive(entries);
}

// Little-endian 32-bit value written over `bytes` at `at`.
std::string with32(std::string bytes, size_t at, unsigned value) {
    const char le[4] = {char(value & 255), char(value >> 8 & 255), char(value >> 16 & 255),
                        char(value >> 24 & 255)};
    return bytes.replace(at, 4, le, 4);  // throws rather than writes past a short fixture
}

// An archive whose first entry, MAIN.BMP, holds 9 MB but whose headers
// (local and central) claim 100 bytes.
std::string lyingSize() {
    std::string zip = zipArchive({{"MAIN.BMP", std::string(9u << 20, '\0')}});
    zip = with32(zip, 22, 100);
    return with32(zip, zip.find("PK\x01\x02") + 24, 100);
}

struct Hostile {
    const char* name;
    std::function<std::string()> archive;
    const char* reason;   // in the one error line, or in a note when a sheet is taken instead
    const char* builtin;  // the sheet taken from the built-in skin; null: the import fails
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileArchive : public ClassicImport, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileArchive, IsRefusedOrLosesOnlyTheBadSheet) {
    const Hostile& h = GetParam();
    writeFile("hostile.wsz", h.archive());
    const ToolRun run = tool("import hostile.wsz");
    if (h.builtin == nullptr) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("brelko-skin: hostile.wsz: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(h.reason), std::string::npos) << run.err;
        EXPECT_EQ(folderEntries(), std::vector<std::string>{});
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(h.reason), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string(h.builtin) + " taken from the built-in skin\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(readFile(folder + "/hostile/" + h.builtin), builtinSkinFile(h.builtin));
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"hostile"});
    }
    // Nothing of the archive lands anywhere else.
    std::vector<std::string> outside;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        const std::string path = entry.path().string();
        if (path.rfind(folder, 0) != 0 && path != work + "/hostile.wsz" && path != work + "/res" &&
            path.rfind(work + "/data", 0) != 0)
            outside.push_back(path);
    }
    EXPECT_EQ(outside, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("/tmp/evil.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Skin, HostileArchive,
    ::testing::Values(
        Hostile{"NotAZip", [] { return std::string("PK but no zip"); }, "not a zip archive",
                nullptr},
        Hostile{"Truncated",
                [] {
                    const std::string zip = probeWith({});
                    return zip.substr(0, zip.size() / 2);
                },
                "not a zip archive", nullptr},
        Hostile{"DotDot",
                [] {
                    return probeWith({{"../evil.bmp", "x"}});
                },
                "climbs out", nullptr},
        Hostile{"DotDotBackslashes",
                [] {
                    return probeWith({{"skin\\..\\..\\evil.bmp", "x"}});
                },
                "climbs out", nullptr},
        Hostile{"Absolute",
                [] {
                    return probeWith({{"/tmp/evil.bmp", "x"}});
                },
                "absolute name", nullptr},
        Hostile{"DriveLetter",
                [] {
                    return probeWith({{"C:\\evil.bmp", "x"}});
                },
                "absolute name", nullptr},
        Hostile{"Symlink",
                [] {
                    return probeWith({{"TEXT.BMP", "/etc/passwd", true}});
                },
                "symbolic link", nullptr},
        Hostile{"HugeEntry",
                [] {
                    return probeWith({{"MAIN.BMP", std::string(9u << 20, 'x')}});
                },
                "over 8 MB", nullptr},
        Hostile{"HugeTotal",
                [] {
                    // Nine entries whose central directory claims 8 MB each.
                    std::vector<ZipEntry> junk;
                    for (int i = 0; i < 9; i++) junk.push_back({"junk" + std::to_string(i), "x"});
                    std::string zip = zipArchive(junk);
                    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
                         at = zip.find("PK\x01\x02", at + 4))
                        zip = with32(zip, at + 24, 8u << 20);
                    return zip;
                },
                "more than 64 MB", nullptr},
        Hostile{"LyingSize", lyingSize, "unpacks to more than its limit", nullptr},
        Hostile{"TooManyEntries",
                [] {
                    std::vector<ZipEntry> many;
                    for (int i = 0; i < 1025; i++) many.push_back({"f" + std::to_string(i), ""});
                    return zipArchive(many);
                },
                "more than 1024 entries", nullptr},
        Hostile{"NoSheets",
                [] {
                    return zipArchive({{"readme.txt", "hello"}});
                },
                "no classic skin sheet", nullptr},
        // One bad sheet: that sheet is the built-in one.
        Hostile{"TruncatedBmp",
                [] {
                    const std::string bmp = encodeBmp(classicProbe().at(cMAIN));
                    return probeWith({{"MAIN.BMP", bmp.substr(0, bmp.size() / 2)}});
                },
                "MAIN.BMP: truncated", "MAIN.PNG"},
        Hostile{"AbsurdBmp",
                [] {
                    const std::string bmp = encodeBmp(classicProbe().at(cTEXT));
                    return probeWith({{"TEXT.BMP", with32(with32(bmp, 18, 30000), 22, 30000)}});
                },
                "TEXT.BMP: BMP of 30000 x 30000 pixels is too large", "TEXT.PNG"},
        Hostile{"MalformedBmp",
                [] {
                    return probeWith({{"CBUTTONS.BMP", "BM\x01\x02"}});
                },
                "CBUTTONS.BMP: not a BMP", "CBUTTONS.PNG"},
        Hostile{"NotAPicture",
                [] {
                    return probeWith({{"VOLUME.BMP", "GIF89a..."}});
                },
                "VOLUME.BMP: neither a BMP nor a PNG", "VOLUME.PNG"},
        Hostile{"DamagedEntry",
                [] {
                    // MAIN.BMP first, its compressed bytes disturbed.
                    std::vector<ZipEntry> entries = probeArchive(classicProbe());
                    std::string zip = zipArchive(entries);
                    zip[200] = char(zip[200] ^ 0x55);
                    return zip;
                },
                "MAIN.BMP: ", "MAIN.PNG"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// --- The classic layout: the archive's own sheets -------------------------------

// The screen `screen` (xrgb8888, `width` pixels a row) shows every pixel of
// the region `scale` x `scale` times where `placed` puts the frame.
::testing::AssertionResult showsScaled(const std::string& screen, int width,
                                       const FramebufferLayout& placed, const Region& r) {
    for (int y = 0; y < r.h; y++) {
        for (int x = 0; x < r.w; x++) {
            const unsigned char* rgb = r.sheet->at(r.x + x, r.y + y);
            unsigned char packed[3], want[4];
            Canvas::pack(packed, rgb[0], rgb[1], rgb[2]);
            convertPixels(PixelFormat::Xrgb8888, packed, 1, want);
            int left, top;
            placed.toScreen(r.dstX + x, r.dstY + y, left, top);
            for (int dy = 0; dy < placed.scale; dy++)
                for (int dx = 0; dx < placed.scale; dx++) {
                    const size_t at = (size_t(top + dy) * width + left + dx) * 4;
                    if (screen.compare(at, 4, reinterpret_cast<const char*>(want), 4) != 0)
                        return ::testing::AssertionFailure()
                               << r.what << ": screen (" << left + dx << "," << top + dy
                               << ") is not sheet pixel (" << r.x + x << "," << r.y + y << ")";
                }
        }
    }
    return ::testing::AssertionSuccess();
}

// Probe pixels, every classic sheet but VOLUME: the classic layout shows
// MAIN, TITLEBAR, CBUTTONS and POSBAR exactly as the archive has them, at
// their classic places, on the canvas and on an 800 x 480 screen at scale 2
// (each pixel doubled); the missing VOLUME is the built-in classic art.
TEST_F(ClassicImport, TheClassicLayoutDrawsTheArchivesOwnSheets) {
    ClassicSkin c = classicProbe();
    c.erase(cVOLUME);
    writeFile("probe.wsz", zipArchive(probeArchive(c)));
    ASSERT_EQ(tool("import probe.wsz").status, 0);
    EXPECT_TRUE(fs::is_regular_file(folder + "/probe/classic/MAIN.PNG"));
    EXPECT_FALSE(fs::exists(folder + "/probe/classic/VOLUME.PNG"));

    LogCapture quiet;  // the skin's loading and the canvas's closing lines
    const Layout layout = layoutForCanvas(275, 240);
    Canvas frame(std::make_unique<NullOutput>(), layout.width, layout.height);
    Graphics g(&frame);
    SkinManager classic;
    classic.setLayout(layout);
    classic.load("probe", &g);
    // Playing from the start, volume 0, the play button held.
    classic.setSongInfo(300, "PROBE", 44, 128, true);
    classic.setStatus(1, false, false);
    classic.setVolume(0);
    MainState held = classic.state();
    held.controlBtnPressed = true;
    held.controlBtnIndex = 1;
    classic.setState(held);

    const Image& main = c.at(cMAIN);
    const Image& title = c.at(cTITLEBAR);
    const Image& buttons = c.at(cCBUTTONS);
    const Image& pos = c.at(cPOSBAR);
    const Image volume = builtinSheet("classic/VOLUME.PNG");

    // The same frames on a screen of their own, scaled.
    FramebufferLayout placed;
    placed.width = 800;
    placed.height = 480;
    placed.stride = placed.width * 4;
    placed.format = PixelFormat::Xrgb8888;
    std::string error;
    ASSERT_TRUE(fitFrame(placed, 2, error)) << error;
    ASSERT_EQ(placed.frameWidth, layout.width);
    ASSERT_EQ(placed.frameHeight, layout.height);
    ASSERT_EQ(placed.scale, 2);
    const int fd = open("screen", O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    FramebufferOutput output(fd, placed, FramebufferOutput::Write);
    // Each region as drawn on the canvas and on the screen.
    auto check = [&](const std::vector<Region>& regions) {
        ASSERT_TRUE(output.present(frame.getBuffer()));
        const std::string screen = readFile("screen");
        ASSERT_EQ(screen.size(), size_t(placed.stride) * placed.height);
        for (const Region& r : regions) {
            EXPECT_TRUE(shows(frame, r));
            EXPECT_TRUE(showsScaled(screen, placed.width, placed, r));
        }
    };

    classic.drawMain();
    // Rows 14 on of MAIN: the title bar lies over the rest.
    check({{&main, 0, 14, 275, 102, 0, 14, "MAIN"}, {&title, 27, 0, 275, 14, 0, 0, "TITLEBAR"}});
    classic.drawControl();
    classic.drawProgresBar(0);
    classic.drawVolume();
    check({
        {&buttons, 0, 0, 39 - 16, 18, 16, 88, "previous"},
        {&buttons, 23, 18, 23, 18, 39, 88, "play, held"},
        {&buttons, 46, 0, 68, 18, 62, 88, "pause, stop, next"},
        {&pos, 248, 0, 29, 10, 16, 72, "seek thumb at the start"},
        {&pos, 29, 0, 248 - 29, 10, 16 + 29, 72, "seek bar right of the thumb"},
        {&volume, 15, 422, 14, 11, 107, 58, "volume thumb at silence, built in"},
        {&volume, 14, 0, 68 - 14, 13, 107 + 14, 57, "silent strip right of it, built in"},
    });
}

// --- The folder: names, listing, replacing, previews ---------------------------

TEST_F(ClassicImport, NamesListsAndReplacesSkins) {
    writeFile("first.wsz", probeWith({}));
    writeFile("second.zip", zipArchive(ourArtArchive(classicFromDefaultSkin())));
    ASSERT_EQ(tool("import first.wsz").status, 0);
    ASSERT_EQ(tool("import second.zip 'my skin'").status, 0);
    fs::create_directories(folder + "/.import-leftover");  // hidden: not listed
    writeFile(folder + "/notes.txt", "");                  // not a directory: not listed
    EXPECT_EQ(tool("list").out, "first\nmy skin\n");

    // The same name again: the new skin replaces the old one whole.
    const std::string before = readFile(folder + "/first/MAIN.PNG");
    const ToolRun again = tool("import second.zip first");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(folder + "/first/MAIN.PNG"), readFile(folder + "/my skin/MAIN.PNG"));
    EXPECT_NE(readFile(folder + "/first/MAIN.PNG"), before);
    EXPECT_EQ(folderEntries(),
              (std::vector<std::string>{".import-leftover", "first", "my skin", "notes.txt"}));

    const struct {
        const char* args;
        const char* error;
    } refused[] = {
        {"import first.wsz ../up", "brelko-skin: skin name \"../up\" holds a \"/\"\n"},
        {"import first.wsz .hidden", "brelko-skin: skin name \".hidden\" starts with \".\"\n"},
        {"import missing.wsz", "brelko-skin: missing.wsz: No such file or directory\n"},
        {"import . dir", "brelko-skin: .: not a regular file\n"},
    };
    for (const auto& r : refused) {
        const ToolRun run = tool(r.args);
        EXPECT_EQ(run.status, 1) << r.args;
        EXPECT_EQ(run.err, r.error);
    }
    const ToolRun absent = tool("preview absent out.png");
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err.rfind("brelko-skin: no skin \"absent\"", 0), 0u) << absent.err;
    for (const char* usage : {"", "import", "list extra", "preview one", "export x"})
        EXPECT_EQ(tool(usage).status, 2) << usage;
}

TEST_F(ClassicImport, AFolderThatCannotBeMadeFailsCleanly) {
    writeFile("data", "a file where the data folder should be");
    writeFile("skin.wsz", probeWith({}));
    const ToolRun run = tool("import skin.wsz");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(readFile("data"), "a file where the data folder should be");
}

// The preview is the frame the player would show: the same skin drawn here
// with the preview's song gives the same picture, 6-bit colours stretched.
TEST_F(ClassicImport, PreviewDrawsTheMainWindowWithoutADaemon) {
    writeFile("skin.wsz", probeWith({}));
    ASSERT_EQ(tool("import skin.wsz").status, 0);
    const ToolRun run = tool("preview skin preview.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("loading skin\nloading " + folder + "/skin/MAIN.PNG\n0\n", 0), 0u)
        << run.out;
    const ImageResult picture = decodePng(readFile("preview.png"));
    ASSERT_EQ(picture.error, "");
    ASSERT_EQ(picture.image.width, 240);
    ASSERT_EQ(picture.image.height, 320);

    loadSkin("skin");
    skin->setSongInfo(278, "Brelko Quartet - Sunrise over the Harbour", 44, 320, true);
    skin->setStatus(1, false, false);
    skin->setVolume(60);
    skin->drawMain();
    skin->drawTitle();
    skin->drawProgresBar(205);
    skin->drawVolume();
    skin->drawControl();
    skin->drawEqpl();
    // The main window; the playlist view's sample rows below it are the view's tests' concern.
    int wrong = 0;
    for (int y = 0; y < 116; y++) {
        for (int x = 0; x < 240; x++) {
            const unsigned char* rgb = picture.image.at(x, y);
            unsigned char packed[3];
            Canvas::pack(packed, rgb[0], rgb[1], rgb[2]);
            const unsigned char* shown = canvas->getBuffer() + y * Canvas::ROW_BYTES + x * 3;
            wrong += !std::equal(packed, packed + 3, shown);
            // 6 bits stretched over 0..255: the top bits come back as the low ones.
            wrong += (rgb[0] & 3) != rgb[0] >> 6;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(shows(*canvas, {&classicProbe().at(cCBUTTONS), 0, 0, 114, 18, 15, 88, "buttons"}));
}

}  // namespace

// EQMAIN keeps its classic layout: copied whole, or left out (the built-in's is used).
TEST_F(ClassicImport, KeepsTheEqualizerSheetAsItIs) {
    Image eq(275, 315);
    for (int y = 0; y < eq.height; y++)
        for (int x = 0; x < eq.width; x++) {
            unsigned char* p = eq.at(x, y);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x ^ y);
        }
    writeFile("with.wsz", probeWith({{"EQMAIN.BMP", encodeBmp(eq)}}));
    writeFile("without.wsz", probeWith({}));
    const ToolRun with = tool("import with.wsz");
    ASSERT_EQ(with.status, 0) << with.err;
    ASSERT_EQ(tool("import without.wsz").status, 0);
    const ImageResult kept = decodePng(readFile(folder + "/with/EQMAIN.PNG"));
    ASSERT_EQ(kept.error, "");
    EXPECT_EQ(kept.image.width, eq.width);
    EXPECT_EQ(kept.image.height, eq.height);
    EXPECT_TRUE(kept.image.rgb == eq.rgb);
    EXPECT_FALSE(fs::exists(folder + "/without/EQMAIN.PNG"));
}
