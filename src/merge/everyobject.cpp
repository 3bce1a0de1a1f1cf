#include "everyobject.h"

#include "merge/mergeengine.h"
#include "merge/resultnames.h"
#include "merge/selection.h"
#include "merge/tabledata.h"
#include "merge/xmldata.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/newfile.h"
#include "platform/placeguard.h"
#include "platform/progressline.h"
#include "textfiles/programlog.h"

#include <QFileInfo>

#include <optional>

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

QString ResultFiles(qint64 n) {
    return QString::number(n) +
           (n == 1 ? QStringLiteral(" resultatfil") : QStringLiteral(" resultatfiler"));
}

// Two readings of the data file: the first counts the objects, as every result's name has as
// many digits as their number; the second reads and merges them one at a time, so that a run
// holds one object's variables, whatever the file's size. Both read by the same rules, and the
// first leaves the reader's encoding as it found it. A table's first reading gives its warnings
// and keeps its objects in a scratch file for the second, as a spreadsheet is slow to read twice.
class EveryObjectRun {
public:
    EveryObjectRun(MergeEngine& engine, const MergeFiles& files, EveryObjectProgress* watcher)
        : e_(engine), host_(engine.host_), files_(files), watcher_(watcher) {}

    // The run's edge: each step hands back what stopped it, said here before the files close.
    bool run() {
        StepResult r = prepare();
        if (r)
            r = mergeObjects();
        if (!r)
            e_.report(r.failure());
        if (opened_)
            finish();
        QString line = QStringLiteral("FLETTET: ") + QString::number(written_);
        if (selection_.choosing() && total_ > 0) {
            line = QStringLiteral("FLETTET: ") + ResultFiles(written_) +
                   QStringLiteral(" skrevet for ") + QString::number(chosen_) +
                   QStringLiteral(" valgte av ") + QString::number(total_) +
                   QStringLiteral(" objekter");
        } else if (total_ > 0) {
            line += QStringLiteral(" av ") + ResultFiles(total_) + QStringLiteral(" skrevet");
        } else {
            line = QStringLiteral("FLETTET: ") + ResultFiles(written_) + QStringLiteral(" skrevet");
        }
        if (written_ > 0)
            line += QStringLiteral(" (") + firstName_ + QStringLiteral(" til ") + lastName_ + u')';
        if (refused_ > 0) {
            line += QStringLiteral("; ") + QString::number(refused_) +
                    (refused_ == 1 ? QStringLiteral(" objekt") : QStringLiteral(" objekter")) +
                    QStringLiteral(" med ufylte felt er ikke skrevet");
        }
        if (capped_ > 0) {
            line += QStringLiteral("; ") + QString::number(capped_) +
                    (capped_ == 1 ? QStringLiteral(" objekt") : QStringLiteral(" objekter")) +
                    QStringLiteral(" hadde flere enn ") + QString::number(kMaxVariables) +
                    QStringLiteral(" variabler, og bare de første er brukt");
        }
        if (stoppedByUser_)
            line += QStringLiteral("; avbrutt");
        textfiles::LogMessage(line);
        host_.summary(line);
        return r.ok() && refused_ == 0; // a strict run that refused a result did not go well
    }

    void tell(EveryObjectOutcome& outcome) const {
        outcome.written = written_;
        outcome.total = total_;
        outcome.stoppedByUser = stoppedByUser_;
        outcome.firstResult = firstName_;
        outcome.lastResult = lastName_;
    }

private:
    // Everything before the first object is merged: the names, the count, the data file open.
    StepResult prepare() {
        if (files_.resultatfil.isEmpty()) {
            return RunFailure::stopped(
                QStringLiteral("Med --alle må resultatfilen oppgis (-r RESULTAT): hvert objekt i "
                               "datafilen flettes til en fil med dette navnet og objektets "
                               "nummer foran filtypen. Ingenting er skrevet."));
        }
        if (StepResult read = selection_.read(e_.choice_); !read)
            return read;
        if (StepResult named = namesAFile(files_.resultatfil); !named)
            return named;
        if (StepResult found = MergeEngine::findInputs(files_); !found)
            return found;
        const datasource::KindFound kind = DataKind(files_.fletteData);
        if (kind.kind == datasource::FileKind::Refused)
            return RunFailure::stopped(kind.message + QStringLiteral(" Ingenting er skrevet."));
        kind_ = kind.kind;
        if (StepResult counted = countObjects(); !counted)
            return counted;
        if (total_ == 0) {
            return RunFailure::stopped(QStringLiteral("Fant ingen objekter i ") +
                                       files_.fletteData +
                                       QStringLiteral(". Ingenting er skrevet."));
        }
        if (const QString past = selection_.pastTheEnd(total_); !past.isEmpty()) {
            textfiles::LogMessage(past);
            host_.notice(past);
        }
        names_.emplace(files_.resultatfil, total_);
        e_.dataReadFailed_ = false;
        if (StepResult open = openData(XmlData::Reading::EveryObject); !open)
            return open;
        opened_ = true;
        return {};
    }

