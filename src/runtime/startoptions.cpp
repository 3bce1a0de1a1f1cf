#include "startoptions.h"

namespace runtime {

RuntimeSwitches ScanRuntimeSwitches(const QStringList& arguments) {
    RuntimeSwitches found;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--debug")) {
            found.debug = true;
        } else if (arg == QLatin1String("-install")) {
            found.install = true;
        } else if (arg == QLatin1String("-ip")) {
            found.ip = arguments.value(i + 1);
            found.hasIp = true;
        } else if (arg == QLatin1String("--user")) {
            found.user = arguments.value(i + 1);
            found.hasUser = true;
        }
    }
    return found;
}

StartOptions ScanStartOptions(const QStringList& arguments) {
    StartOptions options;
    options.merge = merge::ScanMergeSwitches(arguments);
    options.family = ScanRuntimeSwitches(arguments);
    options.alle = arguments.indexOf(QStringLiteral("--alle"), 1) >= 0;
    const std::pair<const char*, QString*> valued[] = {
        {"--objekt", &options.data.objectName},
        {"--ark", &options.data.sheet},
        {"--skilletegn", &options.data.separator},
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        for (const auto& [name, value] : valued) {
            if (arguments.at(i) == QLatin1String(name))
                *value = arguments.value(i + 1);
        }
    }
    return options;
}

} // namespace runtime
