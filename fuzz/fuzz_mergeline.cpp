// One template line against a table of variables: the token index (the one-pass fill and the
// exact way) must give byte for byte what replacing variable by variable in table order gives.
//
// The input: a table of up to 16 variables and a line, each piece ended by a 0x01 byte; pieces
// alternate token, value, token, value, ... and the last piece is the line.
#include "merge/tokenindex.h"
#include "merge/tokenrule.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

QByteArray literal(QByteArray line, const std::vector<QByteArray>& tokens,
                   const std::vector<QByteArray>& values) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        const qsizetype at = tokens[i].isEmpty() ? -1 : line.indexOf(tokens[i]);
        if (at >= 0)
            line.replace(at, tokens[i].size(), values[i]);
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const QList<QByteArray> pieces =
        QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).split('\x01');
    std::vector<QByteArray> tokens;
    std::vector<QByteArray> values;
    for (qsizetype i = 0; i + 2 < pieces.size() && tokens.size() < 16; i += 2) {
        // As the data file reader makes them: "[" first, at most kTokenLength bytes.
        tokens.push_back((merge::kTokenOpen + pieces[i]).left(merge::kTokenLength));
        values.push_back(pieces[i + 1]);
    }
    const QByteArray line = pieces.last();
    merge::TokenIndex index;
    index.build(tokens.data(), values.data(), int(tokens.size()));
    QByteArray buffer;
    const QByteArray merged =
        index.canChange(line) ? index.merge(line, buffer).toByteArray() : line;
    if (merged != literal(line, tokens, values))
        std::abort();
    return 0;
}
