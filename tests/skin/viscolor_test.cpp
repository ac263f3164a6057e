// VISCOLOR.TXT as classic skins write it: each form met in real files against
// the colours it must give.
#include "skin/viscolor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Defaults that no file below spells: colour i is (200, i, 0).
VisColors defaults() {
    VisColors d;
    for (int i = 0; i < kVisColorCount; ++i) d[i] = {200, static_cast<uint8_t>(i), 0};
    return d;
}

// 24 lines "i,i,i" written through `line`, for the forms that change every line.
template <typename Line>
std::string file(Line line) {
    std::string text;
    for (int i = 0; i < kVisColorCount; ++i) text += line(i);
    return text;
}

std::string n(int i) { return std::to_string(i); }

TEST(VisColors, ReadsTheFormsRealSkinsUse) {
    struct Case {
        const char* name;
        std::string text;
        int firstCounted;  // colours 0 .. firstCounted - 1 come from the file as (i, i, i)
        int lastCounted;   // ... up to this one; the rest keep their default
    };
    const Case cases[] = {
        {"plain, CR LF", file([](int i) { return n(i) + "," + n(i) + "," + n(i) + "\r\n"; }), 0,
         23},
        {"LF only, no line end at the end",
         file([](int i) { return n(i) + "," + n(i) + "," + n(i) + (i < 23 ? "\n" : ""); }), 0, 23},
        {"a comment on every line",
         file([](int i) { return n(i) + "," + n(i) + "," + n(i) + " // colour " + n(i) + "\n"; }),
         0, 23},
        {"trailing comma, tab, then the comment",
         file([](int i) { return n(i) + "," + n(i) + "," + n(i) + ",\t// osc " + n(i) + "\n"; }), 0,
         23},
        {"blanks after the commas",
         file([](int i) { return n(i) + ", " + n(i) + ", " + n(i) + "\n"; }), 0, 23},
        {"blanks only, no commas",
         file([](int i) { return n(i) + " " + n(i) + " " + n(i) + " // x\n"; }), 0, 23},
        {"leading blanks", file([](int i) { return "  " + n(i) + "," + n(i) + "," + n(i) + "\n"; }),
         0, 23},
        {"free text after a tab, no //",
         file([](int i) { return n(i) + "," + n(i) + "," + n(i) + ",\t\tbackground\n"; }), 0, 23},
        {"a blank first line does not shift the colours",
         "\r\n" + file([](int i) { return n(i) + "," + n(i) + "," + n(i) + "\r\n"; }), 0, 23},
        {"a broken line counts for nothing",
         "0,0,0\n1,1,1\nc 2\n" +
             file([](int i) { return i < 2 ? "" : n(i) + "," + n(i) + "," + n(i) + "\n"; }),
         0, 23},
        {"23 colours: the peak colour keeps its default",
         file([](int i) { return i < 23 ? n(i) + "," + n(i) + "," + n(i) + "\n" : ""; }), 0, 22},
        {"25 colours and free text after them",
         file([](int i) { return n(i) + "," + n(i) + "," + n(i) + "\n"; }) +
             "99,99,99 // peaks of old\nThis file Was Modified by a toolkit\n",
         0, 23},
        {"empty file", "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VisColors got = parseVisColors(c.text, defaults());
        for (int i = 0; i < kVisColorCount; ++i) {
            const uint8_t v = static_cast<uint8_t>(i);
            const VisColor wanted =
                i >= c.firstCounted && i <= c.lastCounted ? VisColor{v, v, v} : defaults()[i];
            EXPECT_EQ(got[i], wanted) << "colour " << i;
        }
    }
}

TEST(VisColors, ClampsLargeValuesAndWritesANormalisedFile) {
    const VisColors got = parseVisColors("256,300,99999\n-5,1,2\n", defaults());
    EXPECT_EQ(got[0], (VisColor{255, 255, 255}));
    EXPECT_EQ(got[1], defaults()[1]);  // "-5" starts with no number: no colour line
    const std::string normal = formatVisColors(got);
    EXPECT_EQ(normal.substr(0, 24), "255,255,255\n200,1,0\n200,");
    EXPECT_EQ(parseVisColors(normal, VisColors{}), got);  // read back the same
}

TEST(VisColors, TheBuiltInSkinHasItsOwnColours) {
    // Made by the skin generator and compiled in: not the grey ramp of a build without it.
    const VisColors& builtin = builtinVisColors();
    EXPECT_NE(builtin[kVisAnalyserTop], (VisColor{20, 20, 20}));
    EXPECT_NE(builtin[kVisAnalyserTop], builtin[kVisAnalyserTop + 15]);
}

}  // namespace
