#pragma once

#include <QString>

// The maker's database product, as the system information dialog describes it.
namespace sysinfo {

inline QString DbProductName() {
    return QStringLiteral("Morvikan Solvarde");
}
inline QString DbProductVersion() {
    return QStringLiteral("1.8.1");
}
inline QString DbProductDate() {
    return QStringLiteral("04.07.2011");
}
inline QString DbUserMode() {
    return QStringLiteral("Enbruker");
}

} // namespace sysinfo
