#include "widgetwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace ui {
namespace {

// X11 takes 16-bit coordinates: beyond them a position means nothing on any screen.
constexpr int kCoordinateLimit = 32767;

const QScreen* screenOf(const QWidget* widget) {
    return widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
}

// The frame a window is to have once it is shown. Qt hands a position given before the window
// exists to X11 as the inner area's; a frame position asked for just before the window is mapped
// goes to the window manager as the frame's (north-west gravity), so the window opens where it
// belongs without a jump. A window manager that puts the inner area there all the same is
// corrected once the window is on the screen; one that puts the window somewhere else of its
// own accord is left alone.
class FramePlacement : public QObject {
public:
    static FramePlacement* of(QWidget* widget) {
        for (QObject* child : widget->children()) {
            if (auto* placement = dynamic_cast<FramePlacement*>(child))
                return placement;
        }
        return new FramePlacement(widget);
    }

    void setSize(QSize frame) { size_ = frame; }
    // The place was pulled back to the screen's right or bottom edge by the window's size, which
    // did not count the frame yet: once the frame is known, it goes wholly on the screen.
    void setAtEdge(bool right, bool bottom) {
        atRight_ = right;
        atBottom_ = bottom;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Show && !event->spontaneous())
            beforeMapping();
        else if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            onScreen();
        return false;
    }

private:
    explicit FramePlacement(QWidget* widget) : QObject(widget), widget_(widget) {
        widget->installEventFilter(this);
    }

    // The window exists, its size is final and it is not mapped yet. Where the widget stands now
    // is the frame's place, whoever moved it there last.
    void beforeMapping() {
        QWindow* window = widget_->windowHandle();
        if (!window)
            return;
        position_ = widget_->pos();
        if (size_ && widget_->size() != *size_)
            size_.reset(); // resized since, or held to a size of its own
        // The widget and its window must agree on the whole geometry, or showing the widget would
        // hand the position over as the inner area's once more.
        window->resize(widget_->size());
        window->setFramePosition(*position_);
        window_ = window;
        window_->installEventFilter(this);
    }

    // Now the frame is known.
    void onScreen() {
        const QRect frame = widget_->frameGeometry();
        const QRect inner = widget_->geometry();
        const QSize frameExtra = frame.size() - inner.size();
        if (frame != inner) {
            if (position_ && inner.topLeft() == *position_)
                widget_->move(*position_);
            if (size_ && inner.size() == *size_)
                widget_->resize(*size_ - frameExtra);
            if (position_ && (atRight_ || atBottom_) &&
                (inner.topLeft() == *position_ || frame.topLeft() == *position_)) {
                const QSize screen = screenOf(widget_)->size();
                widget_->move(atRight_ ? screen.width() - frame.width() : position_->x(),
                              atBottom_ ? screen.height() - frame.height() : position_->y());
            }
        }
        window_->removeEventFilter(this);
        widget_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* widget_;
    QPointer<QWindow> window_;
    std::optional<QPoint> position_;
    std::optional<QSize> size_;
    bool atRight_ = false;
    bool atBottom_ = false;
};

} // namespace

QPoint ReachableFramePosition(QPoint frame, QSize size, const QRect& desktop) {
    const int x = std::clamp(frame.x(), -kCoordinateLimit, kCoordinateLimit);
    const int y = std::clamp(frame.y(), -kCoordinateLimit, kCoordinateLimit);
    // No frame is larger than the coordinates reach.
    const QSize extent =
        size.expandedTo(QSize(1, 1)).boundedTo(QSize(2 * kCoordinateLimit, 2 * kCoordinateLimit));
    const QRect placed(QPoint(x, y), extent);
    if (desktop.isEmpty() || placed.intersects(desktop))
        return {x, y};
    // Wholly on the desktop, its top-left corner first when the frame is larger.
    const auto into = [](int value, int start, int room, int extent) {
        return std::clamp(value, start, std::max(start, start + room - extent));
    };
    return {into(x, desktop.x(), desktop.width(), extent.width()),
            into(y, desktop.y(), desktop.height(), extent.height())};
}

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
    placeFrame(QPoint(left, widget_->y()));
}
void WidgetWindow::setTop(int top) {
    placeFrame(QPoint(widget_->x(), top));
}
void WidgetWindow::setWidth(int width) {
    sizeFrame(QSize(width, height()));
}
void WidgetWindow::setHeight(int height) {
    sizeFrame(QSize(width(), height));
}

// A shown window knows its frame, and Qt moves the frame there; one not shown yet is placed when
// it is shown.
void WidgetWindow::placeFrame(QPoint frame) {
    const QScreen* screen = screenOf(widget_);
    const QPoint reachable = ReachableFramePosition(frame, widget_->frameGeometry().size(),
                                                    screen ? screen->virtualGeometry() : QRect());
    widget_->move(reachable);
    if (!widget_->isVisible()) {
        // Only the pull-back of a place beyond the screen lands exactly on these.
        const QSize room = screenSize();
        const QSize size = widget_->frameGeometry().size();
        FramePlacement::of(widget_)->setAtEdge(reachable.x() == room.width() - size.width(),
                                               reachable.y() == room.height() - size.height());
    }
}

void WidgetWindow::sizeFrame(QSize frame) {
    const QSize extra = widget_->frameGeometry().size() - widget_->size();
    widget_->resize(frame - extra);
    if (!widget_->isVisible())
        FramePlacement::of(widget_)->setSize(frame);
}

void WidgetWindow::setMaximized() {
    widget_->setWindowState(widget_->windowState() | Qt::WindowMaximized);
}

QSize WidgetWindow::screenSize() const {
    const QScreen* screen = screenOf(widget_);
    return screen ? screen->size() : QSize();
}

} // namespace ui
