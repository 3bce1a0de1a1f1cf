#include "tokenindex.h"

#include "common/felles.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t fnvStep(std::uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
}

int nextCandidate(const std::array<std::uint64_t, 4>& set, int after) {
    for (int i = after + 1; i < TokenIndex::kMaxVariables;) {
        const std::uint64_t word = set[size_t(i / 64)] >> (i % 64);
        if (word != 0)
            return i + std::countr_zero(word);
        i = (i / 64 + 1) * 64;
    }
    return -1;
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
    slots_.assign(1024, Slot{});
    commonPrefix_.clear();
    plainSearch_ = false;
    for (int i = 0; i < count_; ++i) {
        const QByteArray& token = tokens[i];
        if (token.isEmpty()) // never occurs
            continue;
        if (token.size() > kMaxTokenLength || token.front() != '[') {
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
}

int TokenIndex::findGroup(std::uint64_t key, const char* bytes, int length) const {
    for (size_t at = key & (slots_.size() - 1); slots_[at].group >= 0;
         at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.hash != key)
            continue;
        const QByteArray& token = groups_[size_t(slot.group)].token;
        if (token.size() == length && std::memcmp(token.constData(), bytes, size_t(length)) == 0)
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
        const void* hit = std::memchr(data + from, '[', size_t(to - from));
        if (!hit)
            return;
        const qsizetype at = static_cast<const char*>(hit) - data;
        from = at + 1;
        const qsizetype room = size - at;
        if (room < prefix || std::memcmp(data + at, commonPrefix_.constData(), size_t(prefix)) != 0)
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
    return !groups_.empty() && std::memchr(line.data(), '[', size_t(line.size())) != nullptr;
}

void TokenIndex::apply(QByteArray& line) const {
    if (plainSearch_) {
        for (int v = 0; v < count_; ++v)
            felles::ReplaceFirstInPlace(line, tokens_[v], values_[v]);
        return;
    }
    if (groups_.empty())
        return;
    Candidates found{};
    collect(line, 0, line.size(), -1, found);
    for (int v = nextCandidate(found, -1); v >= 0; v = nextCandidate(found, v)) {
        const QByteArray& value = values_[v];
        const qsizetype at = felles::ReplaceFirstInPlace(line, tokens_[v], value);
        if (at >= 0)
            collect(line, at - (kMaxTokenLength - 1), at + value.size(), v, found);
    }
}
