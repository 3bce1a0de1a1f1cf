// The read of a data file into the variable table against the rules read literally, on whole
// lines of UTF-16 text: generated files with long lines, attributes whose quotes lie far away,
// end tags made by a removal, encodings named anywhere, and reads that fail part of the way.
#include "support/faultyfile.h"
#include "support/testenv.h"

#include "merge/mergeengine.h"
#include "platform/ansi.h"
#include "textfiles/programlog.h"
#include "xmlreader/linereader.h"

#include <QRandomGenerator>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString literalFixLetters(QString s) {
    const std::pair<QString, QString> rows[] = {
        {u"\u00C3\u00A6"_s, u"æ"_s}, {u"\u00C3\u00B8"_s, u"ø"_s}, {u"\u00C3\u00A5"_s, u"å"_s},
        {u"\u00C3\u2020"_s, u"Æ"_s}, {u"\u00C3\u02DC"_s, u"Ø"_s}, {u"\u00C3\u2026"_s, u"Å"_s},
    };
    for (const auto& [misread, letter] : rows) {
        for (qsizetype at = s.indexOf(misread); at >= 0; at = s.indexOf(misread))
            s.replace(at, misread.size(), letter);
    }
    return s;
}

QString literalRemoveAttributes(QString s) {
    for (qsizetype p = s.indexOf(u"=\""_s); p >= 0; p = s.indexOf(u"=\""_s)) {
        s.remove(p, 2);
        const qsizetype b = s.indexOf(u' ');
        const qsizetype q = s.indexOf(u'"');
        if (b >= 0 && q >= 0 && b <= q)
            s.remove(b, q - b + 1);
    }
    return s;
}

QString literalElementName(const QString& line) {
    const qsizetype lt = line.indexOf(u'<');
    const qsizetype gt = line.indexOf(u'>');
    if (gt < 0 || lt > gt)
        return {};
    return line.mid(lt + 1, gt - lt - 1);
}

// The reader and the read into the table, step by step as written, on whole UTF-16 lines. Its
// state lives from file to file, as the program's does.
class LiteralRead {
public:
    QString encoding = u"iso-8859-1"_s;
    QString objectName;
    QString line; // XmlLine
    std::array<QByteArray, 256> variabel, verdi;
    int count = 0;
    QStringList log; // what the read logs, with VerboseLog on

    // The file as the program reads it, failing when a read would reach failAfter bytes.
    void read(const QByteArray& file, qsizetype failAfter, const QString& name) {
        file_ = file;
        failAfter_ = failAfter;
        pos_ = 0;
        failed_ = false;
        log.clear();
        count = 0;
        findStart();
        const QByteArray start = "[" + platform::toAnsi(objectName) + ".";
        while (count < 256 && !failed_) {
            const QString next = readLine();
            if (failed_)
                break;
            const QByteArray s = platform::toAnsi(next).left(255);
            if (line.contains(u"</"_s + objectName + u'>'))
                break;
            QByteArrayView rest(s);
            if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
                rest = rest.sliced(lt + 1);
            QByteArray tag, value;
            if (const qsizetype gt = rest.indexOf('>'); gt >= 0) {
                tag = rest.first(gt).toByteArray();
                rest = rest.sliced(gt + 1);
            }
            if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
                value = rest.first(lt).toByteArray();
            variabel[size_t(count)] = (start + tag + "]").left(63);
            verdi[size_t(count)] = value;
            ++count;
        }
        if (failed_) {
            const int n = count + 1;
            log << u"Feil på innlesing av variabler fra XML-fil: "_s + name
                << u" xmlobject: "_s + objectName << u" xmlline: "_s + line
                << u" variabel nr.: "_s + QString::number(n) + u" variabel: "_s +
                       (n <= 256 ? platform::fromAnsi(variabel[size_t(n - 1)]) : QString()) +
                       u" verdi: "_s +
                       (n <= 256 ? platform::fromAnsi(verdi[size_t(n - 1)]) : QString());
        }
    }

private:
    // The next line: up to its LF, every CR dropped; empty at the end. A line whose LF lies past
    // what can be read fails, unless the file ends first.
    QString readLine() {
        if (failed_)
            return {};
        const qsizetype lf = file_.indexOf('\n', pos_);
        const qsizetype end = lf < 0 ? file_.size() : lf;
        const qsizetype needed = lf < 0 ? file_.size() : lf + 1;
        // The last line of a file without a final LF needs one more read to know it ends.
        if (failAfter_ >= 0 && (needed > failAfter_ ||
                                (lf < 0 && pos_ < file_.size() && failAfter_ <= file_.size()))) {
            failed_ = true;
            return {};
        }
        QByteArray bytes = file_.mid(pos_, end - pos_);
        bytes.replace("\r", "");
        pos_ = std::min(needed, file_.size());
        QString raw = platform::fromAnsi(bytes);
        if (encoding == u"UTF-8"_s)
            raw = literalFixLetters(raw);
        raw_ = raw;
        if (raw.contains(u"encoding=\""_s)) {
            if (raw.contains(u"UTF-8"_s))
                encoding = u"UTF-8"_s;
            if (raw.contains(u"iso-8859-1"_s))
                encoding = u"iso-8859-1"_s;
        }
        line = literalRemoveAttributes(xmlreader::TrimSpaces(raw));
        return line;
    }
    bool atEnd() const { return pos_ >= file_.size(); }

