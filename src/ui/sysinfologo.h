#pragma once

#include <QByteArrayView>

namespace ui {

// The system information dialog's logo, a 73 x 73 baseline JPEG compiled into the program from
// ui/logo/samflyt-logo.jpg (drawn in ui/logo/samflyt-logo.svg, rendered by scripts/make-logo).
QByteArrayView SysInfoLogoJpeg();

} // namespace ui
