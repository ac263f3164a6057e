// The program's main file: the global objects every part of the program
// reaches, the application's event filter (focus, flip, calls, keys) and
// touch gestures, and main().
//
// Run it from the directory holding res/winamp, with the daemon's address in
// XMMS_PATH (or the client configuration), the framebuffer device in
// FRAMEBUFFER (default /dev/fb0), and drive it through its event socket
// (see platform/protocol.h and phonectl).
#include "app/brelko.h"

#include <cstdio>
#include <ctime>

#include "app/refreshthread.h"
#include "config/volume.h"
#include "display/canvas.h"
#include "display/graphics.h"
#include "player/xmms2control.h"
#include "skin/skinmanager.h"

// Global objects, in construction order; static destruction runs in reverse,
// so the skin goes before the canvas, which closes the framebuffer last.
Canvas canvas;
Graphics g(&canvas);
SkinManager skin;
QString AppPath;

Xmms2Control* xmmsC = nullptr;
RefreshThread* pthread = nullptr;

// State of the event filter; main() sets them again before the event loop.
int estado = 0;
bool openned = true;
bool focused = true;
int ignore_opens = 0;
bool justClosed = false;
time_t initSignalTime = 0;
bool initializeVol = true;
bool mousePressed = false;

namespace {

// Qt key codes of the phone's keys.
const unsigned short KEY_ENTER = 0x1005;
const unsigned short KEY_LEFT = 0x1012;
const unsigned short KEY_RIGHT = 0x1014;
const unsigned short KEY_PRIOR = 0x1016;
const unsigned short KEY_NEXT = 0x1017;
const unsigned short KEY_FLIP = 0x103C;  // pressed: flip closed; released: opened

// The framework's start notification; later ones are incoming calls.
const int PROPERTY_START_OR_CALL = 998;
const int STATE_CALL = 4;

void startRefresh() {
    if (pthread) pthread->start();
}

void stopRefresh() {
    if (pthread) pthread->stop();
}

// The skin's volume display from the daemon's level.
void fetchVolume() {
    if (xmmsC) skin.setVolume(xmmsC->volume());
}

void redrawMain() {
    std::lock_guard<std::mutex> frame(frameLock);
    skin.drawMain();
}

void showCanvas() {
    std::lock_guard<std::mutex> frame(frameLock);
    canvas.paint();
}

// The new volume level after a volume key; the player must exist.
unsigned short changeVolume(bool up) {
    if (pthread && pthread->isRunning())
        return xmmsC->volumeRelNoWait(up ? volume::kStep : -volume::kStep);
    unsigned short level;
    if (up) {
        level = static_cast<unsigned short>(xmmsC->volume() + volume::kStep);
        if (level >= volume::kMax) level = volume::kMax;
    } else {
        level = static_cast<unsigned short>(xmmsC->volume() - volume::kStep);
        if (volume::wrappedBelowZero(level)) level = 0;
    }
    xmmsC->volume(level);
    return level;
}

// Carries out on the player what a touch meant; the skin has already changed
// its own state (time mode, shuffle, repeat, held controls).
void apply(const TouchAction& action) {
    switch (action.kind) {
        case TouchAction::Previous:
            xmmsC->prev();
            break;
        case TouchAction::Play:
            xmmsC->play();
            break;
        case TouchAction::Pause:
            xmmsC->toggleplay();
            break;
        case TouchAction::Stop:
            xmmsC->stop();
            break;
        case TouchAction::Next:
            xmmsC->next();
            break;
        case TouchAction::Seek:
            xmmsC->seek(action.value);
            break;
        case TouchAction::SetVolume:
            xmmsC->volumeNoWait(static_cast<unsigned short>(action.value));
            break;
        case TouchAction::None:
        case TouchAction::ToggleTimeMode:
        case TouchAction::Shuffle:
        case TouchAction::Repeat:
        case TouchAction::Close:  // the application's own business
            break;
    }
}

}  // namespace

MyApplication::MyApplication(int& argc, char** argv, QApplication::Type type)
    : ZApplication(argc, argv, type),
      volPressed(false),
      controlPressed(false),
      progressPressed(false) {}

MyApplication::~MyApplication() = default;

bool MyApplication::qwsEventFilter(QWSEvent* event) {
    switch (event->type) {
        case QWSEvent::Mouse:
            if (event->buttons != 0) {
                if (!mousePressed) {
                    mousePressed = true;
                    mousePress(event->x, event->y);
                } else {
                    mouseMove(event->x, event->y);
                }
            } else {
                mousePressed = false;
                mouseRelease(event->x, event->y);
            }
            break;
        case QWSEvent::Focus:
            if (event->getFocus)
                focusIn();
            else
                focusOut();
            break;
        case QWSEvent::Key:
            if (event->isPress) {
                if (keyPressed(event->keyCode)) return true;
            } else if (event->keyCode == KEY_FLIP) {
                flipOpened();
            }
            break;
        case QWSEvent::PropertyNotify:
            if (event->property == PROPERTY_START_OR_CALL) startOrCall();
            break;
    }
    return ZApplication::qwsEventFilter(event);
}

