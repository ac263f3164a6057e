// The event filter in process: one table of (state, event) -> (new state,
// printed text, calls on the host and the player), with a recording host.
#include "app/eventfilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "display/canvas.h"
#include "display/graphics.h"
#include "display/output.h"
#include "platform/protocol.h"

// Field-by-field equality over the nine listed fields, which lets EXPECT_EQ compare states. A
// field left out of the tie would be ignored by every comparison.
bool operator==(const FilterState& a, const FilterState& b) {
    auto fields = [](const FilterState& s) {
        return std::tie(s.phase, s.flipOpen, s.focused, s.flipJustClosed, s.opensToIgnore,
                        s.startSignalTime, s.volumeUnread, s.touchDown, s.capture);
    };
    return fields(a) == fields(b);
}

// Lets gtest print both states on a mismatch; the enums are printed as ints.
void PrintTo(const FilterState& s, std::ostream* os) {
    *os << "{phase " << static_cast<int>(s.phase) << ", flipOpen " << s.flipOpen << ", focused "
        << s.focused << ", flipJustClosed " << s.flipJustClosed << ", opensToIgnore "
        << s.opensToIgnore << ", startSignalTime " << s.startSignalTime << ", volumeUnread "
        << s.volumeUnread << ", touchDown " << s.touchDown << ", capture "
        << static_cast<int>(s.capture) << "}";
}

namespace {

using Calls = std::vector<std::string>;

// A fixed clock: rows give startSignalTime as kNow - 2 or kNow - 3 to fall on either side of the
// two-second window.
const time_t kNow = 1000;

// Records every call in order; the player answers with `level`.
class Recorder : public EventFilter::Host, public Player {
public:
    Calls calls;
    std::string printed;
    bool threadRunning = false;
    bool playerPresent = true;
    unsigned short level = 0;
    std::function<void()> pendingEvents;  // handled before a follow-up runs

    Player* player() override { return playerPresent ? this : nullptr; }
    // The refresh calls keep threadRunning current so refreshing() reports what the filter last
    // did.
    void startRefresh() override {
        calls.push_back("startRefresh");
        threadRunning = true;
    }
    void stopRefresh() override {
        calls.push_back("stopRefresh");
        threadRunning = false;
    }
    bool refreshing() const override { return threadRunning; }
    void redrawMain() override { calls.push_back("redrawMain"); }
    void present() override { calls.push_back("present"); }
    void showMainWidgetFullScreen() override { calls.push_back("showFullScreen"); }
    void raiseMainWidget() override { calls.push_back("raise"); }
    // The pending events are handled, then the follow-up runs; "processEvents"
    // marks where.
    void afterPendingEvents(std::function<void()> then) override {
        // Runs at once rather than later: the marker, then any queued pending events, then the
        // follow-up. So the follow-up's calls come after "processEvents" and after whatever the
        // pending events caused.
        calls.push_back("processEvents");
        if (pendingEvents) pendingEvents();
        if (then) then();
    }
    void close() override {
        // Closing stops the refresh and drops the player, so player() returns nullptr from here
        // on.
        calls.push_back("close");
        threadRunning = false;
        playerPresent = false;
    }
    void print(const std::string& text) override { printed += text; }
    time_t now() override { return kNow; }

