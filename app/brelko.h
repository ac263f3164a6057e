// The application class: receives every window-system event of the phone
// through qwsEventFilter() and turns it into the player's behaviour.
//
// One instance lives on main()'s stack (app/brelko.cpp); its meta-object
// support is in app/metaobject.cpp.
#ifndef APP_BRELKO_H
#define APP_BRELKO_H

#include "platform/platform.h"

class MyApplication : public ZApplication {
public:
    MyApplication(int& argc, char** argv, QApplication::Type type);
    ~MyApplication() override;

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override;
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();
    static QString tr(const char* text);
    static QString tr(const char* text, const char* comment);

    bool qwsEventFilter(QWSEvent* event) override;

    ZMainWidget* mainWidget = nullptr;

private:
    void focusIn();
    void focusOut();
    void mousePress(int x, int y);
    void mouseMove(int x, int y);
    void mouseRelease(int x, int y);
    // The parts of the filter for keys, the flip opening and property 998.
    bool keyPressed(unsigned short key);
    void flipOpened();
    void startOrCall();
    // The close gesture: ends the refresh thread, the player and the loop.
    void close();

    // A touch that began on the volume bar, a button or the seek bar is held.
    bool volPressed;
    bool controlPressed;
    bool progressPressed;
};

// Unused entry points the phone's framework may look up in a program.
extern "C" void ezx_quit();
extern "C" void WIN_FlushMessageQueue();

#endif
