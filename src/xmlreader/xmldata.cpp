#include "xmldata.h"

#include "common/felles.h"
#include "platform/ansi.h"
#include "platform/names.h"
#include "textfiles/textfil.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace xmldata {
namespace {

struct State {
    textfil::TextFileHandle file;
    QString fullName;
    bool openFailed = false;
    QString encoding = QStringLiteral("iso-8859-1");
    QString line;
    QString rawLine; // the last line before cleaning
    QString objectName;
    int readError = 0;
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

// The letters æ ø å Æ Ø Å and what their UTF-8 bytes look like when read as Windows-1252.
struct LetterRow {
    char16_t letter;
    char16_t misread[2];
};
constexpr LetterRow kLetters[] = {
    {0x00E6, {0x00C3, 0x00A6}}, {0x00F8, {0x00C3, 0x00B8}}, {0x00E5, {0x00C3, 0x00A5}},
    {0x00C6, {0x00C3, 0x2020}}, {0x00D8, {0x00C3, 0x02DC}}, {0x00C5, {0x00C3, 0x2026}},
};

bool isDeclaration(const State& s) {
    const QLatin1String mark("<?xml ");
    return s.rawLine.contains(mark) || s.line.contains(mark);
}

} // namespace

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
            st().encoding = kUtf8;
        if (line.contains(kIso))
            st().encoding = kIso;
    }
    return RemoveAttributes(felles::TrimSpaces(line));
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
    if (textfil::VerboseLog())
        textfil::LogMessage(QStringLiteral("XML: ") + QString::number(code) + u' ' + text);
}

bool XmlOpen(const QString& name) {
    State& s = st();
    s.fullName = platform::AbsolutePath(name);
    s.readError = 0;
    textfil::OpenTextForRead(s.file, s.fullName);
    if (textfil::LastIOResult() != 0) {
        XmlReportError(7001, QStringLiteral("Kan ikke åpne ") + s.fullName);
        s.openFailed = true;
        return false;
    }
    s.openFailed = false;
    return true;
}

QString XmlReadLine() {
    State& s = st();
    // A failed read ends the reading; the line last read stays current for the report.
    if (s.readError != 0)
        return {};
    QByteArrayView bytes;
    if (s.file.mode() == textfil::TextFileHandle::Mode::Reading) {
        if (const int r = textfil::ReadTextLine(s.file, bytes)) {
            s.readError = r;
            return {};
        }
    }
    s.rawLine = platform::fromAnsi(bytes);
    if (s.encoding == kUtf8)
        s.rawLine = XmlFixLetters(s.rawLine);
    s.line = XmlCleanLine(s.rawLine);
    return s.line;
}

void XmlFindStart() {
    State& s = st();
    do {
        XmlReadLine();
    } while (!isDeclaration(s) && !textfil::AtEnd(s.file));
    if (s.readError != 0)
        return; // the caller reports the failed read
    if (textfil::AtEnd(s.file)) {
        XmlReportError(7003, QStringLiteral("Ikke en gyldig XML-fil"));
        return;
    }
    if (XmlReadLine().contains(QLatin1String("<?xml-stylesheet")))
        XmlReadLine();
    s.objectName = XmlElementName(XmlReadLine());
}

bool XmlObjectEnd() {
    return st().line.contains(QStringLiteral("</") + st().objectName + u'>');
}

void XmlClose() {
    // Closed directly, not through CloseTextFile: no message box here.
    if (textfil::CloseFileDirect(st().file) != 0)
        XmlReportError(7004, QStringLiteral("Feil under lukking av fil"));
}

bool XmlOpenFailed() {
    return st().openFailed;
}
QString XmlObjectName() {
    return st().objectName;
}
QString XmlLine() {
    return st().line;
}
QString XmlEncoding() {
    return st().encoding;
}
int XmlReadError() {
    return st().readError;
}

void StartUnit() {
    statePtr() = std::make_unique<State>();
}
void StopUnit() {
    statePtr().reset();
}

} // namespace xmldata
