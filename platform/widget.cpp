// Widgets and the stacking of the application's shown windows.
#include "platform/platform.h"

namespace {

// The frontmost shown top-level widget; the others follow through `below`.
// A widget that is never deleted stays reachable from here.
QWidget* frontWindow = nullptr;

}  // namespace

QWidget::QWidget(QWidget* parent, const char*, unsigned int) : parent(parent) {}

QWidget::~QWidget() { unstack(); }

QWidget* QWidget::topLevel() {
    QWidget* widget = this;
    while (widget->parent) widget = widget->parent;
    return widget;
}

const QWidget* QWidget::topLevel() const { return const_cast<QWidget*>(this)->topLevel(); }

void QWidget::unstack() {
    for (QWidget** link = &frontWindow; *link; link = &(*link)->below) {
        if (*link == this) {
            *link = below;
            below = nullptr;
            return;
        }
    }
}

void QWidget::showFullScreen() {
    fullScreen = true;
    raise();
}

void QWidget::raise() {
    visible = true;
    QWidget* window = topLevel();
    window->visible = true;
    window->unstack();
    window->below = frontWindow;
    frontWindow = window;
}

bool QWidget::isFrontmost() const { return visible && topLevel() == frontWindow; }

ZMainWidget::ZMainWidget(QWidget* parent, const char* name, unsigned int flags)
    : QWidget(parent, name, flags) {}
