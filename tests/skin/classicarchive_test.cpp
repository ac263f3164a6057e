// Reading skin archives and their playlist colours: which entries are found,
// and how PLEDIT.TXT's many spellings become the form our loader reads.
#include <gtest/gtest.h>

#include "skin/classic/archive.h"
#include "skin/classic/convert.h"
#include "tests/skin/classicskin.h"

namespace {

// readSkinArchive matches each wanted name against entry base names in any case, at the top level
// or one folder down, with "\" also taken as a folder separator. A later entry overwrites an
// earlier one of the same name.
TEST(SkinArchive, FindsNamesInAnyCaseAtMostOneFolderDownTheLastOneWinning) {
    const std::string zip = zipArchive({
        {"MaIn.BmP", "top level"},
        {"Skin/TEXT.bmp", "first text"},
        {"skin/text.BMP", "later text"},  // same name in another case: the later wins
        {"rei1\\numbers.bmp", "backslash folder"},
        {"deep/er/posbar.bmp", "two folders down"},
        {"volume.bmp/", ""},  // a folder, not a file
        {"readme.txt", "not wanted"},
    });
    const ArchiveRead read =
        readSkinArchive(zip, {"main.bmp", "text.bmp", "numbers.bmp", "posbar.bmp", "volume.bmp"});
    ASSERT_EQ(read.error, "");
    std::map<std::string, std::string> found;
    // Each value joins the stored entry name with its bytes, so the check shows both which entry
    // won and what it held.
    for (const auto& [name, entry] : read.files) found[name] = entry.name + "=" + entry.bytes;
    // posbar.bmp lies two folders down and "volume.bmp/" is a folder, so neither is reported;
    // readme.txt was never asked for.
    EXPECT_EQ(found, (std::map<std::string, std::string>{
                         {"main.bmp", "MaIn.BmP=top level"},
                         {"text.bmp", "skin/text.BMP=later text"},
                         {"numbers.bmp", "rei1\\numbers.bmp=backslash folder"},
                     }));
}

struct PleditCase {
    const char* name;
    // The PLEDIT.TXT text as a skin ships it; expected is the normalised result.
    const char* classic;
    const char* expected;
};
// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const PleditCase& c, std::ostream* os) { *os << c.name; }

class Pledit : public ::testing::TestWithParam<PleditCase> {};

// Any key that is missing or unreadable in the classic text is taken from here. Its leading
// comment line never reaches the output.
const char defaults[] =
    "# our own form\n[Text]\nNormal = 68F0CC\nCurrent = ECFFF8\nNormalBG = 060C0E\n"
    "SelectedBG = 183A36\nFont = \"DejaVu Sans\"\n";

TEST_P(Pledit, IsWrittenInTheFormOurLoaderReads) {
    EXPECT_EQ(normalisePledit(GetParam().classic, defaults), GetParam().expected);
}

// Sections and keys match in any case, and CRLF, "#", quotes and a trailing "= note" are dropped.
// An eight-digit colour keeps its first six digits (0000FF00 becomes 0000FF), and unknown keys
// such as MbBG are left out. Keys under other sections are ignored. The font keeps only plain
// letters and spaces, so quotes, backslashes and the byte \xE9 go. Empty input gives the defaults
// whole.
INSTANTIATE_TEST_SUITE_P(
    Skin, Pledit,
    ::testing::Values(
        PleditCase{"WinampForm",
                   "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#000000\r\n"
                   "SelectedBG=#0000C6\r\nFont=Arial\r\n",
                   "[Text]\nNormal = 00FF00\nCurrent = FFFFFF\nNormalBG = 000000\n"
                   "SelectedBG = 0000C6\nFont = \"Arial\"\n"},
        PleditCase{"SpellingsAndQuirks",
                   "; made by hand\n[text]\nnormal= \"#a6c1df\"\ncurrent=#606060\t= highlight\n"
                   "NORMALBG='20fff4'\nSelectedBG=#0000FF00\nMbBG=#123456\nfont=Lucida Sans",
                   "[Text]\nNormal = A6C1DF\nCurrent = 606060\nNormalBG = 20FFF4\n"
                   "SelectedBG = 0000FF\nFont = \"Lucida Sans\"\n"},
        PleditCase{"MissingKeysFromDefaults", "[Text]\nCurrent=#FFFFFF\n",
                   "[Text]\nNormal = 68F0CC\nCurrent = FFFFFF\nNormalBG = 060C0E\n"
                   "SelectedBG = 183A36\nFont = \"DejaVu Sans\"\n"},
        PleditCase{"UnreadableValuesFromDefaults",
                   "[Text]\nNormal=#zz0000\nFont=\"\\\"\"\n[Other]\nCurrent=#FFFFFF\n",
                   "[Text]\nNormal = 68F0CC\nCurrent = ECFFF8\nNormalBG = 060C0E\n"
                   "SelectedBG = 183A36\nFont = \"DejaVu Sans\"\n"},
        PleditCase{"FontKeptWithinQuotes", "[Text]\nFont=Times \"New\" \\Roman\xE9\n",
                   "[Text]\nNormal = 68F0CC\nCurrent = ECFFF8\nNormalBG = 060C0E\n"
                   "SelectedBG = 183A36\nFont = \"Times New Roman\"\n"},
        PleditCase{"NoFile", "",
                   "[Text]\nNormal = 68F0CC\nCurrent = ECFFF8\nNormalBG = 060C0E\n"
                   "SelectedBG = 183A36\nFont = \"DejaVu Sans\"\n"}),
    [](const ::testing::TestParamInfo<PleditCase>& info) { return std::string(info.param.name); });

}  // namespace
