#include "xmldata.h"

#include <queue>
#include <vector>

namespace xmldata {
namespace {

// The line as a linked list of live characters, so that each removal costs only what it removes.
// A pass of the attribute rule looks for the first "=\"" pair, the first blank and the first quote
// in what is left; each of those is kept as a queue of candidates that is cleaned lazily.
class LiveText {
public:
    explicit LiveText(const QString& text) : text_(text), next_(text.size()), prev_(text.size()) {
        const int n = int(text.size());
        for (int i = 0; i < n; ++i) {
            next_[i] = i + 1 < n ? i + 1 : -1;
            prev_[i] = i - 1;
            const QChar c = text.at(i);
            if (c == u' ')
                blanks_.push_back(i);
            else if (c == u'"')
                quotes_.push_back(i);
            else if (c == u'=' && i + 1 < n && text.at(i + 1) == u'"')
                pairs_.push(i);
        }
        dead_.assign(size_t(n), false);
        head_ = n > 0 ? 0 : -1;
    }

    // Position of the first live "=" directly followed by a live quote, or -1.
    int firstPair() {
        while (!pairs_.empty()) {
            const int i = pairs_.top();
            if (!dead_[i] && next_[i] >= 0 && text_.at(next_[i]) == u'"')
                return i;
            pairs_.pop();
        }
        return -1;
    }

    int firstBlank() { return firstLive(blanks_, blankAt_); }
    int firstQuote() { return firstLive(quotes_, quoteAt_); }

    // Removes the live characters from first through last (in text order).
    void remove(int first, int last) {
        const int before = prev_[first];
        int after = -1;
        for (int i = first;; i = next_[i]) {
            dead_[i] = true;
            if (i == last) {
                after = next_[i];
                break;
            }
        }
        if (before >= 0)
            next_[before] = after;
        else
            head_ = after;
        if (after >= 0)
            prev_[after] = before;
        // Joining two pieces may bring an "=" next to a quote.
        if (before >= 0 && after >= 0 && text_.at(before) == u'=' && text_.at(after) == u'"')
            pairs_.push(before);
    }

    int nextOf(int i) const { return next_[i]; }

    QString toString() const {
        QString out;
        out.reserve(text_.size());
        for (int i = head_; i >= 0; i = next_[i])
            out.append(text_.at(i));
        return out;
    }

private:
    int firstLive(const std::vector<int>& positions, size_t& at) const {
        while (at < positions.size() && dead_[positions[at]])
            ++at;
        return at < positions.size() ? positions[at] : -1;
    }

    const QString& text_;
    std::vector<int> next_, prev_;
    std::vector<bool> dead_;
    std::vector<int> blanks_, quotes_;
    size_t blankAt_ = 0, quoteAt_ = 0;
    std::priority_queue<int, std::vector<int>, std::greater<int>> pairs_;
    int head_ = -1;
};

} // namespace

// Each pass deletes the first "=\"", then, when the first blank comes before the first quote,
// everything from that blank through that quote: one attribute with the blank in front of it.
QString RemoveAttributes(const QString& line) {
    if (!line.contains(QLatin1String("=\"")))
        return line;
    LiveText text(line);
    for (int pair = text.firstPair(); pair >= 0; pair = text.firstPair()) {
        text.remove(pair, text.nextOf(pair));
        const int blank = text.firstBlank();
        const int quote = text.firstQuote();
        if (blank >= 0 && quote >= 0 && blank < quote)
            text.remove(blank, quote);
    }
    return text.toString();
}

} // namespace xmldata
