#include "preview.h"

#include "merge/mergeengine.h"
#include "merge/tabledata.h"
#include "merge/tokenindex.h"
#include "merge/xmldata.h"
#include "platform/ansi.h"
#include "platform/fileio.h"

namespace merge {
namespace {

// The template's lines as the merge reads them: the text ends at the first Ctrl-Z, a line ends
// at LF, every CR is dropped, and a last line without its end is a line all the same.
std::vector<QByteArray> splitLines(QByteArray bytes) {
    if (const qsizetype z = bytes.indexOf('\x1a'); z >= 0)
        bytes.truncate(z);
    std::vector<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        lines.push_back(bytes.mid(from, end - from).replace("\r", ""));
        from = end + 1;
    }
    return lines;
}

// A host that tells nobody: the preview only shows.
class QuietHost : public MergeHost {
public:
    void closeMainForm(const QString&) override {}
};

// Every token of the object still in the line: "[" + object name + "." up to its "]", cut to the
// length a token can have.
QList<std::pair<qsizetype, qsizetype>> unfilledIn(QByteArrayView line, QByteArrayView start) {
    QList<std::pair<qsizetype, qsizetype>> found;
    if (start.isEmpty())
        return found;
    for (qsizetype at = line.indexOf(start); at >= 0; at = line.indexOf(start, at + 1)) {
        const qsizetype close = line.indexOf(kTokenClose, at + start.size());
        if (close < 0)
            break;
        const qsizetype length = std::min<qsizetype>(close + 1 - at, kTokenLength);
        found.append({at, length});
        at += length - 1;
    }
    return found;
}

} // namespace

// Reads the objects through the merge engine's own readers, so that a preview's variables are
// the ones a run over every object would merge.
class PreviewReader {
public:
    PreviewReader(MergePreview& preview, const MergeFiles& files)
        : preview_(preview), files_(files), engine_(host_) {}

    QString read() {
        if (!platform::FileExists(files_.flettemal))
            return QStringLiteral("Finner ikke kildefil for samflyt!");
        if (!platform::FileExists(files_.fletteData))
            return QStringLiteral("Finner ikke fil med fletteinformasjon!");
        const platform::Result<QByteArray> bytes = platform::ReadWholeFile(files_.flettemal);
        if (!bytes)
            return QStringLiteral("Kan ikke lese ") + files_.flettemal + u'.';
        preview_.template_ = splitLines(*bytes);
        const datasource::KindFound kind = DataKind(files_.fletteData);
        if (kind.kind == datasource::FileKind::Refused)
            return kind.message;
        const QString failure =
            kind.kind == datasource::FileKind::Xml ? readXml() : readTable(kind.kind);
        if (failure.isEmpty() && preview_.objects_.empty())
            return QStringLiteral("Fant ingen objekter i ") + files_.fletteData + u'.';
        return failure;
    }

private:
    void keep() {
        MergePreview::Object object;
        object.tokenStart = engine_.tokenStart_;
        const int n = engine_.AntallVariabler_;
        object.tokens.assign(engine_.Variabel_.begin(), engine_.Variabel_.begin() + n);
        object.values.assign(engine_.Verdi_.begin(), engine_.Verdi_.begin() + n);
        preview_.objects_.push_back(std::move(object));
    }

    // Each object as a run over every object reads it, into the table the merge fills from it.
    QString readXml() {
        XmlData xml(XmlData::Reading::EveryObject);
        if (!xml.open(files_.fletteData))
            return QStringLiteral("Feil under åpning av ") + files_.fletteData;
        const QString failure = readAll(
            xml, [&xml] { return xml.nextObject(); }, true);
        // A file whose root holds no object at all has none to show; the caller says so.
        if (preview_.objects_.empty() && xml.stop() == XmlData::Stop::NoName)
            return {};
        return failure;
    }

    QString readTable(datasource::FileKind kind) {
        TableData table;
        if (StepResult open = table.open(files_.fletteData, kind, files_.data, true); !open)
            return open.failure().lines.value(0);
        return readAll(
            table.source(), [&table] { return table.next(); }, false);
    }

    template <typename Next>
    QString readAll(const datasource::DataSource& source, Next next, bool xml) {
        while (next()) {
            engine_.fillObject(source, nullptr, !xml);
            keep();
        }
        if (source.failed()) {
            return QStringLiteral("Objekt nr. ") + QString::number(preview_.objects_.size() + 1) +
                   QStringLiteral(" i ") + files_.fletteData + QStringLiteral(" kan ikke leses: ") +
                   source.failure();
        }
        return {};
    }

    MergePreview& preview_;
    const MergeFiles& files_;
    QuietHost host_;
    MergeEngine engine_;
};

QString MergePreview::open(const MergeFiles& files) {
    template_.clear();
    objects_.clear();
    return PreviewReader(*this, files).read();
}

QString MergePreview::objectName(qint64 k) const {
    const QByteArray& start = objects_[size_t(k - 1)].tokenStart;
    return platform::fromAnsi(start.sliced(1).chopped(1));
}

QList<PreviewLine> MergePreview::page(qint64 k) const {
    QList<PreviewLine> lines;
    if (k < 1 || k > count())
        return lines;
    const Object& object = objects_[size_t(k - 1)];
    TokenIndex index;
    index.build(object.tokens.data(), object.values.data(), int(object.tokens.size()));
    QByteArray buffer;
    for (const QByteArray& line : template_) {
        PreviewLine out;
        const bool candidate = index.everyLineCounts() || line.contains(kTokenOpen);
        const QByteArrayView merged =
            candidate && index.canChange(line) ? index.merge(line, buffer) : QByteArrayView(line);
        out.text = platform::fromAnsi(merged);
        out.unfilled = unfilledIn(merged, object.tokenStart);
        lines.append(std::move(out));
    }
    return lines;
}

} // namespace merge
