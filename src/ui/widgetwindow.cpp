#include "widgetwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

int WidgetWindow::left() const {
    return widget_->x();
}
int WidgetWindow::top() const {
    return widget_->y();
}
// Like left and top, width and height are those of the outer frame; before the window is shown
// the frame is not known yet and counts as none.
int WidgetWindow::width() const {
    return widget_->frameGeometry().width();
}
int WidgetWindow::height() const {
    return widget_->frameGeometry().height();
}
bool WidgetWindow::isMaximized() const {
    return widget_->isMaximized();
}
void WidgetWindow::setLeft(int left) {
    widget_->move(left, widget_->y());
}
void WidgetWindow::setTop(int top) {
    widget_->move(widget_->x(), top);
}
void WidgetWindow::setWidth(int width) {
    const int frame = widget_->frameGeometry().width() - widget_->width();
    widget_->resize(width - frame, widget_->height());
}
void WidgetWindow::setHeight(int height) {
    const int frame = widget_->frameGeometry().height() - widget_->height();
    widget_->resize(widget_->width(), height - frame);
}

void WidgetWindow::setMaximized() {
    widget_->setWindowState(widget_->windowState() | Qt::WindowMaximized);
}

QSize WidgetWindow::screenSize() const {
    const QScreen* screen =
        widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

} // namespace ui
