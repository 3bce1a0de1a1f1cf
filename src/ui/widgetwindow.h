#pragma once

#include "settings/placement.h"

#include <QPoint>
#include <QRect>

class QWidget;

namespace ui {

// A top-level widget as window placement sees it: the outer frame's position and size, the
// window state and the screen.
//
// A window that has not been shown yet has no frame: X11 would put its inner area where the
// frame belongs, and the window would climb by its title bar at every start. So a position given
// before the first showing is handed to the window system as the frame's when the window is
// shown, and checked once the window is on the screen.
class WidgetWindow : public settings::FormWindow {
public:
    explicit WidgetWindow(QWidget* widget) : widget_(widget) {}

    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    bool isMaximized() const override;
    void setLeft(int left) override;
    void setTop(int top) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void setMaximized() override;
    QSize screenSize() const override;

private:
    void placeFrame(QPoint frame);
    void sizeFrame(QSize frame);

    QWidget* widget_;
};

// Where a frame of the given size may go: inside the coordinates the window system can take, and
// touching the desktop when the desktop has any room, so that the user can reach the window and
// a later start finds it where it can be seen. A frame that touches the desktop stays where it is.
QPoint ReachableFramePosition(QPoint frame, QSize size, const QRect& desktop);

} // namespace ui
