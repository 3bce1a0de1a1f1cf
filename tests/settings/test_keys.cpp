#include "support/testenv.h"

#include "settings/keys.h"
#include "settings/settingsfile.h"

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

class KeyAccess : public UnitTest {};

// A key reads from its own section whichever is current, or from the current one when it names
// none; a text key that is missing or empty reads as its fallback.
TEST_F(KeyAccess, ReadsFromItsSectionWithItsFallback) {
    using namespace settings;
    settings::SectionScope other(u"ANNEN"_s);
    EXPECT_EQ(ReadText(key::MakerSite), u"http://www.morvikan.no"_s);
    {
        settings::SectionScope standard(u"STANDARD"_s);
        IniWriteString(u"Nettsted"_s, QString());
    }
    EXPECT_EQ(ReadText(key::MakerSite), u"http://www.morvikan.no"_s) << "empty reads as missing";
    WriteText(key::MakerSite, u"http://eksempel.no"_s);
    EXPECT_EQ(CurrentSection(), u"ANNEN"_s);
    {
        settings::SectionScope standard(u"STANDARD"_s);
        EXPECT_EQ(IniReadString(u"Nettsted"_s), u"http://eksempel.no"_s);
    }
    EXPECT_EQ(ReadText(key::MakerSite), u"http://eksempel.no"_s);

    WriteInteger(key::WindowLeft, 17);
    EXPECT_EQ(IniReadInteger(u"Left"_s), 17) << "a window key lives in the current section";
    EXPECT_EQ(ReadInteger(key::WindowLeft), 17);
    EXPECT_FALSE(ReadBool(key::LogUnresolvedTokens));
}