bool MyApplication::keyPressed(unsigned short key) {
    switch (key) {
        case KEY_ENTER:
            if (estado == STATE_CALL || !xmmsC) return false;
            xmmsC->toggleplay();
            if (initializeVol) {
                fetchVolume();
                initializeVol = false;
            }
            return true;
        case KEY_LEFT:
            if (xmmsC) xmmsC->prev();
            return false;
        case KEY_RIGHT:
            if (xmmsC) xmmsC->next();
            return false;
        case KEY_PRIOR:
        case KEY_NEXT:
            if (estado == STATE_CALL || !xmmsC) return false;
            skin.setVolume(changeVolume(key == KEY_PRIOR));
            return true;
        case KEY_FLIP:
            printf("Flip closed estado = %d\n", estado);
            if (estado > 0) {
                if (focused) {
                    stopRefresh();
                    focused = false;
                }
                justClosed = true;
            }
            openned = false;
            return false;
    }
    return false;
}

void MyApplication::flipOpened() {
    if (estado <= 0) {
        printf("Flip openned estado = %d\n", estado);
        openned = true;
    } else if (ignore_opens > 0) {
        // This opening answers a call that came with the flip closed.
        ignore_opens--;
    } else {
        startRefresh();
        redrawMain();
        mainWidget->raise();
        focused = true;
        estado = 2;
        printf("Flip openned estado = %d\n", estado);
        openned = true;
    }
}

void MyApplication::startOrCall() {
    time_t now = time(nullptr);
    if (estado == 0) {
        estado = 1;
        initSignalTime = now;
        fetchVolume();
    } else if (now - initSignalTime > 2) {
        initSignalTime = 0;
        stopRefresh();
        printf("***** CALL *****\n");
        if (xmmsC) xmmsC->stop();
        estado = STATE_CALL;
        ignore_opens = openned ? 0 : 1;
        processEvents();
        mainWidget->showFullScreen();
        mainWidget->raise();
        // Events handled just now may have closed the player.
        fetchVolume();
    }
}

void MyApplication::focusIn() {
    if (estado > 0) {
        if (!focused) printf("got focus");
        mainWidget->raise();
        startRefresh();
        redrawMain();
        focused = true;
    }
    printf("Focus in\n");
    processEvents();
}

void MyApplication::focusOut() {
    if (estado > 0) {
        if (focused) {
            printf("lost focus");
            stopRefresh();
            focused = false;
        }
        // Losing focus because the flip closed: stay the front window below.
        if (!openned && justClosed) mainWidget->raise();
    }
    justClosed = false;
    printf("Focus out\n");
    processEvents();
}

// Every control talks to the player; once the program is closing (no
// player), touches do nothing.
void MyApplication::mousePress(int x, int y) {
    if (!xmmsC) return;
    if (skin.verifyTimePressed(x, y)) {
        showCanvas();
    } else if (skin.verifyVolPressed(x, y)) {
        volPressed = true;
        showCanvas();
    } else if (skin.verifyControlPressed(x, y)) {
        controlPressed = true;
        showCanvas();
    } else if (skin.verifyProgressPressed(x, y)) {
        progressPressed = true;
        showCanvas();
    }
}

void MyApplication::mouseMove(int x, int y) {
    if (!xmmsC) return;
    if (volPressed) {
        if (skin.verifyVolMoved(x)) showCanvas();
    } else if (controlPressed) {
        if (skin.verifyControlMoved(x, y)) showCanvas();
    } else if (progressPressed) {
        skin.verifyProgressMoved(x);
        showCanvas();
    }
}

void MyApplication::mouseRelease(int x, int y) {
    if (!xmmsC) return;
    bool copyNeeded = false;
    if (volPressed) {
        apply(skin.verifyVolReleased(x));
        copyNeeded = true;
    } else if (controlPressed) {
        apply(skin.verifyControlReleased(x, y));
        if (initializeVol) {
            fetchVolume();
            initializeVol = false;
        }
        copyNeeded = true;
    } else if (progressPressed) {
        apply(skin.verifyProgressReleased(x));
        copyNeeded = true;
    } else if (skin.verifyClosePressed(x, y)) {
        close();
    }
    volPressed = controlPressed = progressPressed = false;
    if (copyNeeded) showCanvas();
}

void MyApplication::close() {
    stopRefresh();
    delete xmmsC;
    xmmsC = nullptr;
    delete pthread;
    pthread = nullptr;
    exit(0);
}

extern "C" void ezx_quit() {}

extern "C" void WIN_FlushMessageQueue() {
    if (QApplication* app = QApplication::instance()) app->processEvents();
}

int main(int argc, char** argv) {
    MyApplication app(argc, argv, QApplication::GuiClient);
    app.enableTouchSound(false);

    // Ends the process when the daemon cannot be reached.
    xmmsC = new Xmms2Control();
    skin.load("winamp", &g);
    skin.setSongInfo(300, "Not playing", 44, 128, true);

    AppPath = QString::fromLatin1(argv[0]);
    AppPath.truncate(AppPath.findRev("/") + 1);
    printf("Install path: %s\n", AppPath.latin1());

    app.mainWidget = new ZMainWidget(nullptr, nullptr, 0);
    app.mainWidget->showFullScreen();
    app.showMainWidget(app.mainWidget);

    // Created stopped: the event filter starts it once the phone lets it.
    pthread = new RefreshThread();
    pthread->init(&canvas, &g, &skin, xmmsC, &app);

    focused = true;
    ignore_opens = 0;
    estado = 0;
    openned = true;

    int result = app.exec();
    // Never draw with objects that static destruction is about to take.
    if (pthread && pthread->isRunning()) pthread->stop();
    return result;
}
