#include "support/testenv.h"

#include "platform/clock.h"

#include <QTimeZone>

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
