// The program's main file: main(), which builds the screen, the skin, the
// application with its player and refresh thread, and runs the event loop;
// and the application's side of the event filter and of the refresh thread.
//
// Installed, it runs from any directory; from the source tree it finds
// res/winamp. The settings (config/settings.h) name the daemon, the display
// and the input; it is driven by touches, keys and its event socket (see
// platform/protocol.h and phonectl).
//
// A touch's way: event source -> MyApplication::filterEvent ->
// EventFilter -> the skin's hit test -> EventFilter::apply -> the player.
// A frame's way: RefreshThread -> MyApplication::refresh -> the skin and
// the playlist view -> Screen (canvas) -> the device; and right after a touch
// that changes the screen: EventFilter -> MyApplication::present -> the same.
#include "app/brelko.h"

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "app/displays.h"
#include "app/lowerpanel.h"
#include "app/playlistmodel.h"
#include "app/selfcheck.h"
#include "config/log.h"
#include "config/settings.h"
#include "platform/holdtimer.h"
#include "player/eqpresets.h"
#include "player/xmms2control.h"

// The title while the daemon is away.
static const char kNoDaemonTitle[] = "NO DAEMON - RETRYING";

MyApplication::MyApplication(int& argc, char** argv, QApplication::Type type,
                             const ApplicationOptions& options, Screen& screen, SkinManager& skin)
    : ZApplication(argc, argv, type, options),
      screen(screen),
      skin(skin),
      filter(skin, *this),
      playlistView(screen.graphics(), screen.canvas()),
      eq(screen.graphics()) {}

MyApplication::~MyApplication() = default;

bool MyApplication::filterEvent(const UserEvent& event) {
    UserEvent placed = event;
    // Off the shown frame a touch keeps its place beyond the frame's edges (a
    // drag goes on), but never lands on the rows the screen does not show.
    if (event.isTouch() && !placement.toFrame(event.x, event.y, placed.x, placed.y) &&
        placed.x >= 0 && placed.x < placement.frameWidth && placed.y >= 0 &&
        placed.y < placement.frameHeight)
        placed.x = placed.y = -1;
    return filter.handle(placed) || ZApplication::filterEvent(placed);
}

bool MyApplication::connectPlayer(const DaemonLink& link) {
    std::string failure;
    daemonControl = Xmms2Control::open(link, failure);
    if (!daemonControl) {
        logOut("%s", failure.c_str());
        return false;
    }
    playlist = std::make_unique<PlaylistModel>(*daemonControl);
    return true;
}

void MyApplication::createMainWidget() {
    mainWidget = std::make_unique<ZMainWidget>(nullptr, nullptr, 0);
    mainWidget->showFullScreen();
    ZApplication::showMainWidget(mainWidget.get());
}

void MyApplication::showPlaylist(const char* fontPath) {
    // Without the font the rows stay blank, but taps and scrolling still work.
    if (!playlistView.openFont(fontPath))
        logErr("brelko: cannot open the playlist font %s\n", fontPath);
    playlistView.setArea(skin.layout().panel);
    playlistView.useSkin(skin.sheets());
    filter.setPlaylist(&playlistView);
    // The equalizer stands at the top of the lower panel: right under the main
    // window, where a classic player puts its equalizer window too.
    const LayoutRect& lower = skin.layout().panel;
    eq.panel().setPlace({lower.x, lower.y, !skin.layout().classic()});
    eq.useSkin(skin.sheets());
    if (!playlist) return;
    auto timer = std::make_unique<HoldTimer>();
    holdTimer = timer.get();
    addSource(std::move(timer));
    PlaylistModel* model = playlist.get();
    LowerPanel::PlaylistRows rows{[model] { return model->size(); },
                                  [model] { return model->current(); },
                                  [model](int position) { return model->row(position); }};
    panel = std::make_unique<LowerPanel>(playlistView, *daemonControl, std::move(rows),
                                         [this] { holdTimer->arm(LowerPanel::kHoldMs); });
    filter.setPanel(panel.get());
}

