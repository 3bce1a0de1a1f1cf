#pragma once

#include <QByteArrayView>

namespace ui {

// Qt's own dialogs in Bokmål, as the rest of the program speaks: the texts of the file dialog,
// the printer and page set-up dialogs and the buttons of message boxes, translated in
// ui/translations/qtbase_nb.ts and compiled into the window module. A text without a
// translation stays Qt's own.
QByteArrayView QtTranslationQm();

// Makes Qt's dialogs speak the translation in qm from now on, whatever the locale; false, and
// Qt's English, when qm is no translation Qt can read. Replaces one installed before.
bool InstallQtTranslation(QByteArrayView qm);
// Qt's English again.
void RemoveQtTranslation();

} // namespace ui
