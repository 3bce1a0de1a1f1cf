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

// A log line costs a time, and a merge audit may log a million of them in a second: the text is
// formatted once per second and reused. It depends on nothing but the second, except in the one
// second of the day whose very start reads as the date alone; that second is never reused.
QString NowText() {
    struct Second {
        qint64 key = -1; // the real clock's second since the epoch; -1: none, or the test clock's
        QDate date;      // the test clock's second, local or UTC as it gives it
        QTime time;
        QString text;
    };
    static Second last;
    const auto cut = [](QTime t) { return QTime(t.hour(), t.minute(), t.second()); };
    const auto remember = [&](qint64 key, const QDateTime& when) {
        const QString text = LocalDateTimeText(when);
        if (cut(when.time()) == QTime(0, 0))
            last = {};
        else
            last = {key, when.date(), cut(when.time()), text};
        return text;
    };
    if (Clock()) {
        const QDateTime when = Clock()();
        if (last.key == -1 && !last.text.isEmpty() && last.date == when.date() &&
            last.time == cut(when.time()))
            return last.text;
        return remember(-1, when);
    }
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (last.key >= 0 && last.key == ms / 1000)
        return last.text;
    return remember(ms / 1000, QDateTime::fromMSecsSinceEpoch(ms));
}

} // namespace platform
