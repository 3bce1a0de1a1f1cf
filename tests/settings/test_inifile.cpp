#include "support/faultyfile.h"
#include "support/testenv.h"

#include "platform/filelock.h"
#include "platform/names.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

template <size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

IniFile parsed(const QByteArray& content) {
    IniFile ini;
    ini.parse(content);
    return ini;
}

} // namespace

// How single lines are read: what becomes a key and its value, and what is passed over.
TEST(IniFileParse, ReadsKeysAsTheFamilyWritesThem) {
    struct Case {
        const char* what;
        QByteArray content;
        QString section;
        QString key;
        std::optional<QString> value; // nullopt: the key must be missing
    };
    const std::vector<Case> cases = {
        {"blanks, tabs and control characters are trimmed",
         bytes("\t [S] \x01\r\n \t key \t= \t value \x1F\r\n"), u"S"_s, u"key"_s, u"value"_s},
        {"blanks inside key and value stay", "[S]\nmy key =  a  b \n", u"S"_s, u"my key"_s,
         u"a  b"_s},
        {"the first equals sign splits", "[S]\nurl=a=b==c\n", u"S"_s, u"url"_s, u"a=b==c"_s},
        {"an empty value is still a key", "[S]\nk=\n", u"S"_s, u"k"_s, u""_s},
        {"section and key ignore letter case", "[standard]\nFarge=rod\n", u"STANDARD"_s, u"fARGE"_s,
         u"rod"_s},
        {"letter case beyond ASCII", "[b\xF8]\n\xC6=1\n", u"B\u00D8"_s, u"\u00E6"_s, u"1"_s},
        {"a comment is skipped", "[S]\n;k=v\n", u"S"_s, u";k"_s, std::nullopt},
        {"a comment after blanks is skipped", "[S]\n  ;k=v\n", u"S"_s, u";k"_s, std::nullopt},
        {"keys before the first section are skipped", "k=v\n[S]\n", u"S"_s, u"k"_s, std::nullopt},
        {"a line without equals sign is dropped", "[S]\nloose line\n", u"S"_s, u"loose line"_s,
         std::nullopt},
        {"a key belongs to the section opened last", "[S]\n[T]\nk=v\n", u"S"_s, u"k"_s,
         std::nullopt},
        {"CR alone ends a line", "[S]\ra=1\rb=2", u"S"_s, u"b"_s, u"2"_s},
        {"LF alone ends a line", "[S]\na=1\nb=2", u"S"_s, u"a"_s, u"1"_s},
        {"mixed line ends", "[S]\r\na=1\rb=2\nc=3", u"S"_s, u"c"_s, u"3"_s},
        {"blanks around the name inside the brackets are no part of it", "[ Spaced ]\nk=v\n",
         u"Spaced"_s, u"k"_s, u"v"_s},
        {"a bracketed line is a section even with an equals sign", "[a=b]\nk=v\n", u"a=b"_s, u"k"_s,
         u"v"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile ini = parsed(c.content);
        EXPECT_EQ(ini.contains(c.section, c.key), c.value.has_value());
        EXPECT_EQ(ini.value(c.section, c.key), c.value.value_or(QString()));
    }
}

TEST(IniFileParse, FileWithoutSectionsIsEmpty) {
    const IniFile ini = parsed("k=v\r\n; a comment\r\n\r\nloose\r\n");
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.serialize(), QByteArray());
}

