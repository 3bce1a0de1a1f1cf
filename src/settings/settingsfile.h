#pragma once

#include "samflyt/core_export.h"
#include "samflyt/version.h"
#include "settings/group.h"

#include <QString>
#include <QStringList>

#include <functional>

// The settings file shared by the family's programs ("morvikan.ini") and the personal settings
// files ("<USER>.INI"): their start and end, their flushes, and who the user is.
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

// The current section and the accessors on it, for code written against them: our own code
// reads and writes through a group (settings/group.h), which names its file and section. The six
// accessors act on the current section of the open file: the personal one between
// OpenUserSettings and CloseUserSettings, else the shared one.
void SelectSection(const QString& section);
void ResetSection();
QString CurrentSection();
// The group the accessors act on.
Group CurrentGroup();

QString IniReadString(const QString& key);
void IniWriteString(const QString& key, const QString& value);
int IniReadInteger(const QString& key);
void IniWriteInteger(const QString& key, int value);
bool IniReadBool(const QString& key);
void IniWriteBool(const QString& key, bool value);

// Writes the open settings object to its file, unless that file is read-only. A file that exists
// but could not be read is never written over. False when the file was not written (the settings
// stay in memory).
[[nodiscard]] bool FlushSettings();

// Brings in what other programs wrote to the shared settings file since it was read, keeping this
// run's own writes on top. Nothing is written.
void RefreshSettings();

// The personal file becomes the open one: the shared file is flushed first, and read back from
// the disk when the personal one is flushed and closed again.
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
