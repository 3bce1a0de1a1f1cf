#pragma once

#include <QByteArray>
#include <QtGlobal>

// The reader's line cleaning on the line's own bytes, in place. Every byte of the ANSI code page
// has a character of its own and back, so these give byte for byte what the rules give on the
// line read as UTF-16 text, without a copy of the line.
namespace xmlreader::detail {

// The attribute rule on text[0, size); returns the length left.
qsizetype RemoveAttributesInPlace(char* text, qsizetype size);

// The letter repair on text[0, size); returns the length left.
qsizetype FixLettersInPlace(char* text, qsizetype size);

// Letter repair when asked, blanks trimmed, attributes removed: the line as the reader keeps it.
void CleanLineInPlace(QByteArray& line, bool fixLetters);

} // namespace xmlreader::detail