// Random bytes, weighted towards the characters the reader cares about, must parse to a store
// that writes and reads back to itself.
TEST(IniFileParse, BinaryGarbageReadsAsTextLines) {
    const QByteArray structural = bytes("[]=; \t\r\n\0aA\xEF\xBB\xBF\xFF\xFE\xF8\xD8\x80");
    std::mt19937 random(20111030);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> pick(0, int(structural.size()) - 1);
    const QByteArray prefixes[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (int round = 0; round < 200; ++round) {
        QByteArray garbage = prefixes[round % 4];
        const int length = round * 7;
        for (int i = 0; i < length; ++i)
            garbage += char(round % 3 == 0 ? anyByte(random) : structural[pick(random)]);
        SCOPED_TRACE(garbage.toHex().toStdString());
        const QByteArray once = parsed(garbage).serialize();
        EXPECT_EQ(parsed(once).serialize(), once);
    }
}

// A byte-order mark inside the file reads the same way before and after a save: kept as a
// character inside a value, dropped at the edges of a line like a blank, and never lost between
// two raw bytes, which written side by side would make a letter of them.
TEST(IniFileParse, ByteOrderMarksInsideTheFileReadTheSameAfterASave) {
    const QString cut = platform::DecodeName("\xC3") + u'\uFEFF' + platform::DecodeName("\xA3");
    const QByteArray findingSection = "\xEF\xBB\xBF[\xB0\xEF\xBB\xBF[S]";
    const QByteArray findingValue = "/\x8Dmp\xFF/\xC5\x82\xC3\xEF\xBB\xBF" +
                                    QByteArray(12, '\xA3') + "][" + QByteArray(6, '\xA3') +
                                    "\x83\xA3\xA3\xA3\xF1\xF1\xF1]";
    ASSERT_EQ(findingSection + "\r=" + findingValue,
              QByteArray::fromBase64(
                  "77u/W7Dvu79bU10NPS+NbXD/L8WCw++7v6Ojo6Ojo6Ojo6Ojo11bo6Ojo6Ojg6Ojo/Hx8V0="));
    struct Case {
        const char* what;
        QByteArray content;
        QString section;
        QString key;
        QString value;
        QByteArray written;
    };
    const std::vector<Case> cases = {
        {"the mark written twice", bytes("\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nk=v\r\n"), u"S"_s, u"k"_s,
         u"v"_s, bytes("\xEF\xBB\xBF[S]\r\nk=v\r\n\r\n")},
        {"two files joined", bytes("\xEF\xBB\xBF[S]\r\nk=v\r\n\xEF\xBB\xBF[T]\r\nk=w\r\n"), u"T"_s,
         u"k"_s, u"w"_s, bytes("\xEF\xBB\xBF[S]\r\nk=v\r\n\r\n[T]\r\nk=w\r\n\r\n")},
        {"at the edges of key and value",
         bytes("\xEF\xBB\xBF[S]\r\nk\xEF\xBB\xBF=\xEF\xBB\xBFv\r\n"), u"S"_s, u"k"_s, u"v"_s,
         bytes("\xEF\xBB\xBF[S]\r\nk=v\r\n\r\n")},
        {"inside a value",
         bytes("\xEF\xBB\xBF[S]\r\nk=a\xEF\xBB\xBF"
               "b\r\n"),
         u"S"_s, u"k"_s, u"a\uFEFFb"_s,
         bytes("\xEF\xBB\xBF[S]\r\nk=a\xEF\xBB\xBF"
               "b\r\n\r\n")},
        {"between the halves of a cut letter",
         bytes("\xEF\xBB\xBF[S]\r\nk=\xC3\xEF\xBB\xBF\xA3\r\n"), u"S"_s, u"k"_s, cut,
         bytes("\xEF\xBB\xBF[S]\r\nk=\xC3\xEF\xBB\xBF\xA3\r\n\r\n")},
        {"in UTF-16", "\xFF\xFE" + Utf16Bytes(u"\uFEFF[S]\r\nk=a\uFEFFb\uFEFF\r\n"_s, false),
         u"S"_s, u"k"_s, u"a\uFEFFb"_s,
         "\xFF\xFE" + Utf16Bytes(u"[S]\r\nk=a\uFEFFb\r\n\r\n"_s, false)},
        // What the settings fuzzer found: a mark right after a cut letter, among bytes that are no
        // UTF-8 at all, in a section that a mark inside its brackets does not end.
        {"the fuzzer's finding", findingSection + "\r=" + findingValue,
         platform::DecodeName("\xB0\xEF\xBB\xBF[S"), QString(), platform::DecodeName(findingValue),
         findingSection + "\r\n=" + findingValue + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile first = parsed(c.content);
        EXPECT_EQ(first.value(c.section, c.key), c.value);
        const QByteArray written = first.serialize();
        EXPECT_EQ(written, c.written);
        const IniFile second = parsed(written);
        EXPECT_EQ(second.value(c.section, c.key), c.value) << "read again after a save";
        EXPECT_EQ(second.serialize(), written) << "a second save writes the same bytes";
    }
}

// A UTF-16 file may hold a surrogate without its other half. Written back in UTF-16 it would
// survive, but a file that must turn UTF-8 (a name's raw byte in it) would write one in the range
// that carries raw bytes as that byte, where two of them make a letter.
TEST(IniFileParse, LoneSurrogatesOfUtf16ReadTheSameAfterASave) {
    const QString fffd(1, QChar::ReplacementCharacter);
    struct Case {
        const char* what;
        QString value;    // as the file holds it
        QString expected; // as it reads
    };
    const std::vector<Case> cases = {
        {"two that carry raw bytes", u"a"_s + QChar(0xDCC3) + QChar(0xDCA3), u"a"_s + fffd + fffd},
        {"a low one", QChar(0xDC12) + u"b"_s, fffd + u"b"_s},
        {"a high one last", u"c"_s + QChar(0xD800), u"c"_s + fffd},
        {"a high one before a letter", QChar(0xDBFF) + u"d"_s, fffd + u"d"_s},
        {"a pair is one character", u"\U0001F600"_s, u"\U0001F600"_s},
    };
    for (const bool bigEndian : {false, true}) {
        const QByteArray mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
            const IniFile first =
                parsed(mark + Utf16Bytes(u"[S]\r\nk="_s + c.value + u"\r\n"_s, bigEndian));
            EXPECT_EQ(first.value(u"S"_s, u"k"_s), c.expected);
            // Saved as read, and saved with a name's raw byte added, which turns the file UTF-8.
            const IniFile withName = [&first] {
                IniFile ini = first;
                ini.setValue(u"S"_s, u"sti"_s, platform::DecodeName("/home/Bj\xF8rg"));
                return ini;
            }();
            for (const IniFile* ini : {&first, &withName}) {
                const QByteArray written = ini->serialize();
                const IniFile second = parsed(written);
                EXPECT_EQ(second.value(u"S"_s, u"k"_s), c.expected) << "read again after a save";
                EXPECT_EQ(second.serialize(), written) << "a second save writes the same bytes";
            }
        }
    }
    // What the settings fuzzer found: two of them among other units that are no text.
    const QByteArray finding = QByteArray::fromBase64(
        "//5bALP/AAAAu79bQ10Kc3TFALP/AP///////wAAAAAAAAAAAAD/////////////////////////DgAAAAAAAAD/"
        "WypTXQ1pYgA9//////8J//////8AAACXJADcEgDc3Nzc3NzcXQANAAAAAA0AAAAAAAAAAA0AAAoAAAoAawA9AD0A"
        "AAoAAF0AAAAAAF0AAAASAA==");
    const IniFile first = parsed(finding);
    const QByteArray written = first.serialize();
    const IniFile second = parsed(written);
    EXPECT_EQ(second.serialize(), written);
    ASSERT_EQ(second.sections(), first.sections());
    for (const QString& section : first.sections()) {
        ASSERT_EQ(second.keys(section), first.keys(section));
        for (const QString& key : first.keys(section))
            EXPECT_EQ(second.value(section, key), first.value(section, key));
    }
}

TEST(IniFileWrite, SerializesSectionsAndKeysInFirstWrittenOrder) {
    IniFile ini;
    ini.setValue(u"Beta"_s, u"b2"_s, u"2"_s);
    ini.setValue(u"alpha"_s, u"a"_s, u"1"_s);
    ini.setValue(u"BETA"_s, u"B1"_s, u"x"_s);
    ini.setValue(u"beta"_s, u"B2"_s, u"two"_s);
    EXPECT_EQ(ini.serialize(), bytes("[Beta]\r\nb2=two\r\nB1=x\r\n\r\n[alpha]\r\na=1\r\n\r\n"));
    EXPECT_EQ(ini.sections(), QStringList({u"Beta"_s, u"alpha"_s}));
    EXPECT_EQ(ini.keys(u"BETA"_s), QStringList({u"b2"_s, u"B1"_s}));
}

TEST(IniFileWrite, RoundTripKeepsSectionsAndKeysButNotComments) {
    IniFile ini;
    ini.parse("; written by hand\r\n"
              "orphan=1\r\n"
              "[standard]\r\n"
              "  Farge = rod  \r\n"
              "\r\n"
              "; old setting\r\n"
              "not a key\r\n"
              "[Empty]\r\n"
              "[STANDARD]\r\n"
              "Storrelse=12\r\n");
    ini.setValue(u"Standard"_s, u"FARGE"_s, u"bla"_s);
    ini.setValue(u"Ny"_s, u"k"_s, u"v"_s);
    EXPECT_EQ(ini.serialize(), bytes("[standard]\r\nFarge=bla\r\nStorrelse=12\r\n\r\n"
                                     "[Empty]\r\n\r\n"
                                     "[Ny]\r\nk=v\r\n\r\n"));
}

// Older programs of the family leave duplicate keys behind; the first one counts and both stay.
TEST(IniFileWrite, DuplicateKeysKeepTheirPlaces) {
    IniFile ini;
    ini.parse("[S]\nk=first\nK=second\n[s]\nk=third\nnew=x\n");
    EXPECT_EQ(ini.value(u"S"_s, u"k"_s), u"first"_s);
    EXPECT_EQ(ini.sections(), QStringList({u"S"_s}));
    EXPECT_EQ(ini.keys(u"S"_s), QStringList({u"k"_s, u"new"_s}));
    ini.setValue(u"s"_s, u"K"_s, u"changed"_s);
    EXPECT_EQ(ini.value(u"S"_s, u"K"_s), u"changed"_s);
    EXPECT_EQ(ini.serialize(), bytes("[S]\r\nk=changed\r\nK=second\r\nk=third\r\nnew=x\r\n\r\n"));
}

// A store is Windows-1252 without a mark, unless that would lose a character: a path such as
// /tmp/łódź must lead to its folder at the next start.
// Long sections are looked up by a hash, short ones by a scan: both answer alike, a repeated key
// by its first entry.
TEST(IniFileParse, LongAndShortSectionsFindTheSameKeys) {
    for (const int keys : {3, 15, 16, 17, 40}) {
        SCOPED_TRACE(keys);
        QByteArray text = "[S]\r\n";
        for (int i = 0; i < keys; ++i)
            text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
        text += "KEY0=repeat\r\nkey1=repeat\r\n";
        IniFile ini = parsed(text);
        EXPECT_EQ(ini.value(u"s"_s, u"kEy0"_s), u"0"_s);
        EXPECT_EQ(ini.value(u"S"_s, u"KEY"_s + QString::number(keys - 1)),
                  QString::number(keys - 1));
        EXPECT_FALSE(ini.contains(u"S"_s, u"Key"_s + QString::number(keys)));
        EXPECT_EQ(ini.keys(u"S"_s).size(), keys);
        ini.setValue(u"S"_s, u"key1"_s, u"ny"_s);
        ini.setValue(u"S"_s, u"Ekstra"_s, u"e"_s);
        EXPECT_EQ(ini.value(u"S"_s, u"KEY1"_s), u"ny"_s);
        EXPECT_EQ(ini.value(u"S"_s, u"ekstra"_s), u"e"_s);
        EXPECT_TRUE(ini.serialize().contains("\r\nkey1=repeat\r\n")) << "the repeat is kept";
    }
}

TEST(IniFileWrite, NewStoreIsWindows1252UnlessItHoldsWhatTheCodePageLacks) {
    IniFile ini;
    ini.setValue(u"S"_s, u"k"_s, u"\u00F8\u20AC"_s); // ø €
    EXPECT_EQ(ini.serialize(), bytes("[S]\r\nk=\xF8\x80\r\n\r\n"));
    ini.setValue(u"S"_s, u"sti"_s, u"/tmp/\u0142\u00F3d\u017A"_s); // ł and ź are not in it
    EXPECT_EQ(ini.serialize(),
              "\xEF\xBB\xBF" +
                  u"[S]\r\nk=\u00F8\u20AC\r\nsti=/tmp/\u0142\u00F3d\u017A\r\n\r\n"_s.toUtf8());
    IniFile back;
    back.parse(ini.serialize());
    EXPECT_EQ(back.value(u"S"_s, u"sti"_s), u"/tmp/\u0142\u00F3d\u017A"_s);
}

// "[ STANDARD ]" written by hand is the section STANDARD: one section, written back plainly.
TEST(IniFileWrite, PaddedSectionNamesAreTheSameSection) {
    IniFile ini;
    ini.parse("[ STANDARD ]\r\nLogToFile=1\r\n[standard]\r\nVerboseLogging=1\r\n");
    EXPECT_EQ(ini.sections(), QStringList{u"STANDARD"_s});
    EXPECT_EQ(ini.value(u"STANDARD"_s, u"LogToFile"_s), u"1"_s);
    EXPECT_EQ(ini.serialize(), bytes("[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n\r\n"));
}

class IniFileDisk : public UnitTest {
protected:
    QString folder() const { return env.path(u"ini"_s); }
    QString file() const { return folder() + u"/test.ini"_s; }
    QByteArray content() const { return env.read(u"ini/test.ini"_s); }
    void writeFile(const QByteArray& bytes) const { env.write(u"ini/test.ini"_s, bytes); }
    // But the lock file, which stays for every run to meet at.
    QStringList folderEntries() const {
        QStringList names =
            QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QLatin1String(platform::kLockFileName));
        return names;
    }
};

