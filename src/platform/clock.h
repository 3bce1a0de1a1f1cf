#pragma once

#include "platform/seam.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Local date and time, as the log and the settings file's stamps write them.
namespace platform {

// The clock behind NowText; tests fix it. An empty clock is the system's.
Seam<std::function<QDateTime()>>& Clock();

// Local date and time in the user's regional format: short date, a blank, long time without a
// time zone; only the date at exact midnight.
QString LocalDateTimeText(const QDateTime& when);
QString NowText();

// The same text for a moment of the system clock, laid out without Qt's locale and time-zone
// set-up when the regional format is one of the few written out here (C, Bokmål, Nynorsk);
// empty when only LocalDateTimeText can lay it out.
std::optional<QString> OwnLocalDateTimeText(qint64 msecsSinceEpoch);

} // namespace platform
