#pragma once

#include <QString>

// The web pages the system information dialog opens, and the hints that name them. Each site is
// a key of the current settings section (normally "STANDARD"), read when it is needed; a
// missing or empty key gives the default.
namespace sysinfo {

// "Tallvika_Nettsted", by default http://www.tallvika.no: the database server's product page.
QString ServerProductPage();
QString ServerHint(); // "Gå til Tallvikas hjemmeside på internett, " and the site's host

// "Devart_Nettsted", by default https://www.devart.com: the access component's page.
QString ComponentVendorPage();

// "Kompilator_Nettsted": the compiler's home page, by default the site of the one that built
// this program. "Kompilator_Hint" replaces the hint that invites the user there.
QString CompilerPage();
QString CompilerHint();

// The host part of a site: "http://www.tallvika.no/" gives "www.tallvika.no".
QString SiteHost(const QString& site);

} // namespace sysinfo
