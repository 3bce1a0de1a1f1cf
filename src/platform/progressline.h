#pragma once

#include "platform/seam.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// One line on standard error that tells how far a long run has come. It is for a person watching
// a terminal: never in the log, never in a pipe or a file, and only once the run has lasted long
// enough to want it.
namespace platform {

struct ProgressCalls {
    std::function<bool()> isTerminal;          // standard error is a terminal
    std::function<qint64()> elapsedMs;         // a monotonic clock, in milliseconds
    std::function<void(QByteArrayView)> write; // bytes to standard error, as they are
};
// The real calls unless a test has put others in their place.
Seam<ProgressCalls>& ProgressOutput();

// Shown after kDelayMs, redrawn in place at most every kRedrawMs, cleared by clear(), at the end
// of its life and before anything else the program writes to standard error (the next update
// draws it again).
class ProgressLine {
public:
    static constexpr qint64 kDelayMs = 1000;
    static constexpr qint64 kRedrawMs = 100;

    explicit ProgressLine(QString unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(qint64 done, qint64 total);
    void clear();

    // "1234 av 10000 objekter, 5678 per sekund"
    static QString text(qint64 done, qint64 total, qint64 elapsedMs, const QString& unit);

private:
    bool terminal_;
    qint64 start_;
    qint64 lastDraw_ = -1;
    bool shown_ = false;
    QString unit_;
};

// Called by the writers of standard error: an active progress line makes room first.
void ClearProgressLine();

} // namespace platform
