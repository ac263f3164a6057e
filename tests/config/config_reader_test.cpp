// Tests of Config's file reader: the tokenizer's states, every kind of line, multi-line
// quoted values, CR LF files, kept empty lines, the unnamed and reopened sections.
#include <list>
#include <utility>
#include <vector>

#include "config/log.h"
#include "tests/config/configtestutil.h"

namespace {

using Sections = std::list<Config::ConfigSection>;
using Fields = std::vector<std::string>;

TEST(ConfigSplitLine, FieldsAndEndStateOfEachTokenizerState) {
    struct Case {
        Fields before;
        std::string line;
        int state;
        Fields after;
        int endState;
    } cases[] = {
        {{}, "  k =\tv\n", Config::Normal, {"k", "v"}, Config::Normal},
        {{}, "a\"b c\"d", Config::Normal, {"ab cd"}, Config::Normal},
        {{}, "k v # c", Config::Normal, {"k", "v", "# c"}, Config::Comment},
        {{}, "k#c\n", Config::Normal, {"k", "#c"}, Config::Normal},
        {{}, "k \\", Config::Normal, {"k"}, Config::Escape},
        {{}, "k \\n\\q", Config::Normal, {"k", "\nq"}, Config::Normal},
        {{}, "k \"a b\n", Config::Normal, {"k", "a b\n"}, Config::Quoted},
        {{}, "k \"a\\", Config::Normal, {"k", "a"}, Config::QuotedEscape},
        {{}, "\"\\t\\\"#=\"", Config::Normal, {"\t\"#="}, Config::Normal},
        // A state other than Normal continues the last field.
        {{"k", "a\n"}, "b\" c\n", Config::Quoted, {"k", "a\nb", "c"}, Config::Normal},
        {{"k", "a"}, "\"b\n", Config::QuotedEscape, {"k", "a\"b\n"}, Config::Quoted},
        {{"k", "a"}, "tb", Config::Escape, {"k", "a\tb"}, Config::Normal},
        {{"k", "# c"}, " d\n", Config::Comment, {"k", "# c d"}, Config::Normal},
        {{"k"}, "v", Config::Normal, {"k", "v"}, Config::Normal},
    };
    for (const Case& c : cases) {
        Fields fields = c.before;
        int state = Config::split_line(fields, c.line, " =\t\r\n", '\\', '"', '#', c.state);
        EXPECT_EQ(fields, c.after) << testing::PrintToString(c.line);
        EXPECT_EQ(state, c.endState) << testing::PrintToString(c.line);
    }
}

struct ReadCase {
    std::string file;
    Sections model;
    std::vector<std::pair<int, std::string>> invalid;  // line number, line as shown
};

const ReadCase kReadCases[] = {
    // Entries, in both forms and with any run of separators.
    {"k v\n", {{"", "", {{"k", "v", ""}}}}, {}},
    {"k=v\n", {{"", "", {{"k", "v", ""}}}}, {}},
    {"k = v\n", {{"", "", {{"k", "v", ""}}}}, {}},
    {"  k\t=\tv\n", {{"", "", {{"k", "v", ""}}}}, {}},
    {"k v", {{"", "", {{"k", "v", ""}}}}, {}},
    {"k = v # c #d\n", {{"", "", {{"k", "v", "# c #d"}}}}, {}},
    {"k = v#c\n", {{"", "", {{"k", "v", "#c"}}}}, {}},
    {"k \"one two\"\n", {{"", "", {{"k", "one two", ""}}}}, {}},
    {"ab\"c d\"e f\n", {{"", "", {{"abc de", "f", ""}}}}, {}},
    {"\"a b\" = c\n", {{"", "", {{"a b", "c", ""}}}}, {}},
    {"k a\\tb\\n\\v\\b\\r\\f\\a\\?\\\\\\\"\\#\\=\\q\n",
     {{"", "", {{"k", "a\tb\n\v\b\r\f\a?\\\"#=q", ""}}}},
     {}},
    {"k \"a\\\"b\\?\"\n", {{"", "", {{"k", "a\"b?", ""}}}}, {}},
    {"k = abc\\\nnext 1\n", {{"", "", {{"k", "abc\n", ""}, {"next", "1", ""}}}}, {}},
    {"k = \"#x\" # c\n", {{"", "", {{"k", "#x", "# c"}}}}, {}},
    {"k 1 # a\nj 0\nk 2\n", {{"", "", {{"k", "2", ""}, {"j", "0", ""}}}}, {}},
    {std::string("k a\0b\n", 6), {{"", "", {{"k", std::string("a\0b", 3), ""}}}}, {}},
    {"k " + std::string(300, 'x') + "\n", {{"", "", {{"k", std::string(300, 'x'), ""}}}}, {}},
    // Comment lines, empty lines and markers.
    {"   # note\n", {{"", "", {{"-", "", "# note"}}}}, {}},
    {"- = x\n", {{"", "", {{"-", "x", ""}}}}, {}},
    {"\n \t\n", {}, {}},
    {"", {}, {}},
    // Without a closing line feed the file's end still completes a comment or escape.
    {"k v # c", {{"", "", {{"k", "v", "# c"}}}}, {}},
    {"k v\\", {{"", "", {{"k", "v", ""}}}}, {}},
    // Invalid lines: one field, three or more, an empty quoted value, "#" values.
    {"k = one two\n", {}, {{1, "k = one two"}}},
    {"Normal=#00FF00\n", {}, {{1, "Normal=#00FF00"}}},
    {"k = \"#x\"\n", {}, {{1, "k = \"#x\""}}},
    {"k = \"\"\n", {}, {{1, "k = \"\""}}},
    {"k # c\nok 1\n", {{"", "", {{"ok", "1", ""}}}}, {{1, "k # c"}}},
    {"k x y\r\n", {}, {{1, "k x y"}}},
    {"a 1\nb\n\nc 1 2", {{"", "", {{"a", "1", ""}}}}, {{2, "b"}, {4, "c 1 2"}}},
    // Section headers.
    {"[Text]\n", {{"Text", "", {}}}, {}},
    {"[ Text ]\n", {{"Text", "", {}}}, {}},
    {"[Text] # colours\nk v\n", {{"Text", "# colours", {{"k", "v", ""}}}}, {}},
    {"[a = b]\n", {{"ab", "", {}}}, {}},
    {"[\"My Section\"]\n", {{"My Section", "", {}}}, {}},
    {"[]\n", {}, {{1, "[]"}}},
    // The unnamed section exists only once something is stored in it; a header met again
    // reopens its section and keeps the first comment.
    {"a 1\n[S] # first\nb 2\n[T]\nc 3\n[S] # second\nd 4\nb 5\n",
     {{"", "", {{"a", "1", ""}}},
      {"S", "# first", {{"b", "5", ""}, {"d", "4", ""}}},
      {"T", "", {{"c", "3", ""}}}},
     {}},
    {"[S]\n[]\n", {{"S", "", {}}}, {{2, "[]"}}},
    // Quoted values over several lines; line numbers count every line.
    {"k = \"one\ntwo\"\nj 1\n", {{"", "", {{"k", "one\ntwo", ""}, {"j", "1", ""}}}}, {}},
    {"k \"a\n\nb\\\"\n\" # c\n", {{"", "", {{"k", "a\n\nb\"\n", "# c"}}}}, {}},
    {"k = \"one\ntwo\" three\nbad\n", {}, {{2, "two\" three"}, {3, "bad"}}},
    {"ok 1\nk = \"never closed\n# gone\n", {{"", "", {{"ok", "1", ""}}}}, {}},
    // CR LF line ends read like LF ends; comments keep the carriage return.
    {"[Text] # c\r\nk = v\r\n# n\r\nbad\r\n",
     {{"Text", "# c\r", {{"k", "v", ""}, {"-", "", "# n\r"}}}},
     {{4, "bad"}}},
};

TEST(ConfigReader, EachKindOfLine) {
    TempDir dir;
    for (const ReadCase& c : kReadCases) {
        std::string path = dir.write("case.cfg", c.file);
        std::string expectedOutput;
        for (const auto& [line, text] : c.invalid)
            expectedOutput += invalidMessage(path, line, text);
        Config config("");
        LogCapture log;
        EXPECT_TRUE(config.readFile(path));
        EXPECT_EQ(log.out(), expectedOutput) << testing::PrintToString(c.file);
        EXPECT_EQ(config.getSections(), c.model) << testing::PrintToString(c.file);
    }
}

TEST(ConfigReader, EmptyLinesBecomeMarkersOnlyWhenKept) {
    TempDir dir;
    std::string path = dir.write("empty.cfg", "a 1\n\n \t\r\n# c\nb 2\n");
    struct Case {
        bool keep;
        Sections model;
    } cases[] = {
        {false, {{"", "", {{"a", "1", ""}, {"-", "", "# c"}, {"b", "2", ""}}}}},
        {true,
         {{"",
           "",
           {{"a", "1", ""}, {"-", "", ""}, {"-", "", ""}, {"-", "", "# c"}, {"b", "2", ""}}}}},
    };
    for (const Case& c : cases) {
        Config config("");
        config.preserveEmptyLines(c.keep);
        EXPECT_TRUE(config.readFile(path));
        EXPECT_EQ(config.getSections(), c.model) << "keep " << c.keep;
    }
    // The constructor reads before anyone could ask for empty lines.
    EXPECT_EQ(Config(path).getSections(), cases[0].model);
}

TEST(ConfigReader, ReadingAddsToTheObjectAndKeepsItsName) {
    TempDir dir;
    std::string first = dir.write("first.cfg", "[S]\na 1\nb 2\n");
    std::string second = dir.write("second.cfg", "c 3\n[S]\na 9\n");
    Config config(first);
    EXPECT_TRUE(config.readFile(second));
    EXPECT_EQ(config.getSections(),
              (Sections{{"S", "", {{"a", "9", ""}, {"b", "2", ""}}}, {"", "", {{"c", "3", ""}}}}));
    std::string name;
    config.getFilename(name);
    EXPECT_EQ(name, first);
}

TEST(ConfigReader, UnopenableFileReportsAndChangesNothing) {
    TempDir dir;
    std::string missing = dir.path("missing.cfg");
    Config config("");
    config.setVar("k", "v", "S", "");
    LogCapture log;
    EXPECT_FALSE(config.readFile(missing));
    EXPECT_EQ(log.out(), "Config: Could not open " + missing + "\n");
    EXPECT_EQ(config.getSections(), (Sections{{"S", "", {{"k", "v", ""}}}}));
}

}  // namespace
