/*
 * Each typed accessor builds the group of its key's own section and lets that do the reading or
 * writing; the name functions only fill a member into a pattern.
 */
#include "keys.h"

#include "settings/group.h"

namespace settings {
namespace {

// The group of a key that names one section of its own.
Group ownGroup(const Key& key) {
    // Checked in debug builds only: a Key carries no member, so a family's section such as
    // "VINDU-%1" would keep its "%1" unfilled here.
    Q_ASSERT(!QLatin1String(key.section).contains(QLatin1String("%1")));
    return Group::of(key);
}

} // namespace

QString MemberName(const char* pattern, const QString& member) {
    const QLatin1String name(pattern);
    const qsizetype at = name.indexOf(QLatin1String("%1"));
    if (at < 0)
        return name;
    // Only the first "%1" is replaced, and one inside member stays as text: "%1_folder" with "etc"
    // has at = 0 and gives "etc_folder".
    QString result = name.left(at);
    result += member;
    result += name.sliced(at + 2);
    return result;
}

// An empty member just drops the "%1", so "SISTEFIL%1" becomes "SISTEFIL".
QString KeyName(const Key& key, const QString& member) {
    return MemberName(key.name, member);
}

QString ReadText(const Key& key) {
    return ownGroup(key).readText(key);
}

int ReadInteger(const Key& key) {
    return ownGroup(key).readInteger(key);
}

bool ReadBool(const Key& key) {
    return ownGroup(key).readBool(key);
}

void WriteText(const Key& key, const QString& value) {
    ownGroup(key).writeText(key, value);
}

void WriteInteger(const Key& key, int value) {
    ownGroup(key).writeInteger(key, value);
}

void WriteBool(const Key& key, bool value) {
    ownGroup(key).writeBool(key, value);
}

} // namespace settings
