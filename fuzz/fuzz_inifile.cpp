// Any bytes as a settings file: reading them never fails, and what a flush writes reads back to
// the same sections, keys and values, so a second flush writes the same bytes again.
#include "settings/inifile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    IniFile first;
    first.parse(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    const QByteArray written = first.serialize();
    IniFile second;
    second.parse(written);
    if (second.serialize() != written)
        std::abort();
    if (second.sections() != first.sections())
        std::abort();
    for (const QString& section : first.sections()) {
        if (second.keys(section) != first.keys(section))
            std::abort();
        for (const QString& key : first.keys(section)) {
            if (second.value(section, key) != first.value(section, key))
                std::abort();
        }
    }
    return 0;
}
