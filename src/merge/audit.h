#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace merge {

// The merge audit for batch callers, asked for with the option "LogUnresolvedTokens": the tokens
// of the data file's object that a result still holds because no variable has them, and the
// variables that filled nothing.
class MergeAudit {
public:
    // tokenStart is "[" + object name + "." in the template's bytes; tokens are the table's.
    MergeAudit(QByteArray tokenStart, const QByteArray* tokens, int count);

    // Notes every token of the object that a result line still holds and no variable has, in one
    // pass over the line.
    void scanLine(QByteArrayView line, qint64 number);
    // One flag per variable, set by the merge when the variable fills a token.
    std::vector<bool>& used() { return used_; }

    // "HINT: Ufylt felt " + token + " i linje " + number for every token noted, in the order of
    // the lines, then "HINT: Ubrukt variabel " + token for every variable that filled nothing:
    // handed out one at a time as UTF-8, as a million of them would not fit a list comfortably
    // and most go straight to standard error.
    void forEachHint(const std::function<void(QByteArrayView utf8)>& hint) const;
    QStringList hints() const;

private:
    bool known(QByteArrayView token) const;

    QByteArray tokenStart_;
    bool startHoldsBracket_; // a "[" after the first byte: every candidate holds one, none counts
    const QByteArray* tokens_;
    int count_;
    std::unordered_set<std::string_view> table_; // the table's tokens
    std::vector<bool> used_;
    // The tokens noted, each with its line, one after another in blocks that are filled and never
    // moved: a million of them cost no copy of those before.
    void note(QByteArrayView token, qint64 line);
    std::vector<QByteArray> unfilled_;
    qsizetype unfilledUsed_ = 0; // bytes in the last block
};

} // namespace merge
