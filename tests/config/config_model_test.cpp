// Tests of Config's in-memory model: lookups, setVar/delVar rules, markers, typed
// getters and setters, sections.
#include <cfloat>
#include <climits>
#include <list>

#include "config/log.h"
#include "tests/config/configtestutil.h"

namespace {

using Entries = std::list<Config::ConfigEntry>;
using Sections = std::list<Config::ConfigSection>;

// Each miss differs from the stored entry in one way only: another section, an unknown keyword, a
// change of letter case in keyword or section, the empty section, or a trailing space. The output
// string keeps "earlier" in every such case, and it changes only for the exact match checked last.
TEST(ConfigModel, GetVarMissLeavesOutputUnchanged) {
    Config config("");
    config.setVar("Normal", "00FF00", "Text", "");
    struct Case {
        const char* keyword;
        const char* section;
    } misses[] = {
        {"Normal", "Other"}, {"Missing", "Text"}, {"normal", "Text"},
        {"Normal", "text"},  {"Normal", ""},      {"Normal ", "Text"},
    };
    for (const Case& miss : misses) {
        std::string value = "earlier";
        config.getVar(miss.keyword, value, miss.section);
        EXPECT_EQ(value, "earlier") << miss.keyword << " in " << miss.section;
    }
    std::string value = "earlier";
    config.getVar("Normal", value, "Text");
    EXPECT_EQ(value, "00FF00");
}

// An empty keyword stores nothing, so section "Never" is never created. Setting "k" again keeps
// its place between "first" and "last", takes the new value and replaces the "# one" comment with
// the new empty one. "T" comes after "S" because new sections are appended.
TEST(ConfigModel, SetVarReplacesInPlaceAndAppendsNewSectionsAndEntries) {
    Config config("");
    config.setVar("", "v", "Never", "# c");
    config.setVar("first", "x", "S", "");
    config.setVar("k", "1", "S", "# one");
    config.setVar("other", "y", "T", "");
    config.setVar("k", "2", "S", "");
    config.setVar("last", "z", "S", "# z");
    Sections expected = {
        {"S", "", {{"first", "x", ""}, {"k", "2", ""}, {"last", "z", "# z"}}},
        {"T", "", {{"other", "y", ""}}},
    };
    EXPECT_EQ(config.getSections(), expected);
}

// Markers use the keyword "-". Each setVar of "-" appends another marker, even when the section
// already holds one. delVar with "-" or with an empty keyword removes nothing, and findEntry on
// "-" yields the first marker in the section.
TEST(ConfigModel, MarkersAreAlwaysAppendedAndNeverDeletedByKeyword) {
    Config config("");
    config.setVar("-", "", "S", "# first");
    config.setVar("k", "v", "S", "");
    config.setVar("-", "", "S", "# second");
    config.delVar("-", "S");
    config.delVar("", "S");
    Entries expected = {{"-", "", "# first"}, {"k", "v", ""}, {"-", "", "# second"}};
    ASSERT_EQ(config.getSections().size(), 1u);
    EXPECT_EQ(config.getSections().front().entries, expected);
    std::list<Config::ConfigEntry>::iterator marker;
    ASSERT_TRUE(config.findEntry("-", "S", marker));
    EXPECT_EQ(marker->comment, "# first");
}

// delVar on an unknown section or keyword changes nothing. Removing the last entry leaves section
// "S" in place with an empty entry list instead of deleting it.
TEST(ConfigModel, DelVarRemovesOneEntryAndKeepsTheSection) {
    Config config("");
    config.setVar("a", "1", "S", "");
    config.setVar("b", "2", "S", "");
    config.delVar("a", "S");
    config.delVar("b", "Missing");
    config.delVar("missing", "S");
    EXPECT_EQ(config.getSections(), (Sections{{"S", "", {{"b", "2", ""}}}}));
    config.delVar("b", "S");
    EXPECT_EQ(config.getSections(), (Sections{{"S", "", {}}}));
}

// A second addSection("A") is ignored, so the first comment "# a" stays. The empty name is a
// section of its own, and setVar creates "B" after both. delSection drops "B" together with its
// entry and ignores names it cannot find.
TEST(ConfigModel, SectionsAreAddedOnceAndDeletedWithTheirEntries) {
    Config config("");
    config.addSection("A", "# a");
    config.addSection("", "");
    config.addSection("A", "# other");
    config.setVar("k", "v", "B", "");
    EXPECT_EQ(config.getSections(),
              (Sections{{"A", "# a", {}}, {"", "", {}}, {"B", "", {{"k", "v", ""}}}}));
    config.delSection("B");
    config.delSection("Missing");
    EXPECT_EQ(config.getSections(), (Sections{{"A", "# a", {}}, {"", "", {}}}));
}

// On a miss, getCString returns the very pointer passed as default, since EXPECT_EQ compares the
// addresses here. The hit is compared by content instead.
TEST(ConfigModel, StringGettersReturnStoredTextOrTheDefault) {
    Config config("");
    config.setVar("k", "stored", "S", "");
    const char* fallback = "fallback";
    EXPECT_EQ(config.getCString("missing", fallback, "S"), fallback);
    EXPECT_STREQ(config.getCString("k", fallback, "S"), "stored");
    EXPECT_EQ(config.getString("k", "d", "S"), "stored");
    EXPECT_EQ(config.getString("k", "d", "T"), "d");
}

// What strtol gives for `value`: itself where long holds it (64-bit), else the nearest
// end of long (32-bit ARM).
constexpr long saturatedToLong(long long value) {
    // For example, 99999999999 is above a 32-bit LONG_MAX of 2147483647 and becomes LONG_MAX
    // there, while a 64-bit long holds it as it is.
    return value > LONG_MAX ? LONG_MAX : value < LONG_MIN ? LONG_MIN : static_cast<long>(value);
}

TEST(ConfigModel, NumericGettersConvertLikeTheCLibrary) {
    struct Case {
        const char* text;
        int asInt;
        long asLong;
        double asDouble;
    } cases[] = {
        {"12abc", 12, 12, 12},
        {"abc", 0, 0, 0},
        {" -7", -7, -7, -7},
        {"0x10", 0, 0, 16},  // strtod reads hexadecimal, strtol in base 10 does not
        {"2.5e1x", 2, 2, 25},
        {"", 0, 0, 0},
        // Beyond int the result saturates like strtol does at long, instead of wrapping.
        {"99999999999", INT_MAX, saturatedToLong(99999999999LL), 99999999999.0},
        {"-99999999999", INT_MIN, saturatedToLong(-99999999999LL), -99999999999.0},
        {"99999999999999999999", INT_MAX, LONG_MAX, 1e20},
    };
    // A fresh Config for each case keeps one case's stored text out of the next. "2.5e1x" shows
    // the split: the integer getters stop at the '.' and give 2, while the floating ones read 25.
    for (const Case& c : cases) {
        Config config("");
        config.setVar("k", c.text, "S", "");
        EXPECT_EQ(config.getInt("k", "5", "S"), c.asInt) << c.text;
        EXPECT_EQ(config.getLong("k", "5", "S"), c.asLong) << c.text;
        EXPECT_EQ(config.getDouble("k", "5", "S"), c.asDouble) << c.text;
        // getFloat is expected to equal the double result narrowed to float. The checks after it
        // show that the default text runs through the same conversion.
        EXPECT_EQ(config.getFloat("k", "5", "S"), static_cast<float>(c.asDouble)) << c.text;
        // On a miss the default text goes through the same conversion.
        EXPECT_EQ(config.getInt("missing", c.text, "S"), c.asInt) << c.text;
        // "k" exists only in section "S", so the "Missing" section misses and c.text is converted
        // as the default.
        EXPECT_EQ(config.getDouble("k", c.text, "Missing"), c.asDouble) << c.text;
    }
}

TEST(ConfigModel, TypedSettersStoreFormattedTextAndDropTheComment) {
    // -9223372036854775808 where long is 64 bits, -2147483648 on 32-bit ARM.
    const std::string longMin = std::to_string(LONG_MIN);
    struct Case {
        void (*set)(Config&);
        const char* text;
    } cases[] = {
        {[](Config& c) { c.setInt("k", -3, "S"); }, "-3"},
        {[](Config& c) { c.setLong("k", LONG_MIN, "S"); }, longMin.c_str()},
        {[](Config& c) { c.setFloat("k", 2.5f, "S"); }, "2.500000"},
        {[](Config& c) { c.setDouble("k", -0.1, "S"); }, "-0.100000"},
        {[](Config& c) { c.setString("k", "a b", "S"); }, "a b"},
        // "%f" text of up to 31 characters is kept; longer text takes the exponent form.
        {[](Config& c) { c.setDouble("k", -1e23, "S"); }, "-99999999999999991611392.000000"},
        {[](Config& c) { c.setDouble("k", -1e24, "S"); }, "-1.000000e+24"},
        {[](Config& c) { c.setDouble("k", -DBL_MAX, "S"); }, "-1.797693e+308"},
        {[](Config& c) { c.setFloat("k", FLT_MAX, "S"); }, "3.402823e+38"},
    };
    // Every setter has to replace the "old" entry in place and clear its "# old" comment, leaving
    // exactly one entry. -1e23 prints as 31 characters and is kept in "%f" form, while -1e24 would
    // need 32 and switches to the exponent form.
    for (const Case& c : cases) {
        Config config("");
        config.setVar("k", "old", "S", "# old");
        c.set(config);
        EXPECT_EQ(config.getSections(), (Sections{{"S", "", {{"k", c.text, ""}}}}));
    }
}

// A missing file gives one log line and no sections, yet getFilename still reports the path given
// to the constructor.
TEST(ConfigModel, ConstructorOnMissingFileIsEmptyAndKeepsTheName) {
    TempDir dir;
    std::string missing = dir.path("missing.cfg");
    LogCapture log;
    Config config(missing);
    EXPECT_EQ(log.out(), "Config: Could not open " + missing + "\n");
    EXPECT_TRUE(config.getSections().empty());
    std::string name;
    config.getFilename(name);
    EXPECT_EQ(name, missing);
}

}  // namespace
