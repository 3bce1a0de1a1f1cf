// The check a library must pass before the program hands it to the system's loader.
#include "platform/modulefile.h"
#include "support/failingcall.h"
#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;
using platform::LoadableDigest;
using platform::ModuleDigest;
using platform::ModuleFault;

namespace {

// Added to a length, an offset this high wraps round to a small number that would seem to lie
// inside the file.
constexpr quint64 kMax = std::numeric_limits<quint64>::max();

// A small library as the linker lays one out: the file header, two program headers (a loadable
// segment from the start of the file, and the dynamic section inside it), then bytes outside
// every segment, then the section headers at the end.
struct Library {
    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> segments;
    QByteArray body = QByteArray(1000, 'c');   // the loadable bytes after the headers
    QByteArray trailer = QByteArray(300, 'd'); // symbols and debug information
    // With the default values the file is 64 + 2 * 56 bytes of headers, 1000 of body, 300 of
    // trailer and 3 * 64 of section headers: 1668 bytes in all.
    quint16 sections = 3;

    Library() {
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_DYN;
        header.e_machine = EM_X86_64;
        header.e_version = EV_CURRENT;
        header.e_ehsize = sizeof(Elf64_Ehdr);
        header.e_phentsize = sizeof(Elf64_Phdr);
        header.e_shentsize = sizeof(Elf64_Shdr);
        segments = {Elf64_Phdr{}, Elf64_Phdr{}};
        segments[0].p_type = PT_LOAD;
        segments[1].p_type = PT_DYNAMIC;
        // Bytes 400 to 499 lie inside the loadable segment, which runs from 0 to 1176. The size in
        // memory stays 0 here, below the 100 on file, and the library still passes: that
        // comparison is made for loadable segments only.
        segments[1].p_offset = 400;
        segments[1].p_filesz = 100;
    }

    quint64 headersSize() const {
        return sizeof(Elf64_Ehdr) + segments.size() * sizeof(Elf64_Phdr);
    }

    QByteArray bytes() const {
        // Works on copies, so a test may change the public fields in any order and the offsets and
        // counts are worked out from what they hold at the time of the call.
        Elf64_Ehdr h = header;
        std::vector<Elf64_Phdr> s = segments;
        h.e_phoff = sizeof(Elf64_Ehdr);
        h.e_phnum = quint16(s.size());
        // Zero means "not set by the test": the segment then covers the headers and the body, 176
        // + 1000 = 1176 bytes, and 64 more in memory. A test that sets its own size keeps it, with
        // the memory size it chose.
        if (s[0].p_filesz == 0) {
            s[0].p_filesz = headersSize() + quint64(body.size());
            s[0].p_memsz = s[0].p_filesz + 64;
        }
        h.e_shnum = sections;
        h.e_shoff = sections ? headersSize() + quint64(body.size() + trailer.size()) : 0;
        QByteArray out(reinterpret_cast<const char*>(&h), sizeof h);
        out.append(reinterpret_cast<const char*>(s.data()),
                   qsizetype(s.size() * sizeof(Elf64_Phdr)));
        out += body + trailer;
        // Filler, not real section headers: a library made this way passes, so only their place
        // and number can matter to the check, not what they say.
        out += QByteArray(sections * qsizetype(sizeof(Elf64_Shdr)), 's');
        return out;
    }
};

// Plays the part of a file on disk. The size is given apart from the bytes so that a test can
// claim more than can be read; a read past the end then comes back short or empty. The offset is
// compared before it is cast, as a large one would turn negative.
ModuleDigest digestOf(const QByteArray& file, quint64 size) {
    return LoadableDigest(size, [&](quint64 offset, qsizetype length) {
        return offset > quint64(file.size()) ? QByteArray() : file.mid(qsizetype(offset), length);
    });
}

ModuleDigest digestOf(const QByteArray& file) {
    return digestOf(file, quint64(file.size()));
}

// Callers name the type, because its size decides how many bytes are overwritten: a plain int
// constant put into a 16-bit field would spill into the next one. The position is not checked, so
// the value must lie within the file.
template <typename T> void put(QByteArray& file, size_t at, T value) {
    std::memcpy(file.data() + at, &value, sizeof value);
}

} // namespace

