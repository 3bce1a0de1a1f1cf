#include "linereader.h"
#include "xmlreader/linebytes.h"

#include <algorithm>
#include <cstring>

namespace xmlreader {
namespace {

template <typename Char>
qsizetype findChar(const Char* text, qsizetype from, qsizetype to, Char c) {
    if constexpr (sizeof(Char) == 1) {
        const void* hit = std::memchr(text + from, c, size_t(to - from));
        return hit ? static_cast<const Char*>(hit) - text : to;
    } else {
        return std::find(text + from, text + to, c) - text;
    }
}

// The attribute rule, in place and in one sweep from the left with no memory of its own.
//
// The rule: while the line holds "=\"", delete the first such pair; then, when the first blank
// comes before the first quote, delete everything from that blank through that quote.
//
// The line at any moment is left ++ right ++ input, all in the one array:
//   left   text[0, g)   holds no blank;
//   right  text[h, w)   begins with the line's first blank when it is not empty;
//   input  text[r, n)   not looked at yet; untouched, so what was found in it stays true.
// Neither left nor right holds a pair, and none stands where they meet. So the first pair is
// where the output meets the input or further on, and a sweep finds it. The first blank is the
// first of right (or lies in the input), the first quote the first of left or right (or lies in
// the input). A deletion from the first blank through the first quote thus cuts right from its
// front, or cuts right away together with the input up to the quote: nothing in the middle of
// the array moves. The one place where a join can make a new pair inside the output is where
// left meets right; such a pair is the first of the line and goes at the next pass. Every
// character is moved into the output once and from right to left at most once.
template <typename Char> qsizetype removeAttributesIn(Char* text, qsizetype n) {
    const Char blank = Char(' ');
    const Char quote = Char('"');
    const Char equals = Char('=');
    qsizetype g = 0, h = 0, w = 0, r = 0;
    qsizetype leftQuote = -1;  // the first quote in left, -1 when it holds none
    qsizetype rightScan = 0;   // text[h, rightScan) holds no quote
    qsizetype inputBlank = -1; // the first blank at or after r (n: none); stale when below r
    qsizetype inputQuote = -1; // the same for quotes

    auto move = [&](qsizetype to, qsizetype from, qsizetype count) {
        if (count > 0 && to != from)
            std::memmove(text + to, text + from, size_t(count) * sizeof(Char));
    };
    auto noteLeft = [&](qsizetype from, qsizetype to) { // text[from, to) has just joined left
        if (leftQuote < 0) {
            const qsizetype q = findChar(text, from, to, quote);
            if (q < to)
                leftQuote = q;
        }
    };
    auto nextInInput = [&](qsizetype& cached, Char c) {
        if (cached < r)
            cached = findChar(text, r, n, c);
        return cached;
    };
    auto outputLast = [&]() -> int {
        if (h < w)
            return text[w - 1];
        return g > 0 ? int(text[g - 1]) : -1;
    };
    auto dropOutputLast = [&] {
        if (h < w) {
            --w;
            rightScan = std::min(rightScan, w);
        } else {
            --g;
            if (leftQuote >= g)
                leftQuote = -1;
        }
    };
    // Moves text[r, to) to the end of the output.
    auto take = [&](qsizetype to) {
        const qsizetype count = to - r;
        if (count <= 0)
            return;
        if (h < w) {
            move(w, r, count);
            w += count;
        } else {
            const qsizetype firstBlank = findChar(text, r, to, blank) - r;
            move(g, r, count);
            noteLeft(g, g + firstBlank);
            g += firstBlank;
            h = g;
            w = g + (count - firstBlank);
            rightScan = h;
        }
        r = to;
    };
    auto gapPair = [&] { return h < w && g > 0 && text[g - 1] == equals && text[h] == quote; };
    // After right lost its front: a pair at the gap waits for the next pass; otherwise what now
    // stands before right's first blank belongs to left. True when a pair waits.
    auto settleGap = [&] {
        if (h == w || text[h] == blank)
            return false;
        if (gapPair())
            return true;
        const qsizetype firstBlank = findChar(text, h, w, blank);
        move(g, h, firstBlank - h);
        noteLeft(g, g + (firstBlank - h));
        g += firstBlank - h;
        h = firstBlank;
        rightScan = std::max(rightScan, h);
        return false;
    };
    // Sweeps on to the first pair; true with its "=" last in the output and its quote at r.
    auto findPair = [&] {
        while (r < n) {
            if (text[r] == quote && outputLast() == equals)
                return true;
            const qsizetype q = nextInInput(inputQuote, quote);
            take(q);
            if (q == n)
                return false;
            if (outputLast() == equals)
                return true;
            take(q + 1);
        }
        return false;
    };
    // The first blank through the first quote, when the blank comes first.
    auto cutBlankToQuote = [&] {
        if (leftQuote >= 0)
            return; // the first quote stands before every blank
        if (h < w) {
            rightScan = std::max(rightScan, h);
            const qsizetype q = findChar(text, rightScan, w, quote);
            rightScan = q;
            if (q < w) {
                h = q + 1;
                rightScan = h;
                settleGap();
                return;
            }
            const qsizetype inInput = nextInInput(inputQuote, quote);
            if (inInput < n) {
                h = w;
                r = inInput + 1;
            }
            return;
        }
        const qsizetype b = nextInInput(inputBlank, blank);
        const qsizetype q = nextInInput(inputQuote, quote);
        if (b < n && q < n && b < q) {
            take(b); // no blank and no quote before b: all of it joins left
            r = q + 1;
        }
    };

    for (;;) {
        if (gapPair()) {
            --g;
            if (leftQuote >= g)
                leftQuote = -1;
            ++h;
            rightScan = std::max(rightScan, h);
        } else if (findPair()) {
            dropOutputLast();
            ++r;
        } else {
            break;
        }
        if (!settleGap())
            cutBlankToQuote();
    }
    move(g, h, w - h);
    return g + (w - h);
}

} // namespace

qsizetype detail::RemoveAttributesInPlace(char* text, qsizetype size) {
    return removeAttributesIn(text, size);
}

// Each pass deletes the first "=\"", then, when the first blank comes before the first quote,
// everything from that blank through that quote: one attribute with the blank in front of it.
QString RemoveAttributes(const QString& line) {
    if (!line.contains(QLatin1String("=\"")))
        return line;
    QString out = line;
    const qsizetype size = removeAttributesIn(reinterpret_cast<char16_t*>(out.data()), out.size());
    out.truncate(size);
    return out;
}

} // namespace xmlreader
