#include "settingsfile.h"

#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/filesystem.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/trust.h"
#include "settings/inifile.h"
#include "textfiles/programlog.h"

#include <QFileInfo>
#include <QSet>

#include <limits>

namespace settings {
namespace {

const QString kStandard = QStringLiteral("STANDARD");
const QString kSharedName = QStringLiteral("morvikan.ini");

struct State {
    bool started = false;
    QString settingsFileName = kSharedName;
    QString settingsFolder;
    IniFile ini;
    QString openFile;            // the file the open settings object belongs to
    bool openUnreadable = false; // it exists but could not be read: never write over it
    // Why the settings folder, or a link on the way, is not to be trusted: then no settings file
    // there is read or written, and the run goes on with what it holds in memory.
    QString untrusted;
    // The shared settings while the personal file is open, should the shared file turn
    // unreadable before it is read back.
    IniFile shared;
    QSet<QString> reported;         // files whose failed read is logged already
    QSet<QString> unlockedReported; // files saved without the lock, logged already
    QString currentSection = kStandard;
    QString userOverride;
    QString ipOverride;
    QString userCache;
    QString printTitle = QStringLiteral("utskrift");
};

State& st() {
    static State s;
    return s;
}

QString defaultSettingsFolder() {
    return platform::EnvironmentVariable("APPDATA") +
           platform::NativePath(QStringLiteral("\\Morvikan\\etc\\"));
}

// Said where it is seen whether the log is on or not: the run leaves out files the user expects.
void warn(const QString& text) {
    textfiles::LogMessage(text);
    platform::WriteError(text);
}

void locateSettingsFile() {
    const QString cwd = platform::WithSeparator(platform::CurrentFolder());
    bool here = platform::FileExists(cwd + kSharedName);
    if (here) {
        // Another user's file, or one in a folder every user may change, steers nothing here.
        const QString refusal = platform::UseRefusal(cwd + kSharedName);
        if (!refusal.isEmpty()) {
            here = false;
            warn(QStringLiteral("ADVARSEL: Bruker ikke ") + cwd + kSharedName +
                 QStringLiteral(" (") + refusal + QStringLiteral("); bruker ") +
                 defaultSettingsFolder() + kSharedName);
        }
    }
    QString folder = here ? cwd : defaultSettingsFolder();
    if (!platform::FolderExists(folder)) {
        folder = defaultSettingsFolder();
        // A folder that cannot be made shows when the file is read or written.
        static_cast<void>(platform::MakeFolderTree(folder));
    }
    st().settingsFileName = platform::AbsolutePath(folder + kSharedName);
    st().settingsFolder = platform::WithSeparator(QFileInfo(st().settingsFileName).path());
    st().untrusted = platform::WriteRefusal(st().settingsFileName);
}

void stamp(const char* prefix) {
    auto write = [prefix](const char* key, const QString& value) {
        IniWriteString(QLatin1String(prefix) + QLatin1String(key), value);
    };
    write("TIME", platform::NowText());
    write("NAME", st().settingsFileName);
    write("PROGRAM", platform::ProgramFilePath());
    write("USER", CurrentUserName());
    write("INIVERSION", QLatin1String(kIniVersion));
}

// A save that could not have the lock still goes on; the first one for each file says so.
bool saveOpenObject(const QString& path, QString* error) {
    QString unlocked;
    const bool saved = st().ini.save(path, error, &unlocked);
    if (!unlocked.isEmpty() && !st().unlockedReported.contains(path)) {
        st().unlockedReported.insert(path);
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Kan ikke låse mappen til ") + path +
                              QStringLiteral(" (") + unlocked +
                              QStringLiteral("); lagrer uten lås"));
    }
    return saved;
}

// The open settings object's file is written unless it is read-only; the reason of a failure
// goes to *error.
bool writeOpenFile(QString* error) {
    if (platform::FileExists(st().openFile) && platform::IsReadOnly(st().openFile))
        return true;
    return saveOpenObject(st().openFile, error);
}

bool holdsLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// A file that exists but cannot be read holds settings we do not know, a sibling program's among
// them: the run goes on with what is in memory and the file is never written over.
bool openFile(const QString& path) {
    QString reason;
    st().openFile = path;
    if (!st().untrusted.isEmpty()) {
        st().ini.clear();
        return false;
    }
    st().openUnreadable = !st().ini.load(path, &reason);
    if (st().openUnreadable && !st().reported.contains(path)) {
        st().reported.insert(path);
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Kan ikke lese ") + path +
                              QStringLiteral(": ") + reason);
    }
    return !st().openUnreadable;
}

// Letter by letter, as the system upper-cases: a letter without a single upper-case letter of
// its own (ß) stays as it is.
QString upperEachLetter(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const char32_t upper = QChar::toUpper(c);
        out.append(QStringView(QChar::fromUcs4(upper)));
    }
    return out;
}

} // namespace

bool SettingsStartup(QString* error) {
    if (st().started)
        return true;
    locateSettingsFile();
    const QString& name = st().settingsFileName;
    QString reason;
    if (!st().untrusted.isEmpty()) {
        warn(QStringLiteral("ADVARSEL: Innstillingene i ") + name +
             QStringLiteral(" blir verken lest eller lagret: ") + st().untrusted);
    } else if (!st().ini.load(name, &reason)) {
        if (error)
            *error = QStringLiteral("Kan ikke lese innstillingsfilen ") + name +
                     QStringLiteral(": ") + reason;
        return false;
    }
    st().openFile = name;
    st().started = true;
    SelectSection(QStringLiteral("INI_SELF"));
    // Known from the read itself: a separate look first could fail where the read does not.
    if (!st().ini.loadedFromFile())
        stamp("CREATED_");
    stamp("MODIFIED_");
    ResetSection();
    return true;
}

