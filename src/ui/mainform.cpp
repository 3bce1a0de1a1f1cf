/*
 * Keeps the one main form in a QPointer, which reads as null by itself once the widget has been
 * destroyed.
 */
#include "mainform.h"

#include <QPointer>
#include <QWidget>

namespace ui {
namespace {

QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> form;
    return form;
}

} // namespace

QWidget* MainForm() {
    return mainForm();
}

void SetMainForm(QWidget* form) {
    if (!mainForm())
        mainForm() = form;
}

void ClearMainForm(QWidget* form) {
    if (mainForm() == form)
        mainForm() = nullptr;
}

} // namespace ui
