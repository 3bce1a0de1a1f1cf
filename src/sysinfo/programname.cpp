/*
 * Keeps one program name for the whole process, empty until it is set.
 */
#include "programname.h"

namespace sysinfo {
namespace {

QString& programName() {
    static QString name;
    return name;
}

} // namespace

QString ProgramName() {
    return programName();
}

void SetProgramName(const QString& name) {
    programName() = name;
}

} // namespace sysinfo
