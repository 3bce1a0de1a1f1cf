/*
 * Turns a number and a spreadsheet format code such as "#,##0.00" into the text a cell shows. The
 * constructor splits the code, parseSection makes the tokens of each piece, and planNumber
 * prepares each section that is not a date. For a value, formatWith chooses the section and hands
 * it to formatDate or formatNumber, and the latter leaves the commonest codes to formatPlain.
 * Codes with conditions or fractions, and dates out of range, fall back on FormatGeneral. A plan
 * points into its section's tokens, so those must not change once it is made.
 */
#include "datasource/numberformat.h"

#include <QDate>

#include <charconv>
#include <cmath>

// The codes are read once into tokens per section; a value picks its section (positive,
// negative, zero) and is written token by token. Names of months and days and the marks for
// before and after noon are those a Norwegian (Bokmål) spreadsheet shows.
namespace datasource::detail {

namespace {

const char16_t kGroup = 0x00A0; // the thousands separator: a no-break space

// Number and date codes share one set of kinds, since some characters get their meaning only when
// the whole section is known: parseSection first reads every "m" as Month and every "." as Point,
// and settles them afterwards.
enum class Kind {
    Literal,
    Digit0,
    DigitHash,
    DigitQuestion,
    Point,
    Comma,
    Percent,
    Exponent, // count: the exponent's digits; text: "+" or "-"
    General,
    Text,
    Year,
    Month,
    Minute,
    Day,
    Hour,
    Second,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    SecondFraction,
    AmPm,  // count 1: "A/P", 2: "AM/PM"
    Slash, // a fraction's bar among digits, the date separator among dates
};

// For a date token count is the number of letters in the run ("yyyy" gives 4). Only Literal,
// Percent and Exponent carry text.
struct Token {
    Kind kind;
    int count = 0;
    QString text;
};

bool isDigit(Kind k) {
    return k == Kind::Digit0 || k == Kind::DigitHash || k == Kind::DigitQuestion;
}

bool isDateKind(Kind k) {
    switch (k) {
    case Kind::Year:
    case Kind::Month:
    case Kind::Minute:
    case Kind::Day:
    case Kind::Hour:
    case Kind::Second:
    case Kind::ElapsedHours:
    case Kind::ElapsedMinutes:
    case Kind::ElapsedSeconds:
    case Kind::SecondFraction:
    case Kind::AmPm:
        return true;
    default:
        return false;
    }
}

const char16_t* const kMonths[] = {u"januar",    u"februar", u"mars",     u"april",
                                   u"mai",       u"juni",    u"juli",     u"august",
                                   u"september", u"oktober", u"november", u"desember"};
const char16_t* const kShortMonths[] = {u"jan.", u"feb.", u"mars", u"april", u"mai",  u"juni",
                                        u"juli", u"aug.", u"sep.", u"okt.",  u"nov.", u"des."};
// From Monday, as QDate counts.
const char16_t* const kDays[] = {u"mandag", u"tirsdag", u"onsdag", u"torsdag",
                                 u"fredag", u"lørdag",  u"søndag"};
const char16_t* const kShortDays[] = {u"ma.", u"ti.", u"on.", u"to.", u"fr.", u"lø.", u"sø."};

// The width is a minimum: 7 at width 2 gives "07", while 2024 at width 2 stays "2024".
QString padded(qint64 n, int width) {
    return QString::number(n).rightJustified(width, u'0');
}

} // namespace

// How a number section lays a value out, read from its tokens once. It points into the
// section's tokens, which stay where they are once the format is made.
struct NumberPlan {
    // Placeholders before and after the point, together with the literals and percent signs
    // standing among them, in the order of the code.
    std::vector<const Token*> integer, fraction;
    const Token* exponent = nullptr;
    const Token* general = nullptr;
    // The section has a digit placeholder. Without one there is no place for the number, and only
    // the literals are written.
    bool point = false, grouped = false, any = false;
    // Each "%" multiplies the value by 100, each scaling comma divides it by 1000.
    int percents = 0, scale = 0;
    // Literals and percent signs after the exponent, which must follow its digits: the " m" of
    // "0.0E+0\" m\"".
    QString textAfter;
    // Only "0" and "#" before the point, perhaps grouped, and only "0" after it: the commonest
    // codes ("0", "#,##0.00", "0000"), laid out the quick way.
    bool plain = false;
    int groupedMinimum = 0;      // grouped: the placeholders from the first "0" on
    std::vector<int> zerosAhead; // ungrouped: the "0"s among the first k placeholders
};

// Moving a section keeps its plan valid, because the vector's elements stay in place. A copy's
// plan would still point into the tokens of the original.
struct NumberFormat::Section {
    std::vector<Token> tokens;
    bool date = false;
    bool hasCondition = false;
    bool unsupported = false;
    NumberPlan plan; // made when the format is complete
};

namespace {

bool startsWithNoCase(const QString& s, qsizetype at, const char* what) {
    return s.mid(at, qsizetype(qstrlen(what))).compare(QLatin1String(what), Qt::CaseInsensitive) ==
           0;
}

// Neighbouring literals are joined into one token, so "(kr" taken character by character does not
// become three.
void addLiteral(std::vector<Token>& tokens, const QString& text) {
    if (!tokens.empty() && tokens.back().kind == Kind::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({Kind::Literal, 0, text});
}

// Works in two passes. The first goes from left to right and makes tokens; the second, once it is
// known whether the section is a date, settles "m", "." and "/" by what stands around them.
// Malformed input never fails: an unclosed quote or bracket runs to the end of the section.
NumberFormat::Section parseSection(const QString& s) {
    NumberFormat::Section section;
    auto& tokens = section.tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Takes a run of the same letter in either case and moves i past it. c must be lower case, as
    // only the text is lowered for the comparison.
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < n && s[j].toLower() == c)
            ++j;
        const int count = int(j - i);
        i = j;
        return count;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar lower = c.toLower();
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            addLiteral(tokens, s.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end + 1;
        } else if (c == u'\\') {
            if (i + 1 < n)
                addLiteral(tokens, s.mid(i + 1, 1));
            // A backslash at the very end moves i to n + 1, which is why the loop tests i < n and
            // not i != n.
            i += 2;
        } else if (c == u'_') {
            // "_x" asks for a gap as wide as x. In plain text one space stands for it, whatever x
            // is.
            addLiteral(tokens, QStringLiteral(" "));
            i += 2;
        } else if (c == u'*') {
            // "*x" asks for x to be repeated until the cell is full. A string has no cell width,
            // so both characters are skipped.
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const QString inside = s.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            // A currency symbol: "[$kr-414]" shows "kr", and what follows the dash is dropped.
            if (inside.startsWith(u'$')) {
                const qsizetype dash = inside.indexOf(u'-');
                addLiteral(tokens, inside.mid(1, (dash < 0 ? inside.size() : dash) - 1));
            } else if (!inside.isEmpty() &&
                       (inside[0] == u'<' || inside[0] == u'>' || inside[0] == u'=')) {
                // The condition itself is not kept. The flag makes the constructor mark the whole
                // format as unsupported, so that no value is shown by a section meant for others.
                section.hasCondition = true;
            } else if (!inside.isEmpty() && inside.count(inside[0]) == inside.size()) {
                // One letter repeated, as in "[h]" or "[mm]", counts time past the hour or the day
                // instead of starting again. Other repeated letters add no token.
                const QChar e = inside[0].toLower();
                const int count = int(inside.size());
                if (e == u'h')
                    tokens.push_back({Kind::ElapsedHours, count, {}});
                else if (e == u'm')
                    tokens.push_back({Kind::ElapsedMinutes, count, {}});
                else if (e == u's')
                    tokens.push_back({Kind::ElapsedSeconds, count, {}});
            }
            // Anything else in brackets is a colour: nothing to show.
        } else if (startsWithNoCase(s, i, "General")) {
            tokens.push_back({Kind::General, 0, {}});
            i += 7;
        } else if (startsWithNoCase(s, i, "AM/PM")) {
            // Taken whole before the single letters are tried: otherwise the "M" would be read as
            // a month and the "/" as a date separator.
            tokens.push_back({Kind::AmPm, 2, {}});
            i += 5;
        } else if (startsWithNoCase(s, i, "A/P")) {
            tokens.push_back({Kind::AmPm, 1, {}});
            i += 3;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tokens.push_back({c == u'0'   ? Kind::Digit0
                              : c == u'#' ? Kind::DigitHash
                                          : Kind::DigitQuestion,
                              0,
                              {}});
            ++i;
        } else if (c == u'.') {
            tokens.push_back({Kind::Point, 0, {}});
            ++i;
        } else if (c == u',') {
            tokens.push_back({Kind::Comma, 0, {}});
            ++i;
        } else if (c == u'%') {
            tokens.push_back({Kind::Percent, 0, QStringLiteral("%")});
            ++i;
        } else if (lower == u'e' && i + 1 < n && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            // Only "E+" or "E-" starts an exponent; a lone "e" ends up as a literal. The
            // placeholders after the sign are counted here and get no tokens of their own, so
            // "0.00E+00" has three digit placeholders and an exponent of count 2.
            Token t{Kind::Exponent, 0, s.mid(i + 1, 1)};
            i += 2;
            while (i < n && (s[i] == u'0' || s[i] == u'#')) {
                ++t.count;
                ++i;
            }
            tokens.push_back(t);
        } else if (c == u'@') {
            tokens.push_back({Kind::Text, 0, {}});
            ++i;
        } else if (lower == u'y') {
            tokens.push_back({Kind::Year, run(u'y'), {}});
        } else if (lower == u'm') {
            tokens.push_back({Kind::Month, run(u'm'), {}});
        } else if (lower == u'd') {
            tokens.push_back({Kind::Day, run(u'd'), {}});
        } else if (lower == u'h') {
            tokens.push_back({Kind::Hour, run(u'h'), {}});
        } else if (lower == u's') {
            tokens.push_back({Kind::Second, run(u's'), {}});
        } else if (c == u'/') {
            tokens.push_back({Kind::Slash, 0, {}});
            ++i;
        } else {
            addLiteral(tokens, QString(c));
            ++i;
        }
    }
    for (const Token& t : tokens)
        section.date = section.date || isDateKind(t.kind);
    if (section.date) {
        // "m" after an hour or before a second is the minute; ".0" after a second its fraction.
        bool afterSecond = false;
        for (size_t k = 0; k < tokens.size(); ++k) {
            Token& t = tokens[k];
            // The nearest date tokens on each side decide, past any literals between them. In
            // "dd.mm.yyyy hh:mm" the first "mm" has a day before and a year after and stays a
            // month, the second follows an hour and becomes minutes. Three letters or more are
            // always a month.
            if (t.kind == Kind::Month && t.count <= 2) {
                Kind before = Kind::Literal;
                for (size_t b = k; b-- > 0;) {
                    if (isDateKind(tokens[b].kind)) {
                        before = tokens[b].kind;
                        break;
                    }
                }
                Kind after = Kind::Literal;
                for (size_t a = k + 1; a < tokens.size(); ++a) {
                    if (isDateKind(tokens[a].kind)) {
                        after = tokens[a].kind;
                        break;
                    }
                }
                if (before == Kind::Hour || before == Kind::ElapsedHours || after == Kind::Second ||
                    after == Kind::ElapsedSeconds)
                    t.kind = Kind::Minute;
            }
            if (t.kind == Kind::Second || t.kind == Kind::ElapsedSeconds)
                afterSecond = true;
            if (t.kind == Kind::Point && afterSecond && k + 1 < tokens.size() &&
                tokens[k + 1].kind == Kind::Digit0) {
                int digits = 0;
                size_t e = k + 1;
                while (e < tokens.size() && tokens[e].kind == Kind::Digit0) {
                    ++digits;
                    ++e;
                }
                // The "0"s are now counted in the fraction token and must go, or they would be
                // written as literal zeros. Only tokens behind t are erased, so the reference t
                // still holds.
                tokens.erase(tokens.begin() + qsizetype(k + 1), tokens.begin() + qsizetype(e));
                // At most three decimals are kept, so formatDate counts no finer than
                // milliseconds.
                t = {Kind::SecondFraction, qMin(digits, 3), {}};
            }
        }
        // A plain slash stands for the date separator of the reader's settings: "." in Norwegian.
        for (Token& t : tokens) {
            // This has to come after the loop above, which needs the points and "0"s as they were
            // to find the fraction of a second. Afterwards formatDate can write them as ordinary
            // text.
            if (t.kind == Kind::Slash)
                t = {Kind::Literal, 0, QStringLiteral(".")};
            else if (t.kind == Kind::Point)
                t = {Kind::Literal, 0, QStringLiteral(".")};
            else if (t.kind == Kind::Comma)
                t = {Kind::Literal, 0, QStringLiteral(",")};
            else if (isDigit(t.kind))
                t = {Kind::Literal, 0,
                     t.kind == Kind::Digit0      ? QStringLiteral("0")
                     : t.kind == Kind::DigitHash ? QStringLiteral("#")
                                                 : QStringLiteral("?")};
        }
    } else {
        for (const Token& t : tokens) {
            if (t.kind == Kind::Slash)
                section.unsupported = true; // a fraction
        }
    }
    return section;
}

// The integer digits into the placeholders, from the right; the leftmost takes what is left.
QString fillInteger(const std::vector<const Token*>& part, const QString& digits, bool grouped) {
    QString out;
    if (grouped) {
        // The digits from the first "0" placeholder on must always show: "#,##0" gives 1, so zero
        // shows as "0", and "0,000" gives 4, so 42 shows as "0 042".
        int minimum = 0;
        bool seenZero = false;
        for (const Token* t : part) {
            if (t->kind == Kind::Digit0)
                seenZero = true;
            if (isDigit(t->kind) && seenZero)
                ++minimum;
        }
        QString d = digits;
        if (d.size() < minimum)
            d = d.rightJustified(minimum, u'0');
        for (qsizetype k = 0; k < d.size(); ++k) {
            // Separators are counted from the right: with 1234567 they come before k = 1 and k =
            // 4, giving "1 234 567".
            if (k > 0 && (d.size() - k) % 3 == 0)
                out += QChar(kGroup);
            out += d[k];
        }
        // With grouping, literals do not keep their places among the digits: those before the
        // first placeholder go in front of the number, all others behind it. "(#,##0)" with 1234
        // gives "(1 234)".
        QString before, after;
        bool seenDigit = false;
        for (const Token* t : part) {
            if (isDigit(t->kind))
                seenDigit = true;
            else if (t->kind == Kind::Literal || t->kind == Kind::Percent)
                (seenDigit ? after : before) += t->text;
        }
        return before + out + after;
    }
    // For a value whose whole part is zero the callers pass no digits, so next starts at -1 and
    // the placeholders alone decide what shows: "0" a zero, "?" a blank, "#" nothing.
    qsizetype next = digits.size() - 1;
    int placeholdersLeft = 0;
    for (const Token* t : part)
        placeholdersLeft += isDigit(t->kind);
    for (auto it = part.rbegin(); it != part.rend(); ++it) {
        const Token* t = *it;
        if (t->kind == Kind::Literal || t->kind == Kind::Percent) {
            out.prepend(t->text);
            continue;
        }
        if (!isDigit(t->kind))
            continue;
        --placeholdersLeft;
        // Without this the leading digits of a long number would be lost. "00-00" with 12345 gives
        // "123-45": the last three placeholders take 5, 4 and 3, and the first takes all of "12".
        if (placeholdersLeft == 0 && next >= 0) {
            out.prepend(digits.left(next + 1));
            next = -1;
        } else if (next >= 0) {
            out.prepend(digits[next--]);
        } else if (t->kind == Kind::Digit0) {
            out.prepend(u'0');
        } else if (t->kind == Kind::DigitQuestion) {
            out.prepend(u' ');
        }
    }
    return out;
}

QString fillFraction(const std::vector<const Token*>& part, const QString& digits) {
    // Trailing zeros go where the placeholder allows it: "#" drops them, "?" makes them blanks.
    std::vector<QChar> shown;
    // One entry per placeholder, in order; places beyond the digits given count as "0".
    int place = 0;
    for (const Token* t : part)
        if (isDigit(t->kind))
            shown.push_back(place < digits.size() ? digits[place++] : QChar(u'0'));
    std::vector<bool> dropped(shown.size(), false);
    int k = int(shown.size()) - 1;
    for (auto it = part.rbegin(); it != part.rend() && k >= 0; ++it) {
        const Token* t = *it;
        if (!isDigit(t->kind))
            continue;
        // Walks from the last decimal and stops at a "0" placeholder or at a digit other than
        // zero. "0.0##" with 1.5 has the digits "500": the two "#" are dropped, the "0"
        // placeholder ends the walk, and "1,5" is shown.
        if (t->kind == Kind::Digit0 || shown[size_t(k)] != u'0')
            break;
        if (t->kind == Kind::DigitQuestion)
            shown[size_t(k)] = u' ';
        else
            dropped[size_t(k)] = true;
        --k;
    }
    QString out;
    size_t d = 0;
    for (const Token* t : part) {
        if (t->kind == Kind::Literal || t->kind == Kind::Percent) {
            out += t->text;
        } else if (isDigit(t->kind)) {
            if (!dropped[d])
                out += shown[d];
            ++d;
        }
    }
    return out;
}

// The pointers in the plan refer to the tokens of the very section passed in, which must therefore
// be the one that will hold the plan, not a temporary copy.
NumberPlan planNumber(const NumberFormat::Section& section) {
    NumberPlan p;
    std::vector<const Token*>& integer = p.integer;
    std::vector<const Token*>& fraction = p.fraction;
    const Token*& exponent = p.exponent;
    bool& point = p.point;
    bool& grouped = p.grouped;
    bool& any = p.any;
    int& percents = p.percents;
    int& scale = p.scale;
    const Token*& general = p.general;
    QString& textAfter = p.textAfter;
    for (size_t k = 0; k < section.tokens.size(); ++k) {
        const Token& t = section.tokens[k];
        switch (t.kind) {
        case Kind::Point:
            if (!exponent)
                point = true;
            break;
        case Kind::Percent:
            ++percents;
            if (exponent)
                textAfter += t.text;
            else
                (point ? fraction : integer).push_back(&t);
            break;
        case Kind::Comma: {
            // Commas after the point or the exponent have no effect.
            if (point || exponent)
                break;
            // Between placeholders it groups thousands; after the last one it divides by 1000.
            bool digitBefore = false, digitAfter = false;
            // In "#,##0," the first comma has placeholders on both sides and groups; the last has
            // none after it and scales, so 1234567 shows as "1 235". The search ahead stops at the
            // point, so the comma in "0,.0" scales too.
            for (size_t b = 0; b < k; ++b)
                digitBefore = digitBefore || isDigit(section.tokens[b].kind);
            for (size_t a = k + 1; a < section.tokens.size(); ++a) {
                if (section.tokens[a].kind == Kind::Point)
                    break;
                digitAfter = digitAfter || isDigit(section.tokens[a].kind);
            }
            if (digitBefore && digitAfter)
                grouped = true;
            else if (digitBefore)
                ++scale;
            break;
        }
        case Kind::Exponent:
            exponent = &t;
            break;
        case Kind::General:
            general = &t;
            break;
        default:
            if (isDigit(t.kind))
                any = true;
            if (exponent && t.kind == Kind::Literal)
                textAfter += t.text;
            else if (t.kind == Kind::Literal || isDigit(t.kind))
                (point ? fraction : integer).push_back(&t);
            break;
        }
    }
    // Anything formatPlain does not handle must be ruled out here or in the loops below:
    // "General", exponents, percents, scaling and, since they are tokens of their own, literals
    // and "?".
    p.plain = !general && any && !exponent && percents == 0 && scale == 0 && !integer.empty();
    p.zerosAhead.push_back(0);
    for (const Token* t : integer) {
        p.plain = p.plain && (t->kind == Kind::Digit0 || t->kind == Kind::DigitHash);
        if (t->kind == Kind::Digit0 || p.groupedMinimum > 0)
            ++p.groupedMinimum;
        // Entry k is the number of "0"s among the first k placeholders, with entry 0 being 0.
        // "#00" gives 0, 0, 1, 2.
        p.zerosAhead.push_back(p.zerosAhead.back() + (t->kind == Kind::Digit0));
    }
    for (const Token* t : fraction)
        p.plain = p.plain && t->kind == Kind::Digit0;
    return p;
}

// What formatNumber gives for a plain code, without its general steps.
QString formatPlain(const NumberPlan& p, double value, bool showMinus) {
    // Rounding comes first, and the sign and zero tests look at the rounded digits. The fraction
    // of a plain code holds only "0"s, so its size is the number of decimals.
    const QString rounded = QString::number(std::fabs(value), 'f', int(p.fraction.size()));
    const qsizetype dot = rounded.indexOf(u'.');
    QStringView intDigits = dot < 0 ? QStringView(rounded) : QStringView(rounded).first(dot);
    const QStringView fracDigits = dot < 0 ? QStringView() : QStringView(rounded).sliced(dot + 1);
    if (intDigits == u"0")
        intDigits = {};
    // A negative value that rounds to nothing loses its minus: -0.004 with "0.00" shows "0,00",
    // not "-0,00".
    bool zero = intDigits.isEmpty();
    for (const QChar c : fracDigits)
        zero = zero && c == u'0';
    QString out;
    out.reserve(rounded.size() + rounded.size() / 3 + qsizetype(p.integer.size()) + 2);
    if (showMinus && value < 0 && !zero)
        out += u'-';
    if (p.grouped) {
        // The padding zeros are grouped like real digits, so the separators stand where
        // fillInteger would put them.
        const qsizetype width = std::max<qsizetype>(intDigits.size(), p.groupedMinimum);
        const qsizetype padding = width - intDigits.size();
        for (qsizetype k = 0; k < width; ++k) {
            if (k > 0 && (width - k) % 3 == 0)
                out += QChar(kGroup);
            out += k < padding ? QChar(u'0') : intDigits[k - padding];
        }
    } else {
        // The leftmost placeholders beyond the digits show a "0" where they are one.
        const qsizetype beyond =
            std::max<qsizetype>(0, qsizetype(p.integer.size()) - intDigits.size());
        // "0000" with 42 has two placeholders beyond the digits, and zerosAhead[2] is 2: "0042".
        // "#0" with 5 has one beyond, zerosAhead[1] is 0, and no zero is added.
        out += QString(p.zerosAhead[size_t(beyond)], u'0');
        out += intDigits;
    }
    if (p.point) {
        out += u',';
        out += fracDigits;
        // Digits that are not there ("inf") show as "0"s.
        out +=
            QString(std::max<qsizetype>(0, qsizetype(p.fraction.size()) - fracDigits.size()), u'0');
    }
    return out;
}

// With quick false a plain code also goes through the general steps. The two ways must give the
// same text, so a change to rounding, padding or the minus here belongs in formatPlain as well.
// showMinus is false when the section picked is the one for negatives, which brings its own sign.
QString formatNumber(const NumberFormat::Section& section, double value, bool showMinus,
                     bool quick) {
    const NumberPlan& p = section.plan;
    if (quick && p.plain)
        return formatPlain(p, value, showMinus);
    const std::vector<const Token*>& integer = p.integer;
    const std::vector<const Token*>& fraction = p.fraction;
    const Token* exponent = p.exponent;
    const bool point = p.point, grouped = p.grouped, any = p.any;
    const int percents = p.percents, scale = p.scale;
    const Token* general = p.general;
    const QString& textAfter = p.textAfter;
    // Scaled before rounding, so the decimals of the code apply to the number shown: 0.256 with
    // "0.0%" becomes 25.6 and shows "25,6%".
    double a = std::fabs(value) * std::pow(100.0, percents) / std::pow(1000.0, scale);
    auto literalsOnly = [&](const std::vector<const Token*>& part) {
        QString out;
        for (const Token* t : part)
            if (t->kind == Kind::Literal)
                out += t->text;
            else if (t->kind == Kind::Percent)
                out += u'%';
        return out;
    };
    if (general) {
        QString out;
        bool done = false;
        for (const Token& t : section.tokens) {
            if (t.kind == Kind::Literal)
                out += t.text;
            else if (t.kind == Kind::Percent)
                out += u'%';
            else if (t.kind == Kind::General && !done) {
                out += FormatGeneral(a);
                done = true;
            }
        }
        return (showMinus && a != 0 ? QStringLiteral("-") : QString()) + out;
    }
    // This also covers an empty section: in "0;;" the second and third have no tokens, so
    // negatives and zeros show as nothing.
    if (!any)
        return literalsOnly(integer) + literalsOnly(fraction);
    int fractionDigits = 0;
    for (const Token* t : fraction)
        fractionDigits += isDigit(t->kind);
    int exp = 0;
    // A zero is left out as well, since it has no logarithm; it keeps the exponent 0 and shows as
    // "0,00E+00" with "0.00E+00".
    if (exponent && a != 0 && std::isfinite(a)) { // an infinity has no power of ten
        int intPlaces = 0;
        bool hash = false;
        for (const Token* t : integer) {
            intPlaces += isDigit(t->kind);
            hash = hash || t->kind == Kind::DigitHash;
        }
        intPlaces = qMax(intPlaces, 1);
        exp = int(std::floor(std::log10(a)));
        // With a "#" and several places, the exponent goes in steps of the number of places.
        // "##0.0E+0" with 12345 takes 4 down to 3 and shows "12,3E+3". The floor matters below
        // zero: 0.00012 has the power -4, which must go down to -6 and show "120,0E-6"; a division
        // towards zero would give -3.
        if (hash && intPlaces > 1)
            exp = int(std::floor(double(exp) / intPlaces)) * intPlaces;
        else
            exp -= intPlaces - 1;
        a /= std::pow(10.0, exp);
        // Rounding can add a digit to the whole part. With "0.00E+00", 9.999 rounds to "10.00",
        // where the point stands at 2, past the one place; the exponent goes up and the result is
        // "1,00E+01".
        if (!hash && QString::number(a, 'f', fractionDigits).indexOf(u'.') > intPlaces) {
            ++exp;
            a /= 10;
        }
    }
    QString rounded = QString::number(a, 'f', fractionDigits);
    const qsizetype dot = rounded.indexOf(u'.');
    QString intDigits = dot < 0 ? rounded : rounded.left(dot);
    const QString fracDigits = dot < 0 ? QString() : rounded.mid(dot + 1);
    // A lone zero is cleared so that the placeholders decide whether it shows: 0.5 is "0,5" with
    // "0.0" but ",5" with "#.0".
    if (intDigits == QStringLiteral("0"))
        intDigits.clear();
    const bool zero = intDigits.isEmpty() && fracDigits.count(u'0') == fracDigits.size();
    QString out;
    if (showMinus && value < 0 && !zero)
        out += u'-';
    out += fillInteger(integer, intDigits, grouped);
    if (point)
        out += u',' + fillFraction(fraction, fracDigits);
    if (exponent) {
        out += u'E';
        if (exp < 0)
            out += u'-';
        else if (exponent->text == QStringLiteral("+"))
            out += u'+';
        out += padded(std::abs(exp), exponent->count);
        out += textAfter;
    }
    return out;
}

// Returns a null string when the value is too large or the year does not fit; formatWith tests for
// that and shows the plain number instead. Days are counted from the start of 1900, or of 1904
// when date1904 is set.
QString formatDate(const NumberFormat::Section& section, double value, bool date1904) {
    // Both must be known before the first token is written: the fraction sets how finely the whole
    // value is rounded, and the AM/PM mark often stands after the hour it changes.
    int fractionDigits = 0;
    bool twelveHours = false;
    for (const Token& t : section.tokens) {
        if (t.kind == Kind::SecondFraction)
            fractionDigits = qMax(fractionDigits, t.count);
        if (t.kind == Kind::AmPm)
            twelveHours = true;
    }
    const qint64 perSecond = qint64(std::pow(10, fractionDigits));
    const qint64 perDay = 86400 * perSecond;
    // The value is rounded once, as a whole, and split afterwards, so a carry reaches every unit.
    // 1.9999999 days is 172799.99 seconds and becomes 172800: midnight of day 2, not a second
    // number 60 on day 1.
    const double ticksDouble = std::round(value * double(perDay));
    // Written with "!" so that NaN is caught too, as it fails every comparison. Below 9e15 a
    // double still holds each whole number exactly, and the conversion to qint64 can't overflow.
    if (!(std::fabs(ticksDouble) < 9e15))
        return {};
    const qint64 ticks = qint64(ticksDouble);
    qint64 days = ticks / perDay;
    qint64 rest = ticks % perDay;
    // Integer division goes towards zero, so a negative remainder is moved into the day before to
    // keep the time of day between 0 and a full day.
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    const qint64 seconds = rest / perSecond;
    const qint64 fraction = rest % perSecond;
    const qint64 totalSeconds = ticks / perSecond;
    int year = 0, month = 0, day = 0, weekday = 1;
    if (!date1904 && days == 60) {
        year = 1900, month = 2, day = 29, weekday = 3; // the leap day the 1900 system counts
    } else if (!date1904 && days == 0) {
        // Day 0 is what a time without a date has, such as 0.5 for noon. It is shown as day 0 of
        // January 1900.
        year = 1900, month = 1, day = 0, weekday = 6;
    } else {
        // The counted leap day shifts the base by one: day 59 from 31 December 1899 is 28 February
        // 1900, and day 61 from 30 December 1899 is 1 March.
        const QDate date = date1904    ? QDate(1904, 1, 1).addDays(days)
                           : days < 60 ? QDate(1899, 12, 31).addDays(days)
                                       : QDate(1899, 12, 30).addDays(days);
        year = date.year(), month = date.month(), day = date.day(), weekday = date.dayOfWeek();
    }
    if (year < 0 || year > 9999)
        return {};
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60),
              second = int(seconds % 60);
    QString out;
    for (const Token& t : section.tokens) {
        switch (t.kind) {
        case Kind::Literal:
            out += t.text;
            break;
        case Kind::Year:
            out += t.count <= 2 ? padded(year % 100, 2) : padded(year, 4);
            break;
        case Kind::Month:
            if (t.count <= 2)
                out += padded(month, t.count);
            else if (t.count == 3)
                out += QString::fromUtf16(kShortMonths[month - 1]);
            else if (t.count == 4)
                out += QString::fromUtf16(kMonths[month - 1]);
            else
                out += QString::fromUtf16(kMonths[month - 1]).left(1);
            break;
        case Kind::Day:
            if (t.count <= 2)
                out += padded(day, t.count);
            else
                out +=
                    QString::fromUtf16(t.count == 3 ? kShortDays[weekday - 1] : kDays[weekday - 1]);
            break;
        case Kind::Hour: {
            int h = hour;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHours)
                h = h % 12 == 0 ? 12 : h % 12;
            out += padded(h, qMin(t.count, 2));
            break;
        }
        case Kind::Minute:
            out += padded(minute, qMin(t.count, 2));
            break;
        case Kind::Second:
            out += padded(second, qMin(t.count, 2));
            break;
        case Kind::ElapsedHours:
            // Elapsed units are taken from the whole value, days included: 1.5 with "[h]:mm" shows
            // "36:00", where a plain "h" would show 12.
            out += padded(totalSeconds / 3600, t.count);
            break;
        case Kind::ElapsedMinutes:
            out += padded(totalSeconds / 60, t.count);
            break;
        case Kind::ElapsedSeconds:
            out += padded(totalSeconds, t.count);
            break;
        case Kind::SecondFraction:
            // The fraction is counted in the finest unit any token of the section asks for. It is
            // padded to that width first, so 50 thousandths is "050", and then cut to this token's
            // own count.
            out += u',' + padded(fraction, fractionDigits).left(t.count);
            break;
        case Kind::AmPm:
            if (t.count == 2)
                out += hour < 12 ? QStringLiteral("a.m.") : QStringLiteral("p.m.");
            else
                out += hour < 12 ? u'a' : u'p';
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace

// ok must not be null, as the quick way writes to it directly. Short text of only digits, signs,
// points and "e" goes through from_chars, which does not depend on the locale; the rest goes to
// Qt.
double ParseNumber(QStringView text, bool* ok) {
    char plain[64];
    const qsizetype n = text.size();
    bool fast = n > 0 && n < qsizetype(sizeof plain);
    for (qsizetype i = 0; fast && i < n; ++i) {
        const char16_t c = text[i].unicode();
        fast = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' ||
               c == u'E';
        plain[i] = char(c);
    }
    const auto digit = [&](qsizetype i) { return i < n && plain[i] >= '0' && plain[i] <= '9'; };
    // A sign, an "inf" or a leading point are left to Qt, which reads them its own way.
    if (fast && (digit(0) || (plain[0] == '-' && digit(1)))) {
        double value = 0;
        const auto [end, error] = std::from_chars(plain, plain + n, value);
        // The whole text must be used up. "1.5.2" stops early and "1e999" is out of range, so Qt
        // decides about both.
        if (error == std::errc() && end == plain + n) {
            *ok = true;
            return value;
        }
    }
    return text.toDouble(ok);
}

// Shows up to 15 significant digits, without trailing zeros and with a decimal comma. The rounding
// hides the noise of binary fractions: 0.1 + 0.2 shows as "0,3". Infinities and NaN show as "0".
QString FormatGeneral(double value) {
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    const double a = std::fabs(value);
    QString out;
    if (a >= 1e15 || a < 1e-5) {
        // One digit before the point and 14 after it make the 15 significant digits.
        out = QString::number(value, 'E', 14);
        // Mantissa without trailing zeros, the exponent without leading ones: "1E+20".
        const qsizetype e = out.indexOf(u'E');
        QString mantissa = out.left(e);
        QString power = out.mid(e + 1);
        if (mantissa.contains(u'.')) {
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(u'.'))
                mantissa.chop(1);
        }
        const QChar sign = power[0];
        power = power.mid(1);
        // At least two digits of the exponent are kept: 1e-7 shows as "1E-07".
        while (power.size() > 2 && power.startsWith(u'0'))
            power.remove(0, 1);
        out = mantissa + u'E' + sign + power;
    } else {
        // The digits before the point are taken from the 15: 1234.5 has 4 and is written with 11
        // decimals before the zeros are stripped.
        const int before = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
        int decimals = qMax(0, 15 - before);
        // Zeros right after the point are not significant and must not use up the digits: 0.00123
        // has the power -3 and gets 17 decimals, of which the last 15 are significant.
        if (a < 1)
            decimals = qMin(15 - int(std::floor(std::log10(a))) - 1, 20);
        out = QString::number(value, 'f', decimals);
        if (out.contains(u'.')) {
            while (out.endsWith(u'0'))
                out.chop(1);
            if (out.endsWith(u'.'))
                out.chop(1);
        }
    }
    out.replace(u'.', u',');
    return out;
}

// The result is a code for the NumberFormat constructor. An id that is not listed gives a null
// string, so a caller can tell it from a known one.
QString BuiltinFormatCode(int id) {
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?"
                              "?/?"
                              "?");
    case 14:
        return QStringLiteral("dd.mm.yyyy");
    case 15:
        return QStringLiteral("d. mmm yy");
    case 16:
        return QStringLiteral("d. mmm");
    case 17:
        return QStringLiteral("mmm yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("hh:mm");
    case 21:
        return QStringLiteral("hh:mm:ss");
    case 22:
        return QStringLiteral("dd.mm.yyyy hh:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

NumberFormat::NumberFormat(const QString& code) {
    // Sections split at ";" outside quotes, brackets and escapes.
    QStringList parts;
    QString current;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Both characters are copied with the backslash kept, because parseSection reads the
        // escape again. Here it only matters that an escaped ";" or quote does not split or open
        // anything.
        if (c == u'\\' && !quoted && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']' && bracket > 0)
            --bracket;
        if (c == u';' && !quoted && bracket == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is added even when it is empty, so there is at least one section, and "0;"
    // has two.
    parts << current;
    general_ = parts.size() == 1 &&
               parts[0].trimmed().compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0;
    for (const QString& part : parts) {
        sections_.push_back(parseSection(part));
        // One such section turns the whole format over to FormatGeneral, also for values that
        // another section would have shown.
        if (sections_.back().hasCondition || sections_.back().unsupported)
            supported_ = false;
    }
    // Plans are made in a loop of their own, after the last section is added, so that they point
    // into tokens at their final place. Date sections need none, as formatDate reads the tokens
    // directly.
    for (Section& section : sections_) {
        if (!section.date)
            section.plan = planNumber(section);
    }
}

// These are defined here because Section is complete only in this file, and destroying or moving
// the sections needs the full type.
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

QString NumberFormat::format(double value, bool date1904) const {
    return formatWith(value, date1904, true);
}

// Takes the general steps even for plain codes and should give the same text as format, which
// makes it a way to compare the two.
QString NumberFormat::formatLiterally(double value, bool date1904) const {
    return formatWith(value, date1904, false);
}

QString NumberFormat::formatWith(double value, bool date1904, bool quick) const {
    if (general_ || !supported_ || sections_.empty())
        return FormatGeneral(value);
    // The fourth section is for text; a number picks among the first three.
    size_t numeric = sections_.size();
    // The last section also counts as text when it holds an "@", even with fewer than four:
    // "0;-0;@" leaves two for numbers, and a zero then uses the first.
    if (numeric == 4 || (numeric > 1 && [&] {
            for (const Token& t : sections_.back().tokens)
                if (t.kind == Kind::Text)
                    return true;
            return false;
        }()))
        --numeric;
    size_t pick = 0;
    bool showMinus = true;
    // The choice goes by the value as given, before any rounding. The section for negatives writes
    // its own sign or parentheses, so no minus is added: -5 with "0;(0)" shows "(5)". NaN matches
    // neither test and stays with the first section.
    if (numeric >= 2 && value < 0) {
        pick = 1;
        showMinus = false;
    } else if (numeric >= 3 && value == 0) {
        pick = 2;
    }
    const Section& section = sections_[pick];
    if (section.date) {
        // There are no dates before day 0, so a negative value is shown as a number.
        if (value < 0)
            return FormatGeneral(value);
        QString shown = formatDate(section, value, date1904);
        return shown.isNull() ? FormatGeneral(value) : shown;
    }
    return formatNumber(section, value, showMinus, quick);
}

} // namespace datasource::detail
