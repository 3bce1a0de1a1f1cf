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
#include "settings/store.h"
#include "textfiles/programlog.h"

#include <QSet>

#include <limits>

namespace settings {
namespace {

const QString kSharedName = QStringLiteral("morvikan.ini");

// One settings file in memory.
struct Store {
    IniFile ini;
    QString path;            // empty until the file is first read
    bool unreadable = false; // it exists but could not be read: never write over it
};

struct State {
    bool started = false;
    QString settingsFileName = kSharedName;
    QString settingsFolder;
    Store shared;
    Store personal;
    bool personalOpen = false; // between OpenUserSettings and CloseUserSettings
    // Why the settings folder, or a link on the way, is not to be trusted: then no settings file
    // there is read or written, and the run goes on with what it holds in memory.
    QString untrusted;
    QSet<QString> reported;         // files whose failed read is logged already
    QSet<QString> unlockedReported; // files saved without the lock, logged already
    QString currentSection = QLatin1String(section::Standard.name);
    QString userOverride;
    QString ipOverride;
    QString userCache;
    QString printTitle = QStringLiteral("utskrift");
};

State& st() {
    static State s;
    return s;
}

// The file the section accessors act on, and the one FlushSettings writes.
SettingsFile openFileKind() {
    return st().personalOpen ? SettingsFile::Personal : SettingsFile::Shared;
}

Store& openStore() {
    return st().personalOpen ? st().personal : st().shared;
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
    st().settingsFolder = platform::WithSeparator(platform::FolderPart(st().settingsFileName));
    st().untrusted = platform::WriteRefusal(st().settingsFileName);
}

struct Stamp {
    const Key& time;
    const Key& name;
    const Key& program;
    const Key& user;
    const Key& version;
};
constexpr Stamp kCreated{key::CreatedTime, key::CreatedName, key::CreatedProgram, key::CreatedUser,
                         key::CreatedIniVersion};
constexpr Stamp kModified{key::ModifiedTime, key::ModifiedName, key::ModifiedProgram,
                          key::ModifiedUser, key::ModifiedIniVersion};

// Each time is taken when it is written.
void stamp(const Stamp& keys) {
    const Group header = Group::of(section::Header);
    header.writeText(keys.time, platform::NowText());
    header.writeText(keys.name, st().settingsFileName);
    header.writeText(keys.program, platform::ProgramFilePath());
    header.writeText(keys.user, CurrentUserName());
    header.writeText(keys.version, QLatin1String(kIniVersion));
}

// A save that could not have the lock still goes on; the first one for each file says so.
bool saveStore(Store& store, const QString& path, QString* error) {
    QString unlocked;
    const bool saved = store.ini.save(path, error, &unlocked);
    if (!unlocked.isEmpty() && !st().unlockedReported.contains(path)) {
        st().unlockedReported.insert(path);
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Kan ikke låse mappen til ") + path +
                              QStringLiteral(" (") + unlocked +
                              QStringLiteral("); lagrer uten lås"));
    }
    return saved;
}

// The store's file is written unless it is read-only; the reason of a failure goes to *error.
bool writeStore(Store& store, QString* error) {
    if (platform::FileExists(store.path) && platform::IsReadOnly(store.path))
        return true;
    return saveStore(store, store.path, error);
}

// A file that exists but cannot be read holds settings we do not know, a sibling program's among
// them: the run goes on with what is in memory and the file is never written over.
bool readStore(Store& store, const QString& path) {
    QString reason;
    store.path = path;
    if (!st().untrusted.isEmpty()) {
        store.ini.clear();
        return false;
    }
    store.unreadable = !store.ini.load(path, &reason);
    if (store.unreadable && !st().reported.contains(path)) {
        st().reported.insert(path);
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Kan ikke lese ") + path +
                              QStringLiteral(": ") + reason);
    }
    return !store.unreadable;
}

QString personalPath() {
    return st().settingsFolder + CurrentUserName() + QStringLiteral(".INI");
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
    } else if (!st().shared.ini.load(name, &reason)) {
        if (error)
            *error = QStringLiteral("Kan ikke lese innstillingsfilen ") + name +
                     QStringLiteral(": ") + reason;
        return false;
    }
    st().shared.path = name;
    st().started = true;
    // Known from the read itself: a separate look first could fail where the read does not.
    if (!st().shared.ini.loadedFromFile())
        stamp(kCreated);
    stamp(kModified);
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
    } else if (!platform::IsReadOnly(name) && !st().shared.unreadable) {
        written = saveStore(st().shared, name, &reason);
        if (!written)
            textfiles::LogMessage(QStringLiteral("INI-CRASH i KT_REG: ") + name);
    }
    st().shared = Store{};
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
    st().currentSection = QLatin1String(section::Standard.name);
}
QString CurrentSection() {
    return st().currentSection;
}
Group CurrentGroup() {
    return Group(openFileKind(), st().currentSection);
}

QString IniReadString(const QString& key) {
    return CurrentGroup().readString(key);
}
void IniWriteString(const QString& key, const QString& value) {
    CurrentGroup().writeString(key, value);
}
int IniReadInteger(const QString& key) {
    return CurrentGroup().readInteger(key);
}
void IniWriteInteger(const QString& key, int value) {
    CurrentGroup().writeInteger(key, value);
}
bool IniReadBool(const QString& key) {
    return CurrentGroup().readBool(key);
}
void IniWriteBool(const QString& key, bool value) {
    CurrentGroup().writeBool(key, value);
}

bool FlushSettings() {
    Store& store = openStore();
    if (store.path.isEmpty() || store.unreadable || !st().untrusted.isEmpty())
        return false;
    QString reason;
    if (writeStore(store, &reason))
        return true;
    textfiles::LogMessage(QStringLiteral("ADVARSEL: Kan ikke lagre ") + store.path +
                          QStringLiteral(": ") + reason);
    return false;
}

void RefreshSettings() {
    Store& shared = st().shared;
    if (!shared.path.isEmpty() && !shared.unreadable && st().untrusted.isEmpty())
        shared.ini.refresh();
}

void OpenUserSettings() {
    // A failed flush keeps the settings in memory and has logged why.
    static_cast<void>(FlushSettings());
    st().personalOpen = true;
    readStore(st().personal, personalPath());
}

void CloseUserSettings() {
    static_cast<void>(FlushSettings()); // as in OpenUserSettings
    st().personalOpen = false;
    st().personal = Store{};
    // Read back from the disk; should that fail, the settings in memory go on.
    IniFile before = std::exchange(st().shared.ini, IniFile{});
    if (!readStore(st().shared, st().settingsFileName))
        st().shared.ini = std::move(before);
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
    return {st().settingsFileName, personalPath(), textfiles::LogFileName()};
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

namespace detail {

IniFile* StoreOf(SettingsFile file) {
    if (file == SettingsFile::Personal)
        return st().personalOpen ? &st().personal.ini : nullptr;
    return &st().shared.ini;
}

QString PathOf(SettingsFile file) {
    return file == SettingsFile::Personal ? st().personal.path : st().shared.path;
}

} // namespace detail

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
