// The application's event filter: turns the phone's situation (focus, the
// flip, the start notification and incoming calls), its keys and its touches
// into the player's behaviour. Touches go to the skin's hit tests, or to the
// playlist view when they begin in its area, and the filter carries out on
// the player what they report.
//
// The filter keeps its state (FilterState) and reaches everything else
// through its host: the program (MyApplication) with the real player,
// refresh thread and screen, or a test's recorder.
//
//   EventFilter filter(skin, host);
//   filter.setPlaylist(&view);   // optional: the view takes touches in its area
//   if (!filter.handle(event)) ...pass the event on to the platform...
//
// Threads: the event-loop thread only. A handler that must act after the
// events pending at the time hands that part to the host
// (afterPendingEvents), which runs it later; the filter never runs inside
// itself.
#ifndef APP_EVENTFILTER_H
#define APP_EVENTFILTER_H

#include <ctime>
#include <functional>
#include <string>

#include "app/panelinput.h"
#include "platform/userevent.h"
#include "player/player.h"
#include "skin/eqpanel.h"
#include "skin/playlistview.h"
#include "skin/skinmanager.h"

// Where the program stands in the phone's life. The numbers show in the
// printed flip lines.
enum class Phase {
    NotStarted = 0,  // no start notification yet: focus and flip leave the thread alone
    Started = 1,     // after the first start notification
    Resumed = 2,     // after an honoured flip opening
    InCall = 4,      // an incoming call; ends with an honoured flip opening
};

// The control a touch began on; it takes the touch's moves and release.
enum class Capture { None, Volume, Buttons, SeekBar, Playlist, Equalizer };

struct FilterState {
    Phase phase = Phase::NotStarted;
    bool flipOpen = true;         // as far as the program has seen
    bool focused = true;          // in front, with the refresh thread wanted
    bool flipJustClosed = false;  // closed after the start, and no focus-out since
    int opensToIgnore = 0;        // flip openings still to ignore after a call
    time_t startSignalTime = 0;   // of the first start notification; 0 after a call
    bool volumeUnread = true;     // no key or button has fetched the volume yet
    bool touchDown = false;       // the screen is touched
    Capture capture = Capture::None;
};

class EventFilter {
public:
    // What the filter acts on besides the skin's state.
    class Host {
    public:
        virtual ~Host() = default;
        // The player; null once the program is closing.
        virtual Player* player() = 0;
        // The refresh thread. Starting it while it runs, or stopping it while
        // it does not, does nothing.
        virtual void startRefresh() = 0;
        virtual void stopRefresh() = 0;
        virtual bool refreshing() const = 0;
        // The screen: the whole main window drawn (shown with the next
        // present), or what touches change drawn from the skin's state and
        // the playlist view, and presented at once.
        virtual void redrawMain() = 0;
        virtual void present() = 0;
        // The full-screen main widget.
        virtual void showMainWidgetFullScreen() = 0;
        virtual void raiseMainWidget() = 0;
        // Runs `then` (which may be empty) once the events pending now have
        // been handled through this filter, and answers the event being
        // handled only then; at once when called while such a wait is on.
        virtual void afterPendingEvents(std::function<void()> then) = 0;
        // Ends the program: stops the refresh thread, lets go of the player
        // and the thread, and has the event loop return 0.
        virtual void close() = 0;
        // Standard output.
        virtual void print(const std::string& text) = 0;
        // The time in whole seconds.
        virtual time_t now() = 0;
        // The equalizer panel, if the program has one: while shown it takes the
        // touches that begin on it, and the host carries out what they mean.
        virtual EqPanel* equalizer() { return nullptr; }
        virtual void equalizerTouched(const EqTouch&) {}
    };

    EventFilter(SkinManager& skin, Host& host, const FilterState& initial = {})
        : skin(skin), host(host), state_(initial) {}

    // Handles one user event; true when it is consumed and the platform
    // must not see it.
    bool handle(const UserEvent& event);

    const FilterState& state() const { return state_; }
    // While shown, the view takes the touches that begin in its area.
    void setPlaylist(PlaylistView* view) { playlist = view; }
    // The lower panel in the view's place: it takes those touches, the hold
    // timer's event, typed characters, and keys while it has a menu open.
    void setPanel(PanelInput* lower) { panel = lower; }

private:
    void focusIn();
    void focusOut();
    bool playPause();
    bool volumeKey(bool up);
    void flipClosed();
    void flipOpened();
    void startOrCall();
    // What a call does once the events pending at its start are handled.
    void callAnswered();
    void touchPressed(unsigned int x, unsigned int y);
    void touchMoved(unsigned int x, unsigned int y);
    void touchReleased(unsigned int x, unsigned int y);
    // A key closes the panel's open menu and does nothing else.
    bool panelKey();
    // Carries out on the player what a touch meant; the player must exist.
    void apply(const TouchAction& action);
    // The skin's volume display from the player's level, if there is a player.
    void fetchVolume();
    // The first key or button that needs it fetches the volume, once.
    void fetchVolumeOnce();
    // The new level after a volume key.
    unsigned short stepVolume(Player& player, bool up);

    SkinManager& skin;
    Host& host;
    FilterState state_;
    PlaylistView* playlist = nullptr;
    PanelInput* panel = nullptr;
};

#endif
