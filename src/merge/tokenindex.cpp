#include "tokenindex.h"

#include "merge/tokenrule.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace merge {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t fnvStep(std::uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
}

// A hash of a whole token from two loads, for the common case of a token that ends at its "]".
std::uint64_t quickHash(const char* p, int n) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else {
        for (int i = 0; i < n; ++i)
            a = (a << 8) | static_cast<unsigned char>(p[i]);
    }
    // The ends of "[rec.v001]" and "[rec.v002]" differ in their high bytes: mix them down.
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ULL) ^ std::uint64_t(n);
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 33);
}

int nextCandidate(const std::array<std::uint64_t, 4>& set, int after) {
    for (int i = after + 1; i < kMaxVariables;) {
        const std::uint64_t word = set[size_t(i / 64)] >> (i % 64);
        if (word != 0)
            return i + std::countr_zero(word);
        i = (i / 64 + 1) * 64;
    }
    return -1;
}

// No value holds a "[", no token holds one after its first byte, and no token begins another: then
// a replacement can neither make an occurrence nor spoil one (every "[" left in a line opens the
// one token it opened before), and the one pass of applyInOnePass is exact.
template <typename Groups>
bool onePassHolds(const Groups& groups, const QByteArray* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (values[i].contains(kTokenOpen))
            return false;
    }
    std::vector<QByteArray> tokens;
    for (const auto& group : groups) {
        if (group.token.indexOf(kTokenOpen, 1) >= 0)
            return false;
        tokens.push_back(group.token);
    }
    // Sorted, a token that begins another stands right before one that it begins.
    std::sort(tokens.begin(), tokens.end());
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].startsWith(tokens[i - 1]))
            return false;
    }
    return true;
}

} // namespace

std::uint64_t TokenIndex::keyOf(std::uint64_t hash, int length) {
    return hash ^ (std::uint64_t(length) * 0x9E3779B97F4A7C15ULL);
}

void TokenIndex::build(const QByteArray* tokens, const QByteArray* values, int count) {
    tokens_ = tokens;
    values_ = values;
    count_ = std::clamp(count, 0, kMaxVariables);
    groups_.clear();
    lengthUsed_.fill(false);
    maxLength_ = 0;
    // At most a quarter full, and no larger: a letter with a handful of variables then clears
    // a few cache lines, not 16 KB, for every object.
    slots_.assign(std::bit_ceil(size_t(std::max(4 * count_, 16))), Slot{});
    commonPrefix_.clear();
    plainSearch_ = false;
    for (int i = 0; i < count_; ++i) {
        const QByteArray& token = tokens[i];
        if (token.isEmpty()) // never occurs
            continue;
        if (token.size() > kTokenLength || token.front() != kTokenOpen) {
            plainSearch_ = true; // the reader never makes such a token, but stay exact
            continue;
        }
        std::uint64_t h = kFnvOffset;
        for (char c : token)
            h = fnvStep(h, c);
        const std::uint64_t key = keyOf(h, int(token.size()));
        int g = findGroup(key, token.constData(), int(token.size()));
        if (g < 0) {
            g = int(groups_.size());
            groups_.push_back({token, {}});
            size_t at = key & (slots_.size() - 1);
            while (slots_[at].group >= 0)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = {key, g};
            if (groups_.size() == 1) {
                commonPrefix_ = token;
            } else {
                qsizetype n = 0;
                while (n < commonPrefix_.size() && n < token.size() && commonPrefix_[n] == token[n])
                    ++n;
                commonPrefix_.truncate(n);
            }
        }
        groups_[size_t(g)].variables.push_back(i);
        lengthUsed_[size_t(token.size())] = true;
        maxLength_ = std::max(maxLength_, int(token.size()));
    }
    onePass_ = !plainSearch_ && onePassHolds(groups_, values, count_);
    taken_.assign(groups_.size(), 0);
    touched_.clear();
    touched_.reserve(groups_.size()); // so that the line loop never allocates
    quickSlots_.assign(slots_.size(), -1);
    tokenText_.resize(groups_.size());
    for (int g = 0; g < int(groups_.size()); ++g) {
        const QByteArray& token = groups_[size_t(g)].token;
        tokenText_[size_t(g)].length = int(token.size());
        std::memcpy(tokenText_[size_t(g)].bytes, token.constData(), size_t(token.size()));
        size_t at = quickHash(token.constData(), int(token.size())) & (quickSlots_.size() - 1);
        while (quickSlots_[at] >= 0)
            at = (at + 1) & (quickSlots_.size() - 1);
        quickSlots_[at] = g;
    }
}

