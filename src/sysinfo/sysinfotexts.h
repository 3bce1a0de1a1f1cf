#pragma once

#include "platform/memory.h"
#include "samflyt/core_export.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

// What the system information dialog shows, gathered without a window: the queries it makes of
// the program and the machine go in, the text of each control comes out.
namespace sysinfo {

// Each query is asked when its step comes, in the order the dialog fills itself, and only once
// per step.
struct SysInfoQueries {
    std::function<QString()> programName;
    std::function<QStringList()> commandLine; // the program file, then its parameters
    std::function<QString(const QString&)> expandFileName;
    std::function<platform::MemoryStatus()> memoryStatus;
    std::function<QString(const char* name)> environment;
    std::function<QString()> systemFolder; // "WINDIR", or the system's configuration folder
    std::function<QString()> settingsFileName;
    std::function<QString()> settingsFolder; // ends in a separator
    std::function<QString()> currentUserName;
    std::function<QString()> platformDescription;
    std::function<QString()> logFileName;
    std::function<QString()> hostsFolder; // with or without a trailing separator
    std::function<QString(const QString&)> morvikanpath;
    std::function<QString()> notesDataFolder;
    // The printing layer's version: it lives with the windows, which the core does not know.
    QString reportVersionText;
    QString reportVersionDate;
    QLocale locale; // thousands separator of the memory size
};

// The running program's answers; the report version is left for the caller to fill in.
SAMFLYT_CORE_EXPORT SysInfoQueries SystemQueries();

// Every text the dialog shows, named for what it says; the dialog knows which control shows it.
struct SysInfoTexts {
    QString title;       // the program's name
    QString programFile; // its full path
    QString physicalMemory;
    QString memoryLoad; // in per cent
    QString version;    // the program's
    QString buildNumber;
    QString databaseServer;
    QString buildDate;
    QString databaseVersion;
    QString compiler;
    QString buildId;
    QString settingsFile;
    QString personalSettingsFile;
    QString platformDescription;
    QString systemFolder;
    QString xmlReader; // the XML reader's name and version
    QString logFile;
    QString hostsFile;
    QString lmhostsFile;
    QString dataFolder;
    QString parameterCaption;     // above the start-up parameters, or that there are none
    QStringList parameters;       // one line per start-up parameter
    bool parametersShown = false; // false when there are none
    QString dbProductName;
    QString dbWriteCache; // the database product's write cache
    QString dbProductVersion;
    QString dbProductDate;
    QString dbUserMode;
    QString pointerSize; // of the database product's data pointer
    QString notesDataFolder;
    QString appDataFolder; // "APPDATA"
    QString tempFolder;    // "TEMP"
    QString reportVersion; // the printing layer's version and date
};

SAMFLYT_CORE_EXPORT SysInfoTexts FillSysInfo(const SysInfoQueries& queries);

// The personal settings file of a user: the folder, the name and ".INI".
SAMFLYT_CORE_EXPORT QString PersonalSettingsFile(const QString& settingsFolder,
                                                 const QString& userName);

// Physical memory in whole KB with the locale's thousands separator, and " KB".
QString MemoryText(quint32 totalPhys, const QLocale& locale);

} // namespace sysinfo
