#include "support/faultyfile.h"
#include "support/normaluser.h"
#include "support/testenv.h"

#include "textfiles/programlog.h"
#include "textfiles/textfile.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;
using textfiles::TextFileHandle;

namespace {

// The three ways of opening, with the message each one shows on failure.
struct OpenOp {
    const char* label;
    int (*open)(TextFileHandle&, const QString&);
    QString (*message)(const QString& name, int code);
};

const std::vector<OpenOp>& openOps() {
    static const std::vector<OpenOp> ops = {
        {"OpenTextForRead", textfiles::OpenTextForRead,
         [](const QString& n, int c) {
             return u"Feil under åpning av "_s + n + u"  (FEILNR.: "_s + QString::number(c) + u')';
         }},
        {"OpenTextForAppend", textfiles::OpenTextForAppend,
         [](const QString& n, int c) {
             return u"Feil under åpning av "_s + n + u"  ("_s + QString::number(c) + u')';
         }},
        {"CreateTextFile", textfiles::CreateTextFile,
         [](const QString& n, int c) {
             return u"Feil under oppretting av ny fil: "_s + n + u"  ("_s + QString::number(c) +
                    u')';
         }},
    };
    return ops;
}

// Lines that end at, across and just past the edge of the read and write buffers: the first one
// a file gets and the full one it moves to. Far larger than any of them: kHuge.
constexpr qsizetype kBufferSizes[] = {textfiles::kFirstTextBufferSize, textfiles::kTextBufferSize};
constexpr qsizetype kHuge = 8 * 1024 * 1024;

// Builds a QByteArray that may hold NUL bytes.
template <size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

} // namespace

// Relative names resolve against the test's work folder, which is the current folder.
class TextFile : public UnitTest {
protected:
    QString put(const QString& name, const QByteArray& content) const {
        env.write(u"work/"_s + name, content);
        return name;
    }
    QByteArray disk(const QString& name) const { return env.read(u"work/"_s + name); }
    bool exists(const QString& name) const { return QFile::exists(env.work() + u'/' + name); }
    void makeReadOnly(const QString& name) const {
        ASSERT_EQ(::chmod(QFile::encodeName(env.work() + u'/' + name).constData(), 0444), 0);
    }

    // Reads the way the callers do: while not at the end, read a line; as views into the
    // handle's buffer, or as byte arrays of their own (which a long line is handed over into).
    QList<QByteArray> readLines(const QString& name, bool owned = false) {
        QList<QByteArray> lines;
        TextFileHandle h;
        EXPECT_EQ(textfiles::OpenTextForRead(h, name), 0);
        while (!textfiles::AtEnd(h)) {
            QByteArrayView line;
            QByteArray own = "left over";
            EXPECT_EQ(owned ? textfiles::ReadTextLine(h, own) : textfiles::ReadTextLine(h, line),
                      0);
            lines.append(owned ? own : line.toByteArray());
        }
        QByteArrayView after("not touched");
        EXPECT_EQ(textfiles::ReadTextLine(h, after), 0) << "reading past the end";
        EXPECT_TRUE(after.isEmpty());
        EXPECT_EQ(textfiles::CloseTextFile(h), 0);
        return lines;
    }

    // A failed open: non-zero result, recorded and counted, its message, the handle closed but
    // bound to the name.
    void expectRefused(const OpenOp& op, const QString& name) {
        SCOPED_TRACE(op.label);
        env.messages.clear();
        const int errorsBefore = textfiles::ErrorCount();
        TextFileHandle h;
        const int result = op.open(h, name);
        EXPECT_NE(result, 0);
        EXPECT_EQ(textfiles::LastIOResult(), result);
        EXPECT_EQ(textfiles::ErrorCount(), errorsBefore + 1);
        EXPECT_EQ(env.messages, QStringList{op.message(name, result)});
        EXPECT_EQ(h.mode(), TextFileHandle::Mode::Closed);
        EXPECT_EQ(h.name(), name);
    }
};

