#include "messages.h"

#include <cstdio>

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

Seam<MessageSink>& ErrorOutput() {
    static Seam<MessageSink> seam([](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    return seam;
}

void WriteError(const QString& line) {
    ErrorOutput()(line);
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
