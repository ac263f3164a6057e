// The program's settings: where each comes from, which source wins, and what
// a bad file line, variable or option does.
#include "config/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/log.h"

namespace {

// These are the variables loadSettings sees through lookup. Each SettingsRun assigns this map
// whole, so no variable carries over from one run to the next.
std::map<std::string, std::string> fakeEnvironment;

// Answers variable lookups from fakeEnvironment. A name that is not in the map gives nullptr,
// which loadSettings reads as unset.
const char* lookup(const char* name) {
    auto found = fakeEnvironment.find(name);
    return found == fakeEnvironment.end() ? nullptr : found->second.c_str();
}

// Runs loadSettings with a settings file holding `file`, the variables `env`
// and the arguments `args`; keeps what it printed.
struct SettingsRun {
    SettingsResult result;
    std::string out, err;

    // The constructor performs the whole run. mkstemp turns the XXXXXX pattern into a unique file
    // name; its descriptor is closed at once and the file is reopened by ofstream to write the
    // content.
    SettingsRun(const std::string& file, std::map<std::string, std::string> env,
                std::vector<std::string> args) {
        char path[] = "/tmp/brelko-settings-XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        close(fd);
        std::ofstream(path) << file;
        fakeEnvironment = std::move(env);
        // "brelko" becomes argv[0], so each test lists only the options themselves.
        args.insert(args.begin(), "brelko");
        std::vector<char*> argv;
        // The pointers point into the strings held in args. args must not grow or shrink after
        // this, or argv would dangle.
        for (std::string& arg : args) argv.push_back(arg.data());
        // Capturing starts just before loadSettings, so only what that call prints is kept.
        LogCapture printed;
        result = loadSettings(static_cast<int>(argv.size()), argv.data(), lookup, path);
        out = printed.out();
        err = printed.err();
        // The file is removed only after loadSettings has read it. The path is still needed below
        // to rewrite the error lines.
        unlink(path);
        // Error lines name the temporary file; tests see it as "FILE".
        for (size_t at; (at = err.find(path)) != std::string::npos;)
            err.replace(at, std::string(path).size(), "FILE");
    }
};

// With an empty file, no variables and no options, every setting keeps its default and nothing is
// printed. The usage cases below expect 0 after --help or --version and 2 after a bad option,
// whereas -1 here is the status when no option ends the run.
TEST(Settings, DefaultsWithoutAnySource) {
    SettingsRun run("", {}, {});
    const Settings& s = run.result.settings;
    EXPECT_EQ(run.result.exitStatus, -1);
    EXPECT_EQ(s.skin, "winamp");
    EXPECT_EQ(s.display, "framebuffer");
    EXPECT_EQ(s.framebuffer, "");
    EXPECT_EQ(s.fbRotate, 0);
    EXPECT_EQ(s.windowScale, 2);
    EXPECT_FALSE(s.waitForDaemon);
    EXPECT_EQ(s.daemonTimeout, 5);
    EXPECT_EQ(run.out + run.err, "");
}

// One row of the precedence table holds the three sources fed to SettingsRun, then the skin,
// fb_rotate and wait_for_daemon values expected to win.
struct PrecedenceCase {
    const char* name;
    std::string file;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::string skin;
    int rotate;
    bool wait;
};

// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const PrecedenceCase& c, std::ostream* os) { *os << c.name; }

class SettingsPrecedence : public testing::TestWithParam<PrecedenceCase> {};

// Every case must finish with status -1 and print nothing on standard error. Any error text is
// shown if the status check fails.
TEST_P(SettingsPrecedence, OptionOverEnvironmentOverFile) {
    const PrecedenceCase& c = GetParam();
    SettingsRun run(c.file, c.env, c.args);
    EXPECT_EQ(run.result.exitStatus, -1) << run.err;
    EXPECT_EQ(run.result.settings.skin, c.skin);
    EXPECT_EQ(run.result.settings.fbRotate, c.rotate);
    EXPECT_EQ(run.result.settings.waitForDaemon, c.wait);
    EXPECT_EQ(run.err, "");
}

// FileOnly reads all three keys from the file. EnvironmentOverFile also shows that a "key value"
// line ("fb_rotate 90") is read, and that BRELKO_FB_ROTATE 270 beats it. OptionOverBoth uses both
// "--skin blue" and "--fb-rotate=180"; the flag --wait-for-daemon beats BRELKO_WAIT_FOR_DAEMON=no.
// EmptyVariableIsUnset shows that an empty BRELKO_SKIN leaves the file's "base", and that the
// trailing "# comment" is dropped. QuotedFileValue shows that comment and blank lines are skipped
// and that quotes are removed while the spaces inside them are kept.
INSTANTIATE_TEST_SUITE_P(
    Sources, SettingsPrecedence,
    testing::Values(PrecedenceCase{"FileOnly",
                                   "skin = base\nfb_rotate = 90\nwait_for_daemon = yes\n",
                                   {},
                                   {},
                                   "base",
                                   90,
                                   true},
                    PrecedenceCase{"EnvironmentOverFile",
                                   "skin = base\nfb_rotate 90\n",
                                   {{"BRELKO_SKIN", "green"}, {"BRELKO_FB_ROTATE", "270"}},
                                   {},
                                   "green",
                                   270,
                                   false},
                    PrecedenceCase{"OptionOverBoth",
                                   "skin = base\n",
                                   {{"BRELKO_SKIN", "green"}, {"BRELKO_WAIT_FOR_DAEMON", "no"}},
                                   {"--skin", "blue", "--fb-rotate=180", "--wait-for-daemon"},
                                   "blue",
                                   180,
                                   true},
                    PrecedenceCase{"EmptyVariableIsUnset",
                                   "skin = base  # comment\n",
                                   {{"BRELKO_SKIN", ""}},
                                   {},
                                   "base",
                                   0,
                                   false},
                    PrecedenceCase{"QuotedFileValue",
                                   "# my settings\n\nskin = \"/home/me/my skins/x\"\n",
                                   {},
                                   {},
                                   "/home/me/my skins/x",
                                   0,
                                   false}),
    [](const testing::TestParamInfo<PrecedenceCase>& info) { return info.param.name; });

TEST(Settings, BadFileLinesAndVariablesAreNamedAndSkipped) {
    SettingsRun run(
        "skin = ok\nthis line is wrong\nfb_rotate = 45\ncolour = red\nwindow_scale = 3\n",
        {{"BRELKO_WINDOW_SCALE", "huge"}, {"BRELKO_DISPLAY", "tv"}}, {});
    EXPECT_EQ(run.result.exitStatus, -1);
    EXPECT_EQ(run.result.settings.skin, "ok");
    EXPECT_EQ(run.result.settings.fbRotate, 0);
    EXPECT_EQ(run.result.settings.windowScale, 3);
    EXPECT_EQ(run.result.settings.display, "framebuffer");
    // File lines are reported first, in line order, each with its line number. The variables
    // follow.
    EXPECT_EQ(run.err,
              "brelko: FILE:2: expected 'key = value'; line ignored\n"
              "brelko: FILE:3: fb_rotate: '45' is not 0, 90, 180 or 270; line ignored\n"
              "brelko: FILE:4: unknown key 'colour'; line ignored\n"
              "brelko: BRELKO_DISPLAY: 'tv' is not framebuffer, window or null; ignored\n"
              "brelko: BRELKO_WINDOW_SCALE: 'huge' is not a whole number from 1 to 8; ignored\n");
}

// One option run that must end the program. It holds its arguments, the expected exit status and
// the exact standard-error text.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;  // empty: anything, printed on standard output
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class SettingsUsage : public testing::TestWithParam<UsageCase> {};

// For status 0 (help and version) the test requires only some standard output, not its wording.
TEST_P(SettingsUsage, EndsWithStatus) {
    const UsageCase& c = GetParam();
    SettingsRun run("", {}, c.args);
    EXPECT_EQ(run.result.exitStatus, c.status);
    EXPECT_EQ(run.err, c.err);
    if (c.status == 0) {
        EXPECT_NE(run.out, "");
    }
}

// Every usage error ends with status 2 and a message closing with "(try --help)". "--window=yes"
// is refused because a flag takes no value. "+2" is refused even though 2 is in range, so a sign
// is never accepted. A word without dashes is reported as an unknown option. The two ranges
// differ: window scale runs 1 to 8, fb scale 1 to 16.
INSTANTIATE_TEST_SUITE_P(
    Options, SettingsUsage,
    testing::Values(
        UsageCase{"Help", {"--help"}, 0, ""}, UsageCase{"Version", {"--version"}, 0, ""},
        UsageCase{"Unknown", {"--colour"}, 2, "brelko: unknown option '--colour' (try --help)\n"},
        UsageCase{
            "MissingValue", {"--skin"}, 2, "brelko: option '--skin' needs a value (try --help)\n"},
        UsageCase{"FlagWithValue",
                  {"--window=yes"},
                  2,
                  "brelko: option '--window' takes no value (try --help)\n"},
        UsageCase{"BadValue",
                  {"--window-scale", "0"},
                  2,
                  "brelko: --window-scale: '0' is not a whole number from 1 to 8 (try --help)\n"},
        UsageCase{"SignedNumber",
                  {"--fb-scale=+2"},
                  2,
                  "brelko: --fb-scale: '+2' is not a whole number from 1 to 16 (try --help)\n"},
        UsageCase{
            "PositionalArgument", {"extra"}, 2, "brelko: unknown option 'extra' (try --help)\n"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// Only presence is checked. The help text must contain each listed option with its value
// placeholder, each variable, each file key and the file name.
TEST(Settings, HelpNamesEveryOptionVariableAndKey) {
    SettingsRun run("", {}, {"--help"});
    for (const char* word :
         {"--skin NAME", "--window", "--wait-for-daemon", "--fb-format", "BRELKO_SKIN",
          "FRAMEBUFFER", "BRELKO_INPUT", "touch_calibration", "window_scale", "brelko.conf",
          "XMMS_PATH", "BRELKO_EVENTS", "BRELKO_NO_START_EVENTS", "--display KIND"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

// The settings the libraries once read from the environment themselves: each
// comes from the file, its variable or its option like every other one.
TEST(Settings, DaemonEventsStartAndFontFromEverySource) {
    // Everything here comes from the file alone: no_start_events = yes turns startEvents off, and
    // display = null is accepted as a display kind.
    SettingsRun file(
        "daemon_path = unix:///f\nevents = /f/ev\nno_start_events = yes\nplaylist_font = /f.ttf\n"
        "display = null\n",
        {}, {});
    const Settings& f = file.result.settings;
    EXPECT_EQ(file.err, "");
    EXPECT_EQ(f.daemonPath, "unix:///f");
    EXPECT_EQ(f.events, "/f/ev");
    EXPECT_FALSE(f.startEvents);
    EXPECT_EQ(f.playlistFont, "/f.ttf");
    EXPECT_EQ(f.display, "null");

    // XMMS_PATH beats the file's daemon_path. BRELKO_NO_START_EVENTS "1" turns start events off
    // just as "yes" does in the file.
    SettingsRun env("daemon_path = unix:///f\n",
                    {{"XMMS_PATH", "tcp://1.2.3.4:9667"},
                     {"BRELKO_EVENTS", "/e/ev"},
                     {"BRELKO_NO_START_EVENTS", "1"},
                     {"BRELKO_PLAYLIST_FONT", "/e.ttf"}},
                    {});
    const Settings& e = env.result.settings;
    EXPECT_EQ(env.err, "");
    EXPECT_EQ(e.daemonPath, "tcp://1.2.3.4:9667");
    EXPECT_EQ(e.events, "/e/ev");
    EXPECT_FALSE(e.startEvents);
    EXPECT_EQ(e.playlistFont, "/e.ttf");

    SettingsRun options("", {{"XMMS_PATH", "unix:///e"}, {"BRELKO_NO_START_EVENTS", "0"}},
                        {"--daemon-path=unix:///o", "--events", "/o/ev", "--no-start-events",
                         "--playlist-font", "/o.ttf", "--display", "null"});
    const Settings& o = options.result.settings;
    EXPECT_EQ(options.result.exitStatus, -1) << options.err;
    EXPECT_EQ(o.daemonPath, "unix:///o");
    EXPECT_EQ(o.events, "/o/ev");
    EXPECT_FALSE(o.startEvents);
    EXPECT_EQ(o.playlistFont, "/o.ttf");
    EXPECT_EQ(o.display, "null");

    // BRELKO_NO_START_EVENTS "0" leaves start events on. With no daemon path given anywhere,
    // daemonPath stays empty.
    SettingsRun unset("", {{"BRELKO_NO_START_EVENTS", "0"}}, {});
    EXPECT_TRUE(unset.result.settings.startEvents);
    EXPECT_EQ(unset.result.settings.daemonPath, "");
}

// The self-check names where each setting in force came from: the winning
// place only, the file's line, and the setting a flag option stands for.
TEST(Settings, OriginsNameThePlaceThatWon) {
    SettingsRun run("skin = blue\n\nfb_scale = 2\ndisplay = null\nbogus = 1\n",
                    {{"BRELKO_FB_SCALE", "3"}, {"BRELKO_INPUT", "none"}},
                    {"--window", "--input=/tmp/touch", "--check"});
    EXPECT_TRUE(run.result.settings.check);
    std::vector<std::string> origins;
    for (const SettingOrigin& o : run.result.origins) {
        std::string from = o.from;
        // The temporary file's name is random, so everything before the first colon becomes "FILE"
        // and the ":line" part stays.
        if (from.find("/tmp/brelko-settings-") == 0) from = "FILE" + from.substr(from.find(':'));
        origins.push_back(o.key + "=" + o.value + " " + from);
    }
    const std::vector<std::string> expected = {
        "skin=blue FILE:1",
        "fb_scale=3 variable BRELKO_FB_SCALE",
        "display= option --window",
        "input=/tmp/touch option --input",
    };
    EXPECT_EQ(origins, expected);
    // A run with no sources records no origins, so defaults are never listed.
    EXPECT_TRUE(SettingsRun("", {}, {}).result.origins.empty());
}

// settingsFilePath joins XDG_CONFIG_HOME with "/brelko/brelko.conf". A relative XDG_CONFIG_HOME is
// passed over in favour of HOME plus "/.config".
TEST(Settings, FilePathFollowsXdgConfigHome) {
    fakeEnvironment = {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/me"}};
    EXPECT_EQ(settingsFilePath(lookup), "/cfg/brelko/brelko.conf");
    fakeEnvironment = {{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/me"}};
    EXPECT_EQ(settingsFilePath(lookup), "/home/me/.config/brelko/brelko.conf");
}

}  // namespace

namespace {

TEST(Settings, StoreSettingReplacesItsLineKeepsTheRestAndMakesTheFile) {
    char dir[] = "/tmp/brelko-store-XXXXXX";
    // The file's path lies two levels down in a folder that does not exist yet, so the first
    // storeSetting must make both the folder and the file.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/brelko/brelko.conf";
    auto contents = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // No folder, no file: both are made.
    EXPECT_EQ(storeSetting(path, "visualization", "off"), "");
    EXPECT_EQ(contents(), "visualization = off\n");
    // This file keeps a comment line, puts a trailing comment on the visualization line, and gives
    // its last line no newline.
    std::ofstream(path) << "# mine\nskin = base\nvisualization = off  # a comment\nfb_scale = 2";
    EXPECT_EQ(storeSetting(path, "visualization", "oscilloscope"), "");
    // Only the matching line is rewritten, and its old trailing comment goes with it. The other
    // lines and comments are kept, and the last line now ends with a newline.
    EXPECT_EQ(contents(), "# mine\nskin = base\nvisualization = oscilloscope\nfb_scale = 2\n");
    // What was stored reads back; a wrong mode is refused like any bad value.
    SettingsRun stored(contents(), {}, {});
    EXPECT_EQ(stored.result.settings.visualization, "oscilloscope");
    // An unknown mode from a variable is refused with an error naming the three modes, and
    // visualization stays at "analyser".
    SettingsRun wrong("", {{"BRELKO_VISUALIZATION", "spectrum"}}, {});
    EXPECT_EQ(wrong.result.settings.visualization, "analyser");
    EXPECT_NE(wrong.err.find("'spectrum' is not analyser, oscilloscope or off"), std::string::npos)
        << wrong.err;
    // The folder and everything storeSetting made in it are removed at the end.
    std::filesystem::remove_all(dir);
}

}  // namespace
