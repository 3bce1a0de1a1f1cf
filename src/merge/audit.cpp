#include "audit.h"

#include "platform/ansi.h"

namespace merge {
namespace {

constexpr qsizetype kTokenLength = 63; // as the table cuts its tokens

} // namespace

MergeAudit::MergeAudit(QByteArray tokenStart, const QByteArray* tokens, int count)
    : tokenStart_(std::move(tokenStart)), tokens_(tokens), count_(count), used_(size_t(count)) {}

bool MergeAudit::known(QByteArrayView token) const {
    const QByteArrayView cut = token.first(std::min(token.size(), kTokenLength));
    for (int i = 0; i < count_; ++i) {
        if (tokens_[i] == cut)
            return true;
    }
    return false;
}

void MergeAudit::scanLine(QByteArrayView line, qint64 number) {
    for (qsizetype at = line.indexOf(tokenStart_); at >= 0;
         at = line.indexOf(tokenStart_, at + 1)) {
        const qsizetype close = line.indexOf(']', at + tokenStart_.size());
        if (close < 0)
            return;
        const QByteArrayView token = line.sliced(at, close - at + 1);
        // A "[" inside is where the next token of its own begins.
        if (token.sliced(1).contains('[') || known(token))
            continue;
        unresolved_.append(QStringLiteral("HINT: Ufylt felt ") + platform::fromAnsi(token) +
                           QStringLiteral(" i linje ") + QString::number(number));
    }
}

QStringList MergeAudit::hints() const {
    QStringList lines = unresolved_;
    for (int i = 0; i < count_; ++i) {
        if (!used_[size_t(i)])
            lines.append(QStringLiteral("HINT: Ubrukt variabel ") + platform::fromAnsi(tokens_[i]));
    }
    return lines;
}

} // namespace merge
