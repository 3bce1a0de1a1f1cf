#include "messages.h"

#include <QStringEncoder>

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
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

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

// Standard error's text is UTF-8, as toLocal8Bit writes it on Linux. Each line is encoded in
// place into the block, so that a million of them cost no text of their own.
void ErrorLines::add(const QString& line) {
    if (ErrorOutput()) {
        ErrorOutput()(line);
        return;
    }
    constexpr qsizetype kBlock = 1 << 20;
    const qsizetype needed = 3 * line.size() + 1; // the most UTF-8 a UTF-16 unit takes
    if (used_ + needed > block_.size()) {
        flush();
        block_.resize(std::max(kBlock, needed));
    }
    char* start = block_.data() + used_;
    char* end = QStringEncoder(QStringConverter::Utf8).appendToBuffer(start, line);
    if (const void* nul = std::memchr(start, 0, size_t(end - start)))
        end = start + (static_cast<const char*>(nul) - start); // as printf's "%s" stopped
    *end++ = '\n';
    used_ = end - block_.constData();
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
