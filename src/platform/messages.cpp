#include "messages.h"

#include "platform/progressline.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

Seam<MessageSink>& MessageBox() {
    static Seam<MessageSink> seam;
    return seam;
}

void ShowMessage(const QString& text) {
    if (MessageBox()) {
        MessageBox()(text);
        return;
    }
    WriteError(QStringLiteral("FEIL: ") + text);
}

namespace {

// A line as printf's "%s" wrote it: up to its first NUL, then a line end.
QByteArray lineBytes(const QString& line) {
    QByteArray bytes = line.toLocal8Bit();
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes.truncate(nul);
    bytes += '\n';
    return bytes;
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
    if (ErrorOutput()) {
        ErrorOutput()(line);
        return;
    }
    writeToStandardError(lineBytes(line));
}

// Standard error's text is UTF-8, as toLocal8Bit writes it on Linux: the lines come encoded and
// are copied into the block, so that a million of them cost no text of their own.
void ErrorLines::add(QByteArrayView utf8) {
    if (ErrorOutput()) {
        ErrorOutput()(QString::fromUtf8(utf8));
        return;
    }
    constexpr qsizetype kBlock = 1 << 20;
    const qsizetype needed = utf8.size() + 1;
    if (used_ + needed > block_.size()) {
        flush();
        block_.resize(std::max(kBlock, needed));
    }
    char* start = block_.data() + used_;
    qsizetype size = utf8.size();
    if (const void* nul = std::memchr(utf8.data(), 0, size_t(size)))
        size = static_cast<const char*>(nul) - utf8.data(); // as printf's "%s" stopped
    std::memcpy(start, utf8.data(), size_t(size));
    start[size] = '\n';
    used_ += size + 1;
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
