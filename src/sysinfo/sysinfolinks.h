#pragma once

#include "samflyt/core_export.h"

#include <QString>

// The web pages the system information dialog opens, and the hints that name them. Each site is
// a key of the current settings section (normally "STANDARD"), read when it is needed; a
// missing or empty key gives the default.
namespace sysinfo {

// "Tallvika_Nettsted", by default http://www.tallvika.no: the database server's product page.
SAMFLYT_CORE_EXPORT QString ServerProductPage();
// "Gå til Tallvikas hjemmeside på internett, " and the site's host.
SAMFLYT_CORE_EXPORT QString ServerHint();

// "Devart_Nettsted", by default https://www.devart.com: the access component's page.
SAMFLYT_CORE_EXPORT QString ComponentVendorPage();

// "Kompilator_Nettsted": the compiler's home page, by default the site of the one that built
// this program. "Kompilator_Hint" replaces the hint that invites the user there.
SAMFLYT_CORE_EXPORT QString CompilerPage();
SAMFLYT_CORE_EXPORT QString CompilerHint();

// The host part of a site: "http://www.tallvika.no/" gives "www.tallvika.no".
QString SiteHost(const QString& site);

} // namespace sysinfo
