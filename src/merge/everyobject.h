#pragma once

#include <QString>

// The run over every object of the data file, asked for with the switch "--alle".
namespace merge {

// The result of object number k of count: "-k" before the name's extension (from its last dot,
// when that is not the name's first character), k with zeros in front to as many digits as count
// has: brev.fletteresultat, 7 of 250, gives brev-007.fletteresultat; a name without an extension
// gets the number at its end.
QString NumberedName(const QString& resultName, qint64 k, qint64 count);

} // namespace merge
