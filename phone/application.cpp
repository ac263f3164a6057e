// The application object: the event loop over its input sources, follow-ups
// of handlers, the platform's own event filter, the start notification and
// the stacking of its windows.
#include <cstring>
#include <utility>

#include "config/log.h"
#include "phone/phone.h"
#include "platform/eventloop.h"
#include "platform/eventsocket.h"
#include "platform/quitsignals.h"

namespace {

// For QApplication::instance(): the framework's classes reach their
// application through it.
QApplication* theApplication = nullptr;

}  // namespace

QApplication::QApplication(int& argc, char** argv, Type, const ApplicationOptions& options)
    : options(options), loop(std::make_unique<EventLoop>()) {
    const char* name = argc > 0 && argv && argv[0] ? argv[0] : "application";
    const char* slash = std::strrchr(name, '/');
    programName = slash ? slash + 1 : name;
    if (theApplication) {
        logErr("QApplication: only one application object may exist\n");
        return;
    }
    theApplication = this;
    active = true;
    // Read first in each round: a quit goes behind the lines already read,
    // ahead of those that arrived with the signal.
    loop->add(std::make_unique<QuitSignals>(programName));
    loop->add(std::make_unique<EventSocket>(programName, options.eventSocket));
}

QApplication::~QApplication() {
    loop.reset();
    for (QWidget* window = frontWindow; window;) window = std::exchange(window->below, nullptr);
    if (theApplication == this) theApplication = nullptr;
}

void QApplication::addSource(std::unique_ptr<InputSource> source) { loop->add(std::move(source)); }

QApplication* QApplication::instance() { return theApplication; }

int QApplication::exec() {
    if (!active) return 1;
    initMetaObject();
    if (!started) {
        started = true;
        if (options.startEvents) {
            loop->push(Command::deliver(UserEvent::of(UserEvent::StartOrCall)));
            loop->push(Command::deliver(UserEvent::of(UserEvent::FocusIn)));
        }
    }
    exitRequested = false;
    while (!exitRequested) {
        loop->poll(true);
        if (loop->size()) {
            QueuedCommand entry = loop->take();
            dispatch(entry);
        }
    }
    // What a handler asked to do after the pending events is done even when
    // one of them ended the loop; the events themselves are refused.
    QueuedCommand followUp;
    if (followUpWaiting && loop->takeFollowUp(followUp)) dispatch(followUp);
    return exitCode;
}

void QApplication::exit(int code) {
    exitCode = code;
    exitRequested = true;
}

void QApplication::afterPendingEvents(std::function<void()> work) {
    // A handler of one of the events an earlier follow-up waits for: those
    // pending now are behind this one's event already, or handled.
    if (followUpWaiting || !current) {
        if (work) work();
        return;
    }
    // What has arrived by now counts as pending too.
    loop->poll(false);
    loop->pushFollowUp(std::move(work), current->replyTo, current->token);
    current->replyTo = nullptr;  // answered once the follow-up has run
    followUpWaiting = true;
}

void QApplication::dispatch(QueuedCommand& entry) {
    if (entry.followUp) {
        followUpWaiting = false;
        if (entry.work) entry.work();
    } else if (entry.command.kind == Command::Deliver) {
        if (entry.command.event.kind == UserEvent::Quit) {
            exit(0);
        } else {
            current = &entry;
            filterEvent(entry.command.event);
            current = nullptr;
        }
    }
    if (entry.replyTo) entry.replyTo->handled(entry.token, false);
}

void QApplication::bringToFront(QWidget* window) {
    unstack(window);
    window->below = frontWindow;
    frontWindow = window;
}

void QApplication::unstack(QWidget* window) {
    for (QWidget** link = &frontWindow; *link; link = &(*link)->below) {
        if (*link == window) {
            *link = window->below;
            window->below = nullptr;
            return;
        }
    }
}

QString QApplication::translate(const char*, const char* text, const char*) const {
    return QString::fromLatin1(text);
}

bool QApplication::filterEvent(const UserEvent&) { return false; }

void QApplication::initMetaObject() { staticMetaObject(); }

QMetaObject* QApplication::staticMetaObject() {
    if (QMetaObject* existing = QObjectDictionary::find("QApplication")) return existing;
    QObject::staticMetaObject();
    return QMetaObject::create("QApplication", "QObject");
}

static QMetaObjectCleanUp cleanUpQApplication("QApplication");

ZApplication::ZApplication(int& argc, char** argv, QApplication::Type type,
                           const ApplicationOptions& options)
    : QApplication(argc, argv, type, options) {}

void ZApplication::enableTouchSound(bool enable) { touchSound = enable; }

void ZApplication::showMainWidget(QWidget* widget) {
    if (widget) widget->raise();
}

bool ZApplication::filterEvent(const UserEvent& event) {
    if (event.isTouch()) {
        const bool down = event.kind != UserEvent::TouchUp;
        if (down && !touchDown && touchSound) logErr("\a");
        touchDown = down;
    }
    return QApplication::filterEvent(event);
}

void ZApplication::initMetaObject() { staticMetaObject(); }

QMetaObject* ZApplication::staticMetaObject() {
    if (QMetaObject* existing = QObjectDictionary::find("ZApplication")) return existing;
    QApplication::staticMetaObject();
    return QMetaObject::create("ZApplication", "QApplication");
}

static QMetaObjectCleanUp cleanUpZApplication("ZApplication");
