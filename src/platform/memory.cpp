#include "memory.h"

#include "platform/fileio.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {
namespace {

// The number of kB on the line that starts with name, as "MemTotal:   16315248 kB" has it.
std::optional<quint64> kilobytes(QByteArrayView text, QByteArrayView name) {
    for (const QByteArray& line : text.toByteArray().split('\n')) {
        if (!line.startsWith(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        bool ok = false;
        const quint64 value =
            line.sliced(name.size() + 1).simplified().split(' ').value(0).toULongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

MemoryStatus MemoryStatusFromMeminfo(QByteArrayView text) {
    const std::optional<quint64> total = kilobytes(text, "MemTotal");
    if (!total || *total == 0)
        return {};
    // Kernels before 3.14 have no MemAvailable; what is free or only caching comes closest.
    std::optional<quint64> available = kilobytes(text, "MemAvailable");
    if (!available) {
        available = kilobytes(text, "MemFree").value_or(0) +
                    kilobytes(text, "Buffers").value_or(0) + kilobytes(text, "Cached").value_or(0);
    }
    const quint64 used = *total - std::min(*available, *total);
    MemoryStatus status;
    status.memoryLoad = quint32(std::lround(100.0 * double(used) / double(*total)));
    // The count of bytes a 32-bit field can hold: a larger machine shows 4 GiB less one byte.
    const quint64 bytes = std::min<quint64>(*total, 1ull << 32) * 1024;
    status.totalPhys = quint32(std::min<quint64>(bytes, 0xFFFFFFFFu));
    return status;
}

Seam<std::function<MemoryStatus()>>& Memory() {
    static Seam<std::function<MemoryStatus()>> seam;
    return seam;
}

MemoryStatus GlobalMemoryStatus() {
    if (Memory())
        return Memory()();
    const Result<QByteArray> meminfo = ReadWholeFile(QStringLiteral("/proc/meminfo"));
    return MemoryStatusFromMeminfo(meminfo ? *meminfo : QByteArray()); // empty when unreadable
}

} // namespace platform
