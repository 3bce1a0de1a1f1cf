#pragma once

#include "samflyt/core_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the system gives them are bytes, mostly UTF-8 but not always (a name copied from
// an old share may hold Latin-1). Each byte that is no part of valid UTF-8 is carried in the text
// as the lone surrogate U+DC00 + byte, so that every name survives the way into text and back
// byte for byte; shown to people, such a byte looks like a replacement character.
namespace platform {

SAMFLYT_CORE_EXPORT QString DecodeName(QByteArrayView bytes);
QByteArray EncodeName(QStringView name);
// True when the text carries a byte that is no valid UTF-8, as DecodeName marks it.
bool HoldsRawBytes(QStringView text);

// The current folder, without a trailing separator.
QString CurrentFolder();

// name made absolute against the current folder, with "." and ".." resolved as text (links are
// not followed).
QString AbsolutePath(const QString& name);

// The folder part of a file name and its last part, as QFileInfo's path() and fileName() give
// them ("/a/b" and "c" of "/a/b/c"; "/" of "/c"; "." of "c"; nothing of ""), from the text alone:
// QFileInfo sets up Qt's file engine, which a small run would otherwise pay for with 85 µs.
QString FolderPart(const QString& name);
QString LastPart(const QString& name);

// name as bytes, made absolute against the current folder and otherwise as it is: ".." stays for
// the kernel to resolve after the links before it.
QByteArray AbsoluteNameBytes(const QString& name);

// True when both names lead to one file: the same existing file, or, for a file not made yet,
// the same place once every link on the way is followed.
bool SamePlace(const QString& a, const QString& b);
// Where a file of that name is, or would be, made: every link of the name followed, then the real
// path of its folder and the last part. Empty when there is no telling.
QByteArray PlaceOf(const QString& name);

} // namespace platform
