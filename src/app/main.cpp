#include "app/usage.h"
#include "app/windowmodule.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/platform.h"
#include "runtime/headlessbatch.h"
#include "runtime/startoptions.h"

#include <cstring>

namespace {

// Every argument keeps its bytes, so a file name that is no valid UTF-8 still names its file.
QStringList argumentList(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(platform::DecodeName(QByteArrayView(argv[i])));
    args[0] = platform::ProgramFilePath();
    return args;
}

} // namespace

// A batch run without a display needs nothing but Qt Core; everything with a window lives in a
// module of its own, loaded only then.
int main(int argc, char* argv[]) {
    // Asked first and alone, these answer without starting anything.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        platform::WriteOutput(app::VersionText());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        platform::WriteOutput(app::UsageText());
        return 0;
    }
    const QStringList arguments = argumentList(argc, argv);
    // Kept for the system information dialog, which lists them.
    platform::Arguments().set(arguments);
    // The one reading of the switches; everything below is handed what it found.
    const runtime::StartOptions options = runtime::ScanStartOptions(arguments);
    if (platform::HasDisplay())
        return app::RunWindowModule(argc, argv, options);
    if (!options.merge.batmode) {
        platform::WriteError(QStringLiteral("samflyt: ingen skjerm funnet (DISPLAY er ikke satt). "
                                            "Bruk -b for å flette uten vindu: "
                                            "samflyt -m MAL -d DATA -r RESULTAT -b"));
        return 2;
    }
    // No application object: nothing on this path asks for one, and making it costs more than
    // a small merge.
    return runtime::RunHeadlessBatch(options);
}
