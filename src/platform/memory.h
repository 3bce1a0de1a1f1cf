#pragma once

#include "platform/seam.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

// How much memory the machine has and how much of it is in use, in the shape the family's
// programs expect from Windows: the physical memory as a 32-bit count of bytes.
namespace platform {

struct MemoryStatus {
    quint32 memoryLoad = 0; // per cent of physical memory in use, 0 to 100
    quint32 totalPhys = 0;  // bytes, at most 4294967295
    bool operator==(const MemoryStatus&) const = default;
};

// The machine's memory now; zeros when it cannot be read.
MemoryStatus GlobalMemoryStatus();

// What a /proc/meminfo text says: MemTotal clamped to 32 bits, and the share of it that is not
// available, rounded to whole per cent. Zeros when the text holds no MemTotal.
MemoryStatus MemoryStatusFromMeminfo(QByteArrayView text);

// Tests put a machine of their own here. Empty: the real one.
Seam<std::function<MemoryStatus()>>& Memory();

} // namespace platform
