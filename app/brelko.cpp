// The program's main file: main(), which builds the screen, the skin, the
// application with its player and refresh thread, and runs the event loop;
// and the application's side of the event filter and of the refresh thread.
//
// Run it from the directory holding res/winamp, with the daemon's address in
// XMMS_PATH (or the client configuration), the framebuffer device in
// FRAMEBUFFER (default /dev/fb0), and drive it through its event socket
// (see platform/protocol.h and phonectl).
//
// A touch's way: event source -> MyApplication::filterEvent ->
// EventFilter -> the skin's hit test -> EventFilter::apply -> the player.
// A frame's way: RefreshThread -> MyApplication::refresh -> the skin and
// the playlist view -> Screen (canvas) -> the device.
#include "app/brelko.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "app/displays.h"
#include "app/playlistmodel.h"
#include "config/settings.h"
#include "player/xmms2control.h"

// The title while the daemon is away.
static const char kNoDaemonTitle[] = "NO DAEMON - RETRYING";

// The player: the daemon connection, and the filter's commands sent on it.
class Player final : public PlayerCommands {
public:
    // Connects on construction; see DaemonLink for when a failure ends the process.
    explicit Player(const DaemonLink& link) : daemon(link) {}
    Xmms2Control daemon;

    void play() override { daemon.play(); }
    void toggleplay() override { daemon.toggleplay(); }
    void stop() override { daemon.stop(); }
    void prev() override { daemon.prev(); }
    void next() override { daemon.next(); }
    unsigned short volume() override { return daemon.volume(); }
    void volume(unsigned short level) override { daemon.volume(level); }
    void volumeNoWait(unsigned short level) override { daemon.volumeNoWait(level); }
    unsigned short volumeRelNoWait(short delta) override { return daemon.volumeRelNoWait(delta); }
    void seek(long ms) override { daemon.seek(ms); }
    void setRepeatAll(bool on) override { daemon.setRepeatAll(on); }
    void shufflePlaylist() override { daemon.shufflePlaylist(); }
    void playPosition(int position) override { daemon.playPosition(position); }

    // The track record of the refresh thread's fetches, reused for each.
    SongInfo track;
    // Whether the refresh thread last showed the daemon there.
    bool shownLinked = true;
};

MyApplication::MyApplication(int& argc, char** argv, QApplication::Type type,
                             const ApplicationOptions& options, Screen& screen, SkinManager& skin)
    : ZApplication(argc, argv, type, options),
      screen(screen),
      skin(skin),
      filter(skin, *this),
      playlistView(screen.graphics(), screen.canvas()) {}

MyApplication::~MyApplication() = default;

bool MyApplication::filterEvent(const UserEvent& event) {
    return filter.handle(event) || ZApplication::filterEvent(event);
}

void MyApplication::connectPlayer(const DaemonLink& link) {
    daemonPlayer = std::make_unique<Player>(link);
    playlist = std::make_unique<PlaylistModel>(daemonPlayer->daemon);
}

void MyApplication::createMainWidget() {
    mainWidget = new ZMainWidget(nullptr, nullptr, 0);
    mainWidget->showFullScreen();
    ZApplication::showMainWidget(mainWidget);
}

void MyApplication::showPlaylist() {
    // Without the font the rows stay blank, but taps and scrolling still work.
    if (!playlistView.openFont(PlaylistView::kFontPath))
        std::fprintf(stderr, "brelko: cannot open the playlist font %s\n", PlaylistView::kFontPath);
    playlistView.useSkin(skin);
    filter.setPlaylist(&playlistView);
}

void MyApplication::createRefreshThread() {
    refreshThread = std::make_unique<RefreshThread>([this](unsigned long tick) { refresh(tick); });
}

