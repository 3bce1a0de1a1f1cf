#pragma once

#include "merge/preview.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace ui {

// "Forhåndsvis": the letter of one object of the data file at a time, as the merge would write
// it, with every token still unfilled marked. Writes nothing.
class MergePreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit MergePreviewWindow(QWidget* parent = nullptr);
    // Reads the template and the data file afresh and shows the first object.
    void load(const merge::MergeFiles& files);
    qint64 current() const { return current_; }

    QTextEdit* Tekst = nullptr;
    QLabel* Teller = nullptr;
    QPushButton* Forrige = nullptr;
    QPushButton* Neste = nullptr;
    QPushButton* Lukk = nullptr;

public slots:
    void ForrigeClick();
    void NesteClick();

private:
    void showObject(qint64 k);

    merge::MergePreview preview_;
    qint64 current_ = 0;
};

// Opens the form's one preview window (made at the first use) on the files of the form's boxes.
void ShowMergePreview(QWidget* form, const merge::MergeFiles& files);

} // namespace ui
