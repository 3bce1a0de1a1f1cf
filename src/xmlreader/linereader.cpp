#include "xmlreader/linereader.h"
#include "xmlreader/linebytes.h"

#include "platform/ansi.h"
#include "platform/names.h"
#include "textfiles/programlog.h"
#include "textfiles/textfile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string.h>

// What of a line is used, and how much of it is kept. The merge takes only the first 255
// characters of a cleaned line, but the line as a whole decides the rest: the object's end tag
// may stand anywhere in it, or be made anywhere by a removal; the encoding and the declaration
// may be named anywhere; a quote far out decides whether an attribute's removal reaches back
// before character 255; the failure report shows XmlLine whole. So no line is cut before it is
// cleaned. Instead it is never copied: the reader keeps each line in its own bytes, one byte per
// character of the ANSI code page (every character read from the file is one, the repaired
// letters too), and since the code page maps bytes to characters one to one, every rule gives
// the same answer on the bytes as on the UTF-16 text:
// - the encoding and the declaration tests look for texts of ASCII characters only; the letter
//   repair touches only characters outside ASCII and keeps ASCII runs as they are, so such a
//   text occurs in the repaired line exactly when it occurs in the line as read, which is where
//   they look;
// - the repair, the trimming and the attribute rule work on the line's bytes in place, in time
//   linear in its length, so the object end and XmlLine are those of the whole cleaned line;
// - UTF-16 text is made only of what is shown: the 255 characters the merge takes
//   (XmlReadLineAnsi), the object name, and XmlLine when asked for.
// A line is held once, as the text file hands it over, plus the line before it until the next
// read has succeeded, as the failure report shows that one.
namespace xmlreader {
namespace {

struct State {
    textfiles::TextFileHandle file;
    QString fullName;
    bool openFailed = false;
    bool utf8 = false; // XmlEncoding is "UTF-8", else "iso-8859-1"
    QByteArray line;   // XmlLine in the ANSI code page
    QString objectName;
    QByteArray objectEnd = "</>";                 // "</" + object name + ">" in the ANSI code page
    std::optional<platform::Failure> readFailure; // the read that ended the reading
    bool objectFound = false;                     // the line at hand opens an object
};

std::unique_ptr<State>& statePtr() {
    static std::unique_ptr<State> s;
    return s;
}

State& st() {
    auto& s = statePtr();
    if (!s)
        s = std::make_unique<State>();
    return *s;
}

const QLatin1String kUtf8("UTF-8");
const QLatin1String kIso("iso-8859-1");

// memmem finds a text in time linear in both lengths, whatever they hold.
bool holds(QByteArrayView text, QByteArrayView what) {
    if (text.size() < what.size())
        return false;
    return ::memmem(text.data(), size_t(text.size()), what.data(), size_t(what.size())) != nullptr;
}

// The letters æ ø å Æ Ø Å and what their UTF-8 bytes look like when read as Windows-1252.
struct LetterRow {
    char16_t letter;
    char16_t misread[2];
};
constexpr LetterRow kLetters[] = {
    {0x00E6, {0x00C3, 0x00A6}}, {0x00F8, {0x00C3, 0x00B8}}, {0x00E5, {0x00C3, 0x00A5}},
    {0x00C6, {0x00C3, 0x2020}}, {0x00D8, {0x00C3, 0x02DC}}, {0x00C5, {0x00C3, 0x2026}},
};

// The same table in the code page's bytes: the second byte read after 0xC3, and the letter.
char repairedLetter(char second) {
    switch (static_cast<unsigned char>(second)) {
    case 0xA6:
        return char(0xE6); // æ
    case 0xB8:
        return char(0xF8); // ø
    case 0xA5:
        return char(0xE5); // å
    case 0x86:
        return char(0xC6); // Æ
    case 0x98:
        return char(0xD8); // Ø
    case 0x85:
        return char(0xC5); // Å
    default:
        return 0;
    }
}

void detectEncoding(State& s, QByteArrayView line) {
    if (!holds(line, "encoding=\""))
        return;
    if (holds(line, "UTF-8"))
        s.utf8 = true;
    if (holds(line, "iso-8859-1"))
        s.utf8 = false;
}

QByteArrayView elementName(QByteArrayView line) {
    const qsizetype lt = line.indexOf('<');
    const qsizetype gt = line.indexOf('>');
    if (gt < 0 || lt > gt)
        return {};
    const qsizetype start = lt + 1;
    return line.sliced(start, gt - start);
}

// Reads and cleans the next line into the state: the line, or the failed read (which leaves the
// line before as XmlLine). With `declaration`, also whether the line holds "<?xml " as read or as
// cleaned.
platform::Result<QByteArrayView> readNextLine(State& s, bool* declaration = nullptr) {
    if (s.readFailure)
        return *s.readFailure;
    QByteArray bytes;
    if (s.file.mode() == textfiles::TextFileHandle::Mode::Reading) {
        if (textfiles::ReadTextLine(s.file, bytes) != 0) {
            s.readFailure = platform::Failure{s.file.lastErrno(), "read", s.fullName};
            return *s.readFailure;
        }
    }
    const bool fixLetters = s.utf8; // the encoding in force before this line
    detectEncoding(s, bytes);
    if (declaration)
        *declaration = holds(bytes, "<?xml ");
    detail::CleanLineInPlace(bytes, fixLetters);
    if (declaration && !*declaration)
        *declaration = holds(bytes, "<?xml ");
    s.line = std::move(bytes);
    return QByteArrayView(s.line);
}

void takeObjectLine(State& s, QByteArrayView line) {
    const QByteArrayView name = elementName(line);
    s.objectName = platform::fromAnsi(name);
    s.objectEnd = "</" + name.toByteArray() + ">";
    s.objectFound = !name.isEmpty() && !line.startsWith("</");
}

} // namespace

qsizetype detail::FixLettersInPlace(char* text, qsizetype size) {
    const void* first = std::memchr(text, 0xC3, size_t(size));
    if (!first)
        return size;
    qsizetype out = static_cast<const char*>(first) - text;
    for (qsizetype i = out; i < size; ++i) {
        if (text[i] == char(0xC3) && i + 1 < size) {
            if (const char letter = repairedLetter(text[i + 1])) {
                text[out++] = letter;
                ++i;
                continue;
            }
        }
        text[out++] = text[i];
    }
    return out;
}

void detail::CleanLineInPlace(QByteArray& line, bool fixLetters) {
    if (line.isEmpty())
        return;
    char* text = line.data();
    qsizetype size = line.size();
    if (fixLetters)
        size = FixLettersInPlace(text, size);
    qsizetype begin = 0;
    while (size > begin && text[size - 1] == ' ')
        --size;
    while (begin < size && text[begin] == ' ')
        ++begin;
    qsizetype length = size - begin;
    if (holds(QByteArrayView(text + begin, length), "=\""))
        length = RemoveAttributesInPlace(text + begin, length);
    if (begin > 0 && length > 0)
        std::memmove(text, text + begin, size_t(length));
    line.truncate(length);
}

QString TrimSpaces(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    qsizetype start = 0;
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start, end - start);
}

