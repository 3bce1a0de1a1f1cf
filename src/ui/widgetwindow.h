#pragma once

#include "settings/placement.h"

class QWidget;

namespace ui {

// A top-level widget as window placement sees it: the outer frame's position and size, the
// window state and the screen.
class WidgetWindow : public kt_reg::FormWindow {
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
    QWidget* widget_;
};

} // namespace ui
