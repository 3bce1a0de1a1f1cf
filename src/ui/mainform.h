#pragma once

class QWidget;

namespace ui {

// The program's main form: the first form created, the one other forms are centred on and
// owned by. Null while there is none.
QWidget* MainForm();
// Sets it when none is set yet; clearing takes the form that is set.
void SetMainForm(QWidget* form);
void ClearMainForm(QWidget* form);

} // namespace ui