TEST_F(TextFile, ReadsLinesLikeEofAndReadLn) {
    struct Case {
        const char* label;
        QByteArray content;
        QList<QByteArray> lines;
    };
    const QByteArray longLine(kHuge + 5, 'x');
    std::vector<Case> cases = {
        {"empty file", "", {}},
        {"only a line end", "\n", {""}},
        {"only CR LF", "\r\n", {""}},
        {"CR LF", "en\r\nto\r\n", {"en", "to"}},
        {"LF", "en\nto\n", {"en", "to"}},
        {"no final line end", "en\r\nto", {"en", "to"}},
        {"empty lines kept", "en\n\n\r\nto", {"en", "", "", "to"}},
        {"lone CR dropped", "a\rb\r\nc\r", {"ab", "c"}},
        {"Ctrl-Z ends the text", "en\r\nto\x1A\r\ntre\r\n", {"en", "to"}},
        {"Ctrl-Z first",
         "\x1A"
         "en\r\n",
         {}},
        {"Ctrl-Z after a line end", "en\r\n\x1A", {"en"}},
        {"8-bit bytes and NUL pass",
         bytes("\x80\xF8\xFF\x00z\r\n\x00\r\n"),
         {bytes("\x80\xF8\xFF\x00z"), bytes("\x00")}},
        {"line longer than the buffer", longLine + "\r\nkort", {longLine, "kort"}},
        {"Ctrl-Z beyond the first buffer", longLine + "\x1A" + "hale", {longLine}},
    };
    for (qsizetype size : kBufferSizes) {
        // The CR is the buffer's last byte, the LF comes with the next read.
        const QByteArray wide(size - 1, 'w');
        cases.push_back({"CR LF split by the buffer", wide + "\r\nneste\r\n", {wide, "neste"}});
    }
    const QByteArray other(kHuge / 2 + 3, 'y');
    cases.push_back({"two long lines in a row", longLine + "\n" + other + "\n", {longLine, other}});
    cases.push_back({"a long line, then short ones",
                     longLine + "\r\n" + QByteArray("kort\n").repeated(5000),
                     QList<QByteArray>{longLine} + QList<QByteArray>(5000, "kort")});
    cases.push_back({"a long line with CRs, then its end",
                     QByteArray("ab\rc").repeated(kHuge / 4) + "\nslutt",
                     {QByteArray("abc").repeated(kHuge / 4), "slutt"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = put(u"les.txt"_s, c.content);
        EXPECT_TRUE(readLines(name) == c.lines); // no dump of megabyte lines
        EXPECT_TRUE(readLines(name, true) == c.lines);
        // Reads that give a few bytes at a time make the lines end anywhere in what was read.
        FaultyFile pieces(name, {.readChunk = 65521});
        EXPECT_TRUE(readLines(name, true) == c.lines);
    }
    EXPECT_TRUE(env.messages.isEmpty());
}

TEST_F(TextFile, WritesEveryLineWithCrLfAcrossTheBuffer) {
    for (qsizetype size : kBufferSizes) {
        SCOPED_TRACE(size);
        // Filling the empty buffer exactly, many small lines, one byte over, and far over.
        QList<QByteArray> lines = {QByteArray(size - 2, 'a')};
        for (int i = 0; i < 700; ++i)
            lines.append(QByteArray(100 + i % 7, char('b' + i % 20)));
        lines.append(QByteArray(size - 1, 'x'));
        lines.append(QByteArray(size, 'y'));
        lines.append(QByteArray(3 * size, 'z'));
        lines.append(QByteArray());
        lines.append(bytes("\x80\xFF\x00slutt"));

        TextFileHandle h;
        ASSERT_EQ(textfiles::CreateTextFile(h, u"ut.txt"_s), 0);
        EXPECT_EQ(h.mode(), TextFileHandle::Mode::Writing);
        QByteArray expected;
        for (const QByteArray& line : lines) {
            ASSERT_EQ(textfiles::WriteTextLine(h, QByteArrayView(line)), 0);
            expected += line + "\r\n";
        }
        EXPECT_EQ(textfiles::CloseTextFile(h), 0);
        EXPECT_EQ(h.mode(), TextFileHandle::Mode::Closed);

        const QByteArray written = disk(u"ut.txt"_s);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        EXPECT_TRUE(readLines(u"ut.txt"_s) == lines);
    }
    EXPECT_TRUE(env.messages.isEmpty());
    EXPECT_EQ(textfiles::ErrorCount(), 0);
}

// A small file costs one read and one write of the first buffer's size; a long one, copied as
// the merge copies its template, moves to full blocks at once rather than staying in small ones.
TEST_F(TextFile, ASmallFileTakesTheFirstBufferAndALongOneFullBlocks) {
    struct Calls {
        std::vector<size_t> reads, writes;
    };
    const auto count = [](Calls& calls, platform::FileCalls real) {
        platform::FileCalls c = real;
        c.read = [&calls, real](int fd, void* buffer, size_t n) {
            if (fd > 2)
                calls.reads.push_back(n);
            return real.read(fd, buffer, n);
        };
        c.write = [&calls, real](int fd, const void* buffer, size_t n) {
            if (fd > 2)
                calls.writes.push_back(n);
            return real.write(fd, buffer, n);
        };
        return c;
    };
    const QByteArray line(90, 'x');
    for (const qsizetype lines : {qsizetype(10), 3 * textfiles::kTextBufferSize / 92}) {
        SCOPED_TRACE(lines);
        put(u"inn.txt"_s, QByteArray(line + "\r\n").repeated(lines));
        TextFileHandle in, out;
        ASSERT_EQ(textfiles::OpenTextForRead(in, u"inn.txt"_s), 0);
        ASSERT_EQ(textfiles::CreateTextFile(out, u"ut.txt"_s), 0);
        Calls calls;
        {
            auto counting =
                platform::FileSystem().replace(count(calls, platform::FileSystem().get()));
            const textfiles::CopyResult copied = textfiles::CopyLines(
                in, out, textfiles::kEveryLine, [](QByteArrayView l, qint64) { return l; });
            EXPECT_EQ(copied.read, 0);
            EXPECT_EQ(copied.write, 0);
            EXPECT_EQ(textfiles::CloseTextFile(out), 0);
        }
        EXPECT_EQ(textfiles::CloseTextFile(in), 0);
        const qsizetype bytes = lines * 92;
        if (bytes < textfiles::kFirstTextBufferSize) {
            EXPECT_EQ(calls.reads, std::vector<size_t>(2, size_t(textfiles::kFirstTextBufferSize)));
            EXPECT_EQ(calls.writes, std::vector<size_t>{size_t(bytes)});
        } else {
            // The first small block, then full ones, and the read that finds the end.
            EXPECT_LE(calls.reads.size(), size_t(2 + bytes / textfiles::kTextBufferSize + 1));
            EXPECT_LE(calls.writes.size(), size_t(1 + bytes / textfiles::kTextBufferSize + 1));
        }
        EXPECT_EQ(disk(u"ut.txt"_s).size(), bytes);
    }
}

TEST_F(TextFile, WritesUnicodeTextInWindows1252) {
    TextFileHandle h;
    ASSERT_EQ(textfiles::CreateTextFile(h, u"ansi.txt"_s), 0);
    EXPECT_EQ(textfiles::WriteTextLine(h, u"Blåbær €"_s), 0);
    EXPECT_EQ(textfiles::WriteTextLine(h, u"Ω"_s), 0); // not in the code page
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
    EXPECT_EQ(disk(u"ansi.txt"_s), bytes("Bl\xE5"
                                         "b\xE6r \x80\r\n?\r\n"));
}

TEST_F(TextFile, CreateEmptiesAnExistingFile) {
    put(u"gammel.txt"_s, QByteArray(5000, 'g'));
    TextFileHandle h;
    ASSERT_EQ(textfiles::CreateTextFile(h, u"gammel.txt"_s), 0);
    EXPECT_EQ(textfiles::WriteTextLine(h, QByteArrayView("ny")), 0);
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
    EXPECT_EQ(disk(u"gammel.txt"_s), "ny\r\n");
}

TEST_F(TextFile, AppendWritesAfterTheLastByte) {
    put(u"logg.txt"_s, "en\r\nto"); // no final line end: the new text joins the last line
    TextFileHandle h;
    ASSERT_EQ(textfiles::OpenTextForAppend(h, u"logg.txt"_s), 0);
    EXPECT_EQ(h.mode(), TextFileHandle::Mode::Writing);
    EXPECT_EQ(textfiles::WriteTextLine(h, QByteArrayView("tre")), 0);
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
    EXPECT_EQ(disk(u"logg.txt"_s), "en\r\ntotre\r\n");
}

TEST_F(TextFile, MissingFileIsReportedAndCountedUntilTheNextSuccess) {
    TextFileHandle h;
    EXPECT_EQ(textfiles::OpenTextForRead(h, u"mangler.txt"_s), 2);
    EXPECT_EQ(textfiles::LastIOResult(), 2);
    EXPECT_EQ(textfiles::ErrorCount(), 1);
    EXPECT_EQ(env.messages, QStringList{u"Feil under åpning av mangler.txt  (FEILNR.: 2)"_s});

    EXPECT_EQ(textfiles::OpenTextForAppend(h, u"mangler.txt"_s), 2);
    EXPECT_EQ(env.messages.last(), u"Feil under åpning av mangler.txt  (2)"_s);
    EXPECT_EQ(textfiles::ErrorCount(), 2);

    put(u"finnes.txt"_s, "x\r\n");
    EXPECT_EQ(textfiles::OpenTextForRead(h, u"finnes.txt"_s), 0);
    EXPECT_EQ(textfiles::LastIOResult(), 0);
    EXPECT_EQ(textfiles::ErrorCount(), 2);
    EXPECT_EQ(env.messages.size(), 2);
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
}

TEST_F(TextFile, MissingFolderGivesPathNotFound) {
    put(u"fil.txt"_s, "x");
    // A missing folder, a deeper missing folder, and a file used as a folder.
    for (const QString& name : {u"ingen/a.txt"_s, u"ingen/dypere/a.txt"_s, u"fil.txt/a.txt"_s}) {
        SCOPED_TRACE(name.toStdString());
        for (const OpenOp& op : openOps()) {
            SCOPED_TRACE(op.label);
            expectRefused(op, name);
            EXPECT_EQ(textfiles::LastIOResult(), 3);
        }
    }
    EXPECT_FALSE(exists(u"ingen"_s));
    EXPECT_EQ(env.messages, QStringList{u"Feil under oppretting av ny fil: fil.txt/a.txt  (3)"_s});
}

TEST_F(TextFile, FolderFifoAndOverlongNamesAreRefused) {
    env.mkdir(u"work/mappe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(env.work() + u"/fifo"_s).constData(), 0666), 0);

    // 260 characters of which every folder exists, so only the length can stop it; the file
    // exists too, so a read that ignored the limit would succeed.
    const QString folder = QString(99, u'ø') + u'/' + QString(99, u'ø') + u'/';
    env.mkdir(u"work/"_s + folder);
    const QString tooLong = folder + QString(260 - folder.size(), u'f');
    ASSERT_EQ(tooLong.size(), 260);
    put(tooLong, "innhold\r\n");

    for (const QString& name : {u"mappe"_s, u"fifo"_s, tooLong}) {
        SCOPED_TRACE(name.left(20).toStdString());
        for (const OpenOp& op : openOps())
            expectRefused(op, name);
    }
    EXPECT_TRUE(QFileInfo(env.work() + u"/mappe"_s).isDir());
    EXPECT_EQ(disk(tooLong), "innhold\r\n");
}

TEST_F(TextFile, NameOf259CharactersIsAccepted) {
    // Counted in characters: the UTF-8 form is far longer than 259 bytes.
    const QString folder = QString(99, u'ø') + u'/' + QString(99, u'ø') + u'/';
    env.mkdir(u"work/"_s + folder);
    const QString name = folder + QString(259 - folder.size(), u'f');
    ASSERT_EQ(name.size(), 259);

    TextFileHandle h;
    ASSERT_EQ(textfiles::CreateTextFile(h, name), 0);
    EXPECT_EQ(textfiles::WriteTextLine(h, QByteArrayView("lang")), 0);
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
    EXPECT_EQ(readLines(name), QList<QByteArray>{"lang"});
    EXPECT_TRUE(env.messages.isEmpty());
}

TEST_F(TextFile, FileWithoutOwnerWriteBitIsNotWritten) {
    put(u"skrivebeskyttet.txt"_s, "original\r\n");
    makeReadOnly(u"skrivebeskyttet.txt"_s);
    for (const OpenOp& op : openOps()) {
        if (op.open == textfiles::OpenTextForRead)
            continue;
        expectRefused(op, u"skrivebeskyttet.txt"_s);
        EXPECT_EQ(textfiles::LastIOResult(), 5);
    }
    EXPECT_EQ(disk(u"skrivebeskyttet.txt"_s), "original\r\n");
    // Reading it is fine.
    EXPECT_EQ(readLines(u"skrivebeskyttet.txt"_s), QList<QByteArray>{"original"});
}

TEST_F(TextFile, FailedOpenLeavesAnOpenHandleClosed) {
    put(u"a.txt"_s, "a\r\nb\r\n");
    TextFileHandle h;
    ASSERT_EQ(textfiles::OpenTextForRead(h, u"a.txt"_s), 0);
    EXPECT_EQ(textfiles::OpenTextForRead(h, u"mangler.txt"_s), 2);
    EXPECT_EQ(h.mode(), TextFileHandle::Mode::Closed);
    EXPECT_TRUE(textfiles::AtEnd(h));
    QByteArray line;
    EXPECT_NE(textfiles::ReadTextLine(h, line), 0);
    EXPECT_TRUE(line.isEmpty());
}

TEST_F(TextFile, WritingOrClosingAHandleThatIsNotOpen) {
    put(u"les.txt"_s, "x\r\n");
    TextFileHandle reading;
    ASSERT_EQ(textfiles::OpenTextForRead(reading, u"les.txt"_s), 0);
    TextFileHandle never;
    TextFileHandle failed;
    EXPECT_NE(textfiles::OpenTextForRead(failed, u"mangler.txt"_s), 0);
    env.messages.clear();

    struct Case {
        const char* label;
        TextFileHandle& handle;
    };
    const std::vector<Case> cases = {
        {"never opened", never}, {"open for reading", reading}, {"failed open", failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int errorsBefore = textfiles::ErrorCount();
        EXPECT_EQ(textfiles::WriteTextLine(c.handle, u"tekst"_s), 105);
        EXPECT_EQ(textfiles::LastIOResult(), 105);
        EXPECT_EQ(textfiles::ErrorCount(), errorsBefore + 1);
        EXPECT_TRUE(env.messages.isEmpty());
    }
    EXPECT_EQ(disk(u"les.txt"_s), "x\r\n");
    EXPECT_EQ(textfiles::CloseTextFile(reading), 0);

    for (TextFileHandle* h : {&never, &reading}) { // reading is closed by now
        const int errorsBefore = textfiles::ErrorCount();
        env.messages.clear();
        EXPECT_EQ(textfiles::CloseTextFile(*h), 103);
        EXPECT_EQ(textfiles::LastIOResult(), 103);
        EXPECT_EQ(textfiles::ErrorCount(), errorsBefore + 1);
        EXPECT_EQ(env.messages, QStringList{u"Feil under lukking av fil"_s});
    }
}

TEST_F(TextFile, DiskFullShowsAtCloseOrInTheLargeWrite) {
    if (!QFileInfo::exists(u"/dev/full"_s))
        GTEST_SKIP() << "no /dev/full";
    {
        SCOPED_TRACE("small write waits in the buffer");
        TextFileHandle h;
        ASSERT_EQ(textfiles::CreateTextFile(h, u"/dev/full"_s), 0);
        EXPECT_EQ(textfiles::WriteTextLine(h, u"kort"_s), 0);
        EXPECT_TRUE(env.messages.isEmpty());
        EXPECT_EQ(textfiles::CloseTextFile(h), 112);
        EXPECT_EQ(textfiles::LastIOResult(), 112);
        EXPECT_EQ(textfiles::ErrorCount(), 1);
        EXPECT_EQ(env.messages,
                  QStringList{u"Feil under lukking av fil: /dev/full  (112). Disken er full."_s});
        EXPECT_EQ(h.mode(), TextFileHandle::Mode::Closed);
    }
    env.messages.clear();
    {
        SCOPED_TRACE("write larger than the buffer");
        TextFileHandle h;
        ASSERT_EQ(textfiles::CreateTextFile(h, u"/dev/full"_s), 0);
        const QByteArray big(kHuge, 'x');
        EXPECT_EQ(textfiles::WriteTextLine(h, QByteArrayView(big)), 112);
        EXPECT_EQ(textfiles::LastIOResult(), 112);
        EXPECT_EQ(textfiles::ErrorCount(), 2);
        EXPECT_TRUE(env.messages.isEmpty());
        static_cast<void>(textfiles::CloseTextFile(h));
    }
}

// A read that fails, at once or after the first line: the lines before it arrive whole, the
// failure comes back from ReadTextLine as an I/O error (31), and the loop does not take it for
// the end of the file.
TEST_F(TextFile, AReadErrorReachesTheReadingLoop) {
    const QString name = put(u"les.txt"_s, "en\r\nto\r\ntre\r\n");
    for (const qsizetype failsAfter : {qsizetype(0), qsizetype(5)}) {
        SCOPED_TRACE(failsAfter);
        FaultyFile failing(name, {.readFailsAfter = failsAfter});
        TextFileHandle h;
        ASSERT_EQ(textfiles::OpenTextForRead(h, name), 0);
        QList<QByteArray> lines;
        int failure = 0;
        for (int guard = 0; guard < 10 && !textfiles::AtEnd(h); ++guard) {
            QByteArray line;
            if ((failure = textfiles::ReadTextLine(h, line)) != 0)
                break;
            lines.append(line);
        }
        EXPECT_EQ(failure, 31) << "the loop ended as if the file had been read";
        EXPECT_EQ(textfiles::LastIOResult(), 31);
        EXPECT_EQ(lines, failsAfter == 0 ? QList<QByteArray>() : QList<QByteArray>{"en"});
        static_cast<void>(textfiles::CloseTextFile(h));
    }
}

TEST_F(TextFile, AppendLineToFileCreatesOrAppends) {
    EXPECT_EQ(textfiles::AppendLineToFile(u"ny.txt"_s, u"første"_s), 0);
    EXPECT_EQ(disk(u"ny.txt"_s), "f\xF8rste\r\n");
    EXPECT_EQ(textfiles::AppendLineToFile(u"ny.txt"_s, u"andre"_s), 0);
    EXPECT_EQ(disk(u"ny.txt"_s), "f\xF8rste\r\nandre\r\n");
    EXPECT_TRUE(env.messages.isEmpty());
    EXPECT_EQ(textfiles::ErrorCount(), 0);
}

TEST_F(TextFile, AppendLineToFileReportsEachFailedStep) {
    put(u"beskyttet.txt"_s, "original\r\n");
    makeReadOnly(u"beskyttet.txt"_s);
    struct Case {
        QString name;
        QString openMessage;
    };
    const std::vector<Case> cases = {
        {u"ingen/ny.txt"_s, u"Feil under oppretting av ny fil: ingen/ny.txt  (3)"_s},
        {u"beskyttet.txt"_s, u"Feil under åpning av beskyttet.txt  (5)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        env.messages.clear();
        const int errorsBefore = textfiles::ErrorCount();
        // The result is the close's alone; the open and the write have been counted already.
        EXPECT_EQ(textfiles::AppendLineToFile(c.name, u"linje"_s), 103);
        EXPECT_EQ(env.messages, (QStringList{c.openMessage, u"Feil under lukking av fil"_s}));
        EXPECT_EQ(textfiles::ErrorCount(), errorsBefore + 3);
    }
    EXPECT_EQ(disk(u"beskyttet.txt"_s), "original\r\n");
    EXPECT_FALSE(exists(u"ingen"_s));
}

// A created file takes the old one's place only when it is closed: until then, and for any
// program that reads it meanwhile, the old file is there whole, and nothing else beside it.
TEST_F(TextFile, ACreatedFileTakesThePlaceOfTheOldOneWhenItIsClosed) {
    put(u"ut.txt"_s, "forrige resultat\r\n");
    TextFileHandle h;
    ASSERT_EQ(textfiles::CreateTextFile(h, u"ut.txt"_s), 0);
    const QByteArray line(1000, 'n');
    for (int i = 0; i < 3000; ++i) // past the buffer, so that bytes reach the disk
        ASSERT_EQ(textfiles::WriteTextLine(h, QByteArrayView(line)), 0);
    EXPECT_EQ(disk(u"ut.txt"_s), "forrige resultat\r\n");
    EXPECT_EQ(QDir(env.work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"ut.txt"_s});
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
    EXPECT_EQ(disk(u"ut.txt"_s).size(), 3000 * 1002);
    EXPECT_TRUE(env.messages.isEmpty());
}

// A file whose folder was removed while it was written is not there to be read: the close says
// so, whether it was written beside the old one or in place (a file with other names).
TEST_F(TextFile, AFileWhoseFolderVanishedFailsToClose) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "beside");
        put(u"borte/ut.txt"_s, "gammel\r\n");
        QFile::remove(env.work() + u"/annet-navn"_s);
        if (inPlace) {
            ASSERT_TRUE(::link(QFile::encodeName(env.work() + u"/borte/ut.txt"_s).constData(),
                               QFile::encodeName(env.work() + u"/annet-navn"_s).constData()) == 0);
        }
        env.messages.clear();
        const int errorsBefore = textfiles::ErrorCount();
        TextFileHandle h;
        ASSERT_EQ(textfiles::CreateTextFile(h, u"borte/ut.txt"_s), 0);
        EXPECT_EQ(textfiles::WriteTextLine(h, u"ny"_s), 0);
        ASSERT_TRUE(QDir(env.work() + u"/borte"_s).removeRecursively());
        EXPECT_EQ(textfiles::CloseTextFile(h), 3);
        EXPECT_EQ(env.messages,
                  QStringList{u"Feil under lukking av fil: borte/ut.txt  (3). Filen eller mappen "
                              u"finnes ikke."_s +
                              (inPlace ? QString() : u" Ingen ny fil er laget."_s)});
        EXPECT_EQ(textfiles::ErrorCount(), errorsBefore + 1);
    }
}

// Output to a character device goes to the device itself, as it always did.
TEST_F(TextFile, ACharacterDeviceIsWrittenAsItIs) {
    TextFileHandle h;
    ASSERT_EQ(textfiles::CreateTextFile(h, u"/dev/null"_s), 0);
    EXPECT_EQ(textfiles::WriteTextLine(h, u"borte"_s), 0);
    EXPECT_EQ(textfiles::CloseTextFile(h), 0);
    struct stat info {};
    ASSERT_EQ(::lstat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_TRUE(env.messages.isEmpty());
}

// What would stop a file being written in place stops its creation too, with the same code,
// though a new version could be put beside it: a program that runs (32) and, for an ordinary
// user, a file only its owner may write (5).
TEST_F(TextFile, CreateIsRefusedWhereAWriteInPlaceWouldBe) {
    const QString program = env.work() + u"/program"_s;
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, program));
    ::chmod(QFile::encodeName(program).constData(), 0755);
    const QByteArray before = disk(u"program"_s);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(QFile::encodeName(program).constData(), "program", "30", nullptr);
        ::_exit(127);
    }
    // Until it runs the program.
    const QString exe = u"/proc/"_s + QString::number(child) + u"/exe"_s;
    for (int i = 0; i < 500 && QFileInfo(exe).symLinkTarget() != program; ++i)
        ::usleep(10000);
    TextFileHandle h;
    EXPECT_EQ(textfiles::CreateTextFile(h, u"program"_s), 32);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(disk(u"program"_s), before);

    put(u"andres.txt"_s, "andres\r\n");
    ::chmod(QFile::encodeName(env.work() + u"/andres.txt"_s).constData(), 0644);
    if (::geteuid() != 0)
        return; // the file is the user's own
    EXPECT_TRUE(AsNormalUser(env.path(QString()), [&] {
        TextFileHandle mine;
        return Check(textfiles::CreateTextFile(mine, u"andres.txt"_s) == 5, "code 5") &&
               Check(disk(u"andres.txt"_s) == "andres\r\n", "left as it was");
    }));
}
