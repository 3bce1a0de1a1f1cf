// Objects read from delimited text, against the same objects from the XML data file: 100 000
// rows of 20 columns by default (argument 1), each read whole, tag and value, as a merge of every
// object reads them. Prints the processor seconds of each, best of three, and their ratio; with
// a spreadsheet named as argument 2, the same for its objects.
//   bench_datasource [ROWS [SHEET]]   or   bench_datasource first SHEET
#include "datasource/datasource.h"
#include "merge/xmldata.h"
#include "xmlreader/linereader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// The XML data file as the merge reads it over every object: through the same interface as the
// other kinds, so that the figures compare like with like.
qint64 readXml(const QString& path) {
    qint64 bytes = 0;
    merge::XmlData source(merge::XmlData::Reading::EveryObject);
    if (!source.open(path))
        std::abort();
    while (source.nextObject()) {
        for (const datasource::Variable& v : source.variables())
            bytes += v.tag.size() + v.value.size();
    }
    if (source.failed())
        std::fprintf(stderr, "%s\n", qPrintable(source.failure()));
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

// Processor time, best of three: on a machine shared with other work, the time waited for the
// processor is none of the reader's.
template <typename F> double best(F&& run, qint64& bytes) {
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        const std::clock_t start = std::clock();
        bytes = run();
        best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return best;
}

} // namespace

// A single merge reads the first object only: its time and the peak memory of the process.
int firstObject(const char* name) {
    const QString sheet = QString::fromLocal8Bit(name);
    QElapsedTimer t;
    t.start();
    auto source = datasource::OpenTable(sheet, datasource::FindKind(sheet).kind);
    const bool found = source->nextObject();
    const double seconds = t.nsecsElapsed() / 1e9;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: the first object%s in %.3f s, peak memory %.1f MB (targets: under a second, "
                "under 100 MB)\n",
                name, found ? "" : " NOT FOUND", seconds, usage.ru_maxrss / 1024.0);
    return found ? 0 : 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "first") == 0)
        return firstObject(argv[2]);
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