bool SettingsShutdown(QString* error, const std::function<void()>& exitSummary) {
    if (!st().started)
        return true;
    const QString name = st().settingsFileName;
    bool written = true;
    QString reason;
    if (!st().untrusted.isEmpty()) {
        // Said once at the start; not written, as nothing else there was.
        written = false;
        reason = st().untrusted;
    } else if (!platform::IsReadOnly(name) && !st().openUnreadable) {
        written = saveOpenObject(name, &reason);
        if (!written)
            textfiles::LogMessage(QStringLiteral("INI-CRASH i KT_REG: ") + name);
    }
    st().ini.clear();
    st().openFile.clear();
    if (!written && error)
        *error = QStringLiteral("Kan ikke lagre ") + name + QStringLiteral(": ") + reason;
    if (exitSummary)
        exitSummary();
    st() = State{};
    st().settingsFileName.clear();
    st().printTitle.clear();
    return written;
}

void ResetSettings() {
    st() = State{};
}

void SelectSection(const QString& section) {
    st().currentSection = section;
}
void ResetSection() {
    st().currentSection = kStandard;
}
QString CurrentSection() {
    return st().currentSection;
}

SectionScope::SectionScope(const QString& section) : saved_(CurrentSection()) {
    SelectSection(section);
}
SectionScope::~SectionScope() {
    SelectSection(saved_);
}

QString IniReadString(const QString& key) {
    return st().ini.value(st().currentSection, key);
}

void IniWriteString(const QString& key, const QString& value) {
    const QString& section = st().currentSection;
    // A line break would end the line in the file: the rest would come back as a key or a
    // section of its own, or not at all.
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)) {
        // The log shows the line breaks escaped.
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Linjeskift kan ikke lagres i ") +
                              st().openFile + QStringLiteral(": [") + section +
                              QStringLiteral("] ") + key + u'=' + value);
        return;
    }
    st().ini.setValue(section, key, value);
}

int IniReadInteger(const QString& key) {
    int value = 0;
    return ParseIniInteger(IniReadString(key), value) ? value : 0;
}

void IniWriteInteger(const QString& key, int value) {
    IniWriteString(key, QString::number(value));
}

bool IniReadBool(const QString& key) {
    return IniReadInteger(key) != 0;
}

void IniWriteBool(const QString& key, bool value) {
    IniWriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool FlushSettings() {
    if (st().openFile.isEmpty() || st().openUnreadable || !st().untrusted.isEmpty())
        return false;
    QString reason;
    if (writeOpenFile(&reason))
        return true;
    textfiles::LogMessage(QStringLiteral("ADVARSEL: Kan ikke lagre ") + st().openFile +
                          QStringLiteral(": ") + reason);
    return false;
}

void RefreshSettings() {
    if (!st().openFile.isEmpty() && !st().openUnreadable && st().untrusted.isEmpty())
        st().ini.refresh();
}

void OpenUserSettings() {
    // A failed flush keeps the settings in memory and has logged why.
    static_cast<void>(FlushSettings());
    st().shared = std::move(st().ini);
    openFile(st().settingsFolder + CurrentUserName() + QStringLiteral(".INI"));
}

void CloseUserSettings() {
    static_cast<void>(FlushSettings()); // as in OpenUserSettings
    if (!openFile(st().settingsFileName))
        st().ini = std::move(st().shared);
    st().shared.clear();
}

QString CurrentUserName() {
    State& s = st();
    if (s.userCache.isEmpty())
        s.userCache = s.userOverride.isEmpty() ? LogonName() : s.userOverride;
    if (s.userCache.isEmpty())
        s.userCache = QStringLiteral("BRUKER");
    return upperEachLetter(s.userCache);
}

QString LogonName() {
    const auto& registry = platform::Registry();
    const auto root = platform::RegistryRoot::LocalMachine;
    const QString key = QStringLiteral("Network\\Logon");
    if (registry.keyExists(root, key))
        return registry.readString(root, key, QStringLiteral("Username")).value_or(QString());
    return platform::EnvironmentVariable("USERNAME");
}

QStringList OwnFiles() {
    if (!st().started)
        return {};
    return {st().settingsFileName, st().settingsFolder + CurrentUserName() + QStringLiteral(".INI"),
            textfiles::LogFileName()};
}

QString SettingsFileName() {
    return st().settingsFileName;
}
QString SettingsFolder() {
    return st().settingsFolder;
}
QString UserOverride() {
    return st().userOverride;
}
void SetUserOverride(const QString& name) {
    st().userOverride = name;
}
QString IpOverride() {
    return st().ipOverride;
}
void SetIpOverride(const QString& address) {
    st().ipOverride = address;
}
QString PrintTitle() {
    return st().printTitle;
}
void SetPrintTitle(const QString& title) {
    st().printTitle = title;
}

bool ParseIniInteger(const QString& text, int& value) {
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    bool ok = false;
    qint64 magnitude = 0;
    if (digits.startsWith(u'$') || digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QStringView hex = digits.sliced(digits.front() == u'$' ? 1 : 2);
        // Up to eight hexadecimal digits fill the 32 bits, as "$FFFFFFFF" for -1.
        const quint32 bits = hex.size() <= 8 ? hex.toUInt(&ok, 16) : 0;
        ok = ok && !hex.startsWith(u'+') && !hex.startsWith(u'-');
        magnitude = qint32(bits);
    } else {
        magnitude = digits.toLongLong(&ok, 10);
        ok = ok && !digits.startsWith(u'+') && !digits.startsWith(u'-');
    }
    if (!ok)
        return false;
    const qint64 result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<qint32>::min() || result > std::numeric_limits<qint32>::max())
        return false;
    value = int(result);
    return true;
}

} // namespace settings
