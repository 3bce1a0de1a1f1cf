#pragma once

#include "samflyt/core_export.h"
#include "settings/keys.h"

#include <QString>

// One section of one settings file, named outright: what is read or written through a group goes
// to its file and section, whatever section is current and whichever file is open. Writes stay in
// memory until their file is flushed. The personal file is in memory only between
// OpenUserSettings and CloseUserSettings; a personal group is used only then.
namespace settings {

class Group {
public:
    Group(SettingsFile file, QString section);
    // The section the key lives in; member names one of a family of sections ("VINDU-%1").
    static Group of(const Section& section, const QString& member = {});
    static Group of(const Key& key, const QString& member = {});

    SettingsFile file() const { return file_; }
    const QString& section() const { return section_; }

    // Any key, such as a sibling program's. A missing key reads as empty, 0 and false; an integer
    // as the settings file stores it (ParseIniInteger), a boolean as any integer but 0.
    QString readString(const QString& key) const;
    int readInteger(const QString& key) const;
    bool readBool(const QString& key) const;
    // A section, key or value holding a line break has no place in a line of the file: such a
    // write is refused with a log line.
    void writeString(const QString& key, const QString& value) const;
    void writeInteger(const QString& key, int value) const;
    void writeBool(const QString& key, bool value) const;

    // A key of the catalogue; member names one of a family of keys ("SISTEFIL%1"). A text that is
    // missing or empty reads as the key's fallback.
    QString readText(const Key& key, const QString& member = {}) const;
    int readInteger(const Key& key, const QString& member = {}) const;
    bool readBool(const Key& key, const QString& member = {}) const;
    void writeText(const Key& key, const QString& value, const QString& member = {}) const;
    void writeInteger(const Key& key, int value, const QString& member = {}) const;
    void writeBool(const Key& key, bool value, const QString& member = {}) const;

private:
    SettingsFile file_;
    QString section_;
};

} // namespace settings
