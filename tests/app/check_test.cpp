// brelko --check, the real program: what it reports for frame files,
// recorded input, a skin with a broken sheet, a settings file and the
// stand-in; that it draws nothing and asks the daemon nothing beyond hello;
// its exit status, with the first problem on the last line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"

namespace {

using Lines = std::vector<std::string>;

// A private directory for recordings, skins and a settings file.
struct Scratch {
    // When the directory can't be made, `path` stays empty and the destructor removes nothing.
    Scratch() {
        char pattern[] = "/tmp/brelko-check-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~Scratch() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string write(const std::string& name, const std::string& content) {
        const std::string file = path + "/" + name;
        // Parent directories are created first, so a name such as "config/brelko/brelko.conf"
        // works.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::string path;
};

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Check, ReportsWhatARunWouldUseAndDrawsNothing) {
    Standin daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Scratch scratch;
    const std::string fifo = scratch.path + "/touch.fifo";
    // A FIFO and an empty file are both given as input recordings; the report must name each as a
    // recording of input events.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string keys = scratch.write("keys.rec", "");
    const std::string settingsFile = scratch.write("config/brelko/brelko.conf", "fb_rotate = 90\n");
    const struct {
        const char* name;
        Lines arguments;
        Lines expected;  // lines the report must hold, besides the common ones
    } cases[] = {
        {"file as it is",
         {"--check"},
         {"  FRAMEBUFFER: a file (used)", "  writes frames of packed18, rows packed tight",
          "  the 240x320 picture, not turned, scale 1, centred on the 240x320 screen",
          "  file SETTINGS (none: nothing from a file)"}},
        {"turned by the settings file, format by option",
         {"--fb-format", "rgb565", "--check"},
         {"  writes frames of rgb565, rows packed tight",
          "  the 240x320 picture, turned 90 degrees, scale 1, centred on the 320x240 screen",
          "  file SETTINGS", "  fb_rotate = 90 (SETTINGS:1)",
          "  fb_format = rgb565 (option --fb-format)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines env = {"XMMS_PATH=" + daemon.path(), "BRELKO_INPUT=" + fifo + "," + keys};
        // Only the second case has more than one argument; it reads the scratch settings file with
        // fb_rotate = 90, while the first uses the harness's own empty config directory and so
        // reports no settings file.
        if (c.arguments.size() > 1) env.push_back("XDG_CONFIG_HOME=" + scratch.path + "/config");
        BrelkoRun run(env, "brelko", c.arguments);
        EXPECT_EQ(run.exitStatus(), 0);
        Lines lines = run.outputLines();
        const std::string framebuffer = run.directory() + "/framebuffer";
        const std::string settings =
            c.arguments.size() > 1 ? settingsFile : run.directory() + "/config/brelko/brelko.conf";
        // Each run's own directories are replaced by the placeholders FRAMEBUFFER and SETTINGS, so
        // expected lines stay fixed; only the first occurrence in each line is replaced.
        for (std::string& line : lines) {
            for (auto [name, path] :
                 {std::pair<std::string, std::string>{framebuffer, "FRAMEBUFFER"},
                  {settings, "SETTINGS"}})
                if (line.find(name) != std::string::npos)
                    line.replace(line.find(name), name.size(), path);
        }
        Lines expected = c.expected;
        // Lines both cases must report: the framebuffer variable, the two recordings, the skin,
        // all sheets decoding and the daemon's answer to the hello.
        for (const std::string& line : {
                 std::string("  framebuffer = FRAMEBUFFER (variable FRAMEBUFFER)"),
                 "  " + fifo + ": a recording of input events",
                 "  " + keys + ": a recording of input events",
                 std::string("  winamp: res/winamp"),
                 std::string("  all 11 sheets decode"),
                 "  " + daemon.path() + ": answers our hello (protocol version 24)",
             })
            expected.push_back(line);
        for (const std::string& line : expected)
            EXPECT_TRUE(has(lines, line)) << line << "\nin:\n" << joined(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "brelko can run.");
        EXPECT_EQ(run.errorOutput(), "");
        // Nothing drawn, nothing read beyond the hello.
        EXPECT_EQ(run.frame().size(), 0u);
    }
    EXPECT_EQ(daemon.log(), Lines({"hello 24 xmms2-cli", "hello 24 xmms2-cli"}));
}

TEST(Check, EndsWithStatusOneAndTheFirstProblemLast) {
    Scratch scratch;
    // A skin whose volume sheet is damaged: the built-in one stands in.
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR "/res/winamp"))
        std::filesystem::copy(entry.path(), scratch.path + "/" + entry.path().filename().string());
    scratch.write("VOLUME.PNG", "not a picture");
    BrelkoRun run({"XMMS_PATH=unix:///nonexistent/ipc", "FRAMEBUFFER=/dev/null",
                   "BRELKO_INPUT=" + scratch.path + "/missing", "BRELKO_SKIN=" + scratch.path},
                  "brelko", {"--check"});
    // Two problems make the status 1: /dev/null is not a framebuffer device, and no daemon
    // answers. The missing recording is only skipped, and the broken sheet is taken from the
    // built-in skin, so neither counts as a problem.
    EXPECT_EQ(run.exitStatus(), 1);
    const Lines lines = run.outputLines();
    const std::string fb =
        "framebuffer /dev/null: not a framebuffer device: Inappropriate ioctl for device";
    for (const std::string& line : Lines{
             "  /dev/null: a character device (used)",
             "  problem: " + fb,
             "  " + scratch.path + "/missing: skipped: No such file or directory",
             "  taken from the built-in skin: VOLUME.PNG",
             "  problem: unix:///nonexistent/ipc: does not answer: xmms2d is not running.",
         })
        EXPECT_TRUE(has(lines, line)) << line << "\nin:\n" << joined(lines);
    ASSERT_FALSE(lines.empty());
    // The last line counts the problems and repeats the first one found, the framebuffer's.
    EXPECT_EQ(lines.back(), "2 problems; the first: " + fb);
    EXPECT_FALSE(has(lines, "Layout:"));
}

}  // namespace