void MyApplication::createRefreshThread() {
    refreshThread = std::make_unique<RefreshThread>([this](unsigned long tick) { refresh(tick); });
}

void MyApplication::createVisThread(const VisThread::Config& config) {
    visThread = std::make_unique<VisThread>(screen, skin, config);
}

void MyApplication::refresh(unsigned long tick) {
    Xmms2Control& daemon = *daemonControl;
    const bool linked = daemon.connected();
    // The tick that sees the daemon go or come back shows it at once.
    const bool changed = linked != shownLinked;
    shownLinked = linked;
    if (!linked && changed) {
        skin.setSongInfo(0, kNoDaemonTitle, 0, 0, true);
        skin.setStatus(static_cast<unsigned int>(-1), false, false);
    }
    if (linked && changed) skin.setVolume(daemon.lastVolume());
    // The equalizer's notice stands in the title for a few seconds.
    const std::string notice = eq.notice();
    const bool noticeChanged = notice.empty() == shownNotice;
    shownNotice = !notice.empty();
    if (linked && (changed || noticeChanged || RefreshThread::fetchesTrack(tick))) {
        daemon.songInfo(daemon.currentId(), &track);
        skin.setSongInfo(track.duration, shownNotice ? notice.c_str() : track.display,
                         track.samplerate, track.bitrate, true);
        const int status = daemon.playbackStatus();
        // Read once, then followed through the daemon's broadcasts: no request.
        const bool repeat = daemon.repeatAll();
        // The daemon has no lasting shuffle mode: the button shuffles once.
        skin.setStatus(status, false, repeat);
    }
    const unsigned int playTime = linked ? daemon.playTime() : 0;
    // Hidden, the list asks the daemon nothing; its changes wait in the connection.
    // The view itself is shown or hidden by the touch on the PL button (present()).
    const bool listShown = skin.state().playlistShown;
    if (linked) eq.tick(daemon);
    if (listShown && linked && panel) {
        playlist->follow();
        panel->prepare(std::time(nullptr));
        if (panel->tab() == LowerPanel::Tab::Playlist && !panel->showsPlaylists())
            playlist->fetch(playlistView.top(), playlistView.rows());
        // Followed only once listed: the daemon hears nothing more before.
        if (panel->followsLibrary()) {
            const unsigned long changes = daemon.libraryChanges();
            if (changes != libraryChangesSeen) {
                libraryChangesSeen = changes;
                panel->libraryChanged();
                panel->prepare(std::time(nullptr));
            }
        }
        // Ahead of the view: a drag finds its rows in hand.
        panel->fetch(true);
    }
    screen.drawAndPresent([&] {
        skin.drawTick(changed || noticeChanged || RefreshThread::drawsTitle(tick), playTime,
                      linked);
        if (panel) playlistView.draw(panel->rows());
        eq.draw();
    });
}

Player* MyApplication::player() { return daemonControl.get(); }

void MyApplication::startRefresh() {
    if (refreshThread) refreshThread->start();
    if (visThread) visThread->start();
}

void MyApplication::stopRefresh() {
    if (visThread) visThread->stop();
    if (refreshThread) refreshThread->stop();
}

bool MyApplication::refreshing() const { return refreshThread && refreshThread->isRunning(); }

void MyApplication::redrawMain() {
    screen.draw([this] { skin.drawMain(); });
}

void MyApplication::present() {
    // What touches change, drawn at once on this thread rather than at the
    // next tick; the list from the rows the refresh thread has cached.
    const MainState state = skin.state();
    eq.show(state.eqShown, daemonControl.get(), state.playlistShown);
    // The equalizer takes the top of the list's area; the list keeps the rest.
    if (state.eqShown != listCovered) {
        LayoutRect area = skin.layout().panel;
        if (state.eqShown) {
            area.y += eqpanel::kHeight;
            area.height -= eqpanel::kHeight;
        }
        playlistView.setArea(area);
        listCovered = state.eqShown;
    }
    if (panel && state.playlistShown) {
        panel->prepare(std::time(nullptr));
        // A new level's first screen, or the rows a drag brought into view.
        panel->fetch();
    }
    screen.drawAndPresent([&] {
        skin.drawTouched();
        playlistView.setShown(state.playlistShown);
        if (panel) playlistView.draw(panel->rows());
        eq.draw();
    });
}

