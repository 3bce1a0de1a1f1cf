/*
 * Chooses the way a run goes, and gathers and reports the tokens a merge left unfilled. run()
 * keeps the choice, then hands over to mergeEveryObject or LesFlettefiler, or stops with a
 * message. noteUnfilled collects tokens line by line in unfilled_, and refuseUnfilled puts them in
 * one message, so the lines have to be noted first.
 */
#include "merge/mergeengine.h"

#include "platform/ansi.h"
#include "textfiles/programlog.h"

namespace merge {

bool MergeEngine::run(const MergeFiles& files, const RunChoice& choice) {
    choice_ = choice;
    if (choice.alle)
        return mergeEveryObject(files);
    if (choice.chooses()) {
        report(RunFailure::stopped(
            QStringLiteral("--utvalg og --hvor velger blant objektene i en kjøring med --alle; "
                           "uten --alle flettes bare det første objektet. Ingenting er skrevet.")));
        return false;
    }
    // The files are looked for first, so that their messages stay what they always were.
    if (!files.resultatfil.isEmpty() || !findInputs(files))
        return LesFlettefiler(files);
    // Only a run whose inputs were found but that has no result name comes here; with inputs
    // missing, LesFlettefiler is called even without one.
    report(RunFailure::stopped(
        QStringLiteral("Resultatfilen mangler: gi den med -r RESULTAT (for eksempel "
                       "-r brev.fletteresultat), eller skriv den i feltet Resultatfil. "
                       "Ingenting er skrevet.")));
    return false;
}

} // namespace merge

namespace merge {

// Every token of the object the line still holds: its start, then a "]" before the next "[".
void MergeEngine::noteUnfilled(QByteArrayView line) {
    for (qsizetype at = line.indexOf(tokenStart_); at >= 0;
         at = line.indexOf(tokenStart_, at + 1)) {
        const qsizetype from = at + tokenStart_.size();
        const qsizetype close = line.indexOf(kTokenClose, from);
        // With no "]" after this start there is none after a later one either, so the search can
        // end.
        if (close < 0)
            return;
        const qsizetype open = line.indexOf(kTokenOpen, from);
        // With the start "[rec.", the line "[rec.a [rec.b]" has a "[" before the first "]": the
        // start at 0 is passed over and the one at 7 gives "[rec.b]".
        if (open >= 0 && open < close)
            continue;
        const QByteArrayView token = line.sliced(at, close - at + 1);
        if (!unfilled_.contains(token))
            unfilled_.append(token.toByteArray());
    }
}

void MergeEngine::refuseUnfilled(const QString& resultName) {
    refused_ = true;
    QStringList tokens;
    for (const QByteArray& token : std::as_const(unfilled_))
        tokens.append(platform::fromAnsi(token));
    const QString object = objectNumber_ > 0
                               ? QStringLiteral("Objekt nr. ") + QString::number(objectNumber_)
                               : QStringLiteral("Objektet");
    const QString line = QStringLiteral("FEIL: ") + object + QStringLiteral(" har ufylte felt ") +
                         tokens.join(QStringLiteral(", ")) + QStringLiteral(": ") + resultName +
                         QStringLiteral(" er ikke skrevet.");
    textfiles::LogMessage(line);
    host_.notice(line);
}

} // namespace merge
