// Tests of Config's writer and debug dump: exact output, the escape table, file name
// choice and failures, and a seeded round-trip property over random models that keep to
// what the reader gives back unchanged.
#include <list>
#include <random>
#include <set>

#include "config/log.h"
#include "tests/config/configtestutil.h"

namespace {

using Sections = std::list<Config::ConfigSection>;

// Builds a Config holding `model` (through the public setters).
void fill(Config& config, const Sections& model) {
    // addSection comes first, so a section with no entries still exists and carries its comment,
    // and the sections keep the model's order. setVar then appends each entry with its own
    // comment. Markers go through setVar too, because each "-" is appended again.
    for (const Config::ConfigSection& section : model) {
        config.addSection(section.name, section.comment);
        for (const Config::ConfigEntry& entry : section.entries) {
            config.setVar(entry.keyword, entry.value, section.name, entry.comment);
        }
    }
}

// escape_line appends to its output instead of replacing it, which is why every result must still
// begin with "kept:". Backslash, '#', '=' and control characters such as \x01 pass through unless
// they are listed as specials, and a special character gets a backslash in front.
TEST(ConfigWriter, EscapeTable) {
    struct Case {
        std::string in;
        std::string specials;
        std::string out;
    } cases[] = {
        {"\a\b\t\n\v\f\r?", "", "\\a\\b\\t\\n\\v\\f\\r\\?"},
        {"plain \\#=\x01", "", "plain \\#=\x01"},
        {"my \"key\"", " \"", "my\\ \\\"key\\\""},
        {"\t?", "\t?", "\\t\\?"},  // the fixed escapes win over the special characters
        {"", "\"", ""},
    };
    for (const Case& c : cases) {
        std::string out = "kept:";
        Config::escape_line(out, c.in, c.specials);
        EXPECT_EQ(out, "kept:" + c.out) << testing::PrintToString(c.in);
    }
}

// Written entries take the form "key = value". A header is preceded by an empty line, while the
// unnamed section gets no header. A comment follows a tab and a space. A value whose escaping
// changes it, like "a b?" here, is written in quotes, and a plain one like "00FF00" is not.
TEST(ConfigWriter, ExampleFileByteForByte) {
    TempDir dir;
    Config config("");
    fill(config, {{"", "", {{"a", "1", ""}}},
                  {"Text",
                   "# colours",
                   {{"Normal", "00FF00", ""}, {"-", "", "# end"}, {"Current", "a b?", "# cur"}}}});
    std::string path = dir.path("out.cfg");
    EXPECT_TRUE(config.writeFile(path));
    EXPECT_EQ(readAll(path),
              "a = 1\n"
              "\n"
              "[Text]\t # colours\n"
              "Normal = 00FF00\n"
              "# end\n"
              "Current = \"a b\\?\"\t # cur\n");
}

// keepEmptyLines is given to both the writer and the reader, and text is the exact file content
// the writer must produce.
struct WriteCase {
    bool keepEmptyLines;
    Sections model;
    std::string text;
};

// The first two cases show the blank line before a header. It is written when empty lines are not
// kept, but not when they are, because a blank line would then read back as an extra marker. The
// marker with an empty comment is itself written as an empty line.
const WriteCase kWriteCases[] = {
    {false, {{"S", "", {}}, {"T", "# t", {}}}, "\n[S]\n\n[T]\t # t\n"},
    {true, {{"S", "", {{"-", "", ""}, {"k", "v", ""}}}}, "[S]\n\nk = v\n"},
    {false, {{"", "", {{"-", "", "# note"}}}}, "# note\n"},
    {false, {{"", "", {{"k", " \"hi\"", ""}}}}, "k = \" \\\"hi\\\"\"\n"},
    {false, {{"", "", {{"k", "a\nb", "# c"}}}}, "k = \"a\\nb\"\t # c\n"},
    {false, {{"", "", {{"my key", "v", ""}}}}, "my\\ key = v\n"},
    {false, {{"", "", {{"a?", "b?", ""}}}}, "a\\? = \"b\\?\"\n"},
    {false,
     {{"", "", {{"[k", "v", ""}, {"\tk\x01", "\x01[x]", ""}}}},
     "[k = v\n\\tk\x01 = \x01[x]\n"},
    // Beyond what reads back by the plain rules: extra escapes and quotes make these
    // read back too.
    {false, {{"", "", {{"a=b#c\\d", "v", ""}}}}, "a\\=b\\#c\\\\d = v\n"},
    {false, {{"", "", {{"#k", "a b", ""}, {"k", "x=#", ""}}}}, "\\#k = \"a b\"\nk = \"x=#\"\n"},
    {false, {{"", "", {{"k", "a\\b", ""}}}}, "k = \"a\\\\b\"\n"},
    {false, {{"My Section#\"\\", "", {}}}, "\n[My\\ Section\\#\\\"\\\\]\n"},
    {false,
     {{"S", "#a\nb", {{"-", "", "#c\nd?"}, {"k", "v", "#e\n"}}}},
     "\n[S]\t \"#a\\nb\"\n\"#c\\nd\\?\"\nk = v\t \"#e\\n\"\n"},
};

// For each case, the file must match the text byte for byte. It must then read back with the same
// empty-line setting, log nothing and rebuild the identical model.
TEST(ConfigWriter, WrittenTextReadsBackUnchanged) {
    TempDir dir;
    for (const WriteCase& c : kWriteCases) {
        Config config("");
        config.preserveEmptyLines(c.keepEmptyLines);
        fill(config, c.model);
        std::string path = dir.path("out.cfg");
        EXPECT_TRUE(config.writeFile(path));
        EXPECT_EQ(readAll(path), c.text);
        Config back("");
        back.preserveEmptyLines(c.keepEmptyLines);
        LogCapture log;
        back.readFile(path);
        EXPECT_EQ(log.out(), "");
        EXPECT_EQ(back.getSections(), c.model) << testing::PrintToString(c.text);
    }
}

// writeFile("") writes to the name given at construction. The constructor already read "k v" from
// that file, so the rewrite holds both entries, "j" appended in the unnamed section.
TEST(ConfigWriter, EmptyNameMeansTheConstructionName) {
    TempDir dir;
    std::string path = dir.write("a.cfg", "k v\n");
    Config config(path);
    config.setVar("j", "w", "", "");
    EXPECT_TRUE(config.writeFile(""));
    EXPECT_EQ(readAll(path), "k = v\nj = w\n");
}

// With no construction name, an empty path leaves nothing to open, so the message holds an empty
// name between two spaces. /dev/full opens but refuses the data, which produces a different
// message, and in every case writeFile returns false.
TEST(ConfigWriter, FailuresAreReported) {
    struct Case {
        std::string path;
        std::string output;
    } cases[] = {
        {"", "Config: Could not open  for writing\n"},
        {"/nonexistent-dir/x.cfg", "Config: Could not open /nonexistent-dir/x.cfg for writing\n"},
        // Opening succeeds but nothing can be written: not a saved file.
        {"/dev/full", "Config: Could not write /dev/full\n"},
    };
    for (const Case& c : cases) {
        Config config("");
        config.setVar("k", "v", "S", "");
        LogCapture log;
        EXPECT_FALSE(config.writeFile(c.path));
        EXPECT_EQ(log.out(), c.output);
    }
}

// debug prints to the log: a frame around all sections, a rule under each section, and "---------"
// after each entry. Values appear raw, so the backslash in "a b\" is not escaped. A section with
// no entries still prints its header lines.
TEST(ConfigWriter, DebugDump) {
    const std::string top =
        "\n========= Debug Output ============================================\n";
    const std::string bottom =
        "===================================================================\n";
    struct Case {
        Sections model;
        std::string text;
    } cases[] = {
        {{}, top + bottom},
        {{{"", "", {{"k", "a b\\", ""}}}, {"S", "# s", {{"-", "", "# m"}}}, {"E", "", {}}},
         top +
             "Section: []\nComment: "
             "''\n==========================================================\n"
             "Keyword: 'k'\nValue: 'a b\\'\nComment: ''\n---------\n\n"
             "Section: [S]\nComment: '# "
             "s'\n==========================================================\n"
             "Keyword: '-'\nValue: ''\nComment: '# m'\n---------\n\n"
             "Section: [E]\nComment: "
             "''\n==========================================================\n\n" +
             bottom},
    };
    for (const Case& c : cases) {
        Config config("");
        fill(config, c.model);
        LogCapture log;
        config.debug();
        EXPECT_EQ(log.out(), c.text);
    }
}

// Random models inside the reading-back rule: written and read back, they come back
// unchanged, for both settings of keepEmptyLines.
class RandomModel {
public:
    // A fixed seed for mt19937 makes each of the generated models reproducible from its case
    // number.
    explicit RandomModel(unsigned seed) : random(seed) {}

