/*
 * Gives typed access to one section of one settings file. The integer, boolean and catalogue calls
 * all end in readString or writeString, the only two that reach the store. These look the store up
 * at each call, so a group holds no pointer that could go stale when a file is closed.
 */
#include "group.h"

#include "settings/settingsfile.h"
#include "settings/store.h"
#include "textfiles/programlog.h"

namespace settings {
namespace {

bool holdsLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

Group::Group(SettingsFile file, QString section) : file_(file), section_(std::move(section)) {}

Group Group::of(const Section& section, const QString& member) {
    return Group(section.file, MemberName(section.name, member));
}

// Here member completes the section name; in the read and write calls below it completes the key
// name.
Group Group::of(const Key& key, const QString& member) {
    return Group(key.file, MemberName(key.section, member));
}

QString Group::readString(const QString& key) const {
    const IniFile* store = detail::StoreOf(file_);
    Q_ASSERT(store); // a personal group outside OpenUserSettings and CloseUserSettings
    return store ? store->value(section_, key) : QString();
}

// Without a store the value is dropped, and only a debug build stops at the assertion.
void Group::writeString(const QString& key, const QString& value) const {
    IniFile* store = detail::StoreOf(file_);
    Q_ASSERT(store);
    if (!store)
        return;
    // A line break would end the line in the file: the rest would come back as a key or a
    // section of its own, or not at all.
    if (holdsLineBreak(section_) || holdsLineBreak(key) || holdsLineBreak(value)) {
        // The log shows the line breaks escaped.
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Linjeskift kan ikke lagres i ") +
                              detail::PathOf(file_) + QStringLiteral(": [") + section_ +
                              QStringLiteral("] ") + key + u'=' + value);
        // The store is left untouched, so a value saved earlier under this key still stands.
        return;
    }
    // Setting an unchanged value still marks the key as touched, so a later merge puts it over
    // what another program wrote.
    store->setValue(section_, key, value);
}

// Text that does not parse reads as 0, just like a missing key; a caller who must tell them apart
// needs readString.
int Group::readInteger(const QString& key) const {
    int value = 0;
    return ParseIniInteger(readString(key), value) ? value : 0;
}

void Group::writeInteger(const QString& key, int value) const {
    writeString(key, QString::number(value));
}

bool Group::readBool(const QString& key) const {
    return readInteger(key) != 0;
}

void Group::writeBool(const QString& key, bool value) const {
    writeString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A stored empty text also gives the fallback, so writing "" cannot blank a key whose fallback has
// text.
QString Group::readText(const Key& key, const QString& member) const {
    const QString value = readString(KeyName(key, member));
    return value.isEmpty() ? QString::fromUtf8(key.fallback) : value;
}

// The fallback of the key is not consulted here: a missing integer is 0 and a missing boolean
// false.
int Group::readInteger(const Key& key, const QString& member) const {
    return readInteger(KeyName(key, member));
}

bool Group::readBool(const Key& key, const QString& member) const {
    return readBool(KeyName(key, member));
}

// Only the key's name is used. The file and section are the group's own, so the group must be made
// for the section the key belongs to.
void Group::writeText(const Key& key, const QString& value, const QString& member) const {
    writeString(KeyName(key, member), value);
}

void Group::writeInteger(const Key& key, int value, const QString& member) const {
    writeInteger(KeyName(key, member), value);
}

void Group::writeBool(const Key& key, bool value, const QString& member) const {
    writeBool(KeyName(key, member), value);
}

} // namespace settings
