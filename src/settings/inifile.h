#pragma once

#include "platform/ansi.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// An INI file held in memory as a whole, in the family's format:
// - reading trims every line; empty lines, ";" comments and lines before the first section are
//   skipped; a key line is split at its first "=" and both sides are trimmed;
// - section names and keys compare without regard to letter case; a key keeps the place where it
//   was first written, a new section goes to the end;
// - writing gives each section its "[name]" line, its "key=value" lines and one empty line;
// - a file with a byte-order mark is written back in its encoding, any other in Windows-1252
//   unless it holds a character that Windows-1252 lacks (a path such as /home/łukasz): then it is
//   written as UTF-8 with a byte-order mark, which every reader of the family understands.
// Sections and keys are found by a hash of their case-folded names, so a large file loads in
// linear time.
class IniFile {
public:
    // Replaces the content by the file's. A missing file gives an empty store and true; a file
    // that exists but cannot be read gives false, the reason in *error, and an empty store.
    bool load(const QString& path, QString* error = nullptr);

    // Writes the whole store to path through a temporary file that replaces the old one only
    // when everything was written. False, with the reason in *error, when it could not. A file
    // that already holds exactly these bytes, as last loaded or saved here, is not written again.
    bool save(const QString& path, QString* error = nullptr);

    void parse(const QByteArray& bytes);
    QByteArray serialize() const;

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const; // empty when missing
    void setValue(const QString& section, const QString& key, const QString& value);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void clear();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        // Folded key -> its first entry; built only once the section is long enough to need it,
        // as most sections hold a handful of keys and a hash each would cost more than it saves.
        QHash<QString, qsizetype> index;
    };

    const Section* find(const QString& section) const;
    Section& findOrAdd(const QString& section);
    static qsizetype entryAt(const Section& section, const QString& key); // -1 when missing
    static void addEntry(Section& section, const QString& key, const QString& value);

    std::vector<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_; // folded name -> place in sections_
    platform::TextEncoding encoding_ = platform::TextEncoding::Ansi;
    QString diskPath_;     // the file last loaded or saved,
    QByteArray diskBytes_; // and what it held then
};