    int play() override {
        calls.push_back("play");
        return 0;
    }
    int toggleplay() override {
        calls.push_back("toggleplay");
        return 0;
    }
    int stop() override {
        calls.push_back("stop");
        return 0;
    }
    void prev() override { calls.push_back("prev"); }
    void next() override { calls.push_back("next"); }
    unsigned short volume() override {
        calls.push_back("volume");
        // The getter returns the preset level; rows set it with Case::volume.
        return level;
    }
    void volume(unsigned short v) override { calls.push_back("volume " + std::to_string(v)); }
    void volumeNoWait(unsigned short v) override {
        calls.push_back("volumeNoWait " + std::to_string(v));
    }
    unsigned short volumeRelNoWait(short delta) override {
        calls.push_back("volumeRelNoWait " + std::to_string(delta));
        // Returns level unchanged, not level + delta, so the thumb follows whatever the row
        // preset.
        return level;
    }
    void seek(long ms) override { calls.push_back("seek " + std::to_string(ms)); }
    bool setRepeatAll(bool on) override {
        calls.push_back(on ? "repeatAll on" : "repeatAll off");
        return true;
    }
    void shufflePlaylist() override { calls.push_back("shufflePlaylist"); }
    bool playPosition(int position) override {
        calls.push_back("playPosition " + std::to_string(position));
        return true;
    }
};

// A filter state built up in the table's rows: S(Phase::Started).unfocused().
struct S : FilterState {
    explicit S(Phase p, time_t signalTime = 0) {
        phase = p;
        startSignalTime = signalTime;
    }
    S& flipClosed() {
        flipOpen = false;
        return *this;
    }
    S& unfocused() {
        focused = false;
        return *this;
    }
    S& justClosed() {
        flipJustClosed = true;
        return *this;
    }
    S& ignoring(int opens) {
        opensToIgnore = opens;
        return *this;
    }
    S& volumeRead() {
        volumeUnread = false;
        return *this;
    }
    S& captured(Capture c) {
        capture = c;
        return *this;
    }
    // A touch in progress; without an argument the press captured no control.
    S& touching(Capture c = Capture::None) {
        touchDown = true;
        return captured(c);
    }
};

// The events as the event socket's lines bring them; a line that stands
// for no user action reaches no filter.
using Input = std::optional<UserEvent>;

Input line(const std::string& text) {
    // Text is parsed as an event-socket line. Invalid text fails the test but still returns; any
    // command other than Deliver becomes nullopt.
    const Command command = parseCommand(text);
    if (command.kind == Command::Invalid) ADD_FAILURE() << text << ": " << command.error;
    if (command.kind != Command::Deliver) return std::nullopt;
    return command.event;
}

Input key(unsigned short code, bool press = true) {
    return line("key " + std::to_string(code) + (press ? " press" : " release"));
}

Input property(int number) { return line("property " + std::to_string(number)); }

UserEvent touch(int x, int y, bool down) {
    // Every mouse line used here delivers an event, so the optional is dereferenced directly.
    return *line("mouse " + std::to_string(x) + " " + std::to_string(y) + (down ? " 1" : " 0"));
}

// Built once from socket text, so each row's event goes through the same parsing as a live line.
const Input focusIn = line("focus in"), focusOut = line("focus out");
const Input flipClose = key(0x103C), flipOpen = key(0x103C, false);
const Input enter = key(0x1005), left = key(0x1012), right = key(0x1014);
const Input volumeUp = key(0x1016), volumeDown = key(0x1017);
const Input startOrCall = property(998);

const Phase NotStarted = Phase::NotStarted, Started = Phase::Started, Resumed = Phase::Resumed,
            InCall = Phase::InCall;

// One row: (state, event) -> (new state, printed text, calls), with the
// host's situation where it matters.
struct Case {
    // One table row. The builder calls add the printed text, the expected calls and the consumed
    // result; whileRefreshing and whileClosing set up the host.
    Case(const char* name, FilterState before, Input event, FilterState after)
        : name(name), before(before), event(event), after(after) {}
    Case& prints(const char* text) {
        printed = text;
        return *this;
    }
    Case& calls(Calls expected) {
        made = std::move(expected);
        return *this;
    }
    Case& consumed() {
        consumes = true;
        return *this;
    }
    Case& whileRefreshing() {
        refreshing = true;
        return *this;
    }
    Case& whileClosing() {
        player = false;
        return *this;
    }
    // The player answers with `level`; the skin's thumb ends at `thumb`.
    Case& volume(unsigned short playerLevel, int thumb) {
        level = playerLevel;
        volumeX = thumb;
        return *this;
    }

