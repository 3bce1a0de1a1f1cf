#include "textfil.h"
#include "textfil_state.h"

#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/platform.h"

#include <QFileInfo>

namespace textfil {
namespace {

detail::State& st() {
    return detail::state();
}

void countLevel(const QString& message) {
    auto starts = [&](const char* word) { return message.startsWith(QLatin1String(word)); };
    if (starts("ERROR:") || starts("FEIL:"))
        detail::countOne(st().errorCount);
    else if (starts("WARNING:") || starts("ADVARSEL:"))
        detail::countOne(st().warningCount);
    else if (starts("HINT:"))
        detail::countOne(st().hintCount);
}

} // namespace

int LogMessage(const QString& message) {
    if (!st().logEnabled)
        return -1;
    const QString line = platform::NowText() + u' ' + message;
    st().logLines.append(line);
    const int result = st().logWriteThrough ? AppendLineToFile(st().logFileName, line) : 0;
    countLevel(message);
    return result;
}

void ClearLog() {
    const QString line = platform::NowText() + QStringLiteral(" LOGGFIL TØMT (TextFile.ClearLog).");
    st().logLines = QStringList{line};
    st().logEncoding = platform::TextEncoding::Ansi;
    st().logOnDisk.clear();
    TextFileHandle handle;
    if (CreateTextFile(handle, st().logFileName) == IoOk) {
        WriteTextLine(handle, line);
        CloseTextFile(handle);
    }
    st().errorCount = 0;
}

QString GetLogFileName() {
    QString fileName = QFileInfo(platform::ProgramFilePath()).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot >= 0)
        fileName.truncate(dot);
    fileName += QStringLiteral(".log");
    st().logFileName = platform::EnvironmentVariable("APPDATA") +
                       platform::NativePath(QStringLiteral("\\Morvikan\\log\\")) + fileName;
    return st().logFileName;
}

void LoadLog() {
    QByteArray bytes;
    QString reason;
    switch (platform::ReadWholeFile(st().logFileName, bytes, &reason)) {
    case platform::ReadOutcome::Missing:
        return;
    case platform::ReadOutcome::Unreadable:
        // What the file holds is not ours to throw away: the log goes on in memory only.
        st().logUnreadable = true;
        LogMessage(QStringLiteral("ADVARSEL: Kan ikke lese ") + st().logFileName +
                   QStringLiteral(": ") + reason);
        return;
    case platform::ReadOutcome::Read:
        break;
    }
    st().logLines = platform::splitLines(platform::decodeText(bytes, st().logEncoding));
    st().logOnDisk = bytes;
}

bool SaveLog(QString* error) {
    const QString& name = st().logFileName;
    if (name.isEmpty() || st().logUnreadable || platform::IsReadOnly(name))
        return false;
    QString text;
    for (const QString& line : std::as_const(st().logLines))
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = platform::encodeText(text, st().logEncoding);
    // An unchanged log is not written again: that would only cost a flush to the disk.
    if (bytes == st().logOnDisk && platform::FileExists(name))
        return true;
    QString reason;
    if (!platform::WriteFileAtomically(name, bytes, &reason)) {
        if (error)
            *error = QStringLiteral("Kan ikke lagre ") + name + QStringLiteral(": ") + reason;
        return false;
    }
    st().logOnDisk = bytes;
    return true;
}

const QStringList& LogLines() {
    return st().logLines;
}
QString LogFileName() {
    return st().logFileName;
}
bool LogEnabled() {
    return st().logEnabled;
}
void SetLogEnabled(bool on) {
    st().logEnabled = on;
}
bool VerboseLog() {
    return st().verboseLog;
}
void SetVerboseLog(bool on) {
    st().verboseLog = on;
}
bool LogWriteThrough() {
    return st().logWriteThrough;
}
void SetLogWriteThrough(bool on) {
    st().logWriteThrough = on;
}
int ErrorCount() {
    return st().errorCount;
}
int WarningCount() {
    return st().warningCount;
}
int HintCount() {
    return st().hintCount;
}

void StartUnit() {
    st() = detail::State{};
    GetLogFileName();
}

bool StopUnit(QString* error) {
    QString failure;
    SaveLog(&failure);
    st().logLines.clear();
    st().logFileName.clear();
    if (error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace textfil