    void finish() {
        e_.keepTemplateOpen_ = false;
        if (e_.FraFil_.mode() != textfiles::TextFileHandle::Mode::Closed)
            static_cast<void>(
                textfiles::CloseFileDirect(e_.FraFil_)); // read only: nothing to report
        closeData();
    }

    // Numbers go into the name of a file: a folder ("o/", "..") or a device ("/dev/null") would
    // get them as a name beside it, in a folder the user never meant.
    StepResult namesAFile(const QString& name) {
        const QString last = name.mid(name.lastIndexOf(u'/') + 1);
        const platform::EntryKind kind = platform::KindOf(name);
        QString what;
        if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") ||
            kind == platform::EntryKind::Folder)
            what = QStringLiteral("en mappe");
        else if (kind == platform::EntryKind::Other)
            what = QStringLiteral("en enhet eller en annen spesiell fil");
        else
            return {};
        return RunFailure::stopped(
            QStringLiteral("Med --alle må resultatfilen (-r) være navnet på en fil: ") + name +
            QStringLiteral(" er ") + what + QStringLiteral(". Ingenting er skrevet."));
    }

    // The data file opened for one of the two readings. The XML data file's counting reading
    // says nothing; a table's gives the warnings, and the second replays what it read.
    StepResult openData(XmlData::Reading reading) {
        if (kind_ != datasource::FileKind::Xml) {
            if (reading != XmlData::Reading::Count)
                return table_.again();
            // Kept beside the results, where the run may write and which it needs room in.
            return table_.openCounting(files_.fletteData, kind_, files_.data,
                                       QFileInfo(files_.resultatfil).path());
        }
        if (xml_.emplace(reading).open(files_.fletteData))
            return {};
        return RunFailure::logged({QStringLiteral("Feil under åpning av ") + files_.fletteData});
    }

    void closeData() {
        xml_.reset();
        table_.close();
    }

    bool next() { return xml_ ? xml_->nextObject() : table_.next(); }
    const datasource::DataSource& data() const { return xml_ ? *xml_ : table_.source(); }

    // The number of objects up to the first one that cannot be read, that one included: the
    // merge meets it in its turn and reports it.
    StepResult countObjects() {
        if (StepResult open = openData(XmlData::Reading::Count); !open)
            return open;
        qint64 count = 0;
        while (next())
            ++count;
        total_ = data().failed() ? count + 1 : count;
        xml_.reset(); // a table keeps what it read for the second reading
        return {};
    }

    StepResult mergeObjects() {
        platform::ProgressLine progress(QStringLiteral("objekter"));
        const platform::SweepEachFolderOnce sweepOnce;
        const platform::PlaceGuard guard(MergeEngine::protectedFiles(files_));
        if (e_.view_)
            e_.view_->clearVariables();
        e_.keepTemplateOpen_ = true;
        const StepResult merged = mergeEach(guard, progress);
        if (!merged)
            progress.clear();
        return merged;
    }

    StepResult mergeEach(const platform::PlaceGuard& guard, platform::ProgressLine& progress) {
        for (qint64 k = 1; k <= total_; ++k) {
            if (!next())
                return data().failed() ? failureAt(k) : changedDuringMerge();
            if (xml_ && xml_->capped())
                noteCapped(k);
            e_.fillObject(data(), k == 1 ? e_.view_ : nullptr, !xml_);
            if (StepResult merged = mergeObject(k, guard); !merged)
                return merged;
            progress.update(k, total_);
            if (stopAsked(k)) {
                progress.clear();
                return {};
            }
        }
        if (next())
            return changedDuringMerge();
        if (data().failed())
            return failureAt(total_ + 1);
        return {};
    }

    // The window's cancel button, asked after each result: the run stops with what it wrote.
    // After the last one there is nothing left to stop.
    bool stopAsked(qint64 k) {
        if (!watcher_ || watcher_->written(k, total_) || k == total_)
            return false;
        stoppedByUser_ = true;
        return true;
    }

    // Object k into its result, when it is chosen.
    StepResult mergeObject(qint64 k, const platform::PlaceGuard& guard) {
        const QByteArray* tokens = e_.Variabel_.data();
        const QByteArray* values = e_.Verdi_.data();
        const int count = e_.AntallVariabler_;
        if (selection_.choosing() && !selection_.chooses(k, e_.tokenStart_, tokens, values, count))
            return {};
        ++chosen_;
        const QString name = names_->nameFor(k, e_.tokenStart_, tokens, values, count);
        e_.objectNumber_ = k;
        StepResult merged = e_.mergeInto(files_, name, QStringLiteral("KONTROLL: ") + name, &guard);
        e_.objectNumber_ = 0;
        if (!merged)
            return merged;
        if (e_.refused_) {
            ++refused_;
            return {};
        }
        if (written_ == 0)
            firstName_ = name;
        lastName_ = name;
        ++written_;
        return {};
    }

    RunFailure changedDuringMerge() const {
        return RunFailure::stopped(
            files_.fletteData +
            QStringLiteral(" ble endret under flettingen: den har ikke lenger de ") +
            QString::number(total_) + QStringLiteral(" objektene den hadde."));
    }

    // Why object k could not be read. A line of the XML data file that could not be read is
    // reported as the first object's always was, with the variables read before it.
    RunFailure failureAt(qint64 k) {
        if (!xml_)
            return failAt(k, QStringLiteral(": ") + table_.source().failure());
        switch (xml_->stop()) {
        case XmlData::Stop::FailedBetween:
            return e_.readFailure(files_.fletteData, 1, *xml_);
        case XmlData::Stop::ReadFailed:
            e_.fillObject(*xml_, k == 1 ? e_.view_ : nullptr, false);
            return e_.readFailure(files_.fletteData, xml_->failedVariable(), *xml_);
        default:
            return failAt(k, xml_->failure());
        }
    }

    // An object of more variables than the table holds is merged with the first of them, as the
    // first object of a file always was, and said so.
    void noteCapped(qint64 k) {
        ++capped_;
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Objekt nr. ") + QString::number(k) +
                              QStringLiteral(" (") + xml_->objectName() + QStringLiteral(") i ") +
                              files_.fletteData + QStringLiteral(" har flere enn ") +
                              QString::number(kMaxVariables) +
                              QStringLiteral(" variabler; bare de ") +
                              QString::number(kMaxVariables) + QStringLiteral(" første er brukt."));
    }

    // Logged as an error and shown, as a failure of the merge loop is.
    RunFailure failAt(qint64 k, const QString& what) const {
        return RunFailure::stopped(QStringLiteral("Objekt nr. ") + QString::number(k) +
                                   QStringLiteral(" i ") + files_.fletteData + what +
                                   QStringLiteral(" Flettingen stanser her; ") +
                                   ResultFiles(written_) + QStringLiteral(" er skrevet."));
    }

    MergeEngine& e_;
    MergeHost& host_;
    const MergeFiles& files_;
    bool opened_ = false; // the data file is open for the merge
    datasource::FileKind kind_ = datasource::FileKind::Xml;
    std::optional<XmlData> xml_; // the data file, when it is the XML data file
    TableData table_;            // otherwise: a delimited text file or spreadsheet
    qint64 total_ = 0;
    qint64 written_ = 0;
    qint64 capped_ = 0; // objects with more variables than the table holds
    EveryObjectProgress* watcher_ = nullptr;
    bool stoppedByUser_ = false;
    Selection selection_;
    qint64 chosen_ = 0;
    qint64 refused_ = 0; // by a strict run
    std::optional<ResultNames> names_;
    QString firstName_, lastName_; // of the results written
};

bool MergeEngine::mergeEveryObject(const MergeFiles& files, EveryObjectProgress* progress,
                                   EveryObjectOutcome* outcome) {
    if (!progress)
        progress = watcher_;
    if (!outcome)
        outcome = outcome_;
    EveryObjectRun run(*this, files, progress);
    const bool ok = run.run();
    if (outcome)
        run.tell(*outcome);
    return ok;
}

} // namespace merge
