// Any bytes as a merge data file: the XML reader and the read into the variable table must take
// them without a crash, a hang or a read out of bounds, and leave a table within its limits.
#include "merge/mergeengine.h"
#include "scratch.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

struct Host : merge::MergeHost {
    QString data;
    void closeMainForm(const QString&) override {}
};

Host& host() {
    static Host h;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host().data = StartInScratchFolder(QStringLiteral("data.xml"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    QFile file(host().data);
    // Unbuffered: a buffer of its own for every input would cost more than the write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        std::abort();
    file.write(reinterpret_cast<const char*>(bytes), qint64(size));
    file.close();
    merge::MergeEngine engine(host());
    engine.lesflettefil(host().data);
    if (engine.AntallVariabler() < 0 || engine.AntallVariabler() > merge::kMaxVariables)
        std::abort();
    for (int n = 1; n <= engine.AntallVariabler(); ++n) {
        if (engine.Variabel(n).size() > merge::kTokenLength)
            std::abort();
    }
    return 0;
}
