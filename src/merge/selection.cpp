/*
 * Reads the two switches that pick objects and tests each object against them. read() turns the
 * list into closed number ranges and the conditions into pairs of bytes, stopping at the first it
 * cannot read. chooses() then wants the number in one of the ranges, if a list was given, and
 * every condition met.
 */
#include "selection.h"

#include "merge/tokenrule.h"
#include "platform/ansi.h"

namespace merge {
namespace {

// A number of one or more digits, from 1.
std::optional<qint64> numberOf(QStringView text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // toLongLong takes a leading "+", so that is refused here. Empty text has already failed to
    // convert, so front() always has a character to look at.
    if (!ok || n < 1 || text.trimmed().front() == u'+')
        return std::nullopt;
    return n;
}

} // namespace

StepResult Selection::read(const RunChoice& choice) {
    if (choice.utvalg) {
        byNumber_ = true;
        list_ = *choice.utvalg;
        for (const QStringView item : QStringView(list_).split(u',')) {
            // "2-5" gives 2 to 5, and "9" gives 9 to 9. "-5" has nothing before its dash and
            // fails, as does the empty item of "2,,5".
            const qsizetype dash = item.indexOf(u'-');
            const std::optional<qint64> from = numberOf(dash < 0 ? item : item.first(dash));
            const std::optional<qint64> to = dash < 0 ? from : numberOf(item.sliced(dash + 1));
            if (!from || !to || *to < *from) {
                return RunFailure::stopped(
                    QStringLiteral("--utvalg «") + list_ +
                    QStringLiteral("» kan ikke leses: skriv objektnumre og områder fra 1, skilt "
                                   "med komma, som 2-5,9. Ingenting er skrevet."));
            }
            ranges_.append({*from, *to});
        }
    }
    for (const QString& condition : choice.hvor) {
        const qsizetype eq = condition.indexOf(u'=');
        // Refuses both a missing "=" and an empty tag; an empty value is allowed.
        if (eq <= 0) {
            return RunFailure::stopped(
                QStringLiteral("--hvor «") + condition +
                QStringLiteral("» kan ikke leses: skriv TAG=VERDI, som by=Bergen. Ingenting er "
                               "skrevet."));
        }
        // The first "=" divides, so "a=b=c" asks for the value "b=c". Both parts become code page
        // bytes because chooses() compares them with the object's own bytes.
        conditions_.append(
            {platform::toAnsi(condition.left(eq)), platform::toAnsi(condition.mid(eq + 1))});
    }
    return {};
}

QString Selection::pastTheEnd(qint64 total) const {
    for (const auto& [from, to] : ranges_) {
        if (to > total) {
            return QStringLiteral("ADVARSEL: --utvalg ") + list_ +
                   QStringLiteral(" går forbi det siste objektet i datafilen, nr. ") +
                   QString::number(total) + u'.';
        }
    }
    return {};
}

bool Selection::chooses(qint64 k, QByteArrayView tokenStart, const QByteArray* tokens,
                        const QByteArray* values, int count) const {
    if (byNumber_) {
        bool in = false;
        // Ranges may overlap or come in any order: "2-5,9" takes 9 but not 6.
        for (const auto& [from, to] : ranges_)
            in = in || (k >= from && k <= to);
        if (!in)
            return false;
    }
    for (const auto& [tag, value] : conditions_) {
        const QByteArray token = MakeToken(tokenStart, tag);
        // Stays false when the object has no variable of this tag, so such an object is not
        // chosen.
        bool holds = false;
        for (int i = 0; i < count; ++i) {
            if (tokens[i] == token) { // the first variable of the tag decides
                holds = values[i] == value;
                break;
            }
        }
        if (!holds)
            return false;
    }
    return true;
}

} // namespace merge