// A file is written back in the encoding it was read in.
TEST_F(IniFileDisk, KeepsTheEncodingOfTheFileItRead) {
    const QString text = u"[S]\r\nk=bl\u00E5\r\n\r\n"_s;
    const QString added = u"[S]\r\nk=bl\u00E5\r\nn=\u00F8\u20AC\u03C9\r\n\r\n"_s;
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), "\xEF\xBB\xBF" + added.toUtf8()},
        {"UTF-16 LE with mark", "\xFF\xFE" + Utf16Bytes(text, false),
         "\xFF\xFE" + Utf16Bytes(added, false)},
        {"UTF-16 BE with mark", "\xFE\xFF" + Utf16Bytes(text, true),
         "\xFE\xFF" + Utf16Bytes(added, true)},
        {"Windows-1252, which cannot hold the new value", "[S]\r\nk=bl\xE5\r\n\r\n",
         "\xEF\xBB\xBF" + added.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.before);
        IniFile ini;
        ASSERT_TRUE(ini.load(file()));
        EXPECT_EQ(ini.value(u"S"_s, u"K"_s), u"bl\u00E5"_s);
        ini.setValue(u"S"_s, u"n"_s, u"\u00F8\u20AC\u03C9"_s);
        ASSERT_TRUE(ini.save(file()));
        EXPECT_EQ(content(), c.after);
    }
}