QString XmlFixLetters(QString line) {
    // Every misread letter is U+00C3 and one more character, and no repaired letter is either of
    // them: so one pass from the left repairs what replacing row by row, first occurrence first,
    // repairs, in time linear in the line.
    const QChar lead(char16_t(0x00C3));
    if (!line.contains(lead))
        return line;
    QChar* text = line.data();
    const qsizetype n = line.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == lead && i + 1 < n) {
            const auto row =
                std::find_if(std::begin(kLetters), std::end(kLetters),
                             [&](const LetterRow& r) { return r.misread[1] == text[i + 1]; });
            if (row != std::end(kLetters)) {
                text[out++] = QChar(row->letter);
                ++i;
                continue;
            }
        }
        text[out++] = text[i];
    }
    line.truncate(out);
    return line;
}

QString XmlCleanLine(const QString& line) {
    if (line.contains(QLatin1String("encoding=\""))) {
        if (line.contains(kUtf8))
            st().utf8 = true;
        if (line.contains(kIso))
            st().utf8 = false;
    }
    return RemoveAttributes(TrimSpaces(line));
}

QString XmlElementName(const QString& line) {
    const qsizetype lt = line.indexOf(u'<');
    const qsizetype gt = line.indexOf(u'>');
    if (gt < 0 || lt > gt)
        return {};
    const qsizetype start = lt + 1;
    return line.mid(start, gt - start);
}

