/*
 * Draws one progress line on standard error through replaceable calls for the terminal test, the
 * clock and the output. An update that passes the terminal and timing tests draws the line and
 * registers its object as the active one. ClearProgressLine reaches that object through the shared
 * pointer, and clearing erases the text and unregisters it.
 */
#include "progressline.h"

#include <QElapsedTimer>

#include <unistd.h>

namespace platform {
namespace {

// Not an owner: update sets it, and clear, which the destructor also calls, resets it before the
// line is gone.
ProgressLine*& active() {
    static ProgressLine* line = nullptr;
    return line;
}

ProgressCalls realCalls() {
    return {
        [] { return ::isatty(STDERR_FILENO) == 1; },
        [] {
            static QElapsedTimer timer;
            // The clock starts at its first reading, so only differences between readings mean
            // anything.
            if (!timer.isValid())
                timer.start();
            return timer.elapsed();
        },
        [](QByteArrayView bytes) {
            const char* at = bytes.data();
            qsizetype left = bytes.size();
            // A write may take only some of the bytes, so the rest is offered again.
            while (left > 0) {
                const ssize_t n = ::write(STDERR_FILENO, at, size_t(left));
                if (n <= 0)
                    return; // a line that shows progress is not worth a failure
                at += n;
                left -= n;
            }
        },
    };
}

// Back to the line's start, and everything to its end erased.
constexpr char kErase[] = "\r\x1b[K";

} // namespace

Seam<ProgressCalls>& ProgressOutput() {
    static Seam<ProgressCalls> seam(realCalls());
    return seam;
}

ProgressLine::ProgressLine(QString unit)
    : terminal_(ProgressOutput().get().isTerminal()), start_(ProgressOutput().get().elapsedMs()),
      unit_(std::move(unit)) {}

ProgressLine::~ProgressLine() {
    clear();
}

QString ProgressLine::text(qint64 done, qint64 total, qint64 elapsedMs, const QString& unit) {
    // 500 done in 2000 ms gives 250 per second; with no time elapsed the rate is 0 instead of a
    // division by zero.
    const qint64 rate = elapsedMs > 0 ? qint64(double(done) * 1000.0 / double(elapsedMs)) : 0;
    return QString::number(done) + QStringLiteral(" av ") + QString::number(total) + u' ' + unit +
           QStringLiteral(", ") + QString::number(rate) + QStringLiteral(" per sekund");
}

void ProgressLine::update(qint64 done, qint64 total) {
    if (!terminal_)
        return;
    const qint64 now = ProgressOutput().get().elapsedMs() - start_;
    // A lastDraw_ of -1 means nothing is on screen, so only the delay counts. After a draw at 1000
    // ms, an update at 1050 is skipped and one at 1100 draws.
    if (now < kDelayMs || (lastDraw_ >= 0 && now - lastDraw_ < kRedrawMs))
        return;
    lastDraw_ = now;
    const QByteArray line = kErase + text(done, total, now, unit_).toUtf8();
    ProgressOutput().get().write(line);
    shown_ = true;
    active() = this;
}

void ProgressLine::clear() {
    // Another line may have drawn since; its registration must stay.
    if (active() == this)
        active() = nullptr;
    if (!shown_)
        return;
    shown_ = false;
    lastDraw_ = -1; // the next update draws at once
    ProgressOutput().get().write(kErase);
}

void ClearProgressLine() {
    if (ProgressLine* line = active())
        line->clear();
}

} // namespace platform
