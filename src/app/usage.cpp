#include "app/usage.h"

#include "platform/platform.h"
#include "samflyt/version.h"

#include <QFileInfo>

namespace app {

QString VersionText() {
    return QStringLiteral("Samflyt ") + QLatin1String(samflyt::kVersion) + u'\n';
}

// The places are those this user's run would use; finding them reads the environment only.
QString UsageText() {
    const QString base = platform::EnvironmentVariable("APPDATA") + QStringLiteral("/Morvikan/");
    const QString program = QFileInfo(platform::ProgramFilePath()).completeBaseName();
    return QStringLiteral(
               "Bruk: samflyt [-m MAL] [-d DATA] [-r RESULTAT] [-b] [--alle] [valg]\n"
               "\n"
               "Fletter en mal (Windows-1252-tekst, .flettemal) med verdiene i en datafil (XML,\n"
               "CSV eller regneark) og skriver resultatet (.fletteresultat): hvert [objekt.felt]\n"
               "i malen byttes med verdien fra datafilen.\n"
               "\n"
               "  -m MAL        flettemalen\n"
               "  -d DATA       datafilen: XML-filen med fletteinformasjon, en CSV-fil eller\n"
               "                et regneark (.ods, .xlsx); hva den er, leses av innholdet\n"
               "  -r RESULTAT   resultatfilen (lages eller erstattes)\n"
               "  -b            batch: flett med en gang og avslutt; uten skjerm vises intet "
               "vindu\n"
               "  --alle        flett hvert objekt i datafilen til en resultatfil for seg:\n"
               "                objekt nr. k til RESULTAT med -k foran filtypen, k med like\n"
               "                mange sifre som antallet objekter (brev.txt gir brev-001.txt\n"
               "                til brev-250.txt for 250 objekter); krever -r\n"
               "  --objekt NAVN objektnavnet i feltene for en CSV-fil eller et regneark\n"
               "                (ellers filnavnet uten filtype: kunder.csv gir [kunder.navn])\n"
               "  --ark NAVN    arket som leses i et regneark (ellers det første)\n"
               "  --skilletegn TEGN\n"
               "                skilletegnet i en CSV-fil: ett tegn eller ordet tab (ellers\n"
               "                funnet av overskriftslinjen blant ; , tab og |)\n"
               "  --debug       detaljert logg (når LogToFile er slått på)\n"
               "  -install      lag mappetreet på nytt, med detaljert logg\n"
               "  -ip ADRESSE   IP-adressen som skal oppgis i loggen\n"
               "  --user NAVN   bruk et annet brukernavn\n"
               "  --help        vis denne teksten\n"
               "  --version     vis versjonen\n"
               "\n"
               "Uten -b åpnes hovedvinduet med feltene fylt ut fra valgene.\n"
               "\n"
               "Eksempel: samflyt -m brev.flettemal -d kunder.xlsx -r brev.txt -b --alle\n"
               "\n"
               "Avslutningsstatus:\n"
               "  0  flettingen gikk til ende (med --alle: for hvert objekt)\n"
               "  1  flettingen mislyktes (fil mangler, kan ikke åpnes eller skrives)\n"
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
