#include "mergeengine.h"

#include "platform/ansi.h"
#include "platform/platform.h"
#include "xmlreader/xmldata.h"

namespace {

QString& programName() {
    static QString name;
    return name;
}

struct TagAndValue {
    QByteArray tag;
    QByteArray value;
};

// "<by>Bergen</by>" gives by and Bergen.
TagAndValue takeTagAndValue(const QByteArray& line) {
    QByteArrayView rest(line);
    if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
        rest = rest.sliced(lt + 1);
    TagAndValue out;
    if (const qsizetype gt = rest.indexOf('>'); gt >= 0) {
        out.tag = rest.first(gt).toByteArray();
        rest = rest.sliced(gt + 1);
    }
    if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
        out.value = rest.first(lt).toByteArray();
    return out;
}

} // namespace

QString ProgramName() {
    return programName();
}
void SetProgramName(const QString& name) {
    programName() = name;
}

MergeEngine::MergeEngine(MergeHost& host, VariableView* view) : host_(host), view_(view) {}

bool MergeEngine::LesFlettefiler() {
    bool missing = false;
    if (!platform::FileExists(host_.flettemal())) {
        bryt(QStringLiteral("FEIL: Finner ikke kildefil for samflyt!"));
        missing = true;
    }
    if (!platform::FileExists(host_.fletteData())) {
        bryt(QStringLiteral("FEIL: Finner ikke fil med fletteinformasjon!"));
        missing = true;
    }
    if (missing)
        return false;

    lesflettefil();
    if (xmldata::XmlOpenFailed())
        return false;
    if (textfil::OpenTextForRead(FraFil, host_.flettemal()) != 0)
        return false;
    // The open template made this fail where the program was born; a result over its own
    // template or data file would destroy them.
    if (textfil::CreateTextFile(TilFil, host_.resultatfil(),
                                {host_.flettemal(), host_.fletteData()}) != 0) {
        textfil::CloseTextFile(FraFil);
        return false;
    }
    bool ok = flettfilen();
    const bool closedFra = textfil::CloseTextFile(FraFil) == 0;
    const bool closedTil = textfil::CloseTextFile(TilFil) == 0;
    ok = ok && closedFra && closedTil;
    return ok && !dataReadFailed_;
}

bool MergeEngine::flettfilen() {
    index_.build(variabel_.data(), verdi_.data(), antallVariabler_);
    while (!textfil::AtEnd(FraFil)) {
        if (const int r = textfil::ReadTextLine(FraFil, InnLinje)) {
            reportLoopFailure(QStringLiteral("Feil under lesing av ") + host_.flettemal() +
                              QStringLiteral("  (FEILNR.: ") + QString::number(r) + u')');
            return false;
        }
        // flettlinjen: a line that no variable can change is written as it is.
        QByteArrayView out = InnLinje;
        if (index_.canChange(InnLinje)) {
            UtLinje.truncate(0);
            UtLinje.append(InnLinje);
            index_.apply(UtLinje);
            out = UtLinje;
        }
        if (const int r = textfil::WriteTextLine(TilFil, out)) {
            reportLoopFailure(QStringLiteral("Feil under skriving til ") + host_.resultatfil() +
                              QStringLiteral("  (") + QString::number(r) + u')');
            return false;
        }
    }
    return true;
}

void MergeEngine::reportLoopFailure(const QString& message) {
    textfil::LogMessage(QStringLiteral("FEIL: ") + message);
    platform::ShowMessage(message);
}

void MergeEngine::lesflettefil() {
    const QString name = host_.fletteData();
    dataReadFailed_ = false;
    const bool opened = xmldata::XmlOpen(name);
    if (!opened)
        textfil::LogMessage(QStringLiteral("Feil under åpning av ") + name);
    antallVariabler_ = 0;
    if (view_)
        view_->clearVariables();
    if (!opened)
        return;

    xmldata::XmlFindStart();
    const QString objectName = xmldata::XmlObjectName();
    if (view_)
        view_->setObjectCaption(objectName);
    const QByteArray tokenStart = "[" + platform::toAnsi(objectName) + ".";
    while (antallVariabler_ < kSlots && xmldata::XmlReadError() == 0) {
        const QByteArray s = platform::toAnsi(xmldata::XmlReadLine()).left(kDataLineLength);
        if (xmldata::XmlReadError() != 0)
            break;
        if (xmldata::XmlObjectEnd())
            break;
        const TagAndValue tv = takeTagAndValue(s);
        const int n = antallVariabler_ + 1;
        variabel_[size_t(n - 1)] = (tokenStart + tv.tag + "]").left(kTokenLength);
        verdi_[size_t(n - 1)] = tv.value;
        if (view_) {
            view_->setVariableRow(n - 1, objectName + u'.' + platform::fromAnsi(tv.tag),
                                  platform::fromAnsi(tv.value));
        }
        antallVariabler_ = n;
    }
    if (xmldata::XmlReadError() != 0)
        reportReadFailure(antallVariabler_ + 1);
    xmldata::XmlClose();
}

void MergeEngine::reportReadFailure(int n) {
    dataReadFailed_ = true;
    using textfil::LogMessage;
    LogMessage(QStringLiteral("Feil på innlesing av variabler fra XML-fil: ") + host_.fletteData());
    LogMessage(QStringLiteral(" xmlobject: ") + xmldata::XmlObjectName());
    LogMessage(QStringLiteral(" xmlline: ") + xmldata::XmlLine());
    const bool inTable = n <= kSlots;
    LogMessage(QStringLiteral(" variabel nr.: ") + QString::number(n) +
               QStringLiteral(" variabel: ") +
               (inTable ? platform::fromAnsi(variabel_[size_t(n - 1)]) : QString()) +
               QStringLiteral(" verdi: ") +
               (inTable ? platform::fromAnsi(verdi_[size_t(n - 1)]) : QString()));
}

void MergeEngine::bryt(const QString& message) {
    textfil::LogMessage(message.left(255));
    host_.closeMainForm(message.left(255));
}
