#include "support/testenv.h"

#include "platform/clock.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimeZone>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// The time of a log line is formatted once per second: every moment still gets the text of its own
// second, the exact start of a day only its date.
TEST(Clock, NowTextIsTheTextOfEachMoment) {
    const QDateTime noon(QDate(2011, 10, 30), QTime(12, 5, 9));
    const QDateTime midnight(QDate(2011, 10, 31), QTime(0, 0));
    const QDateTime moments[] = {
        noon,
        noon.addMSecs(999),
        noon.addMSecs(1000),
        midnight.addMSecs(-1),
        midnight,
        midnight.addMSecs(500),
        midnight,
        midnight.addMSecs(1),
        noon.toUTC(), // the same instant, read as UTC
        noon,
    };
    for (const QDateTime& when : moments) {
        SCOPED_TRACE(when.toString(Qt::ISODateWithMs).toStdString());
        const auto clock = platform::Clock().replace([when] { return when; });
        EXPECT_EQ(platform::NowText(), platform::LocalDateTimeText(when));
    }
}

TEST(Clock, NowTextFollowsTheSystemClock) {
    const auto system = platform::Clock().replace({});
    int compared = 0;
    for (int i = 0; i < 2000 && compared < 200; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const QString text = platform::NowText();
        const QDateTime after = QDateTime::currentDateTime();
        if (before.toSecsSinceEpoch() != after.toSecsSinceEpoch())
            continue; // a second began in between: either text would do
        EXPECT_EQ(text, platform::LocalDateTimeText(before));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

namespace {

struct Locale {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    bool own; // laid out without QLocale
};

// One process per environment, as the system locale reads it once: each line of the helper is the
// own text (or "-") and QLocale::system()'s.
QStringList clockTexts(const Locale& locale, const char* zone, const QStringList& moments) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& name : e.keys()) {
        if (name.startsWith(u"LC_"_s) || name == u"LANG"_s || name == u"LANGUAGE"_s)
            e.remove(name);
    }
    e.remove(u"TZ"_s);
    if (zone)
        e.insert(u"TZ"_s, QString::fromLatin1(zone));
    for (const auto& [name, value] : locale.environment)
        e.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(SAMFLYT_CLOCKTEXT), moments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The program lays out the commonest regional formats itself, which spares a run Qt's locale and
// time-zone set-up: held to QLocale::system() in each time zone, across the changes to and from
// summer time, at the very start of a day (the date alone) and in every month; any other locale,
// or one whose numbers follow another, is left to Qt.
TEST(Clock, OwnLayoutIsTheSystemLocales) {
    const Locale locales[] = {
        {"C.UTF-8", {{"LANG", "C.UTF-8"}}, true},
        {"nothing set", {}, true},
        {"POSIX", {{"LANG", "POSIX"}}, true},
        {"Bokmål", {{"LANG", "nb_NO.UTF-8"}}, true},
        {"Bokmål, short", {{"LANG", "nb"}}, true},
        {"Norwegian", {{"LANG", "no_NO.ISO-8859-1"}}, true},
        {"Nynorsk", {{"LANG", "nn_NO.UTF-8"}}, true},
        {"time and numbers Bokmål",
         {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "nb_NO.UTF-8"}, {"LC_NUMERIC", "nb_NO.UTF-8"}},
         true},
        {"LC_ALL over the rest",
         {{"LC_ALL", "nn_NO.UTF-8"}, {"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}},
         true},
        {"messages in Arabic",
         {{"LANG", "nb_NO.UTF-8"}, {"LC_MESSAGES", "ar_EG.UTF-8"}, {"LANGUAGE", "ar:en"}},
         true},
        {"time in English", {{"LANG", "nb_NO.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}}, false},
        {"numbers in Arabic", {{"LANG", "nb_NO.UTF-8"}, {"LC_NUMERIC", "ar_EG.UTF-8"}}, false},
        {"English", {{"LANG", "en_US.UTF-8"}}, false},
        {"German", {{"LANG", "de_DE.UTF-8"}}, false},
        {"a modifier", {{"LANG", "nb_NO@euro"}}, false},
    };
    const char* zones[] = {"Europe/Oslo", "America/New_York", "UTC", nullptr};
    QStringList moments;
    const auto add = [&](const QDateTime& when) {
        moments.append(QString::number(when.toMSecsSinceEpoch()));
    };
    const Qt::TimeSpec utc = Qt::UTC;
    add(QDateTime(QDate(2011, 10, 30), QTime(13, 5, 9), utc));
    add(QDateTime(QDate(1970, 1, 1), QTime(0, 0), utc));
    add(QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8), utc));
    for (int month = 1; month <= 12; ++month)
        add(QDateTime(QDate(2026, month, month), QTime(month, 2 * month, 3 * month), utc));
    for (const QDateTime& change : {QDateTime(QDate(2026, 3, 29), QTime(1, 0), utc),
                                    QDateTime(QDate(2026, 10, 25), QTime(1, 0), utc),
                                    QDateTime(QDate(2026, 3, 8), QTime(7, 0), utc),
                                    QDateTime(QDate(2026, 11, 1), QTime(6, 0), utc)}) {
        for (const int seconds : {-3601, -1, 0, 1, 3599, 3600})
            add(change.addSecs(seconds));
    }
    // The first moments of a day in each zone's reckoning.
    for (const int hour : {0, 5, 23}) {
        const QDateTime start(QDate(2026, 12, 18), QTime(hour, 0), utc);
        for (const int ms : {-1, 0, 1, 999, 1000})
            add(start.addMSecs(ms));
    }
    for (const Locale& locale : locales) {
        for (const char* zone : zones) {
            SCOPED_TRACE(std::string(locale.name) + ", TZ " + (zone ? zone : "unset"));
            const QStringList lines = clockTexts(locale, zone, moments);
            ASSERT_EQ(lines.size(), moments.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE(moments[i].toStdString());
                const QStringList texts = lines[i].split(u'\t');
                ASSERT_EQ(texts.size(), 2);
                const std::string own = texts[0].toStdString(), qt = texts[1].toStdString();
                EXPECT_FALSE(qt.empty());
                EXPECT_EQ(own, locale.own ? qt : "-");
            }
        }
    }
}