int TokenIndex::findGroup(std::uint64_t key, const char* bytes, int length) const {
    for (size_t at = key & (slots_.size() - 1); slots_[at].group >= 0;
         at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.hash != key)
            continue;
        const QByteArray& token = groups_[size_t(slot.group)].token;
        if (token.size() == length && SameBytes(token.constData(), bytes, length))
            return slot.group;
    }
    return -1;
}

void TokenIndex::collect(const QByteArray& line, qsizetype from, qsizetype to, int after,
                         Candidates& found) const {
    const char* data = line.constData();
    const qsizetype size = line.size();
    const qsizetype prefix = commonPrefix_.size();
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, size);
    while (from < to) {
        const void* hit = std::memchr(data + from, kTokenOpen, size_t(to - from));
        if (!hit)
            return;
        const qsizetype at = static_cast<const char*>(hit) - data;
        from = at + 1;
        const qsizetype room = size - at;
        if (room < prefix || !SameBytes(data + at, commonPrefix_.constData(), prefix))
            continue;
        const int longest = int(std::min<qsizetype>(maxLength_, room));
        std::uint64_t h = kFnvOffset;
        for (int length = 1; length <= longest; ++length) {
            h = fnvStep(h, data[at + length - 1]);
            if (!lengthUsed_[size_t(length)])
                continue;
            const int g = findGroup(keyOf(h, length), data + at, length);
            if (g < 0)
                continue;
            for (int v : groups_[size_t(g)].variables) {
                if (v > after)
                    found[size_t(v / 64)] |= std::uint64_t(1) << (v % 64);
            }
        }
    }
}

bool TokenIndex::canChange(QByteArrayView line) const {
    if (plainSearch_)
        return count_ > 0;
    // An empty view may carry no address at all.
    return !groups_.empty() && !line.isEmpty() &&
           std::memchr(line.data(), kTokenOpen, size_t(line.size())) != nullptr;
}

// The token that opens at `at`, if any; its length in `length`.
int TokenIndex::groupAt(const char* data, qsizetype size, qsizetype at, int& length) const {
    const qsizetype room = size - at;
    const qsizetype prefix = commonPrefix_.size();
    if (room < prefix || !SameBytes(data + at, commonPrefix_.constData(), prefix))
        return -1;
    const int longest = int(std::min<qsizetype>(maxLength_, room));
    std::uint64_t h = kFnvOffset;
    for (length = 1; length <= longest; ++length) {
        h = fnvStep(h, data[at + length - 1]);
        if (!lengthUsed_[size_t(length)])
            continue;
        if (const int g = findGroup(keyOf(h, length), data + at, length); g >= 0)
            return g;
    }
    return -1;
}

int TokenIndex::quickFind(const char* bytes, int length) const {
    const size_t mask = quickSlots_.size() - 1;
    for (size_t at = quickHash(bytes, length) & mask; quickSlots_[at] >= 0; at = (at + 1) & mask) {
        const TokenText& token = tokenText_[size_t(quickSlots_[at])];
        if (token.length == length && SameBytes(token.bytes, bytes, length))
            return quickSlots_[at];
    }
    return -1;
}

