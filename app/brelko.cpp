// The program's main file: main(), which builds the screen, the skin, the
// application with its player and refresh thread, and runs the event loop;
// and the application's side of the event filter and of the refresh thread.
//
// Run it from the directory holding res/winamp, with the daemon's address in
// XMMS_PATH (or the client configuration), the framebuffer device in
// FRAMEBUFFER (default /dev/fb0), and drive it through its event socket
// (see platform/protocol.h and phonectl).
//
// A touch's way: event source -> MyApplication::qwsEventFilter ->
// EventFilter -> the skin's hit test -> EventFilter::apply -> the player.
// A frame's way: RefreshThread -> MyApplication::refresh -> the skin and
// the playlist view -> Screen (canvas) -> the device; and right after a touch
// that changes the screen: EventFilter -> MyApplication::present -> the same.
#include "app/brelko.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "app/playlistmodel.h"
#include "config/settings.h"
#include "display/fbdevice.h"
#include "display/output.h"
#include "display/window/desktopwindow.h"
#include "platform/evdevsource.h"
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

MyApplication::MyApplication(int& argc, char** argv, QApplication::Type type, Screen& screen,
                             SkinManager& skin)
    : ZApplication(argc, argv, type),
      screen(screen),
      skin(skin),
      filter(skin, *this),
      playlistView(screen.graphics(), screen.canvas()) {}

MyApplication::~MyApplication() = default;

bool MyApplication::qwsEventFilter(QWSEvent* event) {
    return filter.handle(*event) || ZApplication::qwsEventFilter(event);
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

void MyApplication::showPlaylist(const char* fontPath) {
    // Without the font the rows stay blank, but taps and scrolling still work.
    if (!playlistView.openFont(fontPath))
        std::fprintf(stderr, "brelko: cannot open the playlist font %s\n", fontPath);
    playlistView.useSkin(skin.sheets());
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
    // The view itself is shown or hidden by the touch on the PL button (present()).
    const bool listShown = skin.state().playlistShown;
    if (listShown && linked) {
        playlist->follow();
        playlistView.setEntries(playlist->size(), playlist->current(), std::time(nullptr));
        playlist->fetch(playlistView.top(), PlaylistView::kRows);
    }
    screen.drawAndPresent([&] {
        skin.drawTick(changed || RefreshThread::drawsTitle(tick), playTime, linked);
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

void MyApplication::present() {
    // What touches change, drawn at once on this thread rather than at the
    // next tick; the list from the rows the refresh thread has cached.
    const bool listShown = skin.state().playlistShown;
    screen.drawAndPresent([&] {
        skin.drawTouched();
        playlistView.setShown(listShown);
        if (playlist) playlistView.draw([this](int position) { return playlist->row(position); });
    });
}

void MyApplication::showMainWidgetFullScreen() { mainWidget->showFullScreen(); }

void MyApplication::raiseMainWidget() { mainWidget->raise(); }

void MyApplication::handlePendingEvents() { processEvents(); }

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

extern "C" void WIN_FlushMessageQueue() {
    if (QApplication* app = QApplication::instance()) app->processEvents();
}

namespace {

// Where frames go: a desktop window (which is then also an input source, left
// in `window` for the application to take), or the framebuffer. Null with
// `fatal` set when the program cannot go on; null alone for a framebuffer
// that does not open, which the program runs without, as it always has.
std::unique_ptr<DisplayOutput> openOutput(const Settings& settings,
                                          std::unique_ptr<DesktopWindow>& window, bool& fatal) {
    std::string error;
    fatal = false;
    if (settings.display == "window") {
        WindowSettings options;
        options.scale = settings.windowScale;
        window = DesktopWindow::open(options, error);
        if (!window) {
            std::fprintf(stderr, "brelko: cannot open the window: %s\n", error.c_str());
            fatal = true;
            return nullptr;
        }
        return window->output();
    }
    FramebufferOptions options;
    options.path = settings.framebuffer.empty() ? "/dev/fb0" : settings.framebuffer;
    options.format = settings.fbFormat;
    options.rotation = settings.fbRotate;
    options.scale = settings.fbScale;
    struct stat info;
    const bool device = stat(options.path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
    // A plain file in the packed layout is written as the phone's device was.
    if (!device && options.format.empty() && options.rotation == 0)
        return openFramebufferOutput(options.path);
    std::printf("Open FrameBuffer ... \n");
    std::unique_ptr<FramebufferOutput> output = openFramebufferOutput(options, error);
    if (!output) {
        std::fprintf(stderr, "brelko: %s\n", error.c_str());
        fatal = true;
        return nullptr;
    }
    std::printf("FrameBuffer: %d\n", output->descriptor());
    return output;
}

// Linux input devices (or recordings), for the framebuffer or when named.
// False when the settings cannot be used.
bool addInputDevices(const Settings& settings, QApplication& app) {
    if (settings.display != "framebuffer" && settings.input.empty()) return true;
    EvdevOptions options;
    setDeviceList(options, settings.input);
    options.calibration = settings.touchCalibration;
    options.rotation = settings.fbRotate;
    std::string error;
    std::unique_ptr<EvdevSource> devices = EvdevSource::open(options, error);
    if (!devices) {
        std::fprintf(stderr, "brelko: %s\n", error.c_str());
        return false;
    }
    app.addSource(std::move(devices));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const EnvironmentLookup environment = [](const char* name) -> const char* {
        return std::getenv(name);
    };
    const SettingsResult chosen =
        loadSettings(argc, argv, environment, settingsFilePath(environment));
    if (chosen.exitStatus >= 0) return chosen.exitStatus;
    const Settings& settings = chosen.settings;

    std::unique_ptr<DesktopWindow> window;
    bool fatal = false;
    std::unique_ptr<DisplayOutput> output = openOutput(settings, window, fatal);
    if (fatal) return 1;

    // Static storage, so that they go also when the player's start-up ends
    // the process with exit(): the skin first, then the screen, which closes
    // the device last.
    static Screen screen(std::move(output));
    static SkinManager skin;

    MyApplication app(argc, argv, QApplication::GuiClient, screen, skin);
    if (window) app.addSource(std::move(window));
    if (!addInputDevices(settings, app)) return 1;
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