void MyApplication::equalizerTouched(const EqTouch& touch) {
    eq.touched(touch, daemonControl.get());
}

void MyApplication::showMainWidgetFullScreen() { mainWidget->showFullScreen(); }

void MyApplication::raiseMainWidget() { mainWidget->raise(); }

void MyApplication::afterPendingEvents(std::function<void()> then) {
    QApplication::afterPendingEvents(std::move(then));
}

void MyApplication::close() {
    stopRefresh();
    visThread.reset();  // its id shut down before the program goes
    filter.setPanel(nullptr);
    panel.reset();
    playlist.reset();
    daemonControl.reset();
    refreshThread.reset();
    QApplication::exit(0);
}

void MyApplication::print(const std::string& text) { std::fputs(text.c_str(), stdout); }

time_t MyApplication::now() { return std::time(nullptr); }

extern "C" void ezx_quit() {}

// The loop handles every pending event in its turn; a caller that must act
// after them asks for a follow-up (QApplication::afterPendingEvents) instead.
extern "C" void WIN_FlushMessageQueue() {}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A long playlist arrives as one large reply: with a fixed threshold such
    // blocks are mapped and given back when freed, rather than raising glibc's
    // sliding threshold and staying resident in the heap on a small board.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const EnvironmentLookup environment = [](const char* name) -> const char* {
        return std::getenv(name);
    };
    const std::string settingsFile = settingsFilePath(environment);
    const SettingsResult chosen = loadSettings(argc, argv, environment, settingsFile);
    if (chosen.exitStatus >= 0) return chosen.exitStatus;
    const Settings& settings = chosen.settings;

    // A service manager or a pipe sees each line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    if (settings.check) return runSelfCheck(chosen, settingsFile);

    OpenedDisplay display;
    if (!openDisplay(settings, display)) return 1;

    // Built in this order and destroyed in the reverse: the application
    // (which stops the refresh thread and lets go of the player) first, then
    // the skin, then the screen, which closes the device and prints the last lines.
    Screen screen(std::move(display.output), display.layout.width, display.layout.height);
    SkinManager skin;
    skin.setLayout(display.layout);

    ApplicationOptions options;
    options.eventSocket = settings.events;
    options.startEvents = settings.startEvents;
    MyApplication app(argc, argv, QApplication::GuiClient, options, screen, skin);
    app.setPlacement(display.placement);
    if (display.input) app.addSource(std::move(display.input));
    std::unique_ptr<InputSource> devices;
    if (!openInputDevices(settings, display, devices)) return 1;
    if (devices) app.addSource(std::move(devices));
    app.enableTouchSound(false);
    // Fails when no daemon answers, unless asked to wait for one.
    const DaemonLink link{settings.waitForDaemon, settings.daemonTimeout * 1000,
                          settings.daemonPath};
    if (!app.connectPlayer(link)) return 1;
    skin.load(settings.skin.c_str(), screen.graphics());
    VisMode visMode = VisMode::Analyser;
    visModeFromName(settings.visualization.c_str(), visMode);
    skin.setVisMode(visMode);
    skin.setSongInfo(300, "Not playing", 44, 128, true);

    QString installPath = QString::fromLatin1(argv[0]);
    installPath.truncate(installPath.findRev("/") + 1);
    logOut("Install path: %s\n", installPath.latin1());

    app.createMainWidget();
    app.showPlaylist(settings.playlistFont.empty() ? PlaylistView::kDefaultFontPath
                                                   : settings.playlistFont.c_str());
    app.usePresetsFile(presetsFilePath(settingsFile));
    app.createRefreshThread();  // stopped: the event filter starts it when the phone lets it
    app.createVisThread(
        {app.daemonAddress(), settingsFile, settings.daemonTimeout * 1000, visMode});
    // Returns after the close gesture or when the platform asks to quit; the
    // application's destruction then stops the refresh thread before the
    // skin and the screen go.
    return app.exec();
}
