/*
 * Runs Qt's file dialog from the caller's folder and returns the full name picked, or nothing on
 * cancel, remembering it for the next run.
 */
#include "opendialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ui {

std::optional<QString> QtOpenDialog::execute(QWidget* parent, const QString& initialDir) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // the file need not exist yet
    dialog.setDirectory(initialDir);
    // Only the bare name is suggested, so the dialog stays in initialDir.
    if (!fileName_.isEmpty())
        dialog.selectFile(QFileInfo(fileName_).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    fileName_ = dialog.selectedFiles().constFirst();
    return fileName_;
}

} // namespace ui
