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
// the playlist view -> Screen (canvas) -> the device.
#include "app/brelko.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "app/playlistmodel.h"
#include "config/log.h"
#include "config/settings.h"
#include "display/fbdevice.h"
#include "display/output.h"
#include "display/window/desktopwindow.h"
#include "platform/evdevsource.h"
#include "player/xmms2control.h"

// The title while the daemon is away.
static const char kNoDaemonTitle[] = "NO DAEMON - RETRYING";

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
    if (linked && (changed || RefreshThread::fetchesTrack(tick))) {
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

Player* MyApplication::player() { return daemonControl.get(); }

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

void MyApplication::handlePendingEvents() { processEvents(); }

void MyApplication::close() {
    stopRefresh();
    playlist.reset();
    daemonControl.reset();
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
    setlocale(LC_ALL, "");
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

    // Static storage, so that they go also when the process ends with exit():
    // the skin first, then the screen, which closes the device last.
    static Screen screen(std::move(output));
    static SkinManager skin;

    MyApplication app(argc, argv, QApplication::GuiClient, screen, skin);
    if (window) app.addSource(std::move(window));
    if (!addInputDevices(settings, app)) return 1;
    app.enableTouchSound(false);
    // Fails when no daemon answers, unless asked to wait for one.
    DaemonLink link{settings.waitForDaemon, settings.daemonTimeout * 1000};
    // The daemon's address from the environment, until the settings carry it.
    if (const char* path = std::getenv("XMMS_PATH")) link.path = path;
    if (!app.connectPlayer(link)) return 1;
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