    void findStart() {
        do {
            readLine();
        } while (!failed_ && !raw_.contains(u"<?xml "_s) && !line.contains(u"<?xml "_s) &&
                 !atEnd());
        if (failed_)
            return;
        if (atEnd()) {
            log << u"XML: 7003 Ikke en gyldig XML-fil"_s;
            return;
        }
        if (readLine().contains(u"<?xml-stylesheet"_s))
            readLine();
        objectName = literalElementName(readLine());
    }

    QByteArray file_;
    qsizetype failAfter_ = -1;
    qsizetype pos_ = 0;
    bool failed_ = false;
    QString raw_;
};

struct Host : merge::MergeHost {
    QString data;
    void closeMainForm(const QString&) override {}
};

QByteArray pick(QRandomGenerator& r, const std::vector<QByteArray>& from) {
    return from[size_t(r.bounded(int(from.size())))];
}

// A line of pieces that the cleaning looks at, now and then with a long stretch of plain text,
// blanks or a far quote in it.
QByteArray dataLine(QRandomGenerator& r, const QByteArray& object, bool longOnes) {
    const std::vector<QByteArray> pieces = {"<",
                                            ">",
                                            "</",
                                            object,
                                            "<" + object + ">",
                                            "</" + object + ">",
                                            "</" + object,
                                            "=\"",
                                            "\"",
                                            " ",
                                            "  ",
                                            "a",
                                            "tag",
                                            " x=\"1\"",
                                            " y=\"to tre\"",
                                            "=",
                                            "\t",
                                            "\xC3\xA6",
                                            "\xC3\x98",
                                            "\xC3",
                                            "\xE6",
                                            "\x80",
                                            "encoding=\"",
                                            "UTF-8",
                                            "iso-8859-1",
                                            "<?xml ",
                                            "\r"};
    QByteArray line;
    for (int n = r.bounded(0, 14); n > 0; --n) {
        switch (longOnes ? r.bounded(0, 24) : r.bounded(3, 24)) {
        case 0:
            line += QByteArray(r.bounded(1, 300000), 'x');
            break;
        case 1:
            line += QByteArray(r.bounded(1, 2000), ' ');
            break;
        case 2: // an attribute value that ends far away
            line += " b=\"" + QByteArray(r.bounded(200, 100000), 'v') + "\"";
            break;
        default:
            line += pick(r, pieces);
        }
    }
    return line;
}

