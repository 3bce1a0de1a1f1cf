#include "messages.h"

#include "platform/progressline.h"
#include "platform/visibletext.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace platform {

Seam<MessageSink>& MessageBox() {
    static Seam<MessageSink> seam;
    return seam;
}

// Whatever shows the message, a box or standard error, gets it with its control characters
// escaped: a name or a value in it comes from data.
void ShowMessage(const QString& text) {
    const QString visible = VisibleText(text);
    if (MessageBox()) {
        MessageBox()(visible);
        return;
    }
    WriteError(QStringLiteral("FEIL: ") + visible);
}

namespace {

// A line and its line end; a NUL in it is escaped like any other control character.
QByteArray lineBytes(const QString& line) {
    return line.toLocal8Bit() + '\n';
}

void writeToStandardError(QByteArrayView bytes) {
    ClearProgressLine();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QtMessageHandler qtHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg &&
        text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtHandler(type, context, text);
}

} // namespace

void QuietQtNotices() {
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(quietHandler);
}

Seam<MessageSink>& ErrorOutput() {
    static Seam<MessageSink> seam;
    return seam;
}

void WriteError(const QString& line) {
    const QString visible = VisibleText(line);
    if (ErrorOutput()) {
        ErrorOutput()(visible);
        return;
    }
    writeToStandardError(lineBytes(visible));
}

// Standard error's text is UTF-8, as toLocal8Bit writes it on Linux: the lines come encoded and
// are copied into the block, so that a million of them cost no text of their own. Their control
// characters are escaped on the way, as WriteError escapes them.
void ErrorLines::add(QByteArrayView utf8) {
    if (ErrorOutput()) {
        WriteError(QString::fromUtf8(utf8));
        return;
    }
    constexpr qsizetype kBlock = 1 << 20;
    const qsizetype needed = 4 * utf8.size() + 1; // an escape takes four bytes for one
    if (used_ + needed > block_.size()) {
        flush();
        block_.resize(std::max(kBlock, needed));
    }
    char* start = block_.data() + used_;
    char* end = WriteVisibleUtf8(start, utf8);
    *end++ = '\n';
    used_ += end - start;
}

void ErrorLines::flush() {
    if (used_ == 0)
        return;
    writeToStandardError(QByteArrayView(block_.constData(), used_));
    used_ = 0;
}

Seam<MessageSink>& StandardOutput() {
    static Seam<MessageSink> seam([](const QString& text) {
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    });
    return seam;
}

void WriteOutput(const QString& text) {
    StandardOutput()(text);
}

} // namespace platform
