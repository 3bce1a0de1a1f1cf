/*
 * Builds the two texts main prints when --version or --help is the sole argument, before it
 * decodes the arguments or looks for a display. Each is put together anew on every call and ends
 * in a line end, with no state kept. The help text wraps a fixed Norwegian frame around the switch
 * list from the runtime and closes with the settings and log paths.
 */
#include "app/usage.h"

#include "platform/platform.h"
#include "runtime/startoptions.h"
#include "samflyt/version.h"

#include <QFileInfo>

namespace app {

QString VersionText() {
    return QStringLiteral("Samflyt ") + QLatin1String(samflyt::kVersion) + u'\n';
}

// The places are those this user's run would use; finding them reads the environment only.
QString UsageText() {
    // Ends in a slash because etc/ and log/ are appended straight to it below.
    const QString base = platform::EnvironmentVariable("APPDATA") + QStringLiteral("/Morvikan/");
    // Drops only the last extension: a program file named samflyt-1.2 gives the log name
    // samflyt-1.log.
    const QString program = QFileInfo(platform::ProgramFilePath()).completeBaseName();
    // Status 2 matches what main and RunWindowModule return, so a change there must be made in
    // this text too.
    return QStringLiteral(
               "Bruk: samflyt [-m MAL] [-d DATA] [-r RESULTAT] [-b] [--alle] [valg]\n"
               "\n"
               "Fletter en mal (Windows-1252-tekst, .flettemal) med verdiene i en datafil (XML,\n"
               "CSV eller regneark) og skriver resultatet (.fletteresultat): hvert [objekt.felt]\n"
               "i malen byttes med verdien fra datafilen.\n"
               "\n") +
           runtime::SwitchHelp() +
           QStringLiteral(
               "\n"
               "Uten -b åpnes hovedvinduet med feltene fylt ut fra valgene.\n"
               "\n"
               "Eksempler:\n"
               "  samflyt -m brev.flettemal -d kunder.xlsx -r brev.txt -b --alle\n"
               "  samflyt -m faktura.flettemal -d kunder.csv -r \"ut/faktura-[kunder.nr].txt\" "
               "-b --alle\n"
               "  samflyt -m brev.flettemal -d kunder.xml -r brev.txt -b --alle --utvalg 2-5,9\n"
               "  samflyt -m brev.flettemal -d kunder.xml -r brev.txt -b --alle --hvor by=Bergen "
               "--streng\n"
               "\n"
               "Avslutningsstatus:\n"
               "  0  flettingen gikk til ende (med --alle: for hvert objekt)\n"
               "  1  flettingen mislyktes (fil mangler, kan ikke åpnes eller skrives), eller\n"
               "     --streng holdt tilbake et resultat med ufylte felt\n"
               "  2  ingen skjerm uten -b, eller vindusmodulen mangler\n"
               "  3  innstillingsfilen kan ikke leses\n"
               "\n"
               "Innstillinger: ") +
           base +
           QStringLiteral("etc/morvikan.ini (eller morvikan.ini i gjeldende mappe)\n"
                          "Personlige innstillinger: BRUKERNAVN.INI i samme mappe\n"
                          "Logg: ") +
           base + QStringLiteral("log/") + program + QStringLiteral(".log\n");
}

} // namespace app
