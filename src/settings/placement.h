#pragma once

#include "samflyt/core_export.h"
#include "settings/keys.h" // the forms and lists the program keeps

#include <QSize>
#include <QString>

// Window placement per user and recent-file lists per extension.
namespace settings {

// What placement needs of a form and its screen.
class FormWindow {
public:
    virtual ~FormWindow() = default;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isMaximized() const = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual void setMaximized() = 0;
    virtual QSize screenSize() const = 0;
};

SAMFLYT_CORE_EXPORT void SaveFormPlacement(const FormWindow& form, const QString& name,
                                           const QString& extra);
// extra is read ("OnlyPos": position and window state only) and then set to the stored "Diverse".
SAMFLYT_CORE_EXPORT void RestoreFormPlacement(FormWindow& form, const QString& name,
                                              QString& extra);

SAMFLYT_CORE_EXPORT void AddRecentFile(const QString& extension, const QString& fileName);
SAMFLYT_CORE_EXPORT QString GetRecentFile(const QString& extension, int position);

} // namespace settings
