#pragma once

#include "merge/tokenrule.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// Applies the merge variables to one line with exactly the result of calling ReplaceFirst for
// variable 1, 2, ... in turn, but visits only the variables whose token can occur in the line.
//
// Every token begins with "[" and is at most L bytes long (L the longest in the table, kTokenLength
// at most). So a token can only occur at a "[" of the line, and a replacement at p with value v can
// only create occurrences that start in [p - L + 1, p + |v|): everything else stood in the line
// before. The index finds the candidates at those places and runs the real search only for them, in
// table order.
namespace merge {

class TokenIndex {
public:
    // tokens[i] and values[i] belong to variable i + 1; the first count take part.
    void build(const QByteArray* tokens, const QByteArray* values, int count);

    // False when no variable can change the line, so it may be copied as it is.
    bool canChange(QByteArrayView line) const;
    // When set, the variables that fill a token are marked here (one flag per variable).
    void setUsed(std::vector<bool>* used) { used_ = used; }

    // The line with every variable applied, built in buffer (which keeps its capacity for the
    // next line and may be larger than the result).
    QByteArrayView merge(QByteArrayView line, QByteArray& buffer) const;
    // True when some token lacks the leading "[", so a line without one may change too.
    bool everyLineCounts() const { return plainSearch_ && count_ > 0; }

private:
    void apply(QByteArray& line) const;
    qsizetype mergeInOnePass(QByteArrayView line, QByteArray& out) const; // size, or -1
    int groupAt(const char* data, qsizetype size, qsizetype at, int& length) const;
    int tokenAt(const char* data, qsizetype size, qsizetype at, int& length) const;
    int quickFind(const char* bytes, int length) const;

    struct Group {
        QByteArray token;
        std::vector<int> variables; // ascending
    };
    struct Slot {
        std::uint64_t hash = 0;
        int group = -1;
    };
    using Candidates = std::array<std::uint64_t, kMaxVariables / 64>;

    void collect(const QByteArray& line, qsizetype from, qsizetype to, int after,
                 Candidates& found) const;
    int findGroup(std::uint64_t hash, const char* bytes, int length) const;
    static std::uint64_t keyOf(std::uint64_t hash, int length);

    const QByteArray* tokens_ = nullptr;
    const QByteArray* values_ = nullptr;
    int count_ = 0;
    bool plainSearch_ = false; // some token lacks the leading "[": search every variable
    bool onePass_ = false;     // see mergeInOnePass
    QByteArray commonPrefix_;
    int maxLength_ = 0;
    std::array<bool, kTokenLength + 1> lengthUsed_{};
    std::vector<Group> groups_;
    std::vector<Slot> slots_;
    std::vector<int> quickSlots_; // group by a quick hash of the whole token, -1 when empty
    // Each group's token once more, side by side, so that a look-up reads no other memory.
    struct TokenText {
        int length;
        char bytes[kTokenLength + 1];
    };
    std::vector<TokenText> tokenText_;
    // Per group: occurrences given a value so far in the line at hand (mergeInOnePass). It stops
    // at the group's number of variables, however often the token occurs.
    mutable std::vector<int> taken_;
    // The groups whose count is not 0, to be set back after the line; each is in it once.
    mutable std::vector<int> touched_;
    std::vector<bool>* used_ = nullptr;
};

} // namespace merge
