// Objects read from delimited text, against the same objects from the XML data file: 100 000
// rows of 20 columns by default (argument 1), each read whole, tag and value, as a merge of every
// object reads them. Prints the seconds of each, best of three, and their ratio.
#include "datasource/datasource.h"
#include "xmlreader/linereader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// The XML reader as the merge uses it: each object's lines up to its end tag, the tag and value
// taken from each line.
qint64 readXml(const QString& path) {
    qint64 bytes = 0;
    if (!xmlreader::XmlOpen(path))
        std::abort();
    xmlreader::XmlFindStart();
    while (xmlreader::XmlObjectFound()) {
        for (;;) {
            const QByteArray& line = xmlreader::XmlReadLineAnsi();
            if (xmlreader::XmlObjectEnd() || xmlreader::XmlAtEnd())
                break;
            const qsizetype gt = line.indexOf('>');
            const qsizetype end = line.lastIndexOf("</");
            if (gt > 0 && end > gt)
                bytes += (gt - 1) + (end - gt - 1);
        }
        if (!xmlreader::XmlNextObject())
            break;
    }
    xmlreader::XmlClose();
    return bytes;
}

qint64 readTable(const QString& path, datasource::FileKind kind) {
    qint64 bytes = 0;
    auto source = datasource::OpenTable(path, kind);
    while (source->nextObject()) {
        for (const datasource::Variable& v : source->variables())
            bytes += v.tag.size() + v.value.size();
    }
    if (source->failed())
        std::fprintf(stderr, "%s\n", qPrintable(source->failure()));
    return bytes;
}

template <typename F> double best(F&& run, qint64& bytes) {
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        bytes = run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int columns = 20;
    QTemporaryDir dir;
    QByteArray csv, xml = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<kunder>\n";
    for (int c = 1; c <= columns; ++c)
        csv += "felt" + QByteArray::number(c) + (c < columns ? ";" : "\n");
    for (int r = 1; r <= rows; ++r) {
        xml += "  <kunde>\n";
        for (int c = 1; c <= columns; ++c) {
            const QByteArray value = "verdi " + QByteArray::number(r) + "-" + QByteArray::number(c);
            csv += value + (c < columns ? ";" : "\n");
            xml += "    <felt" + QByteArray::number(c) + ">" + value + "</felt" +
                   QByteArray::number(c) + ">\n";
        }
        xml += "  </kunde>\n";
    }
    xml += "</kunder>\n";
    const QString csvPath = dir.filePath(QStringLiteral("kunder.csv"));
    const QString xmlPath = dir.filePath(QStringLiteral("kunder.xml"));
    write(csvPath, csv);
    write(xmlPath, xml);
    xmlreader::StartUnit();
    qint64 xmlBytes = 0, csvBytes = 0;
    const double xmlTime = best([&] { return readXml(xmlPath); }, xmlBytes);
    const double csvTime =
        best([&] { return readTable(csvPath, datasource::FileKind::Csv); }, csvBytes);
    std::printf("%d objects of %d variables: XML %.3f s, CSV %.3f s: CSV %.2f times XML "
                "(target at most 1.2)\n",
                rows, columns, xmlTime, csvTime, csvTime / xmlTime);
    if (argc > 2) {
        qint64 sheetBytes = 0;
        const QString sheet = QString::fromLocal8Bit(argv[2]);
        const datasource::FileKind kind = datasource::FindKind(sheet).kind;
        const double sheetTime = best([&] { return readTable(sheet, kind); }, sheetBytes);
        std::printf("%s: %.3f s, %.2f times XML (target at most 1.5 for XLSX)\n", argv[2],
                    sheetTime, sheetTime / xmlTime);
    }
    xmlreader::StopUnit();
    return 0;
}
