#include "inifile.h"

#include "platform/filesystem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Blanks, tabs and every control character count as padding, as the family's programs trim.
QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool isSectionLine(QStringView line) {
    return line.size() >= 2 && line.front() == u'[' && line.back() == u']';
}

bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// Works for const and mutable entry lists alike.
template <typename Entries> auto* findEntry(Entries& entries, const QString& key) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return sameName(entry.key, key); });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

bool IniFile::load(const QString& path, QString* error) {
    clear();
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(error, file.errorString());
    parse(bytes);
    diskPath_ = path;
    diskBytes_ = bytes;
    return true;
}

bool IniFile::save(const QString& path, QString* error) {
    const QByteArray bytes = serialize();
    // Writing back what the file already holds would only cost a flush to the disk.
    if (path == diskPath_ && bytes == diskBytes_ && QFileInfo::exists(path))
        return true;
    if (!platform::WriteFileAtomically(path, bytes, error))
        return false;
    diskPath_ = path;
    diskBytes_ = bytes;
    return true;
}

void IniFile::parse(const QByteArray& bytes) {
    clear();
    const QString text = platform::decodeText(bytes, encoding_);
    Section* current = nullptr; // lines before the first section have no home
    for (const QString& raw : platform::splitLines(text)) {
        const QStringView line = trimmed(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (isSectionLine(line)) {
            current = &findOrAdd(line.sliced(1, line.size() - 2).toString());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (current == nullptr || eq < 0)
            continue;
        // Duplicate keys are kept, so files written by older programs come back as they were.
        current->entries.push_back(
            {trimmed(line.first(eq)).toString(), trimmed(line.sliced(eq + 1)).toString()});
    }
}

QByteArray IniFile::serialize() const {
    QString text;
    for (const Section& section : sections_) {
        text += u'[' + section.name + u"]\r\n"_s;
        for (const Entry& entry : section.entries)
            text += entry.key + u'=' + entry.value + u"\r\n"_s;
        text += u"\r\n"_s;
    }
    return platform::encodeText(text, encoding_);
}

bool IniFile::contains(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s != nullptr && findEntry(s->entries, key) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    const Entry* entry = s ? findEntry(s->entries, key) : nullptr;
    return entry ? entry->value : QString();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section& s = findOrAdd(section);
    if (Entry* entry = findEntry(s.entries, key))
        entry->value = value;
    else
        s.entries.push_back({key, value});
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
    for (const Entry& entry : s->entries) {
        if (!names.contains(entry.key, Qt::CaseInsensitive))
            names.append(entry.key);
    }
    return names;
}

void IniFile::clear() {
    sections_.clear();
    diskPath_.clear();
    diskBytes_.clear();
    encoding_ = platform::TextEncoding::Ansi;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    for (const Section& s : sections_) {
        if (sameName(s.name, section))
            return &s;
    }
    return nullptr;
}

IniFile::Section& IniFile::findOrAdd(const QString& section) {
    for (Section& s : sections_) {
        if (sameName(s.name, section))
            return s;
    }
    sections_.push_back({section, {}});
    return sections_.back();
}
