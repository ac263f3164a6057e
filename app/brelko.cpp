// The program's main file: the global objects every part of the program
// reaches, the application class's event handling, and main().
//
// Run it with the framebuffer device in FRAMEBUFFER (default /dev/fb0) and
// drive it through its event socket (see platform/protocol.h and phonectl).
#include "app/brelko.h"
#include "display/canvas.h"
#include "display/graphics.h"

#include <cstdio>
#include <ctime>

// Global objects, in construction order; static destruction runs in reverse,
// so the canvas closes the framebuffer after everything that draws has gone.
Canvas canvas;
Graphics g(&canvas);
QString AppPath;

// State of the event filter; main() sets them again before the event loop.
int estado = 0;
bool openned = true;
bool focused = true;
int ignore_opens = 0;
bool justClosed = false;
time_t initSignalTime = 0;
bool initializeVol = true;
bool mousePressed = false;

MyApplication::MyApplication(int& argc, char** argv, QApplication::Type type)
    : ZApplication(argc, argv, type), volPressed(false), controlPressed(false), progressPressed(false)
{
}

MyApplication::~MyApplication() = default;

bool MyApplication::qwsEventFilter(QWSEvent* event)
{
    return ZApplication::qwsEventFilter(event);
}

extern "C" void ezx_quit()
{
}

extern "C" void WIN_FlushMessageQueue()
{
    if (QApplication* app = QApplication::instance())
        app->processEvents();
}

int main(int argc, char** argv)
{
    MyApplication app(argc, argv, QApplication::GuiClient);
    app.enableTouchSound(false);

    AppPath = QString::fromLatin1(argv[0]);
    AppPath.truncate(AppPath.findRev("/") + 1);
    printf("Install path: %s\n", AppPath.latin1());

    app.mainWidget = new ZMainWidget(nullptr, nullptr, 0);
    app.mainWidget->showFullScreen();
    app.showMainWidget(app.mainWidget);

    focused = true;
    ignore_opens = 0;
    estado = 0;
    openned = true;

    return app.exec();
}