    // The unnamed section comes half the time, first and with at least one entry, because the
    // reader creates it only once something is stored. count(4) gives zero to four named sections,
    // and a repeated name is dropped since addSection would merge it.
    Sections make(bool keepEmptyLines) {
        Sections model;
        if (chance(2)) model.push_back({"", "", entries(keepEmptyLines, 1)});
        std::set<std::string> names;
        for (int n = count(4); n > 0; --n) {
            std::string name = text(" =\t\r\n#\"\\", 1);
            if (names.insert(name).second)
                model.push_back({name, comment(), entries(keepEmptyLines, 0)});
        }
        return model;
    }

private:
    // Mostly plain letters, with every character the escaping and quoting rules care about.
    std::string text(const std::string& excluded, size_t minLength) {
        // sizeof chars - 1 drops only the terminating NUL, so the explicit '\0' stays in the
        // alphabet.
        static const char chars[] = "abcXYZ019-_.[]?\"#= \\\t\n\r\a\b\v\f\x01\xe9\0";
        static const std::string alphabet(chars, sizeof chars - 1);
        std::string out;
        size_t length = minLength + count(6);
        while (out.size() < length) {
            // Half the draws come from the first six characters (count(5) is 0 to 5), the rest
            // from the whole alphabet. Characters in `excluded` are redrawn, so the length is
            // always met.
            char c = chance(2) ? alphabet[count(5)] : alphabet[count(alphabet.size() - 1)];
            if (excluded.find(c) == std::string::npos) out += c;
        }
        return out;
    }

