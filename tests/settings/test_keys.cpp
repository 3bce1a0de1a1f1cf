#include "support/testenv.h"

#include "settings/group.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The names in the README's table of options, which says "1 = on, missing = off" for each.
QSet<QString> readmeOptions() {
    QFile file(QStringLiteral(SAMFLYT_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(u"Options in section `[STANDARD]`"_s);
    EXPECT_GE(start, 0);
    QSet<QString> names;
    bool inTable = false;
    for (const QString& line : QStringView(text).mid(start).toString().split(u'\n')) {
        if (line.startsWith(u'|')) {
            inTable = true;
            static const QRegularExpression row(u"^\\| `([^`=]+)=1` \\|"_s);
            if (const auto m = row.match(line); m.hasMatch())
                names.insert(m.captured(1));
        } else if (inTable) {
            break;
        }
    }
    return names;
}

} // namespace

// Every on/off switch of [STANDARD] is in the README's table, and the table names no other.
TEST(KeyCatalogue, TheReadmeTableOfOptionsIsTheCataloguesSwitches) {
    QSet<QString> switches;
    for (const settings::Key* key : settings::kCatalogue) {
        if (key->type == settings::KeyType::Bool && QLatin1String(key->section) == "STANDARD"_L1)
            switches.insert(settings::KeyName(*key));
    }
    EXPECT_FALSE(switches.isEmpty());
    EXPECT_EQ(readmeOptions(), switches);
}

TEST(KeyCatalogue, EveryKeyIsDeclaredOnce) {
    QSet<QString> seen;
    for (const settings::Key* key : settings::kCatalogue) {
        const QString id = QLatin1String(key->section) + u'/' + settings::KeyName(*key);
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
}

// Every key of the catalogue is named only in its declaration: a name spelled again elsewhere in
// the program would be a second list to keep in step.
TEST(KeyCatalogue, NoKeyIsSpelledOutsideItsDeclaration) {
    QDirIterator files(QStringLiteral(SAMFLYT_SOURCE_DIR "/src"), {u"*.cpp"_s, u"*.h"_s},
                       QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(u"/settings/keys.h"_s))
            continue;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // What a comment says about a key is no second declaration.
        QByteArray text;
        for (const QByteArray& line : file.readAll().split('\n')) {
            qsizetype comment = line.indexOf("//");
            while (comment > 0 && line.at(comment - 1) != ' ')
                comment = line.indexOf("//", comment + 2);
            text += (comment < 0 ? line : line.left(comment)) + '\n';
        }
        for (const settings::Key* key : settings::kCatalogue) {
            for (const char* part : {key->name, key->section}) {
                const QByteArray stem = QByteArray(part).replace("%1", "");
                // "%1" alone, a list named by its extension, leaves nothing to look for.
                if (!stem.isEmpty() && text.contains('"' + stem + '"'))
                    found.append(path.sliced(path.indexOf(u"/src/"_s) + 1) + u": "_s +
                                 QString::fromLatin1(stem));
            }
        }
    }
    EXPECT_EQ(found, QStringList());
}

// A family's member takes the place of "%1" in the section or the key, and nothing else.
TEST(KeyCatalogue, AFamilyNamesItsMember) {
    using namespace settings;
    struct Case {
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {KeyName(key::FolderPath, u"data\\maler"_s), u"data\\maler_folder"_s},
        {KeyName(key::RecentFile, u"3"_s), u"SISTEFIL3"_s},
        {KeyName(key::LogToFile, u"x"_s), u"LogToFile"_s},
        {Group::of(section::Window, window::MainForm).section(), u"VINDU-Fletteform"_s},
        {Group::of(section::RecentFiles, u".xml"_s).section(), u".xml"_s},
        {Group::of(key::WindowLeft, u"%1"_s).section(), u"VINDU-%1"_s},
        {Group::of(key::MakerSite).section(), u"STANDARD"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(Group::of(key::WindowLeft, u"x"_s).file(), SettingsFile::Personal);
    EXPECT_EQ(Group::of(key::RecentFile, u"x"_s).file(), SettingsFile::Shared);
}

class KeyAccess : public UnitTest {};

// A key reads from its own section whichever is current, or from the group it is read through
// when it lives in a family of sections; a text key that is missing or empty reads as its
// fallback.
TEST_F(KeyAccess, ReadsFromItsSectionWithItsFallback) {
    using namespace settings;
    SelectSection(u"ANNEN"_s);
    const Group standard(SettingsFile::Shared, u"STANDARD"_s);
    EXPECT_EQ(ReadText(key::MakerSite), u"http://www.morvikan.no"_s);
    standard.writeString(u"Nettsted"_s, QString());
    EXPECT_EQ(ReadText(key::MakerSite), u"http://www.morvikan.no"_s) << "empty reads as missing";
    WriteText(key::MakerSite, u"http://eksempel.no"_s);
    EXPECT_EQ(CurrentSection(), u"ANNEN"_s);
    EXPECT_EQ(standard.readString(u"Nettsted"_s), u"http://eksempel.no"_s);
    EXPECT_EQ(ReadText(key::MakerSite), u"http://eksempel.no"_s);

    const Group list = Group::of(section::RecentFiles, u"ANNEN"_s);
    list.writeInteger(key::RecentFile, 17, u"2"_s);
    EXPECT_EQ(IniReadInteger(u"SISTEFIL2"_s), 17) << "a list key lives in its list's section";
    EXPECT_EQ(list.readInteger(key::RecentFile, u"2"_s), 17);
    EXPECT_FALSE(ReadBool(key::LogUnresolvedTokens));
}

// Between OpenUserSettings and CloseUserSettings the current section reads the personal file,
// while a group of the shared file still reads the shared one.
TEST_F(KeyAccess, AGroupReadsItsOwnFileWhicheverIsOpen) {
    using namespace settings;
    WriteText(key::MakerSite, u"http://felles.no"_s);
    OpenUserSettings();
    EXPECT_EQ(IniReadString(u"Nettsted"_s), QString()) << "the personal file is open";
    IniWriteString(u"Nettsted"_s, u"http://egen.no"_s);
    EXPECT_EQ(ReadText(key::MakerSite), u"http://felles.no"_s);
    EXPECT_EQ(Group(SettingsFile::Personal, u"STANDARD"_s).readString(u"Nettsted"_s),
              u"http://egen.no"_s);
    CloseUserSettings();
    EXPECT_EQ(IniReadString(u"Nettsted"_s), u"http://felles.no"_s);
}
