// Another program of the family, for the tests: it keeps its settings in the same shared file as
// Samflyt and its log beside Samflyt's. It starts the shared units as every program of the family
// does, writes a section and a key of its own, logs one line and ends.
//
//     test_sibling NAME
#include "platform/names.h"
#include "platform/platform.h"
#include "runtime/sharedunits.h"
#include "runtime/startoptions.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    const QString name = platform::DecodeName(QByteArrayView(argv[1]));
    const QStringList arguments{platform::ProgramFilePath(), name};
    platform::Arguments().set(arguments);
    if (!runtime::StartSharedUnits(runtime::ScanStartOptions(arguments)))
        return 3;
    using settings::Group, settings::SettingsFile;
    Group(SettingsFile::Shared, QStringLiteral("SØSKEN-") + name)
        .writeString(QStringLiteral("Navn"), name);
    Group(SettingsFile::Shared, QStringLiteral("SØSKEN")).writeString(name, QStringLiteral("1"));
    // A failed flush shows in the stop's result, which is the exit status.
    static_cast<void>(settings::FlushSettings());
    textfiles::LogMessage(QStringLiteral("SØSKEN: ") + name);
    return runtime::StopSharedUnits() ? 0 : 1;
}
