// The application class: receives every window-system event of the phone
// through qwsEventFilter() and hands it to its EventFilter, whose host it
// is. It owns the player and the refresh thread, draws on the screen and
// brings the main widget to the front.
//
// main() (app/brelko.cpp) builds one on its stack over the screen and the
// skin, which outlive it:
//
//   MyApplication app(argc, argv, QApplication::GuiClient, screen, skin);
//   app.connectPlayer(link);    // ends the process when no daemon answers,
//                               // unless link.waitAtStart
//   ...load the skin...
//   app.createMainWidget();
//   app.showPlaylist();         // after the skin is loaded
//   app.createRefreshThread();  // created stopped; the filter starts it
//   return app.exec();          // destruction stops the thread
//
// Its meta-object support is in app/metaobject.cpp. Threads: everything runs
// on the event-loop thread except refresh(), the refresh thread's tick.
#ifndef APP_BRELKO_H
#define APP_BRELKO_H

#include <memory>

#include "app/eventfilter.h"
#include "app/refreshthread.h"
#include "app/screen.h"
#include "platform/platform.h"
#include "skin/playlistview.h"

class Player;
class PlaylistModel;
struct DaemonLink;

class MyApplication : public ZApplication, private EventFilter::Host {
public:
    MyApplication(int& argc, char** argv, QApplication::Type type, Screen& screen,
                  SkinManager& skin);
    ~MyApplication() override;

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override;
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();
    static QString tr(const char* text);
    static QString tr(const char* text, const char* comment);

    bool qwsEventFilter(QWSEvent* event) override;

    // Start-up, in this order. The player reconnects whenever the daemon goes.
    void connectPlayer(const DaemonLink& link);
    void createMainWidget();
    // The playlist view, its rows in the outline font at `fontPath`.
    void showPlaylist(const char* fontPath = PlaylistView::kDefaultFontPath);
    void createRefreshThread();

private:
    // EventFilter::Host
    PlayerCommands* player() override;
    void startRefresh() override;
    void stopRefresh() override;
    bool refreshing() const override;
    void redrawMain() override;
    void present() override;
    void showMainWidgetFullScreen() override;
    void raiseMainWidget() override;
    void handlePendingEvents() override;
    void close() override;
    void print(const std::string& text) override;
    time_t now() override;

    // One tick of the refresh thread: the player's play time (and on some
    // ticks its track, status and repeat setting) into the skin, the
    // playlist's changes into its view, then one frame.
    void refresh(unsigned long tick);

    Screen& screen;
    SkinManager& skin;
    EventFilter filter;
    PlaylistView playlistView;
    ZMainWidget* mainWidget = nullptr;  // never deleted: the platform keeps its windows
    // Destroyed in reverse: the thread stops before the player it asks goes.
    std::unique_ptr<Player> daemonPlayer;
    std::unique_ptr<PlaylistModel> playlist;  // the refresh thread's
    std::unique_ptr<RefreshThread> refreshThread;
};

// Unused entry points the phone's framework may look up in a program.
extern "C" void ezx_quit();
extern "C" void WIN_FlushMessageQueue();

#endif