void MyApplication::refresh(unsigned long tick) {
    Xmms2Control& daemon = daemonPlayer->daemon;
    const bool linked = daemon.connected();
    // The tick that sees the daemon go or come back shows it at once.
    const bool changed = linked != daemonPlayer->shownLinked;
    daemonPlayer->shownLinked = linked;
    if (!linked && changed) {
        skin.setSongInfo(0, kNoDaemonTitle, 0, 0, true);
        skin.setStatus(static_cast<unsigned int>(-1), false, false);
    }
    if (linked && changed) skin.setVolume(daemon.lastVolume());
    if (linked && (changed || RefreshThread::fetchesTrack(tick))) {
        SongInfo& track = daemonPlayer->track;
        daemon.songInfo(daemon.currentId(), &track);
        skin.setSongInfo(track.duration, track.display, track.samplerate, track.bitrate, true);
        const int status = daemon.playbackStatus();
        // Read once, then followed through the daemon's broadcasts: no request.
        const bool repeat = daemon.repeatAll();
        // The daemon has no lasting shuffle mode: the button shuffles once.
        skin.setStatus(status, false, repeat);
    }
    const unsigned int playTime = linked ? daemon.playTime() : 0;
    // Hidden, the list asks the daemon nothing; its changes wait in the connection.
    const bool listShown = skin.playlistShown;
    playlistView.setShown(listShown);
    if (listShown && linked) {
        playlist->follow();
        playlistView.setEntries(playlist->size(), playlist->current(), std::time(nullptr));
        playlist->fetch(playlistView.top(), PlaylistView::kRows);
    }
    screen.drawAndPresent([&] {
        if (changed || RefreshThread::drawsTitle(tick)) skin.drawTitle();
        skin.drawProgresBar(playTime);
        if (!linked) skin.drawNoTime();
        skin.drawVolume();
        skin.drawControl();
        skin.drawEqpl();
        playlistView.draw([this](int position) { return playlist->row(position); });
    });
}

PlayerCommands* MyApplication::player() { return daemonPlayer.get(); }

void MyApplication::startRefresh() {
    if (refreshThread) refreshThread->start();
}

void MyApplication::stopRefresh() {
    if (refreshThread) refreshThread->stop();
}

bool MyApplication::refreshing() const { return refreshThread && refreshThread->isRunning(); }

void MyApplication::redrawMain() {
    screen.draw([this] { skin.drawMain(); });
}

void MyApplication::present() { screen.present(); }

void MyApplication::showMainWidgetFullScreen() { mainWidget->showFullScreen(); }

void MyApplication::raiseMainWidget() { mainWidget->raise(); }

void MyApplication::afterPendingEvents(std::function<void()> then) {
    QApplication::afterPendingEvents(std::move(then));
}

void MyApplication::close() {
    stopRefresh();
    playlist.reset();
    daemonPlayer.reset();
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
    const EnvironmentLookup environment = [](const char* name) -> const char* {
        return std::getenv(name);
    };
    const SettingsResult chosen =
        loadSettings(argc, argv, environment, settingsFilePath(environment));
    if (chosen.exitStatus >= 0) return chosen.exitStatus;
    const Settings& settings = chosen.settings;

    // A service manager or a pipe sees each line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    OpenedDisplay display;
    if (!openDisplay(settings, display)) return 1;

    // Static storage, so that they go also when the player's start-up ends
    // the process with exit(): the skin first, then the screen, which closes
    // the device last.
    static Screen screen(std::move(display.output));
    static SkinManager skin;

    ApplicationOptions options;
    options.eventSocket = settings.events;
    options.startEvents = settings.startEvents;
    MyApplication app(argc, argv, QApplication::GuiClient, options, screen, skin);
    if (display.input) app.addSource(std::move(display.input));
    std::unique_ptr<InputSource> devices;
    if (!openInputDevices(settings, display, devices)) return 1;
    if (devices) app.addSource(std::move(devices));
    app.enableTouchSound(false);
    // Ends the process when no daemon answers, unless asked to wait for one.
    app.connectPlayer(DaemonLink{settings.waitForDaemon, settings.daemonTimeout * 1000});
    skin.load(settings.skin.c_str(), screen.graphics());
    skin.setSongInfo(300, "Not playing", 44, 128, true);

    QString installPath = QString::fromLatin1(argv[0]);
    installPath.truncate(installPath.findRev("/") + 1);
    std::printf("Install path: %s\n", installPath.latin1());

    app.createMainWidget();
    app.showPlaylist();
    app.createRefreshThread();  // stopped: the event filter starts it when the phone lets it
    // Returns after the close gesture or when the platform asks to quit; the
    // application's destruction then stops the refresh thread before the
    // skin and the screen go.
    return app.exec();
}
