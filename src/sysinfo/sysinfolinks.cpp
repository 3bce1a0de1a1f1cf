/*
 * Builds page addresses and hint texts from the site settings, which are read again on each call,
 * so nothing is cached here. The pages use the site without its trailing slashes, while the
 * server's hint shows only the host.
 */
#include "sysinfolinks.h"

#include "samflyt/version.h"
#include "settings/keys.h"

namespace sysinfo {
namespace {

QString site(const settings::Key& key, const QString& fallback = {}) {
    QString value = settings::ReadText(key);
    if (value.isEmpty())
        value = fallback;
    while (value.endsWith(u'/'))
        value.chop(1);
    return value;
}

QString serverSite() {
    return site(settings::key::ServerSite);
}

} // namespace

QString SiteHost(const QString& site) {
    QString host = site;
    const qsizetype scheme = host.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        host.remove(0, scheme + 3);
    const qsizetype path = host.indexOf(u'/');
    return path >= 0 ? host.left(path) : host;
}

QString ServerProductPage() {
    return serverSite() +
           QStringLiteral("/index.php?valgtside=produkt.php&detaljer=1&id=3#produkt3");
}

QString ServerHint() {
    return QStringLiteral("Gå til Tallvikas hjemmeside på internett, ") + SiteHost(serverSite());
}

QString ComponentVendorPage() {
    return site(settings::key::ComponentVendorSite) + QStringLiteral("/mydac/");
}

QString CompilerPage() {
    return site(settings::key::CompilerSite, QString::fromLatin1(samflyt::kCompilerSite));
}

QString CompilerHint() {
    const QString hint = settings::ReadText(settings::key::CompilerHint);
    if (!hint.isEmpty())
        return hint;
    // "GCC 12.2.0": the maker is the first word.
    const QString maker = QString::fromLatin1(samflyt::kCompiler).section(u' ', 0, 0);
    return QStringLiteral("Gå til ") + maker + QStringLiteral("s hjemmeside på internett");
}

} // namespace sysinfo
