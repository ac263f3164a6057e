// The equalizer panel with the real program against the stand-in: the EQ button shows
// it, a slider drag changes the daemon's value, another client's change moves the
// slider, ON puts the equalizer into the effect chain, and the presets menu. The screen is compared
// with the panel drawn here from the values the daemon should hold.
#include "player/equalizer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <array>
#include <memory>

#include "config/log.h"
#include "display/canvas.h"
#include "display/graphics.h"
#include "display/output.h"
#include "player/eqpresets.h"
#include "skin/eqpanel.h"
#include "skin/skinmanager.h"
#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"

namespace {

using Lines = std::vector<std::string>;
using Gains = std::array<double, eqpanel::kSliders>;

const char kSkin[] = SOURCE_DIR "/res/winamp";
constexpr int kEqButtonX = 190, kEqButtonY = 63;

// The rows of the panel in a frame.
std::string panelRows(const std::string& frame) {
    // The slice starts at the panel's top row, kPhonePlace.y, and runs kHeight whole rows of
    // ROW_BYTES each. A frame of any other size, such as one not yet captured, gives an empty
    // string instead of a misaligned slice.
    const size_t from = eqpanel::kPhonePlace.y * Canvas::ROW_BYTES;
    const size_t size = eqpanel::kHeight * Canvas::ROW_BYTES;
    return frame.size() == Canvas::BUFFER_SIZE ? frame.substr(from, size) : "";
}

// The panel as it looks with these values.
std::string expectedPanel(bool on, const Gains& gains) {
    // The reference panel is drawn off-screen on its own canvas from the same skin directory the
    // program is given, so the expected pixels come from the panel code and skin rather than
    // stored images.
    Canvas canvas(nullptr);
    Graphics graphics(&canvas);
    SkinManager skin;
    LogCapture quiet;
    skin.load(kSkin, &graphics);
    EqPanel panel(&graphics);
    panel.useSheet(&skin.sheets().eqMainImage);
    // The panel is marked shown before drawing, as it is after the EQ tap, and then gets the
    // values the daemon should hold.
    panel.setShown(true);
    panel.setValues(on, gains);
    panel.draw();
    // Exactly BUFFER_SIZE bytes are copied so that panelRows accepts the frame and cuts the same
    // rows it cuts from the program's screen.
    const auto* buffer = reinterpret_cast<const char*>(canvas.getBuffer());
    return panelRows(std::string(buffer, buffer + Canvas::BUFFER_SIZE));
}

class EqualizerRun {
public:
    explicit EqualizerRun(const Lines& options = {})
        : daemon("[1]\ntitle = Endless\n", options),
          app(Lines{"XMMS_PATH=" + daemon.path(), std::string("BRELKO_SKIN=") + kSkin}) {}
    // Tests assert this before sending any input: the daemon must be up and the program listening
    // for commands.
    bool ready() { return daemon.ok() && app.waitUntilListening(); }

    // Sends one "mouse x y 1|0" command; a press with 1 and then more presses at new points act as
    // a drag. The result is true only when the program answers "ok".
    bool touch(int x, int y, bool down) {
        return app.send("mouse " + std::to_string(x) + " " + std::to_string(y) + " " +
                        (down ? "1" : "0")) == "ok";
    }
    // The release is sent only if the press succeeded, because && short-circuits.
    bool tap(int x, int y) { return touch(x, y, true) && touch(x, y, false); }

