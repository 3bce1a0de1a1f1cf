#pragma once

#include <QLabel>

namespace ui {

// A label that answers the mouse: a click (pressed and released on it with the left button) and
// a double-click. As a link it is navy and shows a hand.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    void makeLink();
    // A link whose target is missing shows as plain text, and a click on it does nothing.
    void setLink(bool link);
    bool isLink() const { return link_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
    bool link_ = false;
    bool clickable_ = true;
};

} // namespace ui
