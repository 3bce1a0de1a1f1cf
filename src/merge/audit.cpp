#include "audit.h"

#include "merge/tokenrule.h"
#include "platform/ansi.h"

#include <charconv>
#include <cstring>

namespace merge {
namespace {

std::string_view view(QByteArrayView bytes) {
    return {bytes.data(), size_t(bytes.size())};
}

// Where a byte stands at or after from, or the line's size when it does not.
qsizetype nextByte(QByteArrayView line, qsizetype from, char byte) {
    if (from >= line.size())
        return line.size();
    const void* hit = std::memchr(line.data() + from, byte, size_t(line.size() - from));
    return hit ? static_cast<const char*>(hit) - line.data() : line.size();
}

// "prefix" + token as UTF-8 + "suffix" + number, written into text, which keeps its capacity
// from hint to hint: a million hints make no array of their own.
QByteArrayView formatHint(QByteArray& text, std::string_view prefix, QByteArrayView token,
                          std::string_view suffix = {}, qint64 number = -1) {
    const qsizetype room = qsizetype(prefix.size() + suffix.size()) + 3 * token.size() + 24;
    if (text.size() < room)
        text.resize(room);
    char* to = text.data();
    std::memcpy(to, prefix.data(), prefix.size());
    to = platform::writeAnsiAsUtf8(to + prefix.size(), token);
    if (number >= 0) {
        std::memcpy(to, suffix.data(), suffix.size());
        to = std::to_chars(to + suffix.size(), text.data() + text.size(), number).ptr;
    }
    return QByteArrayView(text.constData(), to - text.constData());
}

} // namespace

MergeAudit::MergeAudit(QByteArray tokenStart, const QByteArray* tokens, int count)
    : tokenStart_(std::move(tokenStart)),
      startHoldsBracket_(tokenStart_.indexOf(kTokenOpen, 1) >= 0), tokens_(tokens), count_(count),
      used_(size_t(count)) {
    for (int i = 0; i < count_; ++i)
        table_.insert(view(tokens_[i]));
}

bool MergeAudit::known(QByteArrayView token) const {
    return table_.count(view(token.first(std::min<qsizetype>(token.size(), kTokenLength)))) > 0;
}

// A token runs from a start of the object's tokens to the next "]", and counts only when no "["
// stands inside it. Read so, each start once sent a search to the next "]" and the next one
// began again one byte on: on a line of starts and one "]" at its end that is quadratic. Here
// the line is read once, from "[" to "[": a start holds no "[" but its first byte (one that does
// makes no token at all), so the starts are the places of "[" where it matches and none overlaps
// another; the next "[" is also where a token would end too late, and the next "]" is kept
// while the starts move right.
void MergeAudit::scanLine(QByteArrayView line, qint64 number) {
    if (startHoldsBracket_)
        return;
    const qsizetype size = line.size();
    const qsizetype startSize = tokenStart_.size();
    qsizetype close = -1; // the first "]" at or after the current start's end
    for (qsizetype at = nextByte(line, 0, kTokenOpen); at < size;) {
        const qsizetype next = nextByte(line, at + 1, kTokenOpen);
        if (size - at >= startSize &&
            SameBytes(line.data() + at, tokenStart_.constData(), startSize)) {
            if (close < at + startSize)
                close = nextByte(line, at + startSize, kTokenClose);
            if (close == size)
                return; // no start further on finds a "]" either
            if (next > close) {
                const QByteArrayView token = line.sliced(at, close - at + 1);
                if (!known(token))
                    note(token, number);
            }
        }
        at = next;
    }
}

// A note is the line's number and the token's size, eight bytes each, then the token.
void MergeAudit::note(QByteArrayView token, qint64 line) {
    const qint64 size = token.size();
    const qsizetype needed = 16 + size;
    if (unfilled_.empty() || unfilledUsed_ + needed > unfilled_.back().size()) {
        // From a few notes to a mebibyte a block, as many audits note little or nothing.
        qsizetype block = 4096;
        if (!unfilled_.empty()) {
            block = std::min<qsizetype>(2 * unfilled_.back().size(), 1 << 20);
            unfilled_.back().truncate(unfilledUsed_);
        }
        unfilled_.emplace_back(std::max(block, needed), Qt::Uninitialized);
        unfilledUsed_ = 0;
    }
    char* at = unfilled_.back().data() + unfilledUsed_;
    std::memcpy(at, &line, 8);
    std::memcpy(at + 8, &size, 8);
    std::memcpy(at + 16, token.data(), size_t(size));
    unfilledUsed_ += needed;
}

// A million hints are a million lines: each is built in the one array, which the callee copies
// what it keeps of, so that no hint costs an allocation of its own.
void MergeAudit::forEachHint(const std::function<void(QByteArrayView)>& hint) const {
    QByteArray text;
    for (size_t b = 0; b < unfilled_.size(); ++b) {
        const QByteArray& block = unfilled_[b];
        const qsizetype end = b + 1 < unfilled_.size() ? block.size() : unfilledUsed_;
        for (qsizetype at = 0; at < end;) {
            qint64 line = 0;
            qint64 size = 0;
            std::memcpy(&line, block.constData() + at, 8);
            std::memcpy(&size, block.constData() + at + 8, 8);
            hint(formatHint(text, "HINT: Ufylt felt ",
                            QByteArrayView(block.constData() + at + 16, size), " i linje ", line));
            at += 16 + size;
        }
    }
    for (int i = 0; i < count_; ++i) {
        if (!used_[size_t(i)])
            hint(formatHint(text, "HINT: Ubrukt variabel ", tokens_[i]));
    }
}

QStringList MergeAudit::hints() const {
    QStringList lines;
    forEachHint([&](QByteArrayView line) { lines.append(QString::fromUtf8(line)); });
    return lines;
}

} // namespace merge
