// Widgets; the application keeps the stacking of its shown windows.
#include "phone/phone.h"

// Name and flags are not kept; only the parent pointer is stored, and the parent is not told of
// its child.
QWidget::QWidget(QWidget* parent, const char*, unsigned int) : parent(parent) {}

// Takes the widget out of the application's window stack so that stack never points at a destroyed
// widget; with no application there is nothing to unstack.
QWidget::~QWidget() {
    if (QApplication* app = QApplication::instance()) app->unstack(this);
}

// Follows parent links up to the root, so a widget without a parent is its own top level.
QWidget* QWidget::topLevel() {
    QWidget* widget = this;
    while (widget->parent) widget = widget->parent;
    return widget;
}

const QWidget* QWidget::topLevel() const { return const_cast<QWidget*>(this)->topLevel(); }

void QWidget::showFullScreen() {
    fullScreen = true;
    raise();
}

// Marks both the widget and its top-level window visible, then moves that window to the front of
// the application's stack.
void QWidget::raise() {
    visible = true;
    QWidget* window = topLevel();
    window->visible = true;
    if (QApplication* app = QApplication::instance()) app->bringToFront(window);
}

// The widget's own visible flag counts, not only that of its window.
bool QWidget::isFrontmost() const {
    const QApplication* app = QApplication::instance();
    return visible && app && app->isFront(topLevel());
}

ZMainWidget::ZMainWidget(QWidget* parent, const char* name, unsigned int flags)
    : QWidget(parent, name, flags) {}
