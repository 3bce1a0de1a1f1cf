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

// The text of every control the dialog fills, under the control's name.
struct SysInfoTexts {
    QString Label13;
    QString cProgramnavn;
    QString PhysMem;
    QString FreeRes;
    QString v_init;
    QString v_build;
    QString v_firma;
    QString n_build;
    QString v_Flash;
    QString v_Compiler;
    QString v_id;
    QString n_fil;
    QString nb_fil;
    QString v_platform;
    QString n_system;
    QString xmlv;
    QString eLogfil;
    QString lHosts;
    QString lLMHosts;
    QString cData;
    QString lParameter;
    QStringList ParamMemo; // one line per start-up parameter
    bool ParamMemoVisible = false;
    QString SolvardeLabel;
    QString SolvardeCache;
    QString Versjon;
    QString Dato;
    QString Bruker;
    QString Peker;
    QString NotesLabel;
    QString ProgramdataLabel;
    QString Innstillinger;
    QString PennfareLabel;
};

SAMFLYT_CORE_EXPORT SysInfoTexts FillSysInfo(const SysInfoQueries& queries);

// The personal settings file of a user: the folder, the name and ".INI".
SAMFLYT_CORE_EXPORT QString PersonalSettingsFile(const QString& settingsFolder,
                                                 const QString& userName);

// Physical memory in whole KB with the locale's thousands separator, and " KB".
QString MemoryText(quint32 totalPhys, const QLocale& locale);

} // namespace sysinfo
