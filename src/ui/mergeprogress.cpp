/*
 * Shows how far a run over many objects has come, then sums it up. The run calls written() as it
 * goes, and a false answer, given once "Avbryt" has been pressed, asks it to stop. Afterwards
 * ShowEveryObjectSummary builds the text from the outcome and hands it to the box set in the seam
 * or, with none set, to the platform's plain message.
 */
#include "mergeprogress.h"

#include "platform/messages.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace ui {

MergeProgress::MergeProgress(QWidget* parent) : dialog_(std::make_unique<QProgressDialog>(parent)) {
    dialog_->setWindowTitle(QStringLiteral("Fletter"));
    dialog_->setCancelButtonText(QStringLiteral("Avbryt"));
    dialog_->setLabelText(QStringLiteral("Teller objektene i datafilen ..."));
    // Modal to the form, so that setValue lets the cancel button be pressed.
    dialog_->setWindowModality(Qt::WindowModal);
    // A run expected to be done within a second shows no dialog; setValue(0) below starts that
    // clock.
    dialog_->setMinimumDuration(1000);
    // With these two on, reaching the maximum would reset and hide the dialog by itself.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
}

MergeProgress::~MergeProgress() = default;

bool MergeProgress::written(qint64 k, qint64 total) {
    // Redraws at most every 50 ms, so that many small files are not slowed by the dialog. The
    // first call and the last object always get through; a skipped call answers true without
    // looking at the cancel button.
    if (sinceShown_.isValid() && sinceShown_.elapsed() < 50 && k < total)
        return true;
    sinceShown_.start();
    // The dialog counts in int; a run of more objects is shown in proportion.
    const int scale = total > 1000000 ? int(total / 1000000 + 1) : 1;
    // For 2500000 objects scale is 3: the maximum is 833333, and object 1500000 shows as 500000.
    // Up to 1000000 objects scale is 1.
    dialog_->setMaximum(int(total / scale));
    dialog_->setLabelText(QStringLiteral("Skrevet ") + QString::number(k) + QStringLiteral(" av ") +
                          merge::ResultFiles(total) + u'.');
    // Handles waiting events as the dialog is modal, so a press on the button is seen by the test
    // that follows.
    dialog_->setValue(int(k / scale));
    return !dialog_->wasCanceled();
}

QString EveryObjectSummaryText(const merge::EveryObjectOutcome& outcome, const QString& folder,
                               const QStringList& failures) {
    QStringList lines;
    // With a total of 0 only the number written is named, without "av".
    QString written = outcome.total > 0
                          ? QString::number(outcome.written) + QStringLiteral(" av ") +
                                merge::ResultFiles(outcome.total)
                          : merge::ResultFiles(outcome.written);
    if (outcome.written == 0 && outcome.total == 0)
        lines.append(QStringLiteral("Ingen resultatfiler er skrevet."));
    else if (folder.isEmpty())
        lines.append(written + QStringLiteral(" skrevet."));
    else
        lines.append(written + QStringLiteral(" skrevet i ") + QDir::toNativeSeparators(folder) +
                     u'.');
    if (outcome.written > 1) {
        lines.append(QStringLiteral("Fra ") + QFileInfo(outcome.firstResult).fileName() +
                     QStringLiteral(" til ") + QFileInfo(outcome.lastResult).fileName() + u'.');
    } else if (outcome.written == 1) {
        lines.append(QFileInfo(outcome.firstResult).fileName() + u'.');
    }
    if (outcome.stoppedByUser)
        lines.append(QStringLiteral("Flettingen ble avbrutt; det som er skrevet, er beholdt."));
    for (const QString& failure : failures)
        lines.append(QStringLiteral("Feil: ") + failure);
    return lines.join(u'\n');
}

platform::Seam<SummaryBox>& EveryObjectSummaryBox() {
    static platform::Seam<SummaryBox> seam;
    return seam;
}

void ShowEveryObjectSummary(QWidget* parent, const merge::EveryObjectOutcome& outcome,
                            const QString& folder, const QStringList& failures) {
    const QString text = EveryObjectSummaryText(outcome, folder, failures);
    if (EveryObjectSummaryBox())
        EveryObjectSummaryBox()(parent, text, folder);
    else
        platform::ShowMessage(QString(text).replace(u'\n', QChar(QChar::LineSeparator)));
}

void ShowSummaryBox(QWidget* parent, const QString& text, const QString& folder) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Flettet"), text, QMessageBox::Ok, parent);
    // Only a folder that holds results is offered.
    QPushButton* open = folder.isEmpty()
                            ? nullptr
                            : box.addButton(QStringLiteral("Åpne mappen"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // open is null when no folder was offered, and testing it first keeps a null clickedButton
    // from matching it.
    if (open && box.clickedButton() == open)
        static_cast<void>(platform::OpenForUser(folder));
}

} // namespace ui
