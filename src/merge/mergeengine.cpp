#include "mergeengine.h"

#include "datasource/datasource.h"
#include "merge/tabledata.h"
#include "merge/xmldata.h"

#include "platform/ansi.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/placeguard.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

namespace merge {
namespace {

// A value keeps its line breaks as the template's lines end, CR LF: the one case where a template
// line gives more than one result line.
void fillValue(QByteArray& slot, QByteArrayView value) {
    slot.resize(0);
    if (!value.contains('\n') && !value.contains('\r')) {
        slot.append(value);
        return;
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            slot.append("\r\n");
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else {
            slot.append(c);
        }
    }
}

} // namespace

MergeEngine::MergeEngine(MergeHost& host, VariableView* view) : host_(host), view_(view) {}

bool MergeEngine::LesFlettefiler(const MergeFiles& files) {
    if (const StepResult found = findInputs(files); !found) {
        report(found.failure());
        return false;
    }
    lesflettefil(files.fletteData, files.data);
    if (dataUnread_)
        return false;
    const StepResult merged = mergeInto(files, files.resultatfil);
    if (merged)
        return !dataReadFailed_ && !refused_;
    report(merged.failure());
    // Left open by a copy that broke off, so that its report comes first.
    if (FraFil_.mode() != textfiles::TextFileHandle::Mode::Closed)
        static_cast<void>(textfiles::CloseTextFile(FraFil_));
    return false;
}

// The open template made this fail where the program was born; a result over its own template
// or data file would destroy them, and one over the settings or the log would be written over by
// them in turn.
QStringList MergeEngine::protectedFiles(const MergeFiles& files) {
    return QStringList{files.flettemal} + besidesTemplate(files);
}

QStringList MergeEngine::besidesTemplate(const MergeFiles& files) {
    return QStringList{files.fletteData} + settings::OwnFiles();
}

// The one look at the files a run reads before it reads them. Both are looked for, so that two
// missing files give two reports.
StepResult MergeEngine::findInputs(const MergeFiles& files) {
    QStringList missing;
    if (!platform::FileExists(files.flettemal))
        missing.append(QStringLiteral("FEIL: Finner ikke kildefil for samflyt!"));
    if (!platform::FileExists(files.fletteData))
        missing.append(QStringLiteral("FEIL: Finner ikke fil med fletteinformasjon!"));
    if (missing.isEmpty())
        return {};
    return RunFailure::missing(missing);
}

// The template into one result with the variables of the table. auditHeader, when given, goes
// before the result's first hint, so that a run with many results says which one a hint is of.
// guard, when given, has already looked at the files a result must never replace; without it,
// one is made here, once the template is open. A copy that breaks off leaves the template open:
// the caller reports first and then closes it.
StepResult MergeEngine::mergeInto(const MergeFiles& files, const QString& resultName,
                                  const QString& auditHeader, const platform::PlaceGuard* guard) {
    const bool open = keepTemplateOpen_ &&
                      FraFil_.mode() == textfiles::TextFileHandle::Mode::Reading &&
                      textfiles::RewindTextFile(FraFil_) == 0;
    if (!open && textfiles::OpenTextForRead(FraFil_, files.flettemal) != 0)
        return RunFailure::reported();
    std::optional<platform::PlaceGuard> own;
    if (!guard) {
        // The template is known by its open, and not looked up again.
        guard = &own.emplace(besidesTemplate(files));
        own->addOpen(files.flettemal, FraFil_.identity());
    }
    // A clash is left to the create, whose report names it.
    const bool clear = !guard->clashes(resultName);
    if (textfiles::CreateTextFile(TilFil_, resultName,
                                  clear ? QStringList() : protectedFiles(files)) != 0) {
        // The failure is the result's, reported by its box; the template was only read.
        static_cast<void>(textfiles::CloseTextFile(FraFil_));
        return RunFailure::reported();
    }
    if (textfiles::GetLogSwitches().unresolvedTokens)
        audit_.emplace(tokenStart_, Variabel_.data(), AntallVariabler_);
    unfilled_.clear();
    refused_ = false;
    const QString failure = flettfilen(resultName);
    if (!failure.isEmpty()) {
        audit_.reset();
        // A result the loop could not finish never takes the earlier one's place.
        const bool kept = textfiles::AbandonTextFile(TilFil_);
        return RunFailure::stopped(kept ? failure + u' ' + textfiles::KeptText(resultName)
                                        : failure);
    }
    if (!unfilled_.isEmpty()) { // a strict run writes no result with a hole in it
        audit_.reset();
        static_cast<void>(textfiles::AbandonTextFile(TilFil_));
        if (!keepTemplateOpen_)
            static_cast<void>(textfiles::CloseTextFile(FraFil_));
        refuseUnfilled(resultName);
        return {};
    }
    const bool closedFra = keepTemplateOpen_ || textfiles::CloseTextFile(FraFil_) == 0;
    const bool closedTil = textfiles::CloseTextFile(TilFil_) == 0;
    const bool ok = closedFra && closedTil;
    if (ok)
        reportAudit(auditHeader);
    audit_.reset();
    if (!ok)
        return RunFailure::reported();
    return {};
}

// Every template line becomes one result line ended by CR LF; a line without "[" cannot change
// and is copied as it is, a block of lines at a time. What went wrong, or nothing.
QString MergeEngine::flettfilen(const QString& resultName) {
    index_.build(Variabel_.data(), Verdi_.data(), AntallVariabler_);
    index_.setUsed(audit_ ? &audit_->used() : nullptr);
    const int marker = index_.everyLineCounts() ? textfiles::kEveryLine : kTokenOpen;
    const textfiles::CopyResult r =
        textfiles::CopyLines(FraFil_, TilFil_, marker, [this](QByteArrayView InnLinje, qint64 n) {
            return flettlinjen(InnLinje, n);
        });
    const auto why = [](const textfiles::TextFileHandle& h) {
        return h.lastErrno() != 0 ? QStringLiteral(". ") + platform::ErrorText(h.lastErrno()) + u'.'
                                  : QString();
    };
    if (r.read != 0) {
        return QStringLiteral("Feil under lesing av ") + FraFil_.name() +
               QStringLiteral("  (FEILNR.: ") + QString::number(r.read) + u')' + why(FraFil_);
    }
    if (r.write != 0) {
        return QStringLiteral("Feil under skriving til ") + resultName + QStringLiteral("  (") +
               QString::number(r.write) + u')' + why(TilFil_);
    }
    return {};
}

// UtLinje := InnLinje, then each variable in table order replaces the first occurrence of its
// token; the index visits only the variables that can occur.
QByteArrayView MergeEngine::flettlinjen(QByteArrayView InnLinje, qint64 number) {
    const QByteArrayView UtLinje =
        index_.canChange(InnLinje) ? index_.merge(InnLinje, UtLinje_) : InnLinje;
    if (audit_)
        audit_->scanLine(UtLinje, number);
    if (choice_.streng)
        noteUnfilled(UtLinje);
    return UtLinje;
}

// After the result is written, so that a caller finds the result whole whatever it reads.
void MergeEngine::reportAudit(const QString& header) {
    if (!audit_)
        return;
    // Text is made only for a log that records it; standard error takes the bytes as they are.
    const bool logged = textfiles::LogEnabled();
    QByteArray headerLine = header.toUtf8();
    audit_->forEachHint([this, logged, &header, &headerLine](QByteArrayView line) {
        if (!headerLine.isEmpty()) {
            if (logged)
                textfiles::LogMessage(header);
            host_.hint(headerLine);
            headerLine.clear();
        }
        if (logged)
            textfiles::LogMessage(QString::fromUtf8(line));
        host_.hint(line);
    });
    host_.hintsDone();
}

// The one place a failure of the merge reaches the user.
void MergeEngine::report(const RunFailure& failure) {
    switch (failure.kind) {
    case RunFailure::Kind::Missing:
        host_.failed(failure.lines, false);
        for (const QString& message : failure.lines)
            bryt(message);
        break;
    case RunFailure::Kind::Stopped: {
        textfiles::LogMessage(QStringLiteral("FEIL: ") + failure.lines.value(0));
        const bool shown = !host_.showsStops();
        if (shown)
            platform::ShowMessage(failure.lines.value(0));
        host_.failed(failure.lines, shown);
        break;
    }
    case RunFailure::Kind::Logged:
        for (const QString& line : failure.lines)
            textfiles::LogMessage(line);
        host_.failed(failure.lines, failure.told);
        break;
    case RunFailure::Kind::Reported:
        host_.failed({}, true);
        break;
    }
}

void MergeEngine::lesflettefil(const QString& fletteData, const DataOptions& options) {
    dataReadFailed_ = false;
    dataUnread_ = false;
    if (const datasource::KindFound kind = DataKind(fletteData);
        kind.kind != datasource::FileKind::Xml) {
        AntallVariabler_ = 0;
        if (view_)
            view_->clearVariables();
        TableData table;
        StepResult read = kind.kind == datasource::FileKind::Refused
                              ? StepResult(RunFailure::stopped(kind.message))
                              : table.open(fletteData, kind.kind, options);
        if (read && table.next())
            fillObject(table.source(), view_, true);
        else if (read && table.failed())
            read = table.failure();
        if (!read) {
            dataUnread_ = true;
            report(read.failure());
        }
        return;
    }
    XmlData xml(XmlData::Reading::FirstObject);
    const bool opened = xml.open(fletteData);
    if (!opened)
        report(RunFailure::logged({QStringLiteral("Feil under åpning av ") + fletteData}));
    AntallVariabler_ = 0;
    if (view_)
        view_->clearVariables();
    if (!opened) {
        dataUnread_ = true;
        return;
    }
    // The lines read before a failed one are merged all the same.
    const bool read = xml.nextObject();
    fillObject(xml, view_, false);
    if (!read && xml.stop() == XmlData::Stop::ReadFailed) {
        dataReadFailed_ = true;
        report(readFailure(fletteData, xml.failedVariable(), xml));
    }
}

// The table started afresh from the object the source stands on. A value from a delimited text
// file or a spreadsheet keeps its line breaks as the template's lines end, CR LF.
void MergeEngine::fillObject(const datasource::DataSource& source, VariableView* view,
                             bool lineBreaks) {
    AntallVariabler_ = 0;
    const QString objectName = source.objectName();
    if (view)
        view->setObjectCaption(objectName);
    tokenStart_ = TokenStart(platform::toAnsi(objectName));
    for (const datasource::Variable& v : source.variables()) {
        if (AntallVariabler_ == kMaxVariables)
            break;
        const int n = AntallVariabler_ + 1;
        MakeTokenInto(Variabel_[size_t(n - 1)], tokenStart_, v.tag);
        if (lineBreaks) {
            fillValue(Verdi_[size_t(n - 1)], v.value);
        } else {
            Verdi_[size_t(n - 1)].resize(0);
            Verdi_[size_t(n - 1)].append(v.value);
        }
        if (view) {
            view->setVariableRow(n - 1, objectName + u'.' + platform::fromAnsi(v.tag),
                                 platform::fromAnsi(v.value));
        }
        AntallVariabler_ = n;
    }
}

// The four lines of a data line that could not be read, n the number of the variable being read:
// taken while the reader and the table still stand where the reading stopped.
RunFailure MergeEngine::readFailure(const QString& fletteData, int n, const XmlData& xml) {
    const bool inTable = n <= kMaxVariables;
    return RunFailure::untold(
        {QStringLiteral("Feil på innlesing av variabler fra XML-fil: ") + fletteData,
         QStringLiteral(" xmlobject: ") + xml.objectName(),
         QStringLiteral(" xmlline: ") + XmlData::line(),
         QStringLiteral(" variabel nr.: ") + QString::number(n) + QStringLiteral(" variabel: ") +
             (inTable ? platform::fromAnsi(Variabel_[size_t(n - 1)]) : QString()) +
             QStringLiteral(" verdi: ") +
             (inTable ? platform::fromAnsi(Verdi_[size_t(n - 1)]) : QString())});
}

void MergeEngine::bryt(const QString& message) {
    textfiles::LogMessage(message.left(255));
    host_.closeMainForm(message.left(255));
}

} // namespace merge
