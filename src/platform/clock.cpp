#include "clock.h"

#include <QLocale>

#include <algorithm>
#include <ctime>
#include <string_view>
#include <utility>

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

// The regional formats written out here, each as QLocale lays it out (short date, then the long
// time without its zone): C "d MMM yyyy HH:mm:ss", Bokmål "dd.MM.yyyy HH:mm:ss", Nynorsk
// "dd.MM.yyyy 'kl'. HH:mm:ss". Setting up QLocale::system() and Qt's local time costs a small
// merge a twentieth of its run, for a text these few lines give.
enum class Layout { Qt, C, Bokmaal, Nynorsk };

// A locale as the environment names it ("nb_NO.UTF-8"): the part before the code set says which.
// A modifier ("@euro") may name a variant, so such a name is left to Qt.
Layout layoutOf(QByteArrayView name) {
    if (name.contains('@'))
        return Layout::Qt;
    const qsizetype dot = name.indexOf('.');
    const QByteArrayView locale = dot < 0 ? name : name.first(dot);
    static constexpr std::pair<std::string_view, Layout> known[] = {
        {"C", Layout::C},           {"POSIX", Layout::C},      {"nb", Layout::Bokmaal},
        {"nb_NO", Layout::Bokmaal}, {"no", Layout::Bokmaal},   {"no_NO", Layout::Bokmaal},
        {"nn", Layout::Nynorsk},    {"nn_NO", Layout::Nynorsk}};
    for (const auto& [known_name, layout] : known) {
        if (locale == QByteArrayView(known_name.data(), qsizetype(known_name.size())))
            return layout;
    }
    return Layout::Qt;
}

// The system locale takes the time's format from LC_ALL, else LC_TIME, else LANG, else "C", and
// its digits the same way from LC_NUMERIC. Every layout here writes ASCII digits, so the numbers'
// locale needs only to be one of them too.
Layout systemLayout() {
    const QByteArray all = qgetenv("LC_ALL");
    const QByteArray lang = qgetenv("LANG");
    const auto category = [&](const char* variable) {
        if (!all.isEmpty())
            return all;
        const QByteArray own = qgetenv(variable);
        if (!own.isEmpty())
            return own;
        return lang.isEmpty() ? QByteArray("C") : lang;
    };
    const Layout time = layoutOf(category("LC_TIME"));
    return layoutOf(category("LC_NUMERIC")) == Layout::Qt ? Layout::Qt : time;
}

struct OwnText {
    QString text;
    bool firstSecondOfDay = false;
};

std::optional<OwnText> ownText(qint64 ms) {
    // Read once, as the system locale reads the environment once.
    static const Layout layout = systemLayout();
    if (layout == Layout::Qt || ms < 0)
        return std::nullopt;
    const std::time_t seconds = ms / 1000;
    std::tm t{};
    tzset(); // as Qt does before each local time, so that a changed zone is seen
    if (!localtime_r(&seconds, &t))
        return std::nullopt;
    const int year = t.tm_year + 1900;
    if (year < 1 || year > 9999 || t.tm_sec > 59) // beyond four digits, or a leap second
        return std::nullopt;
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    char* end = text;
    const auto put = [&end](std::string_view part) {
        end = std::copy(part.begin(), part.end(), end);
    };
    const auto digits = [&end](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            end[i] = char('0' + value % 10);
        end += width;
    };
    if (layout == Layout::C) {
        digits(t.tm_mday, t.tm_mday < 10 ? 1 : 2);
        put(" ");
        put(months[t.tm_mon]);
        put(" ");
    } else {
        digits(t.tm_mday, 2);
        put(".");
        digits(t.tm_mon + 1, 2);
        put(".");
    }
    digits(year, 4);
    const bool firstSecond = t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0;
    if (!firstSecond || ms % 1000 != 0) {
        put(layout == Layout::Nynorsk ? " kl. " : " ");
        digits(t.tm_hour, 2);
        put(":");
        digits(t.tm_min, 2);
        put(":");
        digits(t.tm_sec, 2);
    }
    return OwnText{QString::fromLatin1(text, end - text), firstSecond};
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

std::optional<QString> OwnLocalDateTimeText(qint64 msecsSinceEpoch) {
    if (std::optional<OwnText> own = ownText(msecsSinceEpoch))
        return std::move(own->text);
    return std::nullopt;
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
    if (std::optional<OwnText> own = ownText(ms)) {
        if (own->firstSecondOfDay)
            last = {};
        else
            last = {ms / 1000, {}, {}, own->text};
        return own->text;
    }
    return remember(ms / 1000, QDateTime::fromMSecsSinceEpoch(ms));
}

} // namespace platform
