#pragma once

#include "samflyt/core_export.h"
#include "samflyt/version.h"

#include <QString>
#include <QStringList>

#include <functional>

// The settings file shared by the family's programs ("morvikan.ini") and the personal settings
// files ("<USER>.INI"), with a small accessor layer on the current section.
namespace settings {

inline constexpr const char* kIniVersion = samflyt::kVersion;

// Locates, opens and stamps the settings file. False when the file exists but cannot be read:
// then *error says why and the file is left untouched. A second call does nothing.
[[nodiscard]] bool SettingsStartup(QString* error = nullptr);

// Writes the settings back (unless read-only), runs the exit summary it is given, and empties
// every text: the summary still knows the settings file's name. False when the settings could
// not be written, with the message in *error.
[[nodiscard]] bool SettingsShutdown(QString* error = nullptr,
                                    const std::function<void()>& exitSummary = {});
// The state a program has before its settings unit starts.
void ResetSettings();

void SelectSection(const QString& section);
void ResetSection();
QString CurrentSection();

// Saves the current section, makes another one current and puts the first back when it ends.
class SectionScope {
public:
    explicit SectionScope(const QString& section);
    ~SectionScope();
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    QString saved_;
};

QString IniReadString(const QString& key);
// A section, key or value holding a line break has no place in a line of the file: such a write
// is refused with a log line.
void IniWriteString(const QString& key, const QString& value);
int IniReadInteger(const QString& key);
void IniWriteInteger(const QString& key, int value);
bool IniReadBool(const QString& key);
void IniWriteBool(const QString& key, bool value);

// Writes the open settings object to its file, unless that file is read-only. A file that exists
// but could not be read is never written over. False when the file was not written (the settings
// stay in memory).
[[nodiscard]] bool FlushSettings();

// Brings in what other programs wrote to the open settings file since it was read, keeping this
// run's own writes on top. Nothing is written.
void RefreshSettings();

void OpenUserSettings();
void CloseUserSettings();

SAMFLYT_CORE_EXPORT QString CurrentUserName(); // upper case
QString LogonName();

SAMFLYT_CORE_EXPORT QString SettingsFileName();
SAMFLYT_CORE_EXPORT QString SettingsFolder(); // ends in a separator

// The files the program keeps for itself while it runs: the shared and the personal settings
// file and the log. Nothing else may replace them. Empty before the start.
QStringList OwnFiles();

QString UserOverride();
void SetUserOverride(const QString& name);
QString IpOverride();
void SetIpOverride(const QString& address);
SAMFLYT_CORE_EXPORT QString PrintTitle();
SAMFLYT_CORE_EXPORT void SetPrintTitle(const QString& title);

// An integer as the settings file stores it: decimal, or hexadecimal after "0x" or "$".
bool ParseIniInteger(const QString& text, int& value);

} // namespace settings
