/*
 * Keeps at most one Qt translator installed, together with the bytes it reads. Installing starts
 * by removing the one before, so a failed attempt leaves Qt's own texts.
 */
#include "qttranslation.h"

#include <QCoreApplication>
#include <QTranslator>

#include <limits>
#include <memory>

namespace ui {
namespace {

// The translator reads its texts where they lie: the bytes live as long as it does.
struct Installed {
    // Declared before the translator, so destroyed after it.
    QByteArray bytes;
    QTranslator translator;
};

std::unique_ptr<Installed>& installed() {
    static std::unique_ptr<Installed> current;
    return current;
}

} // namespace

bool InstallQtTranslation(QByteArrayView qm) {
    RemoveQtTranslation();
    // QTranslator::load takes the length as an int.
    if (qm.isEmpty() || qm.size() > std::numeric_limits<int>::max())
        return false;
    // Held locally until all steps succeed; a failure frees it on return.
    auto translation = std::make_unique<Installed>();
    translation->bytes = qm.toByteArray();
    const auto* data = reinterpret_cast<const uchar*>(translation->bytes.constData());
    if (!translation->translator.load(data, int(translation->bytes.size())) ||
        translation->translator.isEmpty() ||
        !QCoreApplication::installTranslator(&translation->translator))
        return false;
    installed() = std::move(translation);
    return true;
}

void RemoveQtTranslation() {
    // Taken out of the application before it is destroyed.
    if (installed())
        QCoreApplication::removeTranslator(&installed()->translator);
    installed().reset();
}

} // namespace ui
