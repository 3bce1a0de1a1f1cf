#pragma once

#include <QByteArray>

namespace app {

// The digest (platform::LoadableDigest) of the window module this program was built with, in
// hexadecimal: written at build time into a source of its own, once the module is linked.
extern const char kWindowModuleDigest[];

} // namespace app
