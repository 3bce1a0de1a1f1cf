#pragma once

#include "platform/ansi.h"
#include "platform/filestamp.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// An INI file held in memory as a whole, in the family's format:
// - reading trims every line of blanks, control characters and byte-order marks; empty lines,
//   ";" comments and lines before the first section are skipped; a key line is split at its
//   first "=" and both sides are trimmed;
// - section names and keys compare without regard to letter case; a key keeps the place where it
//   was first written, a new section goes to the end;
// - writing gives each section its "[name]" line, its "key=value" lines and one empty line;
// - a file with a byte-order mark is written back in its encoding, any other in Windows-1252
//   unless it holds a character that Windows-1252 lacks (a path such as /home/łukasz): then it is
//   written as UTF-8 with a byte-order mark, which every reader of the family understands. A
//   name's byte that is no valid UTF-8 (carried as U+DC00 + byte) is written as that raw byte in
//   a UTF-8 file, so the name comes back as it was. A surrogate without its other half in a
//   UTF-16 file is no character and no such byte: it reads as U+FFFD.
// Sections and keys are found by a hash of their case-folded names, so a large file loads in
// linear time.
//
// Every program of the family keeps its own copy and writes the whole file back, so the store
// remembers what it changed since it last read or wrote its file (keys written, keys and sections
// removed): a save reads the file again and replays only those changes on what the file holds by
// then, whatever that is. What a sibling wrote stays, and so does what it removed.
class IniFile {
public:
    // Replaces the content by the file's. A missing file gives an empty store and true; a file
    // that exists but cannot be read gives false, the reason in *error, and an empty store.
    bool load(const QString& path, QString* error = nullptr);
    // True when the last load found the file and read it.
    bool loadedFromFile() const { return loadedFromFile_; }

    // Writes the store to path through a temporary file that replaces the old one only when
    // everything was written, under the lock of the file's folder. When path is the file this
    // store was loaded from, the file is read again first and only this store's changes since
    // are replayed on it (a key keeps its place there, a new one goes to the end of its section,
    // a new section to the end of the file); the store then holds the result. A file emptied or
    // removed meanwhile counts as empty: what a sibling removed stays removed. Any other path
    // gets the whole store. Nothing is written when the file already holds the result, nor when
    // nothing changed here and the file is still the one last read or written (same inode, size
    // and times): then not even the lock is taken. False, with the reason in *error, when it
    // could not, and never over a file that cannot be read. When the lock could not be had in an
    // existing folder the save goes on without it and *unlocked says why.
    bool save(const QString& path, QString* error = nullptr, QString* unlocked = nullptr);

    // Reads the file this store was loaded from again and replays the changes made here since,
    // writing nothing: what a sibling wrote or removed meanwhile comes into view, and this store's
    // changes stay pending for the next save. False, with the store as it was, when the file
    // cannot be read.
    bool refresh();

    // Replaces the content by the bytes, as if read from a file: nothing counts as written.
    void parse(const QByteArray& bytes);
    QByteArray serialize() const;

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const; // empty when missing
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes the key (every line of it) or the whole section; false when there was none.
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void clear();

    // True when something was written or removed since the store last read or wrote its file.
    bool hasChanges() const { return !touched_.empty() || !removedSections_.empty(); }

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

    // Replays the changes made here on `base`: removed sections first, then each key touched,
    // in the order first touched, as this store holds it now (written, or gone).
    void applyChangesTo(IniFile& base) const;
    void takeContent(IniFile&& other);
    // Writes this store as it is and takes the file as the one it last wrote.
    bool writeWhole(const QString& path, QString* error);
    void forgetChanges();
    void touch(const QString& section, const QString& key);
    void eraseKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    void rebuildSectionIndex();
    // True when the file is still the one this store last read or wrote.
    bool diskFileUnchanged(const QString& path) const;

    std::vector<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_; // folded name -> place in sections_
    platform::TextEncoding encoding_ = platform::TextEncoding::Ansi;
    QString diskPath_; // the file last loaded or saved
    bool loadedFromFile_ = false;
    struct Touched {
        QString section;
        QString key;
    };
    std::vector<Touched> touched_; // keys written or removed since, each once, oldest first
    QSet<QString> touchedIndex_;   // their folded "section\nkey"
    QStringList removedSections_;  // sections removed since, oldest first
    // A value differs from the file's, or a key or section came or went: the file as last read
    // or written no longer holds this store.
    bool differs_ = false;
    platform::FileStamp diskStamp_; // of diskPath_ when last read or written; none when missing
};
