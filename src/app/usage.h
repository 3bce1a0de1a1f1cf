#pragma once

#include <QString>

namespace app {

// What `samflyt --version` and `samflyt --help` print. Neither touches a file.
QString VersionText();
QString UsageText();

} // namespace app
