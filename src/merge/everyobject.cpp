#include "everyobject.h"

#include "merge/mergeengine.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/newfile.h"
#include "platform/placeguard.h"
#include "platform/progressline.h"
#include "textfiles/programlog.h"
#include "xmlreader/linereader.h"

namespace merge {

QString NumberedName(const QString& resultName, qint64 k, qint64 count) {
    const int width = int(QString::number(count).size());
    const QString number = u'-' + QStringLiteral("%1").arg(k, width, 10, QLatin1Char('0'));
    const qsizetype nameStart = resultName.lastIndexOf(u'/') + 1;
    const qsizetype dot = resultName.lastIndexOf(u'.');
    if (dot <= nameStart)
        return resultName + number;
    return resultName.left(dot) + number + resultName.mid(dot);
}

// Two readings of the data file: the first counts the objects, as every result's name has as
// many digits as their number; the second reads and merges them one at a time, so that a run
// holds one object's variables, whatever the file's size. Both read by the same rules, and the
// first leaves the reader's encoding as it found it.
class EveryObjectRun {
public:
    explicit EveryObjectRun(MergeEngine& engine) : e_(engine), host_(engine.host_) {}

    bool run() {
        const bool ok = merge();
        QString line = QStringLiteral("FLETTET: ") + QString::number(written_);
        if (total_ > 0)
            line += QStringLiteral(" av ") + QString::number(total_);
        line += QStringLiteral(" resultatfiler skrevet");
        if (written_ > 0) {
            line += QStringLiteral(" (") + NumberedName(host_.resultatfil(), 1, total_) +
                    QStringLiteral(" til ") + NumberedName(host_.resultatfil(), written_, total_) +
                    u')';
        }
        if (capped_ > 0) {
            line += QStringLiteral("; ") + QString::number(capped_) +
                    (capped_ == 1 ? QStringLiteral(" objekt") : QStringLiteral(" objekter")) +
                    QStringLiteral(" hadde flere enn ") + QString::number(kMaxVariables) +
                    QStringLiteral(" variabler, og bare de første er brukt");
        }
        textfiles::LogMessage(line);
        host_.summary(line);
        return ok;
    }

private:
    bool merge() {
        if (host_.resultatfil().isEmpty()) {
            fail(QStringLiteral("Med --alle må resultatfilen oppgis (-r RESULTAT): hvert objekt i "
                                "datafilen flettes til en fil med dette navnet og objektets "
                                "nummer foran filtypen. Ingenting er skrevet."));
            return false;
        }
        if (!namesAFile(host_.resultatfil()))
            return false;
        if (!e_.inputsExist())
            return false;
        total_ = countObjects();
        if (total_ < 0)
            return false;
        if (total_ == 0) {
            fail(QStringLiteral("Fant ingen objekter i ") + host_.fletteData() +
                 QStringLiteral(". Ingenting er skrevet."));
            return false;
        }
        if (!open())
            return false;
        e_.keepTemplateOpen_ = true;
        const bool ok = mergeObjects();
        e_.keepTemplateOpen_ = false;
        if (e_.FraFil_.mode() != textfiles::TextFileHandle::Mode::Closed)
            static_cast<void>(
                textfiles::CloseFileDirect(e_.FraFil_)); // read only: nothing to report
        xmlreader::XmlClose();
        return ok;
    }

    // Numbers go into the name of a file: a folder ("o/", "..") or a device ("/dev/null") would
    // get them as a name beside it, in a folder the user never meant.
    bool namesAFile(const QString& name) {
        const QString last = name.mid(name.lastIndexOf(u'/') + 1);
        const platform::EntryKind kind = platform::KindOf(name);
        QString what;
        if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") ||
            kind == platform::EntryKind::Folder)
            what = QStringLiteral("en mappe");
        else if (kind == platform::EntryKind::Other)
            what = QStringLiteral("en enhet eller en annen spesiell fil");
        else
            return true;
        fail(QStringLiteral("Med --alle må resultatfilen (-r) være navnet på en fil: ") + name +
             QStringLiteral(" er ") + what + QStringLiteral(". Ingenting er skrevet."));
        return false;
    }

    bool open() {
        e_.dataReadFailed_ = false;
        if (xmlreader::XmlOpen(host_.fletteData()))
            return true;
        textfiles::LogMessage(QStringLiteral("Feil under åpning av ") + host_.fletteData());
        return false;
    }

    // The number of objects up to the first one that cannot be read, that one included: the
    // merge meets it in its turn and reports it. -1 when the file could not be opened.
    qint64 countObjects() {
        const QString encoding = xmlreader::XmlEncoding();
        if (!open())
            return -1;
        qint64 count = 0;
        // A failed read counts as one more object: its read fails again and ends the count.
        const platform::Result<void> started = xmlreader::XmlFindStart();
        bool more = xmlreader::XmlObjectFound() || !started;
        while (more) {
            ++count;
            if (!readObject(count, false))
                break;
            const platform::Result<bool> next = xmlreader::XmlNextObject();
            more = !next || *next;
        }
        xmlreader::XmlClose();
        xmlreader::SetXmlEncoding(encoding);
        return count;
    }

