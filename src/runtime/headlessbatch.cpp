#include "headlessbatch.h"

#include "merge/mergeengine.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "runtime/mergerun.h"
#include "runtime/sharedunits.h"
#include "sysinfo/programname.h"

namespace runtime {
namespace {

class HeadlessHost : public merge::MergeHost {
public:
    // Without a window the reason would otherwise reach only a log that may be off.
    void closeMainForm(const QString& reason) override { platform::WriteError(reason); }
    // A pipeline sees the audit whatever the log switch says, written in one go at its end.
    void hint(QByteArrayView utf8) override { hints_.add(utf8); }
    void hintsDone() override { hints_.flush(); }
    void summary(const QString& line) override { platform::WriteError(line); }
    void notice(const QString& line) override { platform::WriteError(line); }

private:
    platform::ErrorLines hints_;
};

} // namespace

int RunHeadlessBatch(const StartOptions& options) {
    for (const QString& line : UnknownSwitchLines(options))
        platform::WriteError(line);
    QString error;
    if (!StartSharedUnits(options, &error)) {
        platform::ShowMessage(error);
        return 3;
    }
    sysinfo::SetProgramName(QStringLiteral("Samflyt"));
    HeadlessHost host;
    merge::MergeEngine engine(host);
    const bool ok = RunMerge(engine, options, options.merge.files());
    // A batch whose settings or log could not be written did not end well either.
    QStringList failures;
    const bool stopped = StopSharedUnits(&failures);
    for (const QString& failure : std::as_const(failures))
        platform::WriteError(QStringLiteral("FEIL: ") + failure);
    return ok && stopped ? 0 : 1;
}

} // namespace runtime
