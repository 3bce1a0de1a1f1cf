#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <vector>

namespace merge {

// The merge audit for batch callers, asked for with the option "LogUnresolvedTokens": the tokens
// of the data file's object that a result still holds because no variable has them, and the
// variables that filled nothing.
class MergeAudit {
public:
    // tokenStart is "[" + object name + "." in the template's bytes; tokens are the table's.
    MergeAudit(QByteArray tokenStart, const QByteArray* tokens, int count);

    // Notes every token of the object that a result line still holds and no variable has.
    void scanLine(QByteArrayView line, qint64 number);
    // One flag per variable, set by the merge when the variable fills a token.
    std::vector<bool>& used() { return used_; }

    // "HINT: Ufylt felt " + token + " i linje " + number for every token noted, in the order of
    // the lines, then "HINT: Ubrukt variabel " + token for every variable that filled nothing.
    QStringList hints() const;

private:
    bool known(QByteArrayView token) const;

    QByteArray tokenStart_;
    const QByteArray* tokens_;
    int count_;
    std::vector<bool> used_;
    QStringList unresolved_;
};

} // namespace merge
