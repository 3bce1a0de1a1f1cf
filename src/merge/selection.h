#pragma once

#include "merge/runfailure.h"
#include "merge/switches.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The objects a run over every object merges: "--utvalg" by number, "--hvor" by value.
namespace merge {

class Selection {
public:
    // Reads the switches; a list or condition that cannot be read is a failure of the run.
    StepResult read(const RunChoice& choice);
    bool choosing() const { return byNumber_ || !conditions_.isEmpty(); }

    // The warning for a range past the last of total objects, or empty text.
    QString pastTheEnd(qint64 total) const;
    // Whether object k, whose variables are tokens[0..count) and values[0..count), is chosen.
    bool chooses(qint64 k, QByteArrayView tokenStart, const QByteArray* tokens,
                 const QByteArray* values, int count) const;

private:
    bool byNumber_ = false;
    QString list_;
    QList<std::pair<qint64, qint64>> ranges_;
    QList<std::pair<QByteArray, QByteArray>> conditions_; // tag and value, in the code page
};

} // namespace merge
