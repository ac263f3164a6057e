// Tests of the client configuration reader: the "key=value" grammar as one
// table of cases, and the file's creation and reading under a private
// XDG_CONFIG_HOME.
#include "player/clientconfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "config/log.h"

namespace {

using Entries = ConfigEntries;

// What parse_config makes of defaultconfig: its NULL ipcpath becomes nullopt and the other three
// values stay as text. read_config returns the same entries when it falls back.
const Entries defaultEntries = {
    {"ipcpath", std::nullopt},
    {"statusformat", "${artist} - ${title}"},
    {"listformat", "${artist} - ${title} (${minutes}:${seconds})"},
    {"autostart", "true"},
};

// The table fixes the grammar. A line splits at its first '=' and nothing is trimmed, so spaces
// and a trailing "\r" stay. NULL in any letter case, as the whole value, becomes nullopt. A line
// without '=' is skipped, '#' has no meaning, keys are case-sensitive, and a later line of a key
// replaces the earlier one, even with NULL.
TEST(ParseConfig, LinesBecomeKeysAndValues) {
    struct Case {
        const char* text;
        Entries expected;
    };
    const Case cases[] = {
        {"", {}},
        {"\n\n", {}},
        {"ipcpath=unix:///tmp/sock", {{"ipcpath", "unix:///tmp/sock"}}},
        {"ipcpath=NULL", {{"ipcpath", std::nullopt}}},
        {"ipcpath=null", {{"ipcpath", std::nullopt}}},
        {"ipcpath=nUlL", {{"ipcpath", std::nullopt}}},
        {"ipcpath=NULLS", {{"ipcpath", "NULLS"}}},
        {"ipcpath = unix:///x", {{"ipcpath ", " unix:///x"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"a=", {{"a", ""}}},
        {"=v", {{"", "v"}}},
        {"a=1\r\nb=2\r\n", {{"a", "1\r"}, {"b", "2\r"}}},
        {"no equals here\nk=v\n\n", {{"k", "v"}}},
        {"#comment=x", {{"#comment", "x"}}},
        {"k=1\nk=2", {{"k", "2"}}},
        {"K=1\nk=2", {{"K", "1"}, {"k", "2"}}},
        {"k=1\nk=NULL", {{"k", std::nullopt}}},
        {defaultconfig, defaultEntries},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_config(c.text), c.expected) << "text: \"" << c.text << '"';
}

// lookup gives nullptr both for an absent key and for a NULL value, while an empty value stays a
// non-null empty string; a default ClientConfig has no entries at all.
TEST(ClientConfig, LookupGivesNullForMissingAndNullValues) {
    const ClientConfig config(parse_config("ipcpath=NULL\nstatusformat=${title}\nlistformat=\n"));
    EXPECT_EQ(config.lookup("ipcpath"), nullptr);
    EXPECT_EQ(config.lookup("autostart"), nullptr);
    EXPECT_STREQ(config.statusformat(), "${title}");
    EXPECT_STREQ(config.listformat(), "");
    EXPECT_EQ(ClientConfig().statusformat(), nullptr);
}

// 118 is the four lines' lengths with their line feeds: 13 + 34 + 56 + 15.
TEST(ParseConfig, DefaultContentIsFourLinesOf118Characters) {
    EXPECT_EQ(strlen(defaultconfig), 118u);
    EXPECT_STREQ(defaultconfig,
                 "ipcpath=NULL\n"
                 "statusformat=${artist} - ${title}\n"
                 "listformat=${artist} - ${title} (${minutes}:${seconds})\n"
                 "autostart=true\n");
}

// Reads in binary, so carriage returns reach the comparison unchanged.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private XDG_CONFIG_HOME for one test, restored afterwards.
class ReadConfig : public ::testing::Test {
protected:
    // Each test gets a fresh mkdtemp directory as XDG_CONFIG_HOME, and confFile is where
    // read_config is expected to put cli.conf beneath it.
    void SetUp() override {
        char pattern[] = "/tmp/clientconfig-XXXXXX";
        home = mkdtemp(pattern);
        const char* old = getenv("XDG_CONFIG_HOME");
        if (old) savedHome = old;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        confFile = home + "/xmms2/clients/cli.conf";
    }
    // The old value is restored before the directory goes; the single quotes in the shell command
    // hold because mkdtemp fills the pattern's Xs with letters and digits only.
    void TearDown() override {
        if (savedHome)
            setenv("XDG_CONFIG_HOME", savedHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string command = "rm -rf '" + home + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // Runs read_config, returning its table's entries and its output.
    std::pair<Entries, std::string> read() {
        // Output is captured only while read_config runs, so the text returned is exactly what it
        // printed.
        LogCapture out;
        Entries entries = read_config();
        return {entries, out.out()};
    }

    // The directories are created first because read_config has not run yet, and the file is
    // written in binary so "\r\n" reaches it as given.
    void writeFile(const std::string& text) {
        std::string command = "mkdir -p '" + home + "/xmms2/clients'";
        ASSERT_EQ(system(command.c_str()), 0);
        std::ofstream(confFile, std::ios::binary) << text;
    }

    std::string home;
    std::string confFile;
    std::optional<std::string> savedHome;
};

// With no file, read_config prints the path, writes defaultconfig and returns its entries; the
// directory it makes gets 0755 less the process umask.
TEST_F(ReadConfig, CreatesTheDefaultFileWhenMissing) {
    auto [entries, printed] = read();
    EXPECT_EQ(printed, "config=" + confFile + "\n");
    EXPECT_EQ(fileText(confFile), defaultconfig);
    EXPECT_EQ(entries, defaultEntries);
    struct stat dir;
    ASSERT_EQ(stat((home + "/xmms2/clients").c_str(), &dir), 0);
    // umask cannot be read without setting it: setting 0 returns the current mask, and the next
    // call puts it back.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(dir.st_mode & 0777, 0755u & ~mask);
}

// An existing file is only read, even an empty one, which yields no entries instead of being
// replaced by the default. Each case overwrites the file of the case before it.
TEST_F(ReadConfig, ReadsAnExistingFileWithoutChangingIt) {
    const std::string cases[] = {"", "ipcpath=unix:///tmp/elsewhere\nautostart=false", "a=1\r\n"};
    for (const std::string& text : cases) {
        writeFile(text);
        auto [entries, printed] = read();
        EXPECT_EQ(entries, parse_config(text.c_str())) << text;
        EXPECT_EQ(printed, "config=" + confFile + "\n");
        EXPECT_EQ(fileText(confFile), text);
    }
}

// The message spans two lines with no final line feed, and the defaults are still returned.
TEST_F(ReadConfig, FallsBackToTheDefaultWhenTheFileCannotBeCreated) {
    // A regular file where the configuration directory should be.
    std::ofstream(home + "/xmms2") << "in the way";
    auto [entries, printed] = read();
    EXPECT_EQ(printed, "config=" + confFile + "\nCould not create configfile: " + confFile +
                           "\nMake sure you have write permissions to that location.");
    EXPECT_EQ(entries, defaultEntries);
}

}  // namespace
