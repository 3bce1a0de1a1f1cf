/*
 * Passes window geometry straight through to a Qt widget, which it reads afresh on each call.
 * Positions include the window frame while sizes leave it out, as QWidget defines them.
 */
#include "widgetwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int WidgetWindow::left() const {
    return widget_->x();
}
int WidgetWindow::top() const {
    return widget_->y();
}
int WidgetWindow::width() const {
    return widget_->width();
}
int WidgetWindow::height() const {
    return widget_->height();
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
    widget_->resize(width, widget_->height());
}
void WidgetWindow::setHeight(int height) {
    widget_->resize(widget_->width(), height);
}

// Adds the flag to the current state, so others such as full screen stay set.
void WidgetWindow::setMaximized() {
    widget_->setWindowState(widget_->windowState() | Qt::WindowMaximized);
}

QSize WidgetWindow::screenSize() const {
    const QScreen* screen =
        widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    // Without a screen the size is invalid, -1 by -1.
    return screen ? screen->size() : QSize();
}
