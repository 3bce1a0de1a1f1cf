#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// Applies the merge variables to one line with exactly the result of calling ReplaceFirst for
// variable 1, 2, ... in turn, but visits only the variables whose token can occur in the line.
//
// Every token begins with "[" and is at most 63 bytes long. So a token can only occur at a "[" of
// the line, and a replacement at p with value v can only create occurrences that start in
// [p - 62, p + |v|): everything else stood in the line before. The index finds the candidates at
// those places and runs the real search only for them, in table order.
class TokenIndex {
public:
    static constexpr int kMaxVariables = 256;
    static constexpr int kMaxTokenLength = 63;

    // tokens[i] and values[i] belong to variable i + 1; the first count take part.
    void build(const QByteArray* tokens, const QByteArray* values, int count);

    // False when no variable can change the line, so it may be copied as it is.
    bool canChange(QByteArrayView line) const;
    void apply(QByteArray& line) const;

private:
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
    QByteArray commonPrefix_;
    int maxLength_ = 0;
    std::array<bool, kMaxTokenLength + 1> lengthUsed_{};
    std::vector<Group> groups_;
    std::vector<Slot> slots_;
};
