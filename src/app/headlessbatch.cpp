/*
 * Runs one merge without a window: the command line's switches reach the engine through a host
 * object, closing messages go to stderr, and the outcome becomes the return code.
 */
#include "headlessbatch.h"

#include "app/sharedunits.h"
#include "merge/mergeengine.h"
#include "merge/switches.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

class HeadlessHost : public MergeHost {
public:
    explicit HeadlessHost(const MergeSwitches& names) : names_(names) {}
    QString flettemal() const override { return names_.flettemal; }
    QString fletteData() const override { return names_.fletteData; }
    QString resultatfil() const override { return names_.resultatfil; }
    void closeMainForm(const QString& reason) override {
        // Without a window the reason would otherwise reach only a log that may be off.
        std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
        std::fflush(stderr);
    }

private:
    // Held by value, since the scan result passed to the constructor is a temporary.
    MergeSwitches names_;
};

} // namespace

// Returns 3 when the shared units fail to start, 1 when the merge fails, otherwise 0.
int RunHeadlessBatch() {
    QString error;
    if (!StartSharedUnits(&error)) {
        platform::ShowMessage(error);
        return 3;
    }
    SetProgramName(QStringLiteral("Samflyt"));
    HeadlessHost host(ScanMergeSwitches(platform::CommandLine()));
    // Declared after the host, so it is destroyed first.
    MergeEngine engine(host);
    const bool ok = engine.LesFlettefiler();
    StopSharedUnits();
    return ok ? 0 : 1;
}