void XmlReportError(int code, const QString& text) {
    if (textfiles::VerboseLog())
        textfiles::LogMessage(QStringLiteral("XML: ") + QString::number(code) + u' ' + text);
}

bool XmlOpen(const QString& name) {
    State& s = st();
    s.fullName = platform::AbsolutePath(name);
    s.readFailure.reset();
    if (textfiles::OpenTextForRead(s.file, s.fullName) != 0) {
        XmlReportError(7001, QStringLiteral("Kan ikke åpne ") + s.fullName);
        s.openFailed = true;
        return false;
    }
    s.openFailed = false;
    return true;
}

platform::Result<QString> XmlReadLine() {
    // A failed read ends the reading; the line last read stays current for the report.
    const platform::Result<QByteArrayView> line = readNextLine(st());
    if (!line)
        return line.failure();
    return platform::fromAnsi(*line);
}

platform::Result<QByteArrayView> XmlReadLineAnsi() {
    return readNextLine(st());
}

platform::Result<void> XmlFindStart() {
    State& s = st();
    bool declaration = false;
    s.objectFound = false;
    // A failed read ends the search too: the part of the line read before the failure would
    // keep AtEnd false for ever.
    do {
        if (const auto line = readNextLine(s, &declaration); !line)
            return line.failure(); // the caller reports the failed read
    } while (!declaration && !textfiles::AtEnd(s.file));
    if (textfiles::AtEnd(s.file)) {
        XmlReportError(7003, QStringLiteral("Ikke en gyldig XML-fil"));
        return {};
    }
    auto line = readNextLine(s);
    if (line && holds(*line, "<?xml-stylesheet"))
        line = readNextLine(s);
    if (line)
        line = readNextLine(s);
    // A failed read leaves no object at hand, and no name.
    takeObjectLine(s, line ? *line : QByteArrayView());
    if (!line)
        return line.failure();
    return {};
}

bool XmlObjectFound() {
    return st().objectFound;
}

platform::Result<bool> XmlNextObject() {
    State& s = st();
    s.objectFound = false;
    do {
        if (s.readFailure)
            return *s.readFailure;
        if (XmlAtEnd())
            return false;
        if (const auto line = readNextLine(s); !line)
            return line.failure();
    } while (s.line.isEmpty());
    if (s.line.startsWith("</"))
        return false;
    takeObjectLine(s, s.line);
    return true;
}

bool XmlAtEnd() {
    return !st().readFailure && textfiles::AtEnd(st().file);
}

void SetXmlEncoding(const QString& encoding) {
    st().utf8 = encoding == kUtf8;
}

bool XmlObjectEnd() {
    return holds(st().line, st().objectEnd);
}

void XmlClose() {
    // Closed directly, not through CloseTextFile: no message box here.
    if (textfiles::CloseFileDirect(st().file) != 0)
        XmlReportError(7004, QStringLiteral("Feil under lukking av fil"));
}

bool XmlOpenFailed() {
    return st().openFailed;
}
QString XmlObjectName() {
    return st().objectName;
}
QString XmlLine() {
    return platform::fromAnsi(st().line);
}
QString XmlEncoding() {
    return st().utf8 ? QString(kUtf8) : QString(kIso);
}

void StartUnit() {
    statePtr() = std::make_unique<State>();
}
void StopUnit() {
    statePtr().reset();
}

} // namespace xmlreader