    // An empty comment half the time; otherwise "#" followed by up to six characters without a
    // line feed.
    std::string comment() { return chance(2) ? "" : "#" + text("\n", 0); }

    // About one draw in four becomes a marker. When empty lines are not kept, a marker with no
    // comment would be written as a blank line and lost, so it gets "#".
    std::list<Config::ConfigEntry> entries(bool keepEmptyLines, int minCount) {
        std::list<Config::ConfigEntry> out;
        std::set<std::string> keywords;
        for (int n = minCount + count(5); n > 0; --n) {
            if (chance(4)) {
                std::string markerComment = comment();
                if (markerComment.empty() && !keepEmptyLines) markerComment = "#";
                out.push_back({"-", "", markerComment});
                continue;
            }
            std::string keyword = text("=#\\", 1);
            std::string value = text("\\", 1);
            std::string escaped;
            Config::escape_line(escaped, value, "\"");
            // The entry is a plain one when escaping with only '"' special leaves the value
            // unchanged.
            bool unquoted = escaped == value;
            // The skipped entries fall outside the reading-back rule these models keep to. They
            // are: keyword "-", a repeated keyword (setVar would overwrite it), a value starting
            // with '#', a plain value holding a space, '=' or '#', and a line of the form "[k ...
            // ]" that could look like a header.
            if (keyword == "-" || !keywords.insert(keyword).second || value[0] == '#' ||
                (unquoted && value.find_first_of(" =#") != std::string::npos) ||
                (keyword[0] == '[' && value.back() == ']')) {
                continue;
            }
            out.push_back({keyword, value, comment()});
        }
        // When every draw was skipped, a filler marker still satisfies minCount, which keeps the
        // unnamed section non-empty.
        if (out.size() < static_cast<size_t>(minCount)) out.push_back({"-", "", "# filler"});
        return out;
    }

    // count returns 0 to upTo inclusive, so chance(n) is true with probability one in n.
    int count(size_t upTo) {
        return std::uniform_int_distribution<int>(0, static_cast<int>(upTo))(random);
    }
    bool chance(int oneIn) { return count(oneIn - 1) == 0; }

    std::mt19937 random;
};

// Odd cases keep empty lines and even cases do not. The first ASSERT_EQ checks that fill rebuilt
// the model before any file is involved, and each ASSERT stops the test at the first failing case,
// printing its number and the written file.
TEST(ConfigWriter, RandomModelsReadBackUnchanged) {
    TempDir dir;
    RandomModel generator(20261216);
    std::string path = dir.path("round.cfg");
    for (int i = 0; i < 3000; ++i) {
        bool keepEmptyLines = i % 2 == 1;
        Sections model = generator.make(keepEmptyLines);
        Config written("");
        written.preserveEmptyLines(keepEmptyLines);
        fill(written, model);
        ASSERT_EQ(written.getSections(), model);
        ASSERT_TRUE(written.writeFile(path));
        Config back("");
        back.preserveEmptyLines(keepEmptyLines);
        LogCapture log;
        back.readFile(path);
        ASSERT_EQ(log.out(), "") << "case " << i;
        ASSERT_EQ(back.getSections(), model)
            << "case " << i << ", file " << testing::PrintToString(readAll(path));
    }
}

}  // namespace