// Where no token begins another, the one that opens at `at` is found by its "]" at once; only a
// token cut short or holding a "]" of its own needs the way byte by byte.
int TokenIndex::tokenAt(const char* data, qsizetype size, qsizetype at, int& length) const {
    const qsizetype room = std::min<qsizetype>(size - at, maxLength_);
    if (const void* close =
            std::memchr(data + at + 1, kTokenClose, size_t(std::max<qsizetype>(room - 1, 0)))) {
        length = int(static_cast<const char*>(close) - (data + at)) + 1;
        if (lengthUsed_[size_t(length)]) {
            if (const int g = quickFind(data + at, length); g >= 0)
                return g;
        }
    }
    return groupAt(data, size, at, length);
}

// Each token's variables take its occurrences from the left, in table order, in one pass over
// the line: the same line as replacing variable by variable, when onePass_ holds. A "[" that
// opens no token might become one by a join, so such a line is left to the exact way (false).
qsizetype TokenIndex::mergeInOnePass(QByteArrayView line, QByteArray& out) const {
    const char* data = line.data();
    const qsizetype size = line.size();
    auto release = [&] {
        for (const int g : touched_)
            taken_[size_t(g)] = 0;
        touched_.clear();
    };
    if (out.size() < size + 64)
        out.resize(size + 64);
    char* to = out.data();
    qsizetype from = 0;
    // Room for n more bytes; the buffer only grows, so a long line is paid for once.
    auto room = [&](qsizetype n) {
        const qsizetype used = to - out.constData();
        if (used + n > out.size()) {
            out.resize(std::max(out.size() * 2, used + n));
            to = out.data() + used;
        }
    };
    while (from < size) {
        const void* hit = std::memchr(data + from, kTokenOpen, size_t(size - from));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char*>(hit) - data;
        int length = 0;
        const int g = tokenAt(data, size, at, length);
        if (g < 0) {
            release();
            return -1;
        }
        const std::vector<int>& variables = groups_[size_t(g)].variables;
        int& taken = taken_[size_t(g)];
        // A token whose variables are used up stays as it is, and its count stays where it is:
        // each variable fills one occurrence, however many follow.
        QByteArrayView value(data + at, length);
        if (taken < int(variables.size())) {
            if (taken == 0)
                touched_.push_back(g);
            const int v = variables[size_t(taken++)];
            value = values_[v];
            if (used_)
                (*used_)[size_t(v)] = true;
        }
        room(at - from + value.size());
        std::memcpy(to, data + from, size_t(at - from));
        to += at - from;
        if (!value.isEmpty())
            std::memcpy(to, value.data(), size_t(value.size()));
        to += value.size();
        from = at + length;
    }
    release();
    room(size - from);
    if (size > from)
        std::memcpy(to, data + from, size_t(size - from));
    to += size - from;
    return to - out.constData();
}

QByteArrayView TokenIndex::merge(QByteArrayView line, QByteArray& buffer) const {
    if (onePass_) {
        if (const qsizetype size = mergeInOnePass(line, buffer); size >= 0)
            return QByteArrayView(buffer.constData(), size);
    }
    buffer.truncate(0); // keeps its capacity from line to line
    buffer.append(line);
    apply(buffer);
    return buffer;
}

void TokenIndex::apply(QByteArray& line) const {
    if (plainSearch_) {
        for (int v = 0; v < count_; ++v) {
            if (ReplaceFirstInPlace(line, tokens_[v], values_[v]) >= 0 && used_)
                (*used_)[size_t(v)] = true;
        }
        return;
    }
    if (groups_.empty())
        return;
    Candidates found{};
    collect(line, 0, line.size(), -1, found);
    for (int v = nextCandidate(found, -1); v >= 0; v = nextCandidate(found, v)) {
        const QByteArray& value = values_[v];
        const qsizetype at = ReplaceFirstInPlace(line, tokens_[v], value);
        if (at < 0)
            continue;
        if (used_)
            (*used_)[size_t(v)] = true;
        collect(line, at - (maxLength_ - 1), at + value.size(), v, found);
    }
}

} // namespace merge
