#include "environment.h"

#include "platform/fileio.h"
#include "platform/registry.h"

#include <iterator>

namespace platform {
namespace {

using platform::RegistryRoot;

constexpr QLatin1String kTcpipKey("System\\CurrentControlSet\\Services\\TCPIP\\Parameters");
constexpr QLatin1String
    kInterfacesKey("System\\CurrentControlSet\\Services\\TCPIP\\Parameters\\Interfaces");
constexpr QLatin1String kNoAddress("0.0.0.0");
// Where a system without "WINDIR" keeps its configuration, the hosts file among it.
constexpr QLatin1String kConfigurationFolder("/etc/");

// Indexed by the platform identifier of the version information.
constexpr const char* kPlatformNames[] = {"Windows Win32", "Windows 95/98/ME", "Windows NT/2000/XP",
                                          "Ukjent",        "Ukjent 2",         "Ukjent 3"};
constexpr int kUnknownPlatform = 3;

QString platformName(int id) {
    // Identifiers outside the table, such as -1 or 6, take the entry at index 3, "Ukjent", so the
    // array is not indexed past its ends.
    const bool known = id >= 0 && id < int(std::size(kPlatformNames));
    return QString::fromLatin1(kPlatformNames[known ? id : kUnknownPlatform]);
}

// A value that is not a single text reads as empty: outside IpAddress nobody asks why.
QString readText(RegistryRoot root, const QString& key, const QString& name) {
    return platform::Registry().readString(root, key, name).value_or(QString());
}

// An interface value as IpAddress sees it: a failed read counts as no address.
QString readAddress(const QString& key, const QString& name) {
    return platform::Registry()
        .readString(RegistryRoot::LocalMachine, key, name)
        .value_or(QString(kNoAddress));
}

bool isAddress(const QString& value) {
    return !value.isEmpty() && value != kNoAddress;
}

QString interfaceAddress(const QString& interfaceName) {
    const QString key = QString(kInterfacesKey) + QLatin1Char('\\') + interfaceName;
    const QString dhcp = readAddress(key, QStringLiteral("DhcpIPAddress"));
    return isAddress(dhcp) ? dhcp : readAddress(key, QStringLiteral("IPAddress"));
}

} // namespace

QString PlatformDescription() {
    return PlatformDescription(platform::GetOsVersion());
}

QString PlatformDescription(const platform::OsVersion& version) {
    return QStringLiteral("%1 Version: %2.%3 Build: %4")
        .arg(platformName(version.platformId))
        .arg(version.major)
        .arg(version.minor)
        .arg(version.build);
}

QString DesktopFolder() {
    return platform::EnvironmentVariable("USERPROFILE") +
           platform::NativePath(QStringLiteral("\\Skrivebord\\"));
}

QString NotesDataFolder() {
    return readText(RegistryRoot::CurrentUser, QStringLiteral("Software\\Lotus\\Notes\\Installer"),
                    QStringLiteral("DATADIR"));
}

QString MachineName() {
    return readText(
        RegistryRoot::LocalMachine,
        QStringLiteral("System\\CurrentControlSet\\Control\\ComputerName\\ComputerName"),
        QStringLiteral("ComputerName"));
}

QString NetworkDomain() {
    const QString domain =
        readText(RegistryRoot::LocalMachine, kTcpipKey, QStringLiteral("Domain"));
    // A domain set by hand wins over the one DHCP supplied.
    if (!domain.isEmpty())
        return domain;
    return readText(RegistryRoot::LocalMachine, kTcpipKey, QStringLiteral("DhcpDomain"));
}

QString IpAddress(const QString& override) {
    if (!override.isEmpty())
        return override;
    // Without a domain the machine is not on the office network; no address is looked up.
    if (NetworkDomain().isEmpty())
        return {};
    const QStringList interfaces =
        platform::Registry().subkeys(RegistryRoot::LocalMachine, kInterfacesKey);
    // The first interface with a usable address decides, in the order the registry lists them.
    for (const QString& name : interfaces) {
        const QString address = interfaceAddress(name);
        if (isAddress(address))
            return address;
    }
    return kNoAddress;
}

QString SpoolFolder() {
    return readText(RegistryRoot::LocalMachine,
                    QStringLiteral("System\\CurrentControlSet\\Control\\Print\\Printers"),
                    QStringLiteral("DefaultSpoolDirectory"));
}

QString HostsFolder() {
    const QString windows = platform::EnvironmentVariable("WINDIR");
    if (windows.isEmpty())
        return kConfigurationFolder;
    const QString etc = windows + platform::NativePath(QStringLiteral("\\system32\\drivers\\etc"));
    // Windows 95 and 98 have their hosts file in the Windows folder itself, which is the answer
    // when the "etc" folder does not exist.
    return platform::FolderExists(etc) ? etc : windows;
}

QString SystemFolder() {
    const QString windows = platform::EnvironmentVariable("WINDIR");
    return windows.isEmpty() ? QString(kConfigurationFolder) : windows;
}

QString TempFolder() {
    return platform::EnvironmentVariable("TEMP");
}

} // namespace platform
