#pragma once

#include "merge/everyobject.h"
#include "platform/seam.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

// A run over every object, followed in a progress dialog that shows itself once the run has
// lasted about a second; its cancel button stops the run after the result being written.
class MergeProgress : public merge::EveryObjectProgress {
public:
    explicit MergeProgress(QWidget* parent);
    ~MergeProgress() override;
    bool written(qint64 k, qint64 total) override;

private:
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer sinceShown_; // the dialog is drawn a few times a second, not for every result
};

// What the summary says: how many results of how many, in which folder, what stopped the run.
QString EveryObjectSummaryText(const merge::EveryObjectOutcome& outcome, const QString& folder,
                               const QStringList& failures);

// The summary box, with a button that opens the folder. The window sets a real box here; without
// one (tests), the text goes to the message sink.
using SummaryBox = std::function<void(QWidget* parent, const QString& text, const QString& folder)>;
platform::Seam<SummaryBox>& EveryObjectSummaryBox();
void ShowEveryObjectSummary(QWidget* parent, const merge::EveryObjectOutcome& outcome,
                            const QString& folder, const QStringList& failures);
// The real box.
void ShowSummaryBox(QWidget* parent, const QString& text, const QString& folder);

} // namespace ui