    // Waits (generously) until the program shows `want` in the panel's rows.
    ::testing::AssertionResult shows(const std::string& want) const {
        // Polls every 20 ms for up to 10 s. On a timeout the count compares 3-byte groups over the
        // shorter of the two strings, so an empty frame reports 0 differing pixels.
        std::string got;
        for (int waited = 0; waited < 10000; waited += 20) {
            if ((got = panelRows(app.frame())) == want) return ::testing::AssertionSuccess();
            poll(nullptr, 0, 20);
        }
        size_t differ = 0;
        for (size_t i = 0; i + 2 < want.size() && i + 2 < got.size(); i += 3)
            differ += want.compare(i, 3, got, i, 3) != 0;
        return ::testing::AssertionFailure() << differ << " pixels differ";
    }
    // Waits until the panel's rows show something other than `old`.
    bool leaves(const std::string& old) const {
        // Same 10 s, 20 ms polling as shows; false means the panel was still on screen at the end.
        for (int waited = 0; waited < 10000; waited += 20) {
            if (panelRows(app.frame()) != old) return true;
            poll(nullptr, 0, 20);
        }
        return false;
    }
    // rfind(prefix, 0) == 0 is a starts-with test over every line the daemon logged, kept in the
    // order received.
    Lines sent(const std::string& prefix) const {
        Lines out;
        for (const std::string& line : daemon.log())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    Standin daemon;
    BrelkoRun app;
};

// Another client of the stand-in.
class OtherClient {
public:
    // A second, independent connection, used to check what the daemon stored and to change values
    // behind the program's back. A failed connect is recorded but does not stop the test.
    explicit OtherClient(const Standin& daemon) : c(xmmsc_init("other")) {
        EXPECT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1);
    }
    ~OtherClient() { xmmsc_unref(c); }
    void set(const char* key, const char* value) {
        // xmmsc_result_wait blocks until the daemon answers, so the value is set before the next
        // step runs.
        xmmsc_result_t* r = xmmsc_config_set_value(c, key, value);
        xmmsc_result_wait(r);
        EXPECT_EQ(xmmsc_result_iserror(r), 0) << xmmsc_result_get_error(r);
        xmmsc_result_unref(r);
    }
    std::string get(const char* key) {
        xmmsc_result_t* r = xmmsc_config_get_value(c, key);
        xmmsc_result_wait(r);
        const char* value = nullptr;
        // A result carrying no string gives "(none)" rather than a null pointer in the
        // std::string.
        std::string out = xmmsc_result_get_string(r, &value) ? value : "(none)";
        xmmsc_result_unref(r);
        return out;
    }
    xmmsc_connection_t* c;
};

TEST(EqualizerPanel, TheEqButtonShowsAndHidesThePanel) {
    EqualizerRun run;
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.tap(kEqButtonX, kEqButtonY));
    // Gains {} is all zeros with the equalizer off, the state of a fresh daemon.
    EXPECT_TRUE(run.shows(expectedPanel(false, {})));
    // Opening the panel must ask the daemon for its values exactly once.
    EXPECT_EQ(run.sent("list_values").size(), 1u);
    ASSERT_TRUE(run.tap(kEqButtonX, kEqButtonY));
    // The list takes its place again.
    EXPECT_TRUE(run.leaves(expectedPanel(false, {})));
}

TEST(EqualizerPanel, ASliderDragChangesTheDaemonsValue) {
    EqualizerRun run;
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.tap(kEqButtonX, kEqButtonY));
    ASSERT_TRUE(run.shows(expectedPanel(false, {})));
    // Band 5 (legacy4): a touch on its slider sets it there, the drag moves it up.
    const eqpanel::Rect band = eqpanel::slider(eqpanel::kPhonePlace, 5);
    // The touch stays in one column 6 px into the slider. It presses at +31, moves up in 2 px
    // steps from +30 to +6 (13 moves), and releases at +6.
    const int x = band.x + 6;
    ASSERT_TRUE(run.touch(x, band.y + 31, true));
    for (int y = band.y + 30; y >= band.y + 6; y -= 2) ASSERT_TRUE(run.touch(x, y, true));
    ASSERT_TRUE(run.touch(x, band.y + 6, false));
    // ASSERT_EQ on a double is exact, so the gain of the top position must be 19.2, which is also
    // the text expected in the daemon's log.
    const double top = eqpanel::gainAt(band.y, band.y + 6);
    ASSERT_EQ(top, 19.2);
    EXPECT_TRUE(run.daemon.waitForLine("set_value equalizer.legacy4 19.2"));
    // Reading through another client shows the daemon stored the value, not just logged a request.
    OtherClient other(run.daemon);
    EXPECT_EQ(other.get("equalizer.legacy4"), "19.2");
    // However the writes were spaced, the last one is the final value.
    const Lines writes = run.sent("set_value equalizer.legacy4");
    EXPECT_EQ(writes.back(), "set_value equalizer.legacy4 19.2");
    Gains gains{};
    // Slider index 5 is key legacy4. As the next test also shows, slider 0 is the preamp and
    // slider n is legacyN-1.
    gains[5] = top;
    EXPECT_TRUE(run.shows(expectedPanel(false, gains)));
    EXPECT_TRUE(run.sent("FAULT").empty());
}

