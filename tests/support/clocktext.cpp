// For the clock's tests: each moment given (milliseconds since the epoch) laid out in the locale
// and time zone of this process's environment, once by the program's own layout and once through
// QLocale::system(), one line each: "OWN<tab>QT", with "-" where the own layout does not apply.
// The system locale reads the environment once, so each environment needs a process of its own.
//
//     test_clocktext MS...
#include "platform/clock.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const qint64 ms = QByteArray(argv[i]).toLongLong();
        const std::optional<QString> own = platform::OwnLocalDateTimeText(ms);
        const QString qt = platform::LocalDateTimeText(QDateTime::fromMSecsSinceEpoch(ms));
        std::printf("%s\t%s\n", own ? own->toUtf8().constData() : "-", qt.toUtf8().constData());
    }
    return 0;
}
