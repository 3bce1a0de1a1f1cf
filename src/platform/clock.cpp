#include "clock.h"

#include <QLocale>

namespace platform {
namespace {

// The long time format without its time-zone field and without quoted literals around it.
QString longTimeFormatWithoutZone() {
    const QString fmt = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : fmt) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out.append(c);
    }
    return out.trimmed();
}

} // namespace

Seam<std::function<QDateTime()>>& Clock() {
    static Seam<std::function<QDateTime()>> seam;
    return seam;
}

QString LocalDateTimeText(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), longTimeFormatWithoutZone());
}

QString NowText() {
    return LocalDateTimeText(Clock() ? Clock()() : QDateTime::currentDateTime());
}

} // namespace platform