TEST(EqualizerPanel, AnotherClientsChangeMovesTheSlider) {
    EqualizerRun run;
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.tap(kEqButtonX, kEqButtonY));
    ASSERT_TRUE(run.shows(expectedPanel(false, {})));
    OtherClient other(run.daemon);
    // No touch happens here: the program must pick up the other client's changes on its own.
    // legacy0 lands on slider 1 and the preamp on slider 0.
    other.set("equalizer.legacy0", "12.0");
    other.set("equalizer.preamp", "-8");
    Gains gains{};
    gains[1] = 12.0;
    gains[0] = -8.0;
    EXPECT_TRUE(run.shows(expectedPanel(false, gains)));
}

TEST(EqualizerPanel, OnPutsTheEqualizerIntoTheChainAndSwitchesItOn) {
    EqualizerRun run;
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.tap(kEqButtonX, kEqButtonY));
    ASSERT_TRUE(run.shows(expectedPanel(false, {})));
    const eqpanel::Rect on = eqpanel::onButton(eqpanel::kPhonePlace);
    ASSERT_TRUE(run.tap(on.x + 5, on.y + 5));
    // Switching on writes the equalizer into the effect chain's first slot and sets
    // equalizer.enabled to 1, as the other client then reads.
    EXPECT_TRUE(run.daemon.waitForLine("set_value effect.order.0 equalizer"));
    OtherClient other(run.daemon);
    EXPECT_EQ(other.get("equalizer.enabled"), "1");
    EXPECT_TRUE(run.shows(expectedPanel(true, {})));
    // Off again: only the switch.
    ASSERT_TRUE(run.tap(on.x + 5, on.y + 5));
    EXPECT_TRUE(run.daemon.waitForLine("set_value equalizer.enabled 0"));
    EXPECT_TRUE(run.shows(expectedPanel(false, {})));
    // Across both taps the effect chain is written only once.
    EXPECT_EQ(run.sent("set_value effect.order").size(), 1u);
}

TEST(EqualizerPanel, PresetsSetEveryKeyAndSaveAsKeepsTheSliders) {
    EqualizerRun run;
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.tap(kEqButtonX, kEqButtonY));
    ASSERT_TRUE(run.shows(expectedPanel(false, {})));
    const eqpanel::Rect presets = eqpanel::presetsButton(eqpanel::kPhonePlace);
    // Menu row 1 is expected to be the second builtin preset, checked by name before tapping.
    const EqPreset& rock = builtinPresets()[1];
    ASSERT_EQ(rock.name, "ROCK");
    ASSERT_TRUE(run.tap(presets.x + 5, presets.y + 5));
    const eqpanel::Rect second = eqpanel::menuRow(eqpanel::kPhonePlace, 1);
    ASSERT_TRUE(run.tap(second.x + 5, second.y + 5));
    for (int slider = 0; slider < eqpanel::kSliders; ++slider) {
        // Only the nonzero gains of the preset are awaited as writes; zero gains are checked only
        // through the drawn panel below.
        if (rock.gains[slider] == 0) continue;
        const std::string line = "set_value " + equalizer::sliderKey(slider) + " " +
                                 equalizer::gainText(rock.gains[slider]);
        EXPECT_TRUE(run.daemon.waitForLine(line)) << line;
    }
    EXPECT_TRUE(run.shows(expectedPanel(false, rock.gains)));

    // "save as" is the entry after the presets.
    ASSERT_TRUE(run.tap(presets.x + 5, presets.y + 5));
    // With N builtin presets in rows 0..N-1, "save as" is row N.
    const int saveAs = static_cast<int>(builtinPresets().size());
    const eqpanel::Rect save = eqpanel::menuRow(eqpanel::kPhonePlace, saveAs);
    ASSERT_TRUE(run.tap(save.x + 5, save.y + 5));
    const std::string file = run.app.directory() + "/config/brelko/eqpresets";
    std::vector<EqPreset> saved;
    // Sleeps before each read and retries for up to 10 s until the file yields at least one
    // preset.
    for (int waited = 0; waited < 10000 && saved.empty(); waited += 20) {
        poll(nullptr, 0, 20);
        saved = loadPresets(file);
    }
    // The one saved preset gets the default name "SAVED 1" and holds the sliders the ROCK preset
    // left.
    EXPECT_EQ(saved, (std::vector<EqPreset>{{"SAVED 1", rock.gains}}));
    EXPECT_TRUE(run.sent("FAULT").empty());
}

}  // namespace
