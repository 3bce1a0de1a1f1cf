#pragma once

#include "runtime/sharedunits.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// The shared units started with their settings, log and current folder in a scratch folder in
// memory (a fuzzer writes its input there for every run); the path of `fileName` in it.
inline QString StartInScratchFolder(const QString& fileName) {
    static QTemporaryDir dir(QStringLiteral("/dev/shm/samflyt-fuzz-XXXXXX"));
    qputenv("APPDATA", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());
    if (!runtime::StartSharedUnits(runtime::StartOptions{}))
        std::abort();
    return dir.filePath(fileName);
}
