#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the system gives them are bytes, mostly UTF-8 but not always (a name copied from
// an old share may hold Latin-1). Each byte that is no part of valid UTF-8 is carried in the text
// as the lone surrogate U+DC00 + byte, so that every name survives the way into text and back
// byte for byte; shown to people, such a byte looks like a replacement character.
namespace platform {

QString DecodeName(QByteArrayView bytes);
QByteArray EncodeName(QStringView name);

// The current folder, without a trailing separator.
QString CurrentFolder();

// name made absolute against the current folder, with "." and ".." resolved as text (links are
// not followed).
QString AbsolutePath(const QString& name);

} // namespace platform
