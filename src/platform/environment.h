#pragma once

#include "platform/platform.h"
#include "samflyt/core_export.h"

#include <QString>

// Small queries about the machine, the network and the user, read afresh at every call.
namespace platform {

QString PlatformDescription();
// The description of a given version: PlatformDescription without asking the system.
QString PlatformDescription(const platform::OsVersion& version);
QString DesktopFolder();
QString NotesDataFolder();
QString MachineName();
QString NetworkDomain();
// The override (the switch "-ip") when it is given, else the address the network settings name.
QString IpAddress(const QString& override);
QString SpoolFolder();
// The folder of the hosts file, without a trailing separator where "WINDIR" names it; a system
// without "WINDIR" keeps its hosts file in its configuration folder, "/etc/".
QString HostsFolder();
// The system's own folder: "WINDIR", or the configuration folder "/etc/" of a system without it.
SAMFLYT_CORE_EXPORT QString SystemFolder();
QString TempFolder();

} // namespace platform
