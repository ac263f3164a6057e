// The application object: the event loop over its input sources, the
// platform's own event filter, the start notification and the main widget.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/eventloop.h"
#include "platform/eventsocket.h"
#include "platform/platform.h"
#include "platform/quitsignals.h"

namespace {

// Set by the constructor, cleared by the destructor and returned by instance(); a second
// constructor finding it set aborts the process.
QApplication* theApplication = nullptr;

// The start notification a phone sends a program it launches.
const int START_PROPERTY = 998;

// Wraps a prepared event as a Deliver command, so exec() can queue the start events like any other
// command.
Command startEvent(const QWSEvent& event) {
    Command command;
    command.kind = Command::Deliver;
    command.event = event;
    return command;
}

}  // namespace

// The program name is argv[0] after its last slash, so "/usr/bin/player" gives "player"; with no
// argv[0] it is "application".
QApplication::QApplication(int& argc, char** argv, Type) {
    if (theApplication) {
        std::fprintf(stderr, "QApplication: only one application object may exist\n");
        std::abort();
    }
    theApplication = this;
    const char* name = argc > 0 && argv && argv[0] ? argv[0] : "application";
    const char* slash = std::strrchr(name, '/');
    programName = slash ? slash + 1 : name;
    loop = std::make_unique<EventLoop>();
    // Read first in each round: a quit goes behind the lines already read,
    // ahead of those that arrived with the signal.
    loop->add(std::make_unique<QuitSignals>(programName));
    loop->add(std::make_unique<EventSocket>(programName));
}

// The loop and its sources are destroyed before the instance pointer is cleared.
QApplication::~QApplication() {
    loop.reset();
    theApplication = nullptr;
}

void QApplication::addSource(std::unique_ptr<InputSource> source) { loop->add(std::move(source)); }

QApplication* QApplication::instance() { return theApplication; }

// The start events are pushed only on the first call, property notification before focus. They are
// skipped only when BRELKO_NO_START_EVENTS is exactly "1"; a value like "yes" keeps them.
// exitRequested is reset, so exec() can run again after an earlier exit().
int QApplication::exec() {
    initMetaObject();
    if (!started) {
        started = true;
        const char* off = std::getenv("BRELKO_NO_START_EVENTS");
        if (!off || std::strcmp(off, "1") != 0) {
            QWSEvent property;
            property.type = QWSEvent::PropertyNotify;
            property.property = START_PROPERTY;
            loop->push(startEvent(property));
            QWSEvent focus;
            focus.type = QWSEvent::Focus;
            focus.getFocus = true;
            loop->push(startEvent(focus));
        }
    }
    exitRequested = false;
    while (!exitRequested) {
        loop->poll(true);
        if (loop->size()) dispatch(loop->take());
    }
    return exitCode;
}

void QApplication::exit(int code) {
    exitCode = code;
    exitRequested = true;
}

// Handles only the commands queued when it starts, counted once in n, so commands queued meanwhile
// wait for the next call. It stops early once exit() has been requested.
void QApplication::processEvents() {
    // A filter that calls this while an outer call is delivering would nest
    // one level per pending event; the outer call delivers them in order.
    if (inProcessEvents) return;
    inProcessEvents = true;
    loop->poll(false);
    for (std::size_t n = loop->size(); n > 0 && !exitRequested; --n) dispatch(loop->take());
    inProcessEvents = false;
}

// The event is copied so the filter may change its copy without touching the queued command. A
// command with a reply target is answered after handling, whatever its kind.
void QApplication::dispatch(const QueuedCommand& entry) {
    const Command& command = entry.command;
    if (command.kind == Command::Deliver) {
        QWSEvent event = command.event;
        qwsEventFilter(&event);
    } else if (command.kind == Command::Quit) {
        exit(0);
    }
    if (entry.replyTo) entry.replyTo->handled(entry.token, false);
}

QString QApplication::translate(const char*, const char* text, const char*) const {
    return QString::fromLatin1(text);
}

// The base filter consumes nothing.
bool QApplication::qwsEventFilter(QWSEvent*) { return false; }

void QApplication::initMetaObject() { staticMetaObject(); }

// QObject's meta object is built first because create() looks up the superclass meta object by
// name.
QMetaObject* QApplication::staticMetaObject() {
    if (QMetaObject* existing = QObjectDictionary::find("QApplication")) return existing;
    QObject::staticMetaObject();
    return QMetaObject::create("QApplication", "QObject");
}

static QMetaObjectCleanUp cleanUpQApplication("QApplication");

ZApplication::ZApplication(int& argc, char** argv, QApplication::Type type)
    : QApplication(argc, argv, type) {}

void ZApplication::enableTouchSound(bool enable) { touchSound = enable; }

void ZApplication::showMainWidget(QWidget* widget) {
    if (widget) widget->raise();
}

// Rings the bell only when buttons go from none to some: a press followed by a drag with buttons
// held rings once, and a release clears touchDown for the next press.
bool ZApplication::qwsEventFilter(QWSEvent* event) {
    if (event->type == QWSEvent::Mouse) {
        bool down = event->buttons != 0;
        if (down && !touchDown && touchSound) {
            std::fputc('\a', stderr);
            std::fflush(stderr);
        }
        touchDown = down;
    }
    return QApplication::qwsEventFilter(event);
}

void ZApplication::initMetaObject() { staticMetaObject(); }

QMetaObject* ZApplication::staticMetaObject() {
    if (QMetaObject* existing = QObjectDictionary::find("ZApplication")) return existing;
    QApplication::staticMetaObject();
    return QMetaObject::create("ZApplication", "QApplication");
}

static QMetaObjectCleanUp cleanUpZApplication("ZApplication");
