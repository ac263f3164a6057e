// The phone framework as the program sees it: an application object with an
// event loop and an event filter, full-screen widgets, a small string class
// and the meta-object support of application classes.
//
// Usage: derive the application class from ZApplication, override
// filterEvent(), create one ZMainWidget, showFullScreen() it, hand it to
// showMainWidget() and call exec(). User events (platform/userevent.h) arrive
// one at a time on the thread that runs exec(), from the application's input
// sources (platform/inputsource.h): the event socket described in
// platform/protocol.h (driven with the phonectl tool), and any source added
// with addSource(); SIGINT and SIGTERM ask the loop to quit.
#ifndef PHONE_PHONE_H
#define PHONE_PHONE_H

#include <functional>
#include <memory>
#include <string>

#include "platform/userevent.h"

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

// ---- Widgets ---------------------------------------------------------------

// A window. The application stacks its shown top-level widgets (no parent);
// the one on top is its frontmost window. Without an application a widget is
// never in front. Widgets draw nothing themselves.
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
    friend class QApplication;
    QWidget* topLevel();
    const QWidget* topLevel() const;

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

// What the program chooses about its application object.
struct ApplicationOptions {
    // The event socket's path; empty: the usual place (see eventSocketPath).
    std::string eventSocket;
    // The first exec() begins with the start notification and focus in, as
    // the phone gives a program it launches.
    bool startEvents = true;
};

class QApplication : public QObject {
public:
    enum Type { GuiClient = 1 };

    // Opens the event socket and catches SIGINT and SIGTERM. One application
    // object exists at a time: another one made meanwhile reports that on
    // standard error and stays inert (it opens nothing; its exec() returns 1).
    QApplication(int& argc, char** argv, Type type, const ApplicationOptions& options = {});
    // Refuses the events still queued, then destroys the input sources.
    ~QApplication() override;

    // Adds a source of events; the application owns it. Its events are
    // delivered along with the others in the order they are read. Not from
    // inside a source's own calls.
    void addSource(std::unique_ptr<InputSource> source);

    // The application object, or null.
    static QApplication* instance();
    // False for an application made while another existed.
    bool isActive() const { return active; }

    // Delivers events until exit() is called and returns its code. The first
    // run starts with the start notification, then focus in, unless the
    // options switched them off.
    int exec();
    // Makes exec() return `code` once the current event has been handled
    // (and the follow-up waiting then, if any, has run).
    void exit(int code);
    // For a handler: runs `work` (which may be empty) once the events pending
    // now have been handled, and answers the current event's source only
    // then. Inside such a wait (a handler of one of those pending events asks
    // too) nothing is left to wait for: `work` runs at once.
    void afterPendingEvents(std::function<void()> work);
    // Text of `text` in the user's language; this platform carries no
    // catalogues, so it is the source text.
    QString translate(const char* context, const char* text, const char* comment = nullptr) const;

    // Sees every user event but Quit (which ends exec()); true means
    // consumed, so the platform's own handling does not see it.
    virtual bool filterEvent(const UserEvent& event);

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override { return "QApplication"; }
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();

private:
    friend class QWidget;
    void dispatch(QueuedCommand& entry);
    // Stacks `window` (a top-level widget) in front, or takes it out.
    void bringToFront(QWidget* window);
    void unstack(QWidget* window);
    bool isFront(const QWidget* window) const { return window == frontWindow; }

    std::string programName;
    ApplicationOptions options;
    bool active = false;
    std::unique_ptr<EventLoop> loop;
    bool started = false;  // exec() has run before
    bool exitRequested = false;
    int exitCode = 0;
    // The command being handled, whose reply a follow-up may take over.
    QueuedCommand* current = nullptr;
    bool followUpWaiting = false;
    // The frontmost shown top-level widget; the others follow through `below`.
    QWidget* frontWindow = nullptr;
};

class ZApplication : public QApplication {
public:
    ZApplication(int& argc, char** argv, QApplication::Type type,
                 const ApplicationOptions& options = {});

    // With touch sound on (the default) every touch that lands and reaches
    // the platform's filter rings the terminal bell on standard error.
    void enableTouchSound(bool enable);
    // Shows `widget` as the application's main window, in front.
    void showMainWidget(QWidget* widget);

    QMetaObject* metaObject() const override { return staticMetaObject(); }
    const char* className() const override { return "ZApplication"; }
    void initMetaObject() override;
    static QMetaObject* staticMetaObject();

    // The platform's own handling: the touch sound. Consumes nothing.
    bool filterEvent(const UserEvent& event) override;

private:
    bool touchSound = true;
    bool touchDown = false;
};

#endif