    const char* name;
    FilterState before;
    Input event;  // none: the line reaches no filter
    FilterState after;
    std::string printed;
    Calls made;
    bool consumes = false;
    bool refreshing = false;  // the refresh thread runs before the event
    bool player = true;       // false: the program is closing
    unsigned short level = 0;
    int volumeX = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Transitions : public ::testing::TestWithParam<Case> {};

// The song is 300 s long, so the seek-bar release at x 122 sends seek 150000 ms, half the song.
// The host starts from the row's refresh, player and level settings.
TEST_P(Transitions, MoveTheStateAndActAsTheTableSays) {
    const Case& c = GetParam();
    SkinManager skin;
    MainState song;
    song.songLength = 300;
    skin.setState(song);
    Recorder host;
    host.threadRunning = c.refreshing;
    host.playerPresent = c.player;
    host.level = c.level;
    EventFilter filter(skin, host, c.before);
    // Without an event handle is never called, and the result counts as not consumed.
    EXPECT_EQ(c.event && filter.handle(*c.event), c.consumes);
    EXPECT_EQ(filter.state(), c.after);
    EXPECT_EQ(host.printed, c.printed);
    EXPECT_EQ(host.calls, c.made);
    EXPECT_EQ(skin.state().volumeX, c.volumeX);
}

// A call's sequence: stop the refresh, stop the player, handle pending events, then show full
// screen, raise, and read the volume. While closing, the player steps ("stop", "volume") drop out.
const Calls callActions = {"stopRefresh",    "stop",  "processEvents",
                           "showFullScreen", "raise", "volume"};
// Focus regained: raise, restart the refresh, redraw, then handle pending events.
const Calls regained = {"raise", "startRefresh", "redrawMain", "processEvents"};

// The volume rows show 85 as the top. A step up from 82 or 100 sets 85, and a step down from 100
// also gives 85. Steps are 5 (50 -> 45), a step down from 3 stops at 0, and the thumb for 85 is
// 54. While refreshing, keys use volumeRelNoWait ±5 without a read.
INSTANTIATE_TEST_SUITE_P(
    Filter, Transitions,
    ::testing::Values(
        // The start notification, and later ones: within 2 seconds nothing,
        // after that an incoming call.
        Case("FirstNotificationStartsAndFetchesTheVolume", S(NotStarted), startOrCall,
             S(Started, kNow))
            .calls({"volume"})
            .volume(85, 54),
        Case("NotificationWithinTwoSecondsDoesNothing", S(Started, kNow - 2), startOrCall,
             S(Started, kNow - 2)),
        Case("LaterNotificationIsACall", S(Resumed, kNow - 3), startOrCall, S(InCall))
            .prints("***** CALL *****\n")
            .calls(callActions)
            .whileRefreshing()
            .volume(17, 10),
        Case("CallWithTheFlipClosedIgnoresTheOpeningThatAnswersIt",
             S(Started, kNow - 3).flipClosed(), startOrCall, S(InCall).flipClosed().ignoring(1))
            .prints("***** CALL *****\n")
            .calls(callActions),
        Case("EveryNotificationAfterACallIsACall", S(InCall), startOrCall, S(InCall))
            .prints("***** CALL *****\n")
            .calls(callActions),
        Case("CallWhileClosingLeavesThePlayerAlone", S(Started, kNow - 3), startOrCall, S(InCall))
            .prints("***** CALL *****\n")
            .calls({"stopRefresh", "processEvents", "showFullScreen", "raise"})
            .whileClosing(),
        Case("OtherPropertiesPassOn", S(NotStarted), property(5), S(NotStarted)),

        // Focus.
        Case("FocusInBeforeTheStartOnlyPrints", S(NotStarted).unfocused(), focusIn,
             S(NotStarted).unfocused())
            .prints("Focus in\n")
            .calls({"processEvents"}),
        Case("FocusInRegainedRestarts", S(Started).unfocused(), focusIn, S(Started))
            .prints("got focusFocus in\n")
            .calls(regained),
        Case("FocusInWhileFocusedStillRestarts", S(InCall), focusIn, S(InCall))
            .prints("Focus in\n")
            .calls(regained),
        Case("FocusOutBeforeTheStartForgetsAClosing", S(NotStarted).justClosed(), focusOut,
             S(NotStarted))
            .prints("Focus out\n")
            .calls({"processEvents"}),
        Case("FocusOutStops", S(Started), focusOut, S(Started).unfocused())
            .prints("lost focusFocus out\n")
            .calls({"stopRefresh", "processEvents"})
            .whileRefreshing(),
        Case("FocusOutAfterAClosingStaysInFront", S(Resumed).flipClosed().unfocused().justClosed(),
             focusOut, S(Resumed).flipClosed().unfocused())
            .prints("Focus out\n")
            .calls({"raise", "processEvents"}),

        // The flip.
        Case("FlipClosedBeforeTheStartOnlyPrints", S(NotStarted), flipClose,
             S(NotStarted).flipClosed())
            .prints("Flip closed estado = 0\n"),
        Case("FlipClosedStops", S(Resumed), flipClose,
             S(Resumed).flipClosed().unfocused().justClosed())
            .prints("Flip closed estado = 2\n")
            .calls({"stopRefresh"})
            .whileRefreshing(),
        Case("FlipClosedUnfocusedStopsNothing", S(Started).unfocused(), flipClose,
             S(Started).flipClosed().unfocused().justClosed())
            .prints("Flip closed estado = 1\n"),
        Case("FlipOpenedBeforeTheStartOnlyPrints", S(NotStarted).flipClosed(), flipOpen,
             S(NotStarted))
            .prints("Flip openned estado = 0\n"),
        Case("FlipOpeningThatAnswersACallIsIgnored", S(InCall).flipClosed().ignoring(1), flipOpen,
             S(InCall).flipClosed()),
        Case("FlipOpenedResumes", S(InCall).flipClosed().unfocused(), flipOpen, S(Resumed))
            .prints("Flip openned estado = 2\n")
            .calls({"startRefresh", "redrawMain", "raise"}),

        // Keys.
        Case("EnterTogglesAndFetchesTheVolumeOnce", S(Started), enter, S(Started).volumeRead())
            .calls({"toggleplay", "volume"})
            .consumed()
            .volume(85, 54),
        Case("EnterLater", S(Started).volumeRead(), enter, S(Started).volumeRead())
            .calls({"toggleplay"})
            .consumed(),
        Case("EnterInACallIsThePlatforms", S(InCall), enter, S(InCall)),
        Case("EnterWhileClosing", S(Started), enter, S(Started)).whileClosing(),
        Case("EnterReleasePassesOn", S(Started), key(0x1005, false), S(Started)),
        Case("LeftInACall", S(InCall), left, S(InCall)).calls({"prev"}),
        Case("Right", S(NotStarted), right, S(NotStarted)).calls({"next"}),
        Case("UnknownKeyPassesOn", S(Started), key(0x1030), S(Started)),
        Case("VolumeUpStoppedStopsAtTheTop", S(Started), volumeUp, S(Started))
            .calls({"volume", "volume 85", "present"})
            .consumed()
            .volume(82, 54),
        Case("VolumeUpStoppedAboveTheTop", S(Started), volumeUp, S(Started))
            .calls({"volume", "volume 85", "present"})
            .consumed()
            .volume(100, 54),
        Case("VolumeDownStoppedStopsAtZero", S(Started), volumeDown, S(Started))
            .calls({"volume", "volume 0", "present"})
            .consumed()
            .volume(3, 0),
        Case("VolumeDownStoppedFromAboveTheCap", S(Started), volumeDown, S(Started))
            .calls({"volume", "volume 85", "present"})
            .consumed()
            .volume(100, 54),
        Case("VolumeDownStopped", S(Started), volumeDown, S(Started))
            .calls({"volume", "volume 45", "present"})
            .consumed()
            .volume(50, 28),
        Case("VolumeUpRefreshingWaitsForNothing", S(Resumed), volumeUp, S(Resumed))
            .calls({"volumeRelNoWait 5", "present"})
            .consumed()
            .whileRefreshing()
            .volume(55, 34),
        Case("VolumeDownRefreshing", S(NotStarted), volumeDown, S(NotStarted))
            .calls({"volumeRelNoWait -5", "present"})
            .consumed()
            .whileRefreshing(),
        Case("VolumeInACallIsThePlatforms", S(InCall), volumeUp, S(InCall)),

        // Touches: the control a press hits takes the touch's moves and
        // release; the release acts.
        Case("PressOnAButton", S(Started), touch(45, 95, true),
             S(Started).touching(Capture::Buttons))
            .calls({"present"}),
        Case("PressOnTheVolumeBar", S(Started), touch(100, 63, true),
             S(Started).touching(Capture::Volume))
            .calls({"present"})
            .volume(0, 23),
        Case("PressOnTheTimeDisplay", S(Started), touch(50, 30, true), S(Started).touching())
            .calls({"present"}),
        Case("PressOnTheSeekBarWhileStopped", S(Started), touch(100, 76, true),
             S(Started).touching()),
        Case("PressOnNothing", S(Started), touch(200, 300, true), S(Started).touching()),
        Case("PressWhileClosing", S(Started), touch(45, 95, true), S(Started).touching())
            .whileClosing(),
        Case("MoveWithoutACapture", S(Started).touching(), touch(100, 63, true),
             S(Started).touching()),
        Case("MoveOnTheVolumeBar", S(Started).touching(Capture::Volume), touch(110, 200, true),
             S(Started).touching(Capture::Volume))
            .calls({"present"})
            .volume(0, 33),
        Case("MoveOffTheVolumeBar", S(Started).touching(Capture::Volume), touch(300, 63, true),
             S(Started).touching(Capture::Volume)),
        Case("MoveOffTheButtons", S(Started).touching(Capture::Buttons), touch(40, 120, true),
             S(Started).touching(Capture::Buttons))
            .calls({"present"}),
        Case("MoveAnywhereWithTheSeekBar", S(Started).touching(Capture::SeekBar),
             touch(400, 500, true), S(Started).touching(Capture::SeekBar))
            .calls({"present"}),
        Case("ReleaseOnAButtonActsAndFetchesTheVolumeOnce", S(Started).touching(Capture::Buttons),
             touch(45, 95, false), S(Started).volumeRead())
            .calls({"play", "volume", "present"})
            .volume(85, 54),
        Case("ReleaseOnAButtonLater", S(Started).volumeRead().touching(Capture::Buttons),
             touch(110, 95, false), S(Started).volumeRead())
            .calls({"next", "present"}),
        Case("ReleaseOnShuffleShufflesOnce", S(Started).volumeRead().touching(Capture::Buttons),
             touch(170, 95, false), S(Started).volumeRead())
            .calls({"shufflePlaylist", "present"}),
        Case("ReleaseOnRepeatSetsTheDaemons", S(Started).volumeRead().touching(Capture::Buttons),
             touch(215, 95, false), S(Started).volumeRead())
            .calls({"repeatAll on", "present"}),
        Case("ReleaseOffTheButtons", S(Started).volumeRead().touching(Capture::Buttons),
             touch(230, 5, false), S(Started).volumeRead())
            .calls({"present"}),
        Case("ReleaseOfTheVolumeBarAnywhere", S(Started).touching(Capture::Volume),
             touch(230, 5, false), S(Started))
            .calls({"volumeNoWait 85", "present"})
            .volume(0, 54),
        Case("ReleaseOfTheSeekBar", S(Started).touching(Capture::SeekBar), touch(122, 76, false),
             S(Started))
            .calls({"seek 150000", "present"}),
        Case("ReleaseOnCloseCloses", S(Started).touching(), touch(230, 5, false), S(Started))
            .calls({"close"}),
        Case("ReleaseWithoutAPressOnClose", S(NotStarted), touch(239, 0, false), S(NotStarted))
            .calls({"close"}),
        // Beyond the screen's edges nothing is hit, the close box neither.
        Case("ReleaseLeftOfTheScreenAtTheTop", S(Started).touching(), touch(-2, 5, false),
             S(Started)),
        Case("ReleaseJustLeftOfTheScreen", S(NotStarted), touch(-1, 12, false), S(NotStarted)),
        Case("ReleaseRightOfTheScreen", S(Started).touching(), touch(300, 5, false), S(Started)),
        Case("PressLeftOfTheScreen", S(Started), touch(-2, 5, true), S(Started).touching()),
        Case("ReleaseElsewhere", S(Started).touching(), touch(100, 63, false), S(Started)),
        Case("ReleaseWhileClosingKeepsTheCapture", S(Started).touching(Capture::Volume),
             touch(100, 63, false), S(Started).captured(Capture::Volume))
            .whileClosing()),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A call handles the pending events before it goes on; when one of them
// closes the program, the rest of the call leaves the player alone.
TEST(Filter, CallWhosePendingEventsCloseTheProgram) {
    // A call whose pending events close the program.
    SkinManager skin;
    Recorder host;
    EventFilter filter(skin, host, S(Started, kNow - 3));
    // While the call handles pending events, a press on nothing and a release on the close box
    // run. "close" lands between "processEvents" and the rest of the call, and "volume" is left
    // out because the player is gone.
    host.pendingEvents = [&] {
        filter.handle(touch(200, 300, true));
        filter.handle(touch(230, 5, false));
    };
    filter.handle(*startOrCall);
    EXPECT_EQ(host.calls,
              (Calls{"stopRefresh", "stop", "processEvents", "close", "showFullScreen", "raise"}));
    EXPECT_EQ(host.printed, "***** CALL *****\n");
    // The call still ends in InCall even though the program closed during it.
    EXPECT_EQ(filter.state(), S(InCall));
}

// With a playlist view: touches that begin in its area are the view's, the
// main window's captures keep theirs, and the PL button shows and hides it.
TEST(Filter, ThePlaylistViewTakesTheTouchesInItsArea) {
    // Five pixels into the third row, row index 2, whose tap plays entry 2.
    const int row2 = PlaylistView::kFirstRowTop + 2 * PlaylistView::kRowHeight + 5;
    const struct {
        const char* name;
        bool shown;
        std::vector<UserEvent> touches;
        Calls calls;
        int top;          // the list's first entry afterwards
        bool shownAfter;  // the skin's playlistShown afterwards
        Capture capture;  // after the last touch
    } cases[] = {
        {"tap on row 2 plays entry 2",
         true,
         {touch(100, row2, true), touch(102, row2 + 2, false)},
         {"present", "playPosition 2", "present"},
         0,
         true,
         Capture::None},
        {"a press in the list is the list's capture",
         true,
         {touch(100, 300, true)},
         {"present"},
         0,
         true,
         Capture::Playlist},
        {"a drag scrolls by the finger's distance and plays nothing",
         true,
         {touch(100, 300, true), touch(100, 280, true), touch(100, 248, true),
          touch(100, 248, false)},
         {"present", "present", "present", "present"},
         4,
         true,
         Capture::None},
        {"a drag from the list over the volume bar leaves the volume alone",
         true,
         {touch(100, 200, true), touch(100, 63, true), touch(100, 63, false)},
         {"present", "present", "present"},
         10,
         true,
         Capture::None},
        {"the volume bar's drag into the list does not scroll it",
         true,
         {touch(100, 63, true), touch(100, 250, true), touch(100, 140, true),
          touch(100, 140, false)},
         {"present", "present", "present", "volumeNoWait 36", "present"},
         0,
         true,
         Capture::None},
        {"hidden, the area is the main window's again",
         false,
         {touch(100, row2, true), touch(100, row2, false)},
         {},
         0,
         false,
         Capture::None},
        {"the PL button hides the view",
         true,
         {touch(215, 63, true), touch(215, 63, false)},
         {"present"},
         0,
         false,
         Capture::None},
        {"and shows it",
         false,
         {touch(215, 63, true), touch(215, 63, false)},
         {"present"},
         0,
         true,
         Capture::None},
    };
    Canvas canvas(nullptr);
    Graphics graphics(&canvas);
    // One canvas is shared. Skin, view, host and filter are rebuilt for every case so no touch
    // state carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinManager skin;
        MainState shown;
        shown.playlistShown = c.shown;
        skin.setState(shown);
        PlaylistView view(&graphics, &canvas);
        // Fifty entries give the list enough rows for the drags to scroll it.
        view.setEntries(50, -1, kNow);
        Recorder host;
        EventFilter filter(skin, host, S(Started));
        filter.setPlaylist(&view);
        for (const UserEvent& event : c.touches) filter.handle(event);
        EXPECT_EQ(host.calls, c.calls);
        // top() is the list's first visible entry after the touches: 4 after the 52 px drag from
        // 300 to 248, and 10 after the 137 px drag from 200 to 63.
        EXPECT_EQ(view.top(), c.top);
        EXPECT_EQ(skin.state().playlistShown, c.shownAfter);
        EXPECT_EQ(filter.state().capture, c.capture);
    }
}

}  // namespace

// The lower panel in the view's place: a recorder of what the filter hands it.
class PanelRecorder : public PanelInput {
public:
    // Writes into the caller's list, here the host's, so panel and host calls come out in one
    // order. The list must outlive the recorder.
    explicit PanelRecorder(Calls& calls) : calls(calls) {}
    bool menuOpen = false;
    bool searching = false;

