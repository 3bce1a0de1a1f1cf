/*
 * Turns the command line into a StartOptions by way of one table, which also supplies the help
 * text, so the two cannot drift apart. ScanStartOptions walks the arguments once, looks each up
 * with find() and lets the matching entry's function store the value. What looks like a switch but
 * matches no entry is collected, and UnknownSwitchLines later turns it into warnings. No argument
 * stops the scan or makes it fail.
 */
#include "startoptions.h"

namespace runtime {
namespace {

// The program's own file switches are looked for from the program path on, as the program
// always read them; everything else from the first argument after it, as the family reads its.
constexpr int kProgramPath = 0;
// Also the first index at which an argument can be reported as unknown, so a program path that
// begins with a dash is never named.
constexpr int kAfterPath = 1;

// To add a switch, add an entry here; scanning and help both follow, and the help keeps the
// table's order. The lambdas must capture nothing, or they would not convert to the plain function
// pointer in SwitchEntry. Names are compared as Latin-1, while the help is decoded as UTF-8.
constexpr SwitchEntry kSwitches[] = {
    {"-m", "MAL", kProgramPath, [](StartOptions& o, const QString& v) { o.merge.flettemal = v; },
     "flettemalen"},
    {"-d", "DATA", kProgramPath, [](StartOptions& o, const QString& v) { o.merge.fletteData = v; },
     "datafilen: XML-filen med fletteinformasjon, en CSV-fil eller\n"
     "et regneark (.ods, .xlsx); hva den er, leses av innholdet"},
    {"-r", "RESULTAT", kProgramPath,
     [](StartOptions& o, const QString& v) { o.merge.resultatfil = v; },
     "resultatfilen (lages eller erstattes)"},
    {"-b", nullptr, kProgramPath, [](StartOptions& o, const QString&) { o.merge.batmode = true; },
     "batch: flett med en gang og avslutt; uten skjerm vises intet vindu"},
    {"--alle", nullptr, kAfterPath, [](StartOptions& o, const QString&) { o.choice.alle = true; },
     "flett hvert objekt i datafilen til en resultatfil for seg:\n"
     "objekt nr. k til RESULTAT med -k foran filtypen, k med like\n"
     "mange sifre som antallet objekter (brev.txt gir brev-001.txt\n"
     "til brev-250.txt for 250 objekter); krever -r. Felt i filnavnet\n"
     "fylles fra objektet: -r \"brev/faktura-[kunde.nr].txt\""},
    {"--utvalg", "LISTE", kAfterPath,
     [](StartOptions& o, const QString& v) { o.choice.utvalg = v; },
     "med --alle: bare objektene med disse numrene, talt fra 1 i hele\n"
     "datafilen: 2-5,9"},
    {"--hvor", "TAG=VERDI", kAfterPath,
     [](StartOptions& o, const QString& v) { o.choice.hvor.append(v); },
     "med --alle: bare objektene der feltet TAG har nøyaktig verdien\n"
     "VERDI; flere --hvor må alle stemme"},
    {"--streng", nullptr, kAfterPath,
     [](StartOptions& o, const QString&) { o.choice.streng = true; },
     "skriv ikke et resultat som fortsatt har et ufylt felt fra\n"
     "datafilens objekt; avslutt med status 1 (som StrictTokens=1)"},
    {"--objekt", "NAVN", kAfterPath,
     [](StartOptions& o, const QString& v) { o.data.objectName = v; },
     "objektnavnet i feltene for en CSV-fil eller et regneark\n"
     "(ellers filnavnet uten filtype: kunder.csv gir [kunder.navn])"},
    {"--ark", "NAVN", kAfterPath, [](StartOptions& o, const QString& v) { o.data.sheet = v; },
     "arket som leses i et regneark (ellers det første)"},
    {"--skilletegn", "TEGN", kAfterPath,
     [](StartOptions& o, const QString& v) { o.data.separator = v; },
     "skilletegnet i en CSV-fil: ett tegn eller ordet tab (ellers\n"
     "funnet av overskriftslinjen blant ; , tab og |)"},
    {"--debug", nullptr, kAfterPath, [](StartOptions& o, const QString&) { o.family.debug = true; },
     "detaljert logg (når LogToFile er slått på)"},
    {"-install", nullptr, kAfterPath,
     [](StartOptions& o, const QString&) { o.family.install = true; },
     "lag mappetreet på nytt, med detaljert logg"},
    {"-ip", "ADRESSE", kAfterPath,
     [](StartOptions& o, const QString& v) {
         // The flag tells a switch that was given without a value from one that was not given:
         // "-ip" as the last argument leaves ip empty but hasIp true.
         o.family.ip = v;
         o.family.hasIp = true;
     },
     "IP-adressen som skal oppgis i loggen"},
    {"--user", "NAVN", kAfterPath,
     [](StartOptions& o, const QString& v) {
         o.family.user = v;
         o.family.hasUser = true;
     },
     "bruk et annet brukernavn"},
    // The family's programs start each other with a window caption; it has no effect here.
    {"--caption", "TEKST", kAfterPath, [](StartOptions&, const QString&) {}, nullptr},
    // Answered by the program's entry when they stand alone; beside other switches, no effect.
    {"--help", nullptr, kAfterPath, [](StartOptions&, const QString&) {}, "vis denne teksten"},
    {"--version", nullptr, kAfterPath, [](StartOptions&, const QString&) {}, "vis versjonen"},
};

// Gives null when nothing matches at this position. A name whose entry starts at 1 is not found at
// index 0, even when the text is equal.
const SwitchEntry* find(const QString& argument, qsizetype at) {
    for (const SwitchEntry& entry : kSwitches) {
        if (at >= entry.from && argument == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// A word of its own that begins with "-": "-" alone is no switch, and neither is a negative number.
bool looksLikeSwitch(const QString& argument) {
    return argument.size() > 1 && argument.front() == u'-' && !argument.at(1).isDigit();
}

} // namespace

// The span points into the static table, so it stays valid for the whole run.
std::span<const SwitchEntry> Switches() {
    return kSwitches;
}

StartOptions ScanStartOptions(const QStringList& arguments) {
    StartOptions options;
    // Only keeps a value from being reported as unknown; it does not keep it from being a switch.
    // With "-r -d x" the result file becomes "-d", and "-d" then takes "x" as the data file.
    bool isValue = false; // the argument is the value of the switch before it
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Past the end, value(i + 1) below gives an empty string where at() would be out of range.
        // A switch that ends the line therefore overwrites an earlier value with empty text.
        const QString& argument = arguments.at(i);
        const SwitchEntry* entry = find(argument, i);
        if (entry)
            entry->apply(options, entry->value ? arguments.value(i + 1) : QString());
        else if (i >= kAfterPath && !isValue && looksLikeSwitch(argument))
            options.unknown.append(argument);
        // Set after the check above, so it speaks of the next argument. A switch without a value
        // clears it: in "-b --foo" the second is reported, in "-m --foo" it is not.
        isValue = entry && entry->value;
    }
    return options;
}

QString SwitchHelp() {
    constexpr qsizetype kHelpColumn = 16;
    QString text;
    for (const SwitchEntry& entry : kSwitches) {
        if (!entry.help)
            continue;
        QString head = QStringLiteral("  ") + QLatin1String(entry.name);
        if (entry.value)
            head += u' ' + QLatin1String(entry.value);
        const QStringList lines = QString::fromUtf8(entry.help).split(u'\n');
        const QString indent(kHelpColumn, u' ');
        // At least one space must remain before the help text. "  --objekt NAVN" is 15 long and
        // gets one; "  --utvalg LISTE" is 16, so its help starts on the next line.
        if (head.size() < kHelpColumn)
            text += head.leftJustified(kHelpColumn) + lines.first() + u'\n';
        else
            text += head + u'\n' + indent + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += indent + lines.at(i) + u'\n';
    }
    return text;
}

// One line per occurrence, so a switch given twice is named twice; the list is empty when nothing
// was unknown.
QStringList UnknownSwitchLines(const StartOptions& options) {
    QStringList lines;
    for (const QString& argument : options.unknown)
        lines.append(QStringLiteral("ADVARSEL: ukjent valg «") + argument +
                     QStringLiteral("» blir ikke brukt"));
    return lines;
}

} // namespace runtime
