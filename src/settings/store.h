#pragma once

#include "settings/inifile.h"
#include "settings/keys.h"

#include <QString>

// Where the groups find their files; private to the settings unit.
namespace settings::detail {

// The file's settings in memory; none for the personal file while it is not open.
IniFile* StoreOf(SettingsFile file);
// The path the file's settings were read from; empty before the start.
QString PathOf(SettingsFile file);

} // namespace settings::detail
