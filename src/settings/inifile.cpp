#include "inifile.h"

#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/names.h"

using namespace Qt::StringLiterals;

namespace {

// Blanks, tabs and every control character count as padding, as the family's programs trim. So
// does a byte-order mark: one at the head of a line (a file with its mark written twice, or two
// files joined) must not hide the section it opens, and what a line begins or ends with is
// dropped the same way on every read.
bool isPadding(QChar c) {
    return c.unicode() <= 0x20 || c.unicode() == 0xFEFF;
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isPadding(text[begin]))
        ++begin;
    while (end > begin && isPadding(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Names compare without regard to letter case.
QString folded(const QString& name) {
    return name.toCaseFolded();
}

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

constexpr qsizetype kIndexedFrom = 16; // keys in a section before it gets a hash

// A surrogate without its other half means nothing in UTF-16, and one of those that carry a
// name's raw byte would be written as that byte once the file has to turn UTF-8, where it may
// make a letter with its neighbour: each reads as U+FFFD, which every encoding holds.
void replaceLoneSurrogates(QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

bool isSectionLine(QStringView line) {
    return line.size() >= 2 && line.front() == u'[' && line.back() == u']';
}

} // namespace

namespace {

// A file that is there but cannot be read, with the reason in *error; a missing one is no error.
bool unreadable(const platform::Result<QByteArray>& read, QString* error) {
    if (read || platform::MissingFile(read.failure()))
        return false;
    if (error)
        *error = platform::FailureText(read.failure());
    return true;
}

bool written(const platform::Result<void>& result, QString* error) {
    if (!result && error)
        *error = platform::FailureText(result.failure());
    return result.ok();
}

} // namespace

bool IniFile::load(const QString& path, QString* error) {
    clear();
    platform::Result<QByteArray> read = platform::Failure{};
    platform::FileStamp stamp;
    {
        const platform::FolderLock lock(path, platform::LockKind::Shared, platform::kReadLockWait);
        read = platform::ReadWholeFile(path);
        stamp = platform::StampOf(path);
    }
    if (unreadable(read, error))
        return false;
    if (read)
        parse(*read);
    diskStamp_ = stamp;
    loadedFromFile_ = read.ok();
    // Also for a file still missing: a sibling may write it first, and a save then keeps that.
    diskPath_ = path;
    return true;
}

bool IniFile::save(const QString& path, QString* error, QString* unlocked) {
    const bool ownFile = path == diskPath_;
    // Nothing to replay, and nobody wrote the file since: the merge would give what it holds.
    if (ownFile && !differs_ && diskFileUnchanged(path)) {
        forgetChanges();
        return true;
    }
    const platform::FolderLock lock(path, platform::LockKind::Exclusive, platform::kSaveLockWait);
    // Without its folder the save fails anyway, and says so itself.
    if (!lock.held() && unlocked && platform::FolderExists(lock.folder()))
        *unlocked = lock.failure();
    // Still the file this store last read or wrote: replayed on it, the changes give this store.
    if (ownFile && diskFileUnchanged(path))
        return writeWhole(path, error);
    const platform::Result<QByteArray> read = platform::ReadWholeFile(path);
    if (unreadable(read, error))
        return false; // what it holds is not ours to throw away
    const QByteArray disk = read ? *read : QByteArray();
    if (!ownFile)
        return writeWhole(path, error);
    // What a sibling wrote since this store read the file stays, and what it removed stays
    // removed, an emptied or deleted file included: only the changes made here go on top.
    const bool onDisk = read.ok();
    IniFile merged;
    if (onDisk)
        merged.parse(disk);
    applyChangesTo(merged);
    const QByteArray bytes = merged.serialize();
    // Writing back what the file already holds would only cost a flush to the disk; a file that
    // is gone and would stay empty is not made either.
    const bool same = onDisk ? bytes == disk : merged.sections_.empty();
    if (!same && !written(platform::WriteWholeFile(path, bytes), error))
        return false;
    takeContent(std::move(merged));
    forgetChanges();
    diskStamp_ = platform::StampOf(path);
    return true;
}

bool IniFile::writeWhole(const QString& path, QString* error) {
    if (!written(platform::WriteWholeFile(path, serialize()), error))
        return false;
    forgetChanges();
    diskPath_ = path;
    diskStamp_ = platform::StampOf(path);
    return true;
}

bool IniFile::refresh() {
    if (diskPath_.isEmpty())
        return false;
    platform::Result<QByteArray> read = platform::Failure{};
    {
        const platform::FolderLock lock(diskPath_, platform::LockKind::Shared,
                                        platform::kReadLockWait);
        read = platform::ReadWholeFile(diskPath_);
    }
    if (unreadable(read, nullptr))
        return false;
    IniFile merged;
    if (read)
        merged.parse(*read);
    applyChangesTo(merged);
    takeContent(std::move(merged));
    // The file may hold other values than this store now: the next save must look.
    differs_ = true;
    return true;
}

void IniFile::applyChangesTo(IniFile& base) const {
    for (const QString& section : removedSections_)
        base.eraseSection(section);
    for (const Touched& t : touched_) {
        const Section* s = find(t.section);
        const qsizetype at = s ? entryAt(*s, t.key) : -1;
        if (at >= 0)
            base.setValue(t.section, t.key, s->entries[size_t(at)].value);
        else
            base.eraseKey(t.section, t.key);
    }
}

void IniFile::takeContent(IniFile&& other) {
    sections_ = std::move(other.sections_);
    sectionIndex_ = std::move(other.sectionIndex_);
    encoding_ = other.encoding_;
}

void IniFile::forgetChanges() {
    touched_.clear();
    touchedIndex_.clear();
    removedSections_.clear();
    differs_ = false;
}

void IniFile::touch(const QString& section, const QString& key) {
    // The same value again counts too: the file may hold another by now.
    const QString id = folded(section) + u'\n' + folded(key);
    if (!touchedIndex_.contains(id)) {
        touchedIndex_.insert(id);
        touched_.push_back({section, key});
    }
}

bool IniFile::diskFileUnchanged(const QString& path) const {
    return platform::StampOf(path) == diskStamp_;
}

void IniFile::parse(const QByteArray& bytes) {
    clear();
    QString text = platform::decodeText(bytes, encoding_);
    if (encoding_ == platform::TextEncoding::Utf16LeBom ||
        encoding_ == platform::TextEncoding::Utf16BeBom)
        replaceLoneSurrogates(text);
    Section* current = nullptr; // lines before the first section have no home
    for (const QString& raw : platform::splitLines(text)) {
        const QStringView line = trimmed(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (isSectionLine(line)) {
            // "[ STANDARD ]" is the section STANDARD, as every program of the family reads it.
            current = &findOrAdd(trimmed(line.sliced(1, line.size() - 2)).toString());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (current == nullptr || eq < 0)
            continue;
        // Duplicate keys are kept, so files written by older programs come back as they were.
        addEntry(*current, trimmed(line.first(eq)).toString(),
                 trimmed(line.sliced(eq + 1)).toString());
    }
}

QByteArray IniFile::serialize() const {
    // Measured first and appended piece by piece: one allocation, not two or three a line.
    qsizetype size = 0;
    for (const Section& section : sections_) {
        size += section.name.size() + 6;
        for (const Entry& entry : section.entries)
            size += entry.key.size() + entry.value.size() + 3;
    }
    QString text;
    text.reserve(size);
    for (const Section& section : sections_) {
        text.append(u'[').append(section.name).append(u"]\r\n");
        for (const Entry& entry : section.entries)
            text.append(entry.key).append(u'=').append(entry.value).append(u"\r\n");
        text.append(u"\r\n");
    }
    // A character the code page lacks would come back as "?", and a raw byte of a name has no
    // place in UTF-16: a path would lead nowhere. UTF-8 holds both.
    const bool lossy =
        encoding_ == platform::TextEncoding::Ansi
            ? !platform::isAnsiText(text)
            : encoding_ != platform::TextEncoding::Utf8Bom && platform::HoldsRawBytes(text);
    return platform::encodeText(text, lossy ? platform::TextEncoding::Utf8Bom : encoding_);
}

bool IniFile::contains(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s != nullptr && entryAt(*s, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    const qsizetype at = s ? entryAt(*s, key) : -1;
    return at >= 0 ? s->entries[size_t(at)].value : QString();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section& s = findOrAdd(section);
    if (const qsizetype at = entryAt(s, key); at >= 0) {
        QString& stored = s.entries[size_t(at)].value;
        if (stored != value) {
            stored = value;
            differs_ = true;
        }
    } else {
        addEntry(s, key, value);
        differs_ = true;
    }
    touch(section, key);
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    const Section* s = find(section);
    if (s == nullptr || entryAt(*s, key) < 0)
        return false;
    eraseKey(section, key);
    touch(section, key);
    differs_ = true;
    return true;
}

bool IniFile::removeSection(const QString& section) {
    if (find(section) == nullptr)
        return false;
    eraseSection(section);
    removedSections_.append(section);
    differs_ = true;
    return true;
}

void IniFile::eraseKey(const QString& section, const QString& key) {
    const auto it = sectionIndex_.constFind(folded(section));
    if (it == sectionIndex_.cend())
        return;
    Section& s = sections_[size_t(*it)];
    std::erase_if(s.entries, [&key](const Entry& entry) { return sameName(entry.key, key); });
    s.index.clear();
    if (qsizetype(s.entries.size()) >= kIndexedFrom) {
        for (qsizetype i = qsizetype(s.entries.size()) - 1; i >= 0; --i)
            s.index.insert(folded(s.entries[size_t(i)].key), i);
    }
}

void IniFile::eraseSection(const QString& section) {
    const auto it = sectionIndex_.constFind(folded(section));
    if (it == sectionIndex_.cend())
        return;
    sections_.erase(sections_.begin() + *it);
    rebuildSectionIndex();
}

void IniFile::rebuildSectionIndex() {
    sectionIndex_.clear();
    for (qsizetype i = 0; i < qsizetype(sections_.size()); ++i)
        sectionIndex_.insert(folded(sections_[size_t(i)].name), i);
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& section : sections_)
        names.append(section.name);
    return names;
}

// Each key once, spelled as first written: the names value() answers for.
QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    const Section* s = find(section);
    if (s == nullptr)
        return names;
    for (qsizetype i = 0; i < qsizetype(s->entries.size()); ++i) {
        const Entry& entry = s->entries[size_t(i)];
        if (entryAt(*s, entry.key) == i)
            names.append(entry.key);
    }
    return names;
}

void IniFile::clear() {
    sections_.clear();
    sectionIndex_.clear();
    diskPath_.clear();
    diskStamp_ = {};
    loadedFromFile_ = false;
    forgetChanges();
    encoding_ = platform::TextEncoding::Ansi;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto it = sectionIndex_.constFind(folded(section));
    return it == sectionIndex_.cend() ? nullptr : &sections_[size_t(*it)];
}

IniFile::Section& IniFile::findOrAdd(const QString& section) {
    const QString key = folded(section);
    auto it = sectionIndex_.constFind(key);
    if (it == sectionIndex_.cend()) {
        it = sectionIndex_.insert(key, qsizetype(sections_.size()));
        sections_.push_back({section, {}, {}});
    }
    return sections_[size_t(*it)];
}

qsizetype IniFile::entryAt(const Section& section, const QString& key) {
    if (!section.index.isEmpty())
        return section.index.value(folded(key), -1);
    for (qsizetype i = 0; i < qsizetype(section.entries.size()); ++i) {
        if (sameName(section.entries[size_t(i)].key, key))
            return i;
    }
    return -1;
}

void IniFile::addEntry(Section& section, const QString& key, const QString& value) {
    section.entries.push_back({key, value});
    const qsizetype count = qsizetype(section.entries.size());
    if (count < kIndexedFrom)
        return;
    // A repeated key is found by its first entry: built backwards, the first one is put last.
    if (count == kIndexedFrom) {
        for (qsizetype i = count - 1; i >= 0; --i)
            section.index.insert(folded(section.entries[size_t(i)].key), i);
        return;
    }
    const QString name = folded(key);
    if (!section.index.contains(name))
        section.index.insert(name, count - 1);
}
