/*
 * Pages through the objects of a data file, numbered from 1, in a window that each form has at
 * most one of through ShowMergePreview. load opens the files in preview_ and asks for object 1;
 * the two paging slots ask for the neighbour of current_. All three go through showObject, which
 * sets text, counter, buttons and title together so that they agree.
 */
#include "mergepreview.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ui {

MergePreviewWindow::MergePreviewWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MergePreviewWindow"));
    setWindowTitle(QStringLiteral("Forhåndsvis"));
    Tekst = new QTextEdit(this);
    Tekst->setReadOnly(true);
    Tekst->setLineWrapMode(QTextEdit::NoWrap);
    Tekst->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Forrige = new QPushButton(QStringLiteral("< &Forrige"), this);
    Neste = new QPushButton(QStringLiteral("&Neste >"), this);
    Teller = new QLabel(this);
    Teller->setAlignment(Qt::AlignCenter);
    Teller->setMinimumWidth(120);
    Lukk = new QPushButton(QStringLiteral("&Lukk"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Forrige);
    buttons->addWidget(Teller);
    buttons->addWidget(Neste);
    buttons->addStretch();
    buttons->addWidget(Lukk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tekst);
    layout->addLayout(buttons);
    resize(600, 420);
    connect(Forrige, &QPushButton::clicked, this, &MergePreviewWindow::ForrigeClick);
    connect(Neste, &QPushButton::clicked, this, &MergePreviewWindow::NesteClick);
    connect(Lukk, &QPushButton::clicked, this, &QDialog::close);
}

void MergePreviewWindow::load(const merge::MergeFiles& files) {
    const QString failure = preview_.open(files);
    if (!failure.isEmpty()) {
        // With 0 as the current object and both paging buttons off, the failure text stands alone
        // and nothing of an earlier load stays on view.
        current_ = 0;
        Tekst->setPlainText(failure);
        Teller->setText(QStringLiteral("0 av 0"));
        Forrige->setEnabled(false);
        Neste->setEnabled(false);
        setWindowTitle(QStringLiteral("Forhåndsvis"));
        return;
    }
    showObject(1);
}

void MergePreviewWindow::ForrigeClick() {
    showObject(current_ - 1);
}

void MergePreviewWindow::NesteClick() {
    showObject(current_ + 1);
}

// The template's bytes shown as the letters they stand for; an unfilled token on yellow.
void MergePreviewWindow::showObject(qint64 k) {
    const qint64 count = preview_.count();
    // The slots pass current_ - 1 or current_ + 1 unchecked; a number outside 1 to count leaves
    // the page as it is.
    if (k < 1 || k > count)
        return;
    current_ = k;
    Tekst->clear();
    QTextCursor cursor(Tekst->document());
    QTextCharFormat plain;
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 230, 90));
    marked.setFontWeight(QFont::Bold);
    marked.setToolTip(QStringLiteral("Ikke fylt ut"));
    bool first = true;
    for (const merge::PreviewLine& line : preview_.page(k)) {
        // The cleared document already holds one empty block, so a block before the first line
        // would put a blank line on top.
        if (!first)
            cursor.insertBlock();
        first = false;
        qsizetype at = 0;
        // The ranges must come in ascending order without overlap, as at only moves forward. For
        // "Hei NAVN!" with the range (4, 4), "Hei " goes in plain and "NAVN" marked, at becomes 8,
        // and the rest, "!", follows plain.
        for (const auto& [start, length] : line.unfilled) {
            cursor.insertText(line.text.mid(at, start - at), plain);
            cursor.insertText(line.text.mid(start, length), marked);
            at = start + length;
        }
        cursor.insertText(line.text.mid(at), plain);
    }
    Tekst->moveCursor(QTextCursor::Start);
    const QString place = QString::number(k) + QStringLiteral(" av ") + QString::number(count);
    Teller->setText(place);
    Forrige->setEnabled(k > 1);
    Neste->setEnabled(k < count);
    setWindowTitle(QStringLiteral("Forhåndsvis – ") + preview_.objectName(k) +
                   QStringLiteral(", ") + place);
}

void ShowMergePreview(QWidget* form, const merge::MergeFiles& files) {
    // Found by the object name the constructor sets, so the two must match. Closing only hides the
    // window, and the form owns it, so the next call finds and refills it.
    auto* window = form->findChild<MergePreviewWindow*>(QStringLiteral("MergePreviewWindow"));
    if (!window)
        window = new MergePreviewWindow(form);
    window->load(files);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
