#include "mergeengine.h"

#include "platform/ansi.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/placeguard.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"
#include "xmlreader/linereader.h"

namespace merge {
namespace {

struct TagAndValue {
    QByteArrayView tag;
    QByteArrayView value;
};

// "<by>Bergen</by>" gives by and Bergen, as views into the line.
TagAndValue takeTagAndValue(QByteArrayView line) {
    QByteArrayView rest = line;
    if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
        rest = rest.sliced(lt + 1);
    TagAndValue out;
    if (const qsizetype gt = rest.indexOf('>'); gt >= 0) {
        out.tag = rest.first(gt);
        rest = rest.sliced(gt + 1);
    }
    if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
        out.value = rest.first(lt);
    return out;
}

// A slot filled anew in the memory it already has: an object after another costs no allocation.
void refill(QByteArray& slot, QByteArrayView value) {
    slot.resize(0);
    slot.append(value);
}

} // namespace

MergeEngine::MergeEngine(MergeHost& host, VariableView* view) : host_(host), view_(view) {}

bool MergeEngine::LesFlettefiler() {
    if (!inputsExist())
        return false;
    lesflettefil();
    if (xmlreader::XmlOpenFailed())
        return false;
    return mergeInto(host_.resultatfil()) && !dataReadFailed_;
}

// The open template made this fail where the program was born; a result over its own template
// or data file would destroy them, and one over the settings or the log would be written over by
// them in turn.
QStringList MergeEngine::protectedFiles() const {
    return QStringList{host_.flettemal(), host_.fletteData()} + settings::OwnFiles();
}

bool MergeEngine::inputsExist() {
    bool missing = false;
    if (!platform::FileExists(host_.flettemal())) {
        bryt(QStringLiteral("FEIL: Finner ikke kildefil for samflyt!"));
        missing = true;
    }
    if (!platform::FileExists(host_.fletteData())) {
        bryt(QStringLiteral("FEIL: Finner ikke fil med fletteinformasjon!"));
        missing = true;
    }
    return !missing;
}

// The template into one result with the variables of the table. auditHeader, when given, goes
// before the result's first hint, so that a run with many results says which one a hint is of.
// guard, when given, has already looked at the files a result must never replace.
bool MergeEngine::mergeInto(const QString& resultName, const QString& auditHeader,
                            const platform::PlaceGuard* guard) {
    const bool open = keepTemplateOpen_ &&
                      FraFil_.mode() == textfiles::TextFileHandle::Mode::Reading &&
                      textfiles::RewindTextFile(FraFil_) == 0;
    if (!open && textfiles::OpenTextForRead(FraFil_, host_.flettemal()) != 0)
        return false;
    const bool clear = guard && !guard->clashes(resultName);
    if (textfiles::CreateTextFile(TilFil_, resultName, clear ? QStringList() : protectedFiles()) !=
        0) {
        // The failure is the result's, reported by its box; the template was only read.
        static_cast<void>(textfiles::CloseTextFile(FraFil_));
        return false;
    }
    if (settings::ReadBool(settings::key::LogUnresolvedTokens))
        audit_.emplace(tokenStart_, Variabel_.data(), AntallVariabler_);
    const QString failure = flettfilen(resultName);
    bool ok = failure.isEmpty();
    if (!ok) {
        // A result the loop could not finish never takes the earlier one's place.
        const bool kept = textfiles::AbandonTextFile(TilFil_);
        reportLoopFailure(kept ? failure + u' ' + textfiles::KeptText(resultName) : failure);
    }
    const bool closedFra = keepTemplateOpen_ || textfiles::CloseTextFile(FraFil_) == 0;
    const bool closedTil = !ok || textfiles::CloseTextFile(TilFil_) == 0;
    ok = ok && closedFra && closedTil;
    if (ok)
        reportAudit(auditHeader);
    audit_.reset();
    return ok;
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
        return QStringLiteral("Feil under lesing av ") + host_.flettemal() +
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

void MergeEngine::reportLoopFailure(const QString& message) {
    textfiles::LogMessage(QStringLiteral("FEIL: ") + message);
    platform::ShowMessage(message);
}

void MergeEngine::lesflettefil() {
    const QString name = host_.fletteData();
    dataReadFailed_ = false;
    const bool opened = xmlreader::XmlOpen(name);
    if (!opened)
        textfiles::LogMessage(QStringLiteral("Feil under åpning av ") + name);
    AntallVariabler_ = 0;
    if (view_)
        view_->clearVariables();
    if (!opened)
        return;

    // A failed read here fails the object's first read again, which reports it.
    static_cast<void>(xmlreader::XmlFindStart());
    lesObjekt(view_, false);
    xmlreader::XmlClose();
}

// The variables of the object the reader stands on, into a table started afresh. Read for a run
// over every object, an object also ends where the file does or where a line opens it again: its
// end tag is missing, and reading on would take the next object's lines for its variables.
MergeEngine::ObjectEnd MergeEngine::lesObjekt(VariableView* view, bool everyObject, bool report) {
    AntallVariabler_ = 0;
    const QString objectName = xmlreader::XmlObjectName();
    if (view)
        view->setObjectCaption(objectName);
    tokenStart_ = TokenStart(platform::toAnsi(objectName));
    const QByteArray opening = "<" + tokenStart_.sliced(1).chopped(1) + ">";
    ObjectEnd end = ObjectEnd::Full;
    bool readFailed = false;
    while (AntallVariabler_ < kMaxVariables) {
        if (everyObject && xmlreader::XmlAtEnd()) {
            end = ObjectEnd::NoEndTag;
            break;
        }
        // Only the line's first characters are taken: it is never made UTF-16 text as a whole.
        const platform::Result<QByteArrayView> read = xmlreader::XmlReadLineAnsi();
        if (!read) {
            readFailed = true;
            break;
        }
        const QByteArrayView line = *read;
        if (xmlreader::XmlObjectEnd()) {
            end = ObjectEnd::EndTag;
            break;
        }
        if (everyObject && line.startsWith(opening)) {
            end = ObjectEnd::OpenedAgain;
            break;
        }
        if (!report) { // only counted: the table is filled when the object is merged
            ++AntallVariabler_;
            continue;
        }
        const QByteArrayView s =
            QByteArrayView(line).first(std::min(line.size(), qsizetype(kDataLineLength)));
        const TagAndValue tv = takeTagAndValue(s);
        const int n = AntallVariabler_ + 1;
        MakeTokenInto(Variabel_[size_t(n - 1)], tokenStart_, tv.tag);
        refill(Verdi_[size_t(n - 1)], tv.value); // already cut to kDataLineLength
        if (view) {
            view->setVariableRow(n - 1, objectName + u'.' + platform::fromAnsi(tv.tag),
                                 platform::fromAnsi(tv.value));
        }
        AntallVariabler_ = n;
    }
    if (readFailed) {
        if (report)
            reportReadFailure(AntallVariabler_ + 1);
        return ObjectEnd::ReadFailed;
    }
    return end;
}

void MergeEngine::reportReadFailure(int n) {
    dataReadFailed_ = true;
    using textfiles::LogMessage;
    LogMessage(QStringLiteral("Feil på innlesing av variabler fra XML-fil: ") + host_.fletteData());
    LogMessage(QStringLiteral(" xmlobject: ") + xmlreader::XmlObjectName());
    LogMessage(QStringLiteral(" xmlline: ") + xmlreader::XmlLine());
    const bool inTable = n <= kMaxVariables;
    LogMessage(QStringLiteral(" variabel nr.: ") + QString::number(n) +
               QStringLiteral(" variabel: ") +
               (inTable ? platform::fromAnsi(Variabel_[size_t(n - 1)]) : QString()) +
               QStringLiteral(" verdi: ") +
               (inTable ? platform::fromAnsi(Verdi_[size_t(n - 1)]) : QString()));
}

void MergeEngine::bryt(const QString& message) {
    textfiles::LogMessage(message.left(255));
    host_.closeMainForm(message.left(255));
}

} // namespace merge
