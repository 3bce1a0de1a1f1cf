/*
 * Answers registry-style queries from the host name, the domain name and the IPv4 interfaces of
 * the machine. A key is first normalised, then compared without regard to case with three fixed
 * keys or matched to an interface below the last of them. Interfaces are listed afresh for each
 * query that needs them, so answers follow the machine's current state. Callers reach the backend
 * through a seam that holds it by shared pointer.
 */
#include "registry.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace platform {
namespace {

// These keys are written in the form normalisedKey produces, with single backslashes and none at
// the ends; otherwise the comparisons would never match.
constexpr QLatin1String
    kComputerNameKey("System\\CurrentControlSet\\Control\\ComputerName\\ComputerName");
constexpr QLatin1String kTcpipKey("System\\CurrentControlSet\\Services\\TCPIP\\Parameters");
constexpr QLatin1String
    kInterfacesKey("System\\CurrentControlSet\\Services\\TCPIP\\Parameters\\Interfaces");

// Windows ignores repeated, leading and trailing backslashes in a key path.
QString normalisedKey(const QString& key) {
    // "\System\\Foo\" becomes "System\Foo".
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameName(const QString& a, QLatin1String b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString hostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the name fills the
    // rest.
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return QFile::decodeName(buffer);
}

// The NIS domain when one is set, else the domain part of a dotted host name.
QString domainName() {
    char buffer[256] = {};
    if (::getdomainname(buffer, sizeof buffer - 1) == 0) {
        const QString nis = QFile::decodeName(buffer);
        // Linux gives "(none)" when no NIS domain is set, so that text counts as unset.
        if (!nis.isEmpty() && nis != QLatin1String("(none)"))
            return nis;
    }
    const QString host = hostName();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    // "pc1.example.org" gives "example.org"; a name without a dot gives an empty domain.
    return dot < 0 ? QString() : host.mid(dot + 1);
}

struct Interface {
    QString name;
    QString address;
};

// Non-loopback interfaces with an IPv4 address, each once with its first address, in the
// order the system lists them.
QList<Interface> ipv4Interfaces() {
    QList<Interface> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry can lack an address, so the pointer is tested before its family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (entry->ifa_flags & IFF_LOOPBACK)
            continue;
        const QString name = QFile::decodeName(entry->ifa_name);
        // The system lists one entry per address, so an interface with two IPv4 addresses turns up
        // twice; the later one is dropped.
        const bool seen = std::any_of(found.cbegin(), found.cend(),
                                      [&](const Interface& i) { return i.name == name; });
        if (seen)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            found.append({name, QString::fromLatin1(text)});
    }
    ::freeifaddrs(list);
    return found;
}

// The interface a key below the interfaces key names, if it names one.
std::optional<Interface> interfaceOfKey(const QString& key) {
    // Expects a normalised key. The added backslash keeps the interfaces key itself from matching,
    // and since the whole remainder is compared, a key below an interface names none.
    const QString prefix = QString(kInterfacesKey) + QLatin1Char('\\');
    if (!key.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString name = key.mid(prefix.size());
    for (const Interface& i : ipv4Interfaces()) {
        if (sameName(i.name, name))
            return i;
    }
    return std::nullopt;
}

// Answers what a Linux machine really knows; every other key is missing.
class LinuxRegistry : public RegistryBackend {
public:
    bool keyExists(RegistryRoot root, const QString& key) const override {
        if (root != RegistryRoot::LocalMachine)
            return false;
        const QString k = normalisedKey(key);
        // The fixed names are tried first, so the interfaces are listed only when none of them
        // matches.
        return sameName(k, kComputerNameKey) || sameName(k, kTcpipKey) ||
               sameName(k, kInterfacesKey) || interfaceOfKey(k).has_value();
    }

    std::optional<QString> readString(RegistryRoot root, const QString& key,
                                      const QString& name) const override {
        // Empty text, not std::nullopt, tells the caller that a value is missing; this backend
        // never returns std::nullopt.
        if (root != RegistryRoot::LocalMachine)
            return QString();
        const QString k = normalisedKey(key);
        // Only the first label of the host name is given: "pc1.example.org" reads as "pc1".
        if (sameName(k, kComputerNameKey))
            return sameName(name, QLatin1String("ComputerName")) ? hostName().section(u'.', 0, 0)
                                                                 : QString();
        if (sameName(k, kTcpipKey))
            return sameName(name, QLatin1String("Domain")) ? domainName() : QString();
        // The value name is tested first, which spares listing the interfaces for a value they do
        // not have.
        if (sameName(name, QLatin1String("IPAddress"))) {
            if (const auto i = interfaceOfKey(k))
                return i->address;
        }
        return QString();
    }

    QStringList subkeys(RegistryRoot root, const QString& key) const override {
        // Only the interfaces key lists subkeys; the other keys that exist return an empty list.
        if (root != RegistryRoot::LocalMachine || !sameName(normalisedKey(key), kInterfacesKey))
            return {};
        QStringList names;
        // Each name, appended to the interfaces key, gives a key that readString can look up.
        for (const Interface& i : ipv4Interfaces())
            names.append(i.name);
        return names;
    }
};

} // namespace

Seam<std::shared_ptr<const RegistryBackend>>& InstalledRegistry() {
    static Seam<std::shared_ptr<const RegistryBackend>> seam(std::make_shared<LinuxRegistry>());
    return seam;
}

const RegistryBackend& Registry() {
    // The reference points at the object the seam holds, so it must not be kept across a
    // replacement of the backend.
    return *InstalledRegistry().get();
}

} // namespace platform