TEST(LoadableDigest, CoversWhatTheLoaderReadsAndNothingElse) {
    const QByteArray original = Library().bytes();
    const ModuleDigest expected = digestOf(original);
    ASSERT_EQ(expected.fault, ModuleFault::None);
    ASSERT_EQ(expected.sha256.size(), 32);

    struct Case {
        const char* what;
        std::function<QByteArray()> make;
        bool same;
    };
    // The loadable segment starts at byte 0 and so holds the file header too. Stripping changes
    // the place and number of the section headers written there, and the digest must still be the
    // same, so those fields cannot count in it.
    const std::vector<Case> cases = {
        {"stripped: no trailer, section headers moved",
         [] {
             Library l;
             l.trailer.clear();
             l.sections = 2;
             return l.bytes();
         },
         true},
        {"no section headers at all",
         [] {
             Library l;
             l.sections = 0;
             return l.bytes();
         },
         true},
        {"a changed byte outside every segment",
         [&] {
             QByteArray f = original;
             // Byte 1181, in the trailer; the segment ends at 1176.
             f[qsizetype(Library().headersSize() + 1000 + 5)] = 'x';
             return f;
         },
         true},
        {"a changed byte of the loadable segment",
         [&] {
             QByteArray f = original;
             // Byte 1175, the last one of the segment, so a digest that stops one byte early is
             // caught.
             f[qsizetype(Library().headersSize() + 999)] ^= 1;
             return f;
         },
         false},
        {"a changed byte of a program header",
         [&] {
             QByteArray f = original;
             // The low byte of the second header's p_offset: 400 becomes 401. The segment still
             // fits the file, so the digest has to differ and not the verdict.
             f[qsizetype(sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr) + 8)] ^= 1;
             return f;
         },
         false},
        {"another machine",
         [&] {
             QByteArray f = original;
             put<quint16>(f, offsetof(Elf64_Ehdr, e_machine), EM_AARCH64);
             return f;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModuleDigest d = digestOf(c.make());
        // Must come first: a file that was refused would also differ from the expected digest and
        // pass the cases that want a difference.
        ASSERT_EQ(d.fault, ModuleFault::None);
        EXPECT_EQ(d.sha256 == expected.sha256, c.same);
    }
}

// Every offset, size and count a file can hold is judged against the file's size without a sum
// that can wrap, up to the limits of their types.
TEST(LoadableDigest, RefusesWhatDoesNotFitTheFile) {
    const QByteArray good = Library().bytes();
    struct Case {
        std::string what;
        std::function<QByteArray()> make;
        ModuleFault fault;
    };
    const auto withHeader = [&](auto change) {
        // Captures by value, since the function runs later, from the table, when the change handed
        // in is gone. Each call alters a fresh copy of the good file.
        return [=] {
            QByteArray f = good;
            change(f);
            return f;
        };
    };
    const auto withSegment = [](quint64 offset, quint64 size, quint32 type) {
        return [=] {
            Library l;
            l.segments[1].p_type = type;
            l.segments[1].p_offset = offset;
            l.segments[1].p_filesz = size;
            l.segments[1].p_memsz = size;
            return l.bytes();
        };
    };
    const quint64 size = quint64(good.size());
    // NotElf is for a file of the wrong kind, Incomplete for one of the right kind whose parts do
    // not fit. The magic is judged before the length: 17 bytes of text are NotElf, but the four
    // magic bytes alone are Incomplete.
    std::vector<Case> cases = {
        {"empty", [] { return QByteArray(); }, ModuleFault::NotElf},
        {"text", [] { return QByteArray("ikke et bibliotek"); }, ModuleFault::NotElf},
        {"the magic alone", [] { return QByteArray(ELFMAG); }, ModuleFault::Incomplete},
        {"a header cut short", [&] { return good.left(63); }, ModuleFault::Incomplete},
        {"32-bit", withHeader([](QByteArray& f) { f[EI_CLASS] = ELFCLASS32; }),
         ModuleFault::NotElf},
        {"big-endian", withHeader([](QByteArray& f) { f[EI_DATA] = ELFDATA2MSB; }),
         ModuleFault::NotElf},
        {"a program, not a library",
         withHeader([](QByteArray& f) { put<quint16>(f, offsetof(Elf64_Ehdr, e_type), ET_EXEC); }),
         ModuleFault::NotElf},
        {"program headers of another size",
         withHeader([](QByteArray& f) { put<quint16>(f, offsetof(Elf64_Ehdr, e_phentsize), 32); }),
         ModuleFault::NotElf},
        {"no program headers",
         withHeader([](QByteArray& f) { put<quint16>(f, offsetof(Elf64_Ehdr, e_phnum), 0); }),
         ModuleFault::NotElf},
        {"the count that says 'look elsewhere'",
         withHeader([](QByteArray& f) { put<quint16>(f, offsetof(Elf64_Ehdr, e_phnum), PN_XNUM); }),
         ModuleFault::NotElf},
        {"65534 program headers in a small file",
         withHeader([](QByteArray& f) { put<quint16>(f, offsetof(Elf64_Ehdr, e_phnum), 65534); }),
         ModuleFault::Incomplete},
        {"program headers at the end of the file", withHeader([&](QByteArray& f) {
             // Leaves 8 bytes for two program headers that need 112.
             put<quint64>(f, offsetof(Elf64_Ehdr, e_phoff), size - 8);
         }),
         ModuleFault::Incomplete},
        {"program headers where a sum wraps", withHeader([](QByteArray& f) {
             // Adding the 112 bytes of the headers would wrap to 103, well within the file.
             put<quint64>(f, offsetof(Elf64_Ehdr, e_phoff), kMax - 8);
         }),
         ModuleFault::Incomplete},
        {"section headers past the end", withHeader([&](QByteArray& f) {
             put<quint64>(f, offsetof(Elf64_Ehdr, e_shoff), size - 8);
         }),
         ModuleFault::Incomplete},
        {"section headers where a sum wraps",
         withHeader([](QByteArray& f) { put<quint64>(f, offsetof(Elf64_Ehdr, e_shoff), kMax); }),
         ModuleFault::Incomplete},
        {"a segment one byte past the end", withSegment(size - 10, 11, PT_DYNAMIC),
         ModuleFault::Incomplete},
        {"a segment whose end wraps", withSegment(kMax - 15, 32, PT_DYNAMIC),
         ModuleFault::Incomplete},
        {"a segment of the largest size", withSegment(0, kMax, PT_NOTE), ModuleFault::Incomplete},
        {"a segment at the largest offset", withSegment(kMax, 0, PT_LOAD), ModuleFault::Incomplete},
        {"a loadable segment larger on file than in memory",
         [] {
             Library l;
             l.segments[0].p_filesz = 100;
             l.segments[0].p_memsz = 99;
             return l.bytes();
         },
         ModuleFault::NotElf},
        {"no loadable segment",
         [] {
             Library l;
             l.segments[0].p_type = PT_NOTE;
             return l.bytes();
         },
         ModuleFault::NotElf},
    };
    // The cuts leave the file header alone, 36 bytes of the program headers, part of the segment,
    // and all but the last byte. The last cut spares the whole segment and is still refused,
    // because the section headers must fit although they are not digested.
    for (const qsizetype cut : {qsizetype(64), qsizetype(100), good.size() - 1000, good.size() - 1})
        cases.push_back({"cut to " + std::to_string(cut) + " bytes", [=] { return good.left(cut); },
                         ModuleFault::Incomplete});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(digestOf(c.make()).fault, c.fault);
    }
    // A segment that ends exactly at the end of the file fits.
    EXPECT_EQ(digestOf(withSegment(size - 10, 10, PT_DYNAMIC)()).fault, ModuleFault::None);
}

