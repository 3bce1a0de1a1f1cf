#include "programlog.h"
#include "textfile.h"
#include "unitstate.h"

#include "platform/ansi.h"
#include "platform/appendlines.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/platform.h"
#include "platform/trust.h"
#include "platform/visibletext.h"

#include <cerrno>
#include <cstring>

namespace textfiles {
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

// Why the log may not be written where it is (a link or folder another user controls), said once
// where it is seen: in the log in memory and on standard error, as the file will not hold it.
QString refusedPlace() {
    const QString refusal = platform::WriteRefusal(st().logFileName);
    // With logging off nothing of this run is lost.
    if (!refusal.isEmpty() && !st().refusalReported && st().logEnabled) {
        st().refusalReported = true;
        const QString warning = QStringLiteral("ADVARSEL: Loggen blir ikke lagret i ") +
                                st().logFileName + QStringLiteral(": ") + refusal;
        LogMessage(warning);
        platform::WriteError(warning);
    }
    return refusal;
}

} // namespace

int LogMessage(const QString& message) {
    if (!st().logEnabled)
        return -1;
    // A name or a value in the message comes from data: its control characters must neither
    // forge a line of the log nor reach a terminal that shows it.
    const QString line = platform::NowText() + u' ' + platform::VisibleText(message);
    st().logLines.append(line);
    int result = 0;
    if (st().logWriteThrough && refusedPlace().isEmpty()) {
        result = AppendLineToFile(st().logFileName, line);
        // In the file already: the save must not add it a second time.
        if (result == 0 && !st().cleared && st().savedLines == st().logLines.size() - 1)
            st().savedLines = st().logLines.size();
    }
    countLevel(message);
    return result;
}

void ClearLog() {
    const QString line = platform::NowText() + QStringLiteral(" LOGGFIL TØMT (TextFile.ClearLog).");
    st().logLines = QStringList{line};
    st().savedLines = 0;
    st().cleared = true; // until the file holds just this line
    if (refusedPlace().isEmpty()) {
        const platform::FolderLock lock(st().logFileName, platform::LockKind::Exclusive,
                                        platform::kSaveLockWait);
        // What an append cut short left is emptied with the rest.
        platform::ForgetInterruptedAppend(st().logFileName);
        TextFileHandle handle;
        if (CreateTextFile(handle, st().logFileName) == IoOk) {
            const bool written = WriteTextLine(handle, line) == IoOk;
            if (CloseTextFile(handle) == IoOk && written) {
                st().cleared = false;
                st().savedLines = 1;
            }
        }
    }
    st().errorCount = 0;
}

QString GetLogFileName() {
    QString fileName = platform::LastPart(platform::ProgramFilePath());
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot >= 0)
        fileName.truncate(dot);
    fileName += QStringLiteral(".log");
    st().logFileName = platform::EnvironmentVariable("APPDATA") +
                       platform::NativePath(QStringLiteral("\\Morvikan\\log\\")) + fileName;
    return st().logFileName;
}

// The earlier runs' lines stay in the file: a run reads none of them, so that neither its time nor
// its memory grows with the log. What is left to know is whether the file can be read at all.
void LoadLog() {
    const platform::Result<void> probe = platform::ProbeTextFile(st().logFileName);
    if (probe || platform::MissingFile(probe.failure()))
        return;
    // What the file holds is not ours to throw away: the log goes on in memory, and its lines
    // are added to the file only if it can be read by the time it is saved.
    st().logUnreadable = true;
    LogMessage(QStringLiteral("ADVARSEL: Kan ikke lese ") + st().logFileName +
               QStringLiteral(": ") + platform::FailureText(probe.failure()));
}

// Each program of the family that logs here saves at its end: the lines this run added since its
// last save are appended to what the file holds by then, so a sibling's lines written meanwhile
// stay and the file is never read whole. After ClearLog the run's own lines replace the file
// until that has happened once.
bool SaveLog(QString* error) {
    const QString& name = st().logFileName;
    if (name.isEmpty() || platform::IsReadOnly(name))
        return false;
    auto failed = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Kan ikke lagre ") + name + QStringLiteral(": ") + reason;
        return false;
    };
    if (const QString refusal = refusedPlace(); !refusal.isEmpty())
        return failed(refusal);
    // Nothing to add to a file that is there and whole: nothing to do.
    if (!st().cleared && st().savedLines == st().logLines.size() && platform::FileExists(name) &&
        !platform::AppendInterrupted(name))
        return true;
    const platform::FolderLock lock(name, platform::LockKind::Exclusive, platform::kSaveLockWait);
    // Without its folder the save fails anyway, and says so itself.
    if (!lock.held() && !st().unlockedReported && platform::FolderExists(lock.folder())) {
        st().unlockedReported = true;
        LogMessage(QStringLiteral("ADVARSEL: Kan ikke låse mappen til ") + name +
                   QStringLiteral(" (") + lock.failure() + QStringLiteral("); lagrer uten lås"));
    }
    const QStringList pending = st().logLines.mid(st().savedLines);
    const platform::Result<void> appended =
        st().cleared ? platform::Result<void>(platform::Failure{ENOENT, "open", name})
                     : platform::AppendLines(name, pending);
    if (!appended && platform::MissingFile(appended.failure())) {
        // A new file, or the one ClearLog could not write: it gets the lines not in it yet, or
        // after a clear every line since; with none it is made empty.
        const QStringList& lines = st().cleared ? st().logLines : pending;
        if (const platform::Result<void> written = platform::WriteWholeFile(
                name, platform::encodeLines(lines, platform::TextEncoding::Ansi));
            !written)
            return failed(platform::FailureText(written.failure()));
        platform::ForgetInterruptedAppend(name);
    } else if (!appended) {
        const QString reason = platform::FailureText(appended.failure());
        // A file that could not be read at the start either is left alone, as that warning said;
        // one that turned unreadable since is a failed save.
        if (std::strcmp(appended.failure().operation, platform::kAppendWrite) == 0)
            return failed(reason);
        return st().logUnreadable ? false : failed(reason);
    }
    st().savedLines = st().logLines.size();
    st().cleared = false;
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
void StartLogging(const LogSwitches& switches) {
    SetLogSwitches(switches);
    st().logEnabled = switches.toFile;
    if (switches.clearOnStartup)
        ClearLog();
    // LoadLog finds out itself whether the file is there: asked twice, a disk that fails in
    // between would have the earlier runs' lines written over.
    LoadLog();
}
void ApplyVerboseSwitch() {
    if (!st().verboseLog)
        st().verboseLog = st().switches.verbose && st().logEnabled;
}
const LogSwitches& GetLogSwitches() {
    return st().switches;
}
void SetLogSwitches(const LogSwitches& switches) {
    st().switches = switches;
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
    static_cast<void>(SaveLog(&failure)); // the failure's text says it all
    st().logLines.clear();
    st().logFileName.clear();
    if (error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace textfiles