QByteArray dataFile(QRandomGenerator& r) {
    const std::vector<QByteArray> objects = {"k", "faktura", "o b", "", "a<b", "k\xC3\xA6"};
    const std::vector<QByteArray> declarations = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>",
                                                  "<?xml version=\"1.0\" ?>",
                                                  "<?xml version=\"1.0\"?>",
                                                  "  <?xml encoding=\"utf-8\" ?>",
                                                  "<?xml-stylesheet href=\"a\"?>"};
    const QByteArray object = pick(r, objects);
    QByteArray file;
    for (int n = r.bounded(0, 3); n > 0; --n)
        file += dataLine(r, object, true) + "\n";
    if (r.bounded(0, 8) > 0)
        file += pick(r, declarations) + "\n";
    if (r.bounded(0, 3) == 0)
        file += "<?xml-stylesheet type=\"text/xsl\" href=\"a.xsl\"?>\n";
    file += "<rot>\n";
    file += (r.bounded(0, 2) ? "<" + object + " nr=\"7\">" : "  <" + object + ">") + "\n";
    const int lines = r.bounded(0, 10) == 0 ? r.bounded(250, 270) : r.bounded(0, 12);
    for (int n = 0; n < lines; ++n)
        file += dataLine(r, object, lines < 20) + "\n";
    if (r.bounded(0, 4) > 0)
        file += "</" + object + ">\n</rot>\n";
    if (r.bounded(0, 4) == 0)
        file.chop(1); // the last line without its LF
    return file;
}

class DataRead : public UnitTest {
protected:
    DataRead() {
        host.data = env.path(u"work/data.xml"_s);
        textfiles::SetLogEnabled(true);
        textfiles::SetVerboseLog(true);
    }
    // Reads the file with the program and the literal rule and compares all they show.
    void compare(const QByteArray& file, qsizetype failAfter) {
        env.write(u"work/data.xml"_s, file);
        textfiles::ClearLog(); // a report may hold a line of megabytes: keep one file's lines only
        const qsizetype logged = LogMessagesOnly().size();
        {
            std::optional<FaultyFile> failing;
            if (failAfter >= 0)
                failing.emplace(host.data, FaultyFile::Faults{.readFailsAfter = failAfter});
            engine.lesflettefil(host.data);
        }
        literal.read(file, failAfter, host.data);
        ASSERT_EQ(LogMessagesOnly().mid(logged), literal.log);
        ASSERT_EQ(engine.AntallVariabler(), literal.count);
        for (int n = 1; n <= literal.count; ++n) {
            ASSERT_EQ(engine.Variabel(n), literal.variabel[size_t(n - 1)]) << "variable " << n;
            ASSERT_EQ(engine.Verdi(n), literal.verdi[size_t(n - 1)]) << "variable " << n;
        }
        ASSERT_EQ(xmlreader::XmlObjectName(), literal.objectName);
        ASSERT_EQ(xmlreader::XmlEncoding(), literal.encoding);
        ASSERT_EQ(xmlreader::XmlLine(), literal.line);
    }

    Host host;
    merge::MergeEngine engine{host};
    LiteralRead literal;
};

} // namespace

TEST_F(DataRead, GeneratedFilesReadAsTheLiteralRuleReadsThem) {
    QRandomGenerator r(30102011);
    for (int round = 0; round < 150; ++round) {
        const QByteArray file = dataFile(r);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(file.size()) +
                     " bytes");
        compare(file, -1);
        if (HasFatalFailure())
            return;
    }
}

// The read fails part of the way: at a line end, inside a line, inside a long one. The report
// shows the line read last, whole, as the literal rule keeps it.
TEST_F(DataRead, AFailedReadReportsTheLineBeforeItWhole) {
    QRandomGenerator r(1702);
    for (int round = 0; round < 150; ++round) {
        const QByteArray file = dataFile(r);
        if (file.isEmpty())
            continue;
        // Short of the file's end: a read at the very end would fail only where one more read
        // is needed to know that the file ends.
        qsizetype failAfter = r.bounded(int(file.size()));
        if (r.bounded(0, 3) == 0)
            failAfter = std::min(file.indexOf('\n', failAfter) + 1, file.size() - 1);
        SCOPED_TRACE("round " + std::to_string(round) + ", fails after " +
                     std::to_string(failAfter) + " of " + std::to_string(file.size()));
        compare(file, failAfter);
        if (HasFatalFailure())
            return;
    }
}