TEST_F(IniFileDisk, MissingFileGivesAFreshStore) {
    writeFile("\xEF\xBB\xBF[S]\r\nk=v\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    QString error;
    EXPECT_TRUE(ini.load(folder() + u"/none.ini"_s, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.setValue(u"S"_s, u"k"_s, u"v"_s);
    EXPECT_EQ(ini.serialize(), bytes("[S]\r\nk=v\r\n\r\n")); // no mark left from the old file
}

TEST_F(IniFileDisk, UnreadableFileFailsWithReasonAndEmptyStore) {
    writeFile("[S]\r\nk=v\r\n");
    env.mkdir(u"ini/folder.ini"_s);
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    QString error;
    EXPECT_FALSE(ini.load(folder() + u"/folder.ini"_s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(ini.load(folder() + u"/folder.ini"_s)); // no place for the reason is fine too
}

TEST_F(IniFileDisk, SaveKeepsThePermissionBits) {
    writeFile("[S]\r\nk=old\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(file()).constData(), 0604), 0);
    IniFile ini;
    ini.setValue(u"S"_s, u"k"_s, u"new"_s);
    ASSERT_TRUE(ini.save(file()));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(content(), bytes("[S]\r\nk=new\r\n\r\n"));
    EXPECT_EQ(folderEntries(), QStringList({u"test.ini"_s}));
}

TEST_F(IniFileDisk, SaveFailsWhereNoFileCanBeWritten) {
    env.mkdir(u"ini/folder.ini/inside"_s);
    struct Case {
        const char* what;
        QString path;
    };
    const std::vector<Case> cases = {
        {"missing folder", folder() + u"/missing/test.ini"_s},
        {"a folder in the file's place", folder() + u"/folder.ini"_s},
    };
    IniFile ini;
    ini.setValue(u"S"_s, u"k"_s, u"v"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(ini.save(c.path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(folderEntries(), QStringList({u"folder.ini"_s}));
    EXPECT_TRUE(QDir(folder() + u"/folder.ini/inside"_s).exists());
}

// A disk that fills up on the way, early or late, in a small store and a large one: the old file
// stays as it was and nothing is left beside it.
TEST_F(IniFileDisk, FailedWriteLeavesTheOldFileUnchanged) {
    struct Case {
        const char* what;
        qsizetype failsAfter;
        int keys;
    };
    const std::vector<Case> cases = {
        {"small store, at once", 0, 60},
        {"small store, half way", 1024, 60},
        {"large store, near the end", 80000, 2000},
    };
    const QByteArray old = bytes("\xEF\xBB\xBF[S]\r\nk=old\r\n; kept by hand\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(old);
        IniFile ini;
        ASSERT_TRUE(ini.load(file()));
        for (int i = 0; i < c.keys; ++i)
            ini.setValue(u"S"_s, u"key"_s + QString::number(i), QString(40, u'x'));
        bool saved = true;
        QString error;
        {
            FaultyFile full(file(), {.writeFailsAfter = c.failsAfter, .error = ENOSPC});
            saved = ini.save(file(), &error);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, u"Disken er full"_s);
        EXPECT_EQ(content(), old);
        EXPECT_EQ(folderEntries(), QStringList({u"test.ini"_s})); // no temporary file left behind
    }
}

namespace {
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

// Every real save replaces the file (a new inode); one that would write the same bytes is skipped,
// so a program that changed nothing does not flush the disk at its end.
TEST_F(IniFileDisk, AnUnchangedStoreIsNotWrittenAgain) {
    writeFile("; kommentar\r\n[S]\r\nk=1\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    ASSERT_TRUE(ini.save(file())); // the comment goes: the file changes
    const ino_t first = inodeOf(file());
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(inodeOf(file()), first);
    ini.setValue(u"S"_s, u"k"_s, u"1"_s); // the same value again
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(inodeOf(file()), first);

    ini.setValue(u"S"_s, u"k"_s, u"2"_s);
    ASSERT_TRUE(ini.save(file()));
    EXPECT_NE(inodeOf(file()), first);
    EXPECT_EQ(content(), bytes("[S]\r\nk=2\r\n\r\n"));

    // A file removed behind the store's back stays removed when the store has nothing new for
    // it, and the store holds what the file holds: nothing. Another path is written.
    QFile::remove(file());
    ASSERT_TRUE(ini.save(file()));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(ini.sections().isEmpty());
    ASSERT_TRUE(ini.save(folder() + u"/annen.ini"_s));
    EXPECT_TRUE(QFile::exists(folder() + u"/annen.ini"_s));
}

// A save that has nothing new for a file nobody wrote since neither takes the lock nor opens the
// file. A file written since, even in place with its size kept, is read and merged.
TEST_F(IniFileDisk, ASaveWithNothingNewTouchesNoFile) {
    writeFile("[S]\r\nk=1\r\n\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    int opened = 0;
    auto calls = platform::FileSystem().get();
    calls.open = [&opened, real = calls.open](const char* path, int flags, mode_t mode) {
        ++opened;
        return real(path, flags, mode);
    };
    const auto countingFiles = platform::FileSystem().replace(calls); // the lock's opens too
    ini.setValue(u"S"_s, u"k"_s, u"1"_s);                             // what the file holds already
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(opened, 0);

    // A sibling writes the file in place: same inode, same size, other times.
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.write("[S]\r\nk=2\r\n\r\n") > 0);
    }
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file()).constData(), past, 0), 0);
    ini.setValue(u"S"_s, u"x"_s, u"3"_s);
    ASSERT_TRUE(ini.save(file()));
    EXPECT_GT(opened, 0);
    EXPECT_EQ(content(), bytes("[S]\r\nk=2\r\nx=3\r\n\r\n"));
}

// Another program of the family writes the file while this store holds its copy: a save keeps
// what the other one wrote and puts only this store's own writes on top, by the order rules of the
// file (a key keeps its place, a new key ends its section, a new section ends the file).
TEST_F(IniFileDisk, ASaveKeepsWhatASiblingWroteMeanwhile) {
    writeFile("[INI_SELF]\r\nMODIFIED_USER=KARI\r\n\r\n[FOLDERS]\r\ndata_folder=/d/\r\n\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    ini.setValue(u"ini_self"_s, u"modified_user"_s, u"OLA"_s);
    ini.setValue(u"FOLDERS"_s, u"tmp_folder"_s, u"/t/"_s);
    ini.setValue(u".flettemal"_s, u"SISTEFIL1"_s, u"/a.flettemal"_s);
    // Meanwhile: a sibling stamps the file, moves a folder, adds its own section and a key to ours.
    writeFile("; a sibling's comment\r\n"
              "[INI_SELF]\r\nMODIFIED_USER=PER\r\nMODIFIED_PROGRAM=/regnskap\r\n\r\n"
              "[FOLDERS]\r\ndata_folder=/ny/\r\nlog_folder=/l/\r\n\r\n"
              "[.xml]\r\nSISTEFIL1=/b.xml\r\n\r\n");
    ASSERT_TRUE(ini.save(file()));
    const QByteArray expected =
        "[INI_SELF]\r\nMODIFIED_USER=OLA\r\nMODIFIED_PROGRAM=/regnskap\r\n\r\n"
        "[FOLDERS]\r\ndata_folder=/ny/\r\nlog_folder=/l/\r\ntmp_folder=/t/\r\n"
        "\r\n"
        "[.xml]\r\nSISTEFIL1=/b.xml\r\n\r\n"
        "[.flettemal]\r\nSISTEFIL1=/a.flettemal\r\n\r\n";
    EXPECT_EQ(content(), expected);
    // The store now holds what the file holds, and nothing counts as written any more: a later
    // change by the sibling to a key written here before stays.
    EXPECT_EQ(ini.value(u".xml"_s, u"SISTEFIL1"_s), u"/b.xml"_s);
    EXPECT_FALSE(ini.hasChanges());
    writeFile(QByteArray(expected).replace("OLA", "PER"));
    ini.setValue(u"FOLDERS"_s, u"tmp_folder"_s, u"/t2/"_s);
    ASSERT_TRUE(ini.save(file()));
    EXPECT_TRUE(content().contains("MODIFIED_USER=PER\r\n"));
    EXPECT_TRUE(content().contains("tmp_folder=/t2/\r\n"));
}

// Writing the value a key already had is still a write: the file may hold another by now, and
// a run's stamp must land.
TEST_F(IniFileDisk, AValueWrittenAgainStillLands) {
    writeFile("[INI_SELF]\r\nMODIFIED_TIME=1\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    ini.setValue(u"INI_SELF"_s, u"MODIFIED_TIME"_s, u"1"_s);
    EXPECT_TRUE(ini.hasChanges());
    writeFile("[INI_SELF]\r\nMODIFIED_TIME=2\r\n");
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(content(), bytes("[INI_SELF]\r\nMODIFIED_TIME=1\r\n\r\n"));
}

// A sibling that emptied the file, left only a comment or keys outside any section, or removed
// it, while this store held its copy: the save writes only what this store changed, and what the
// sibling removed stays removed, a later save without changes included.
TEST_F(IniFileDisk, WhatASiblingRemovedStaysRemoved) {
    const QByteArray before =
        bytes("[STANDARD]\r\nLogToFile=1\r\n\r\n[FOLDERS]\r\ndata_folder=/d/\r\n\r\n");
    const QByteArray ours = bytes("[STANDARD]\r\nFarge=gul\r\n\r\n");
    struct Case {
        const char* what;
        std::optional<QByteArray> sibling; // none: the file removed
        QByteArray after;
    };
    const std::vector<Case> cases = {
        {"emptied", QByteArray(""), ours},
        {"only a comment left", QByteArray("; tom\r\n"), ours},
        {"keys outside any section", QByteArray("LogToFile=1\r\ndata_folder=/d/\r\n"), ours},
        {"a merge result written over it", QByteArray("Til: Bj\xF8rg\r\nkr 747,00\r\n"), ours},
        {"removed", std::nullopt, ours},
        {"a key and a section removed", bytes("[STANDARD]\r\nVerbose=1\r\n\r\n"),
         bytes("[STANDARD]\r\nVerbose=1\r\nFarge=gul\r\n\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(before);
        IniFile ini;
        ASSERT_TRUE(ini.load(file()));
        ini.setValue(u"STANDARD"_s, u"Farge"_s, u"gul"_s);
        if (c.sibling)
            writeFile(*c.sibling);
        else
            ASSERT_TRUE(QFile::remove(file()));
        ASSERT_TRUE(ini.save(file()));
        EXPECT_EQ(content(), c.after);
        EXPECT_EQ(ini.value(u"FOLDERS"_s, u"data_folder"_s), QString());
        ASSERT_TRUE(ini.save(file()));
        EXPECT_EQ(content(), c.after);
    }
}

// Keys and sections removed here are removed from the file as the sibling left it; its other
// keys and sections stay. A section removed and written again holds only what was written since.
TEST_F(IniFileDisk, RemovalsHereAreReplayedOnTheFile) {
    writeFile("[A]\r\nk=1\r\nx=1\r\n\r\n[B]\r\nb=1\r\n\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    EXPECT_TRUE(ini.removeKey(u"a"_s, u"K"_s));
    EXPECT_TRUE(ini.removeSection(u"b"_s));
    EXPECT_FALSE(ini.removeKey(u"A"_s, u"k"_s));
    EXPECT_FALSE(ini.removeSection(u"C"_s));
    EXPECT_TRUE(ini.hasChanges());
    writeFile("[A]\r\nk=2\r\nx=1\r\nk=3\r\ny=2\r\n\r\n[B]\r\nb=1\r\nc=2\r\n\r\n"
              "[D]\r\nd=1\r\n\r\n");
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(content(), bytes("[A]\r\nx=1\r\ny=2\r\n\r\n[D]\r\nd=1\r\n\r\n"));
    EXPECT_EQ(ini.value(u"A"_s, u"y"_s), u"2"_s);

    ini.removeSection(u"A"_s);
    ini.setValue(u"A"_s, u"n"_s, u"1"_s);
    writeFile("[A]\r\nx=1\r\ny=2\r\nz=3\r\n\r\n[D]\r\nd=1\r\n\r\n");
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(content(), bytes("[D]\r\nd=1\r\n\r\n[A]\r\nn=1\r\n\r\n"));
}

// The file a store writes is the one it read, through every link; a store that read another
// file, or none, writes itself whole.
TEST_F(IniFileDisk, AStoreThatDidNotReadTheFileWritesItselfWhole) {
    writeFile("[S]\r\nold=1\r\n");
    IniFile ini;
    ini.setValue(u"S"_s, u"new"_s, u"2"_s);
    ASSERT_TRUE(ini.save(file()));
    EXPECT_EQ(content(), bytes("[S]\r\nnew=2\r\n\r\n"));
}

// A name's byte that is no valid UTF-8 (a folder /home/Bj\xF8rg) goes into the file as that
// byte, in UTF-8 with a mark, whatever the file was before; read back it is the same name. A
// store without such bytes keeps its encoding.
TEST_F(IniFileDisk, RawBytesOfANameRoundTripByteForByte) {
    const QString name = platform::DecodeName("/home/Bj\xF8rg/Morvikan/tmp/");
    ASSERT_EQ(platform::EncodeName(name), QByteArray("/home/Bj\xF8rg/Morvikan/tmp/"));
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    const std::vector<Case> cases = {
        {"new file", QByteArray(),
         bytes("\xEF\xBB\xBF[FOLDERS]\r\ntmp_folder=/home/Bj\xF8rg/Morvikan/tmp/\r\n\r\n")},
        {"Windows-1252", bytes("[FOLDERS]\r\nx=bl\xE5\r\n"),
         bytes("\xEF\xBB\xBF[FOLDERS]\r\nx=bl\xC3\xA5\r\ntmp_folder=/home/Bj\xF8rg/Morvikan/tmp/"
               "\r\n\r\n")},
        {"UTF-8 with mark", bytes("\xEF\xBB\xBF[FOLDERS]\r\nx=bl\xC3\xA5\r\n"),
         bytes("\xEF\xBB\xBF[FOLDERS]\r\nx=bl\xC3\xA5\r\ntmp_folder=/home/Bj\xF8rg/Morvikan/tmp/"
               "\r\n\r\n")},
        {"UTF-16 with mark", "\xFF\xFE" + Utf16Bytes(u"[FOLDERS]\r\nx=bl\u00E5\r\n"_s, false),
         bytes("\xEF\xBB\xBF[FOLDERS]\r\nx=bl\xC3\xA5\r\ntmp_folder=/home/Bj\xF8rg/Morvikan/tmp/"
               "\r\n\r\n")},
    };
    env.mkdir(u"ini"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file());
        if (!c.before.isNull())
            writeFile(c.before);
        IniFile ini;
        ASSERT_TRUE(ini.load(file()));
        ini.setValue(u"FOLDERS"_s, u"tmp_folder"_s, name);
        ASSERT_TRUE(ini.save(file()));
        EXPECT_EQ(content(), c.after);
        IniFile back;
        ASSERT_TRUE(back.load(file()));
        EXPECT_EQ(back.value(u"FOLDERS"_s, u"tmp_folder"_s), name);
        ASSERT_TRUE(back.save(file()));
        EXPECT_EQ(content(), c.after) << "written back unchanged";
    }
}