    bool mergeObjects() {
        platform::ProgressLine progress(QStringLiteral("objekter"));
        const platform::SweepEachFolderOnce sweepOnce;
        const platform::PlaceGuard guard(e_.protectedFiles());
        if (e_.view_)
            e_.view_->clearVariables();
        bool failedBetween = !xmlreader::XmlFindStart().ok(); // the read before the object
        for (qint64 k = 1;; ++k) {
            if (failedBetween) { // between two objects
                progress.clear();
                e_.reportReadFailure(1);
                return false;
            }
            if (!xmlreader::XmlObjectFound()) {
                progress.clear();
                failAt(k, QStringLiteral(" har ikke noe navn: linjen der det skulle begynne er «") +
                              xmlreader::XmlLine() + QStringLiteral("»."));
                return false;
            }
            if (!readObject(k, true)) {
                progress.clear();
                return false;
            }
            const QString name = NumberedName(host_.resultatfil(), k, total_);
            if (!e_.mergeInto(name, QStringLiteral("KONTROLL: ") + name, &guard)) {
                progress.clear();
                return false;
            }
            written_ = k;
            progress.update(k, total_);
            const platform::Result<bool> next = xmlreader::XmlNextObject();
            failedBetween = !next;
            const bool more = !next || *next;
            if (k == total_ && !more)
                return true;
            if (k == total_ || !more) {
                progress.clear();
                fail(host_.fletteData() +
                     QStringLiteral(" ble endret under flettingen: den har ikke lenger de ") +
                     QString::number(total_) + QStringLiteral(" objektene den hadde."));
                return false;
            }
        }
    }

    // The object's variables into the table. With report, what stops the run is said; an object
    // of more variables than the table holds is merged with the first of them, as the first
    // object of a file always was, and said so.
    bool readObject(qint64 k, bool report) {
        const QString name = xmlreader::XmlObjectName();
        const QString endTag = QStringLiteral("</") + name + u'>';
        MergeEngine::ObjectEnd end =
            e_.lesObjekt(k == 1 && report ? e_.view_ : nullptr, true, report);
        if (end == MergeEngine::ObjectEnd::Full) {
            bool more = false;
            end = skipRest(report, &more);
            if (more && report && end == MergeEngine::ObjectEnd::EndTag) {
                ++capped_;
                textfiles::LogMessage(
                    QStringLiteral("ADVARSEL: Objekt nr. ") + QString::number(k) +
                    QStringLiteral(" (") + name + QStringLiteral(") i ") + host_.fletteData() +
                    QStringLiteral(" har flere enn ") + QString::number(kMaxVariables) +
                    QStringLiteral(" variabler; bare de ") + QString::number(kMaxVariables) +
                    QStringLiteral(" første er brukt."));
            }
        }
        if (!report)
            return end == MergeEngine::ObjectEnd::EndTag;
        switch (end) {
        case MergeEngine::ObjectEnd::EndTag:
            return true;
        case MergeEngine::ObjectEnd::NoEndTag:
            failAt(k, QStringLiteral(" (") + name + QStringLiteral(") slutter ikke med ") + endTag +
                          QStringLiteral(" før filen er slutt."));
            return false;
        case MergeEngine::ObjectEnd::OpenedAgain:
            failAt(k, QStringLiteral(" (") + name + QStringLiteral(") mangler ") + endTag +
                          QStringLiteral(": et nytt ") + name +
                          QStringLiteral(" begynner før det er slutt."));
            return false;
        default:
            return false; // a read failure: the four lines are in the log
        }
    }

    // Past the variables the table has no room for, to the object's end; more says whether there
    // were any.
    MergeEngine::ObjectEnd skipRest(bool report, bool* more) {
        const QByteArray opening = "<" + e_.tokenStart_.sliced(1).chopped(1) + ">";
        for (;;) {
            if (xmlreader::XmlAtEnd())
                return MergeEngine::ObjectEnd::NoEndTag;
            const platform::Result<QByteArrayView> line = xmlreader::XmlReadLineAnsi();
            if (!line) {
                if (report)
                    e_.reportReadFailure(kMaxVariables + 1);
                return MergeEngine::ObjectEnd::ReadFailed;
            }
            if (xmlreader::XmlObjectEnd())
                return MergeEngine::ObjectEnd::EndTag;
            if (line->startsWith(opening))
                return MergeEngine::ObjectEnd::OpenedAgain;
            *more = true;
        }
    }

    void failAt(qint64 k, const QString& what) {
        fail(QStringLiteral("Objekt nr. ") + QString::number(k) + QStringLiteral(" i ") +
             host_.fletteData() + what + QStringLiteral(" Flettingen stanser her; ") +
             QString::number(written_) + QStringLiteral(" resultatfiler er skrevet."));
    }

    // Logged as an error and shown, as a failure of the merge loop is.
    void fail(const QString& message) { e_.reportLoopFailure(message); }

    MergeEngine& e_;
    MergeHost& host_;
    qint64 total_ = 0;
    qint64 written_ = 0;
    qint64 capped_ = 0; // objects with more variables than the table holds
};

bool MergeEngine::FlettAlle() {
    return EveryObjectRun(*this).run();
}

} // namespace merge
