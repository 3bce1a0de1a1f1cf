#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The family's line-oriented reader for XML data files: one element per line, the data of interest
// in the first object after the root element. One reading state for the whole process.
namespace xmlreader {

inline constexpr char kComponentName[] = "Morvikan XMLAPI";
inline constexpr char kComponentVersion[] = "1.30";

// A read that fails ends the reading: it and every read after it, until the next XmlOpen, fail
// with the errno behind it, and XmlLine stays the line read before, for the report.
bool XmlOpen(const QString& name);
platform::Result<void> XmlFindStart();
platform::Result<QString> XmlReadLine();
// The same line in the ANSI code page, one byte per character: what toAnsi(XmlReadLine()) gives,
// without making the whole line UTF-16 text. Valid until the next read.
platform::Result<QByteArrayView> XmlReadLineAnsi();
bool XmlObjectEnd();
void XmlClose();
bool XmlOpenFailed();

QString XmlObjectName();
QString XmlLine();
QString XmlEncoding();

// The text without blanks (U+0020 only) at either end; tabs and line ends stay. One of the
// family's common helpers, at home here as the reader trims its lines so.
QString TrimSpaces(const QString& text);

// For a run over every object of the file (the switch "--alle"). XmlObjectFound: whether the last
// XmlFindStart or XmlNextObject stands on an object's line, one that is neither empty nor an end
// tag. XmlNextObject reads on from an object's end line to the next line that is not empty and
// says whether there was one that is no end tag: the end of the file or the root's end tag means
// there is no more object; any other line stands where one must be, and XmlObjectFound tells
// whether it opens one. It sets XmlObjectName as XmlFindStart does; a failed read fails it.
// XmlAtEnd: no line is left, and no failed read waits to be reported by the next read.
bool XmlObjectFound();
platform::Result<bool> XmlNextObject();
bool XmlAtEnd();
// The encoding in force, put back after a look through the file that must leave no trace.
void SetXmlEncoding(const QString& encoding);

// The building blocks, public for the caller's tests.
QString XmlFixLetters(QString line);
QString XmlCleanLine(const QString& line); // also updates XmlEncoding
QString XmlElementName(const QString& line);
QString RemoveAttributes(const QString& line);
void XmlReportError(int code, const QString& text);

void StartUnit();
void StopUnit();

} // namespace xmlreader