// The headers alone take 65534 * 56 = 3669904 bytes. The same count is Incomplete in the small
// file above; here they are really there, and the loadable segment grows to cover them.
TEST(LoadableDigest, TakesAsManyProgramHeadersAsTheCountHolds) {
    Library l;
    l.segments.resize(65534); // the largest count that is a count
    l.segments[1].p_type = PT_NULL;
    const QByteArray file = l.bytes();
    EXPECT_EQ(digestOf(file).fault, ModuleFault::None);
}

TEST(LoadableDigest, AReadThatFailsIsNoDigest) {
    const QByteArray good = Library().bytes();
    // The file said to be longer than what can be read, as when it is cut while being read.
    const qsizetype insideTheSegment = qsizetype(Library().headersSize()) + 500;
    // The claimed 1668 bytes satisfy the size checks, but reading stops at 676. That makes it
    // Unreadable and not Incomplete.
    EXPECT_EQ(digestOf(good.left(insideTheSegment), quint64(good.size())).fault,
              ModuleFault::Unreadable);
}

class ModuleFileTest : public UnitTest {};

// Opened without waiting, and only a regular file is kept.
TEST_F(ModuleFileTest, OnlyARegularFileIsRead) {
    const QString fifo = env.path(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    env.mkdir(u"mappe"_s);
    const QString file = env.write(u"bibliotek.so"_s, Library().bytes());
    const struct {
        QString path;
        ModuleFault fault;
    } cases[] = {
        {fifo, ModuleFault::NotAFile},
        {env.path(u"mappe"_s), ModuleFault::NotAFile},
        {u"/dev/null"_s, ModuleFault::NotAFile},
        {env.path(u"finnes-ikke"_s), ModuleFault::Unreadable},
        {file, ModuleFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Opening a FIFO that has no writer would normally block, so a wait here shows as a
        // hanging test.
        const platform::ModuleFile module = platform::ModuleFile::open(c.path);
        EXPECT_EQ(module.fault(), c.fault);
        // A file that was not accepted at opening passes the same fault on through its digest.
        EXPECT_EQ(module.digest().fault, c.fault);
    }
    EXPECT_EQ(platform::ModuleFile::open(file).digest().sha256, digestOf(Library().bytes()).sha256);
}

// One call of the check fails, as on a bad disk, or is interrupted: the module passes with the
// digest of its whole bytes, or it is unreadable with the reason; never a digest of part of it,
// never another verdict, and no descriptor stays open.
TEST_F(ModuleFileTest, AFailingCallNeverPassesAModuleThatWasNotReadWhole) {
    const QString file = env.write(u"bibliotek.so"_s, Library().bytes());
    const QByteArray whole = digestOf(Library().bytes()).sha256;
    // An empty digest here would let an empty result count as a whole one below.
    ASSERT_FALSE(whole.isEmpty());
    for (const int error : {EIO, EINTR, EACCES}) {
        SCOPED_TRACE(error);
        ModuleDigest digest;
        int descriptors = 0;
        // The lambdas share the two variables above: one notes the number of open descriptors, the
        // next makes the digest, and the last compares both with what is allowed.
        const qint64 runs = SweepCalls(
            {.error = error}, [&] { descriptors = OpenDescriptors(); },
            [&] { digest = platform::ModuleFile::open(file).digest(); },
            [&](const QString&) {
                EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
                if (digest.fault == ModuleFault::None) {
                    EXPECT_EQ(digest.sha256, whole);
                } else {
                    EXPECT_EQ(digest.fault, ModuleFault::Unreadable);
                    EXPECT_NE(digest.err, 0);
                    EXPECT_TRUE(digest.sha256.isEmpty());
                }
            });
        // Opening, asking about it, reading its headers and its segment, closing it.
        EXPECT_GE(runs, 4);
    }
}
