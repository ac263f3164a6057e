// The application class: receives every user event through filterEvent()
// and hands it to its EventFilter, whose host it is. It owns the player and
// the refresh thread, draws on the screen and brings the main widget to the
// front.
//
// main() (app/brelko.cpp) builds one on its stack over the screen and the
// skin, which outlive it:
//
//   MyApplication app(argc, argv, QApplication::GuiClient, options, screen, skin);
//   if (!app.connectPlayer(link)) return 1;  // no daemon answers (unless
//                                            // link.waitAtStart): printed, fails
//   ...load the skin...
//   app.createMainWidget();
//   app.showPlaylist(font);     // after the skin is loaded
//   app.createRefreshThread();  // created stopped; the filter starts it
//   return app.exec();          // destruction stops the thread
//
// Its meta-object support is in app/metaobject.cpp. Threads: everything runs
// on the event-loop thread except refresh(), the refresh thread's tick.
#ifndef APP_BRELKO_H
#define APP_BRELKO_H

#include <memory>

#include "app/equalizerwiring.h"
#include "app/eventfilter.h"
#include "app/refreshthread.h"
#include "app/screen.h"
#include "display/fboutput.h"
#include "phone/phone.h"
#include "player/xmms2control.h"
#include "skin/playlistview.h"

class PlaylistModel;
class LowerPanel;
class HoldTimer;

class MyApplication : public ZApplication, private EventFilter::Host {
public:
    MyApplication(int& argc, char** argv, QApplication::Type type,
                  const ApplicationOptions& options, Screen& screen, SkinManager& skin);
    ~MyApplication() override;

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override;
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();
    static QString tr(const char* text);
    static QString tr(const char* text, const char* comment);

    // Touches arrive in screen pixels and are mapped back onto the frame
    // through the placement first; one off the frame hits nothing.
    bool filterEvent(const UserEvent& event) override;
    // Where the frame sits on the screen (OpenedDisplay::placement).
    void setPlacement(const FramebufferLayout& where) { placement = where; }

    // Start-up, in this order. The player reconnects whenever the daemon goes.
    // connectPlayer is false, after printing why, when there is no player.
    bool connectPlayer(const DaemonLink& link);
    void createMainWidget();
    // The playlist view, its rows in the outline font at `fontPath`.
    void showPlaylist(const char* fontPath);
    void createRefreshThread();
    // Where the equalizer keeps the user's presets.
    void usePresetsFile(const std::string& path) { eq.usePresetsFile(path); }

private:
    // EventFilter::Host
    Player* player() override;
    void startRefresh() override;
    void stopRefresh() override;
    bool refreshing() const override;
    void redrawMain() override;
    void present() override;
    void showMainWidgetFullScreen() override;
    void raiseMainWidget() override;
    void afterPendingEvents(std::function<void()> then) override;
    void close() override;
    void print(const std::string& text) override;
    time_t now() override;
    EqPanel* equalizer() override { return &eq.panel(); }
    void equalizerTouched(const EqTouch& touch) override;

    // One tick of the refresh thread: the player's play time (and on some
    // ticks its track, status and repeat setting) into the skin, the
    // playlist's changes into its view, then one frame.
    void refresh(unsigned long tick);

    Screen& screen;
    SkinManager& skin;
    EventFilter filter;
    FramebufferLayout placement;
    PlaylistView playlistView;
    EqualizerWiring eq;
    // Ours, and gone before the application whose window stack holds it.
    std::unique_ptr<ZMainWidget> mainWidget;
    // Destroyed in reverse: the thread stops before the player it asks goes.
    std::unique_ptr<Xmms2Control> daemonControl;
    std::unique_ptr<PlaylistModel> playlist;  // the refresh thread's
    // The tabs, library and menus over the view; after the model it shows.
    std::unique_ptr<LowerPanel> panel;
    HoldTimer* holdTimer = nullptr;        // the event loop's; set once the panel shows
    unsigned long libraryChangesSeen = 0;  // the refresh thread's
    // The track record of the refresh thread's fetches, reused for each.
    SongInfo track;
    // Whether the refresh thread last showed the daemon there.
    bool shownLinked = true;
    // Whether the title last showed the equalizer's notice.
    bool shownNotice = false;
    // Whether the list's area last left the equalizer's rows out (present()).
    bool listCovered = false;
    std::unique_ptr<RefreshThread> refreshThread;
};

// Unused entry points the phone's framework may look up in a program.
extern "C" void ezx_quit();
extern "C" void WIN_FlushMessageQueue();

#endif
