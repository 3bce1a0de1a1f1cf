#pragma once

#include "platform/platform.h"

#include <QString>

// Small queries about the machine, the network and the user, read afresh at every call.
namespace kt_reg {

QString PlatformDescription();
// The description of a given version: PlatformDescription without asking the system.
QString PlatformDescription(const platform::OsVersion& version);
QString DesktopFolder();
QString NotesDataFolder();
QString MachineName();
QString NetworkDomain();
QString IpAddress();
QString SpoolFolder();
QString HostsFolder();
QString TempFolder();
void LogLogin();

} // namespace kt_reg
