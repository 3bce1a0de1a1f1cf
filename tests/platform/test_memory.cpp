/*
 * Checks how the size and use of physical memory become a load in per cent and a total of at most
 * 32 bits. The first test builds meminfo text and gives it straight to the parser, so its results
 * do not depend on the machine. The second reads the real machine first and only then puts a fixed
 * answer in its place, since both go through the same call.
 */
#include "platform/memory.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ostream>

using platform::MemoryStatus;

namespace platform {
// Stands in the type's own namespace because GoogleTest finds a printer by argument-dependent
// lookup.
inline void PrintTo(const MemoryStatus& status, std::ostream* os) {
    *os << "{load " << status.memoryLoad << ", total " << status.totalPhys << '}';
}
} // namespace platform

namespace {

// /proc/meminfo as a Linux kernel writes it, with the three numbers that matter.
QByteArray meminfo(const char* total, const char* free, const char* available) {
    QByteArray text =
        "MemTotal:       " + QByteArray(total) + " kB\nMemFree:        " + free + " kB\n";
    if (available)
        text += "MemAvailable:   " + QByteArray(available) + " kB\n";
    // Without MemAvailable these lines count: 2000000 free + 100000 buffers + 1900000 cached is
    // 4000000 of 8000000 kB, a load of 50.
    text +=
        "Buffers:          100000 kB\nCached:          1900000 kB\nSwapCached:            0 kB\n";
    return text;
}

TEST(MemoryStatus, MeminfoGivesLoadAndTotalClampedToThirtyTwoBits) {
    struct Case {
        const char* what;
        QByteArray text;
        MemoryStatus expected;
    };
    // The total is kB times 1024, held at 4294967295: 4194303 kB gives 4294966272 and fits,
    // 4194304 kB gives 4294967296 and is clamped.
    const Case cases[] = {
        {"2 GiB, a quarter available", meminfo("2097152", "100000", "524288"), {75, 2147483648u}},
        {"16 GiB is more than 32 bits hold",
         meminfo("16315248", "900000", "8157624"),
         {50, 4294967295u}},
        {"exactly 4 GiB is one byte too many",
         meminfo("4194304", "0", "4194304"),
         {0, 4294967295u}},
        {"4 GiB less 1 kB fits", meminfo("4194303", "0", "0"), {100, 4294966272u}},
        {"no MemAvailable: free, buffers and cache",
         meminfo("8000000", "2000000", nullptr),
         {50, 4294967295u}},
        {"more available than there is", meminfo("1000", "0", "5000"), {0, 1024000u}},
        {"a third used rounds to whole per cent", meminfo("3000", "0", "2000"), {33, 3072000u}},
        {"empty", QByteArray(), {0, 0}},
        {"no MemTotal line", "MemFree: 10 kB\nMemTotalish: 99 kB\n", {0, 0}},
        {"MemTotal without a number", "MemTotal: kB\n", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::MemoryStatusFromMeminfo(c.text), c.expected);
    }
}

TEST(MemoryStatus, ReadsThisMachineUnlessATestSaysOtherwise) {
    const MemoryStatus real = platform::GlobalMemoryStatus();
    EXPECT_GT(real.totalPhys, 0u) << "/proc/meminfo was read";
    EXPECT_LE(real.memoryLoad, 100u);
    // The replacement lasts as long as this variable, so it must be kept.
    auto fake = platform::Memory().replace([] { return MemoryStatus{7, 1234}; });
    EXPECT_EQ(platform::GlobalMemoryStatus(), (MemoryStatus{7, 1234}));
}

} // namespace
