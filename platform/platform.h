// The phone platform as the program sees it: an application object with an
// event loop and a window-system event filter, full-screen widgets, a small
// string class and the meta-object support of application classes.
//
// Usage: derive the application class from ZApplication, override
// qwsEventFilter(), create one ZMainWidget, showFullScreen() it, hand it to
// showMainWidget() and call exec(). Events arrive one at a time on the thread
// that runs exec(), from the application's input sources (platform/inputsource.h):
// the event socket described in platform/protocol.h (driven with the phonectl
// tool), and any source added with addSource(); SIGINT and SIGTERM ask the
// loop to quit.
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <memory>
#include <string>

// ---- Strings -------------------------------------------------------------

// A text of characters; Latin-1 goes in and comes out.
class QString {
public:
    QString() = default;
    QString(const char* latin1);

    static QString fromLatin1(const char* latin1);
    // The text in Latin-1; valid until the string changes.
    const char* latin1() const { return text.c_str(); }

    // Position of the last occurrence of `latin1` (case-sensitive), or -1.
    int findRev(const char* latin1) const;
    // Keeps the first `newLength` characters.
    void truncate(unsigned int newLength);

private:
    std::string text;  // Latin-1 characters
};

// ---- Meta objects --------------------------------------------------------

// Class name and superclass of an object class. Each meta object is entered in
// the object dictionary under its class name when created, and removed from it
// by the QMetaObjectCleanUp of its class at exit.
class QMetaObject {
public:
    // Creates the meta object of `className` and enters it in the dictionary;
    // the superclass's meta object must already be there (or be null).
    static QMetaObject* create(const char* className, const char* superclassName);

    const char* className() const { return name.c_str(); }
    const char* superClassName() const { return superName.c_str(); }
    QMetaObject* superClass() const { return super; }

private:
    QMetaObject(const char* className, const char* superclassName, QMetaObject* superclass);
    friend class QMetaObjectCleanUp;

    std::string name;
    std::string superName;
    QMetaObject* super;
};

// The platform's register of meta objects, by class name.
namespace QObjectDictionary {
QMetaObject* find(const char* className);
}

// Removes a class's meta object from the dictionary (and frees it) when this
// static object is destroyed at exit.
class QMetaObjectCleanUp {
public:
    explicit QMetaObjectCleanUp(const char* className);
    ~QMetaObjectCleanUp();
    QMetaObjectCleanUp(const QMetaObjectCleanUp&) = delete;
    QMetaObjectCleanUp& operator=(const QMetaObjectCleanUp&) = delete;

private:
    std::string name;
};

// Base of the classes that carry meta objects.
class QObject {
public:
    QObject() = default;
    virtual ~QObject() = default;
    QObject(const QObject&) = delete;
    QObject& operator=(const QObject&) = delete;

    virtual QMetaObject* metaObject() const { return staticMetaObject(); }
    virtual const char* className() const { return "QObject"; }
    // Builds the class's meta object; derived classes check their base here.
    virtual void initMetaObject() { staticMetaObject(); }
    static QMetaObject* staticMetaObject();

protected:
    // Printed when generated meta-object code does not match the class it
    // was generated for.
    static void badSuperclassWarning(const char* className, const char* superclassName);
};

// ---- Window-system events --------------------------------------------------

// One window-system event; `type` says which fields are meaningful.
struct QWSEvent {
    enum Type { Mouse = 2, Focus = 3, Key = 4, PropertyNotify = 7 };

    int type = 0;
    // Mouse: touch position in screen pixels; buttons nonzero while touched.
    int x = 0;
    int y = 0;
    int buttons = 0;
    // Focus: true when the application gains focus.
    bool getFocus = false;
    // Key: Qt key code and press (true) or release (false).
    unsigned short keyCode = 0;
    bool isPress = false;
    // PropertyNotify: the property number.
    int property = 0;
};

// ---- Widgets ---------------------------------------------------------------

// A window. Top-level widgets (no parent) are stacked; the one on top is the
// frontmost window of the application. Widgets draw nothing themselves.
class QWidget {
public:
    // `name` and `flags` (window flags) mean nothing to this platform; pass
    // null and 0.
    QWidget(QWidget* parent, const char* name, unsigned int flags);
    virtual ~QWidget();
    QWidget(const QWidget&) = delete;
    QWidget& operator=(const QWidget&) = delete;

    // Shows the widget covering the whole screen, on top of the others.
    void showFullScreen();
    // Brings the widget's window to the front, showing it if it was hidden.
    void raise();

    bool isVisible() const { return visible; }
    bool isFullScreen() const { return fullScreen; }
    bool isFrontmost() const;

private:
    QWidget* topLevel();
    const QWidget* topLevel() const;
    void unstack();

    QWidget* parent;
    bool visible = false;
    bool fullScreen = false;
    QWidget* below = nullptr;  // next shown top-level window under this one
};

// The application's main window; a top-level window when it has no parent.
class ZMainWidget : public QWidget {
public:
    ZMainWidget(QWidget* parent, const char* name, unsigned int flags);
};

// ---- Application -----------------------------------------------------------

class EventLoop;
class InputSource;
struct QueuedCommand;

class QApplication : public QObject {
public:
    enum Type { GuiClient = 1 };

    // Opens the event socket and catches SIGINT and SIGTERM. One application
    // object exists at a time.
    QApplication(int& argc, char** argv, Type type);
    // Refuses the events still queued, then destroys the input sources.
    ~QApplication() override;

    // Adds a source of events; the application owns it. Its events are
    // delivered along with the others in the order they are read. Not from
    // inside a source's own calls.
    void addSource(std::unique_ptr<InputSource> source);

    // The application object, or null.
    static QApplication* instance();

    // Delivers events until exit() is called and returns its code. The first
    // run starts with the start notification (property 998, then focus in)
    // unless BRELKO_NO_START_EVENTS=1.
    int exec();
    // Makes exec() return `code` once the current event has been handled.
    void exit(int code);
    // Handles the events that are pending now, then returns.
    void processEvents();
    // Text of `text` in the user's language; this platform carries no
    // catalogues, so it is the source text.
    QString translate(const char* context, const char* text, const char* comment = nullptr) const;

    // Sees every window-system event first; true means consumed.
    virtual bool qwsEventFilter(QWSEvent* event);

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override { return "QApplication"; }
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();

private:
    void dispatch(const QueuedCommand& entry);

    std::string programName;
    std::unique_ptr<EventLoop> loop;
    bool started = false;  // exec() has run before
    bool exitRequested = false;
    int exitCode = 0;
    bool inProcessEvents = false;
};

class ZApplication : public QApplication {
public:
    ZApplication(int& argc, char** argv, QApplication::Type type);

    // With touch sound on (the default) every touch-down that reaches the
    // platform's filter rings the terminal bell on standard error.
    void enableTouchSound(bool enable);
    // Shows `widget` as the application's main window, in front.
    void showMainWidget(QWidget* widget);

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override { return "ZApplication"; }
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();

    // The platform's own handling: the touch sound. Consumes nothing.
    bool qwsEventFilter(QWSEvent* event) override;

private:
    bool touchSound = true;
    bool touchDown = false;
};

#endif
