#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace ui {

// The file dialog the main form's three browse buttons share: no filter, the file need not exist,
// and it remembers the last name chosen. Tests put a stub in its place.
class OpenDialog {
public:
    virtual ~OpenDialog() = default;
    // The chosen file's full name, or nothing when the user cancelled.
    virtual std::optional<QString> execute(QWidget* parent, const QString& initialDir) = 0;
};

class QtOpenDialog : public OpenDialog {
public:
    std::optional<QString> execute(QWidget* parent, const QString& initialDir) override;

private:
    QString fileName_;
};

} // namespace ui
