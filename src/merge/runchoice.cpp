#include "merge/mergeengine.h"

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
    report(RunFailure::stopped(
        QStringLiteral("Resultatfilen mangler: gi den med -r RESULTAT (for eksempel "
                       "-r brev.fletteresultat), eller skriv den i feltet Resultatfil. "
                       "Ingenting er skrevet.")));
    return false;
}

} // namespace merge