    // Claims any point at or below the view's top edge, whatever the x.
    bool takes(unsigned int, unsigned int y) const override {
        return y >= static_cast<unsigned int>(PlaylistView::kTop);
    }
    void press(unsigned int, unsigned int, time_t) override { calls.push_back("panel press"); }
    void move(unsigned int, unsigned int, time_t) override { calls.push_back("panel move"); }
    TouchAction release(unsigned int, unsigned int, time_t) override {
        calls.push_back("panel release");
        // Every release asks to play entry 1, which the filter passes on as "playPosition 1".
        return {TouchAction::PlayEntry, 1};
    }
    bool held() override {
        calls.push_back("panel held");
        return true;
    }
    bool key() override {
        calls.push_back("panel key");
        // Reports the menu as open once and closes it, so only the first key while the menu is
        // open counts.
        return std::exchange(menuOpen, false);
    }
    bool typed(char c) override {
        calls.push_back(std::string("panel typed ") + c);
        // Typed text counts as taken only while a search is running.
        return searching;
    }

private:
    Calls& calls;
};

TEST(Filter, ThePanelTakesTouchesTheHoldTypedTextAndKeysWhileItsMenuIsOpen) {
    const int row = PlaylistView::kFirstRowTop + 5;
    // The hold timer's event, handled like any other event in the list.
    UserEvent held = UserEvent::of(UserEvent::TouchHeld);
    const struct {
        const char* name;
        bool menuOpen, searching;
        std::vector<UserEvent> events;
        Calls calls;
        bool lastConsumed;
    } cases[] = {
        {"a touch in the panel is the panel's, its tap the player's",
         false,
         false,
         {touch(100, row, true), touch(100, row, false)},
         {"panel press", "present", "panel release", "playPosition 1", "present"},
         false},
        {"the hold timer's event while the finger is down",
         false,
         false,
         {touch(100, row, true), held},
         {"panel press", "present", "panel held", "present"},
         false},
        {"the hold timer's event after the finger lifted is nothing",
         false,
         false,
         {touch(100, row, true), touch(100, row, false), held},
         {"panel press", "present", "panel release", "playPosition 1", "present"},
         false},
        {"typed text goes to the search",
         false,
         true,
         {UserEvent::text('a')},
         {"panel key", "panel typed a", "present"},
         true},
        {"typed text without a search is left alone",
         false,
         false,
         {UserEvent::text('a')},
         {"panel key", "panel typed a"},
         false},
        {"a key while the menu is open closes it, and only that",
         true,
         false,
         {UserEvent::of(UserEvent::PlayPause)},
         {"panel key", "present"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinManager skin;
        Recorder host;
        PanelRecorder panel(host.calls);
        panel.menuOpen = c.menuOpen;
        panel.searching = c.searching;
        EventFilter filter(skin, host, S(Started));
        filter.setPanel(&panel);
        bool consumed = false;
        // Each event's result overwrites the last, so only the final event's consumption is
        // checked.
        for (const UserEvent& e : c.events) consumed = filter.handle(e);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(consumed, c.lastConsumed);
    }
}
