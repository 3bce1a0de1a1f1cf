/*
 * Checks what the program reports about its machine and user (addresses, names, folders, system
 * version) against a registry and environment variables that the tests lay out themselves.
 * FakeMachine fills an in-memory registry that stands in for the real one while the object lives,
 * so a case builds its machine, sets the overrides and then asks. The overrides are process-wide,
 * unlike the registry, and have to be cleared separately. The last tests leave the real Linux
 * registry backend in place and compare it with what Qt says about the host.
 */
#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "runtime/startup.h"
#include "settings/settingsfile.h"
#include "support/memoryregistry.h"
#include "support/testenv.h"
#include "textfiles/programlog.h"

#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

using platform::RegistryRoot;

namespace {

// Key names as Windows spells them, which is not how the program does.
const QString kTcpip = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters");
// Built from kTcpip when the program starts, so it must stay below it: globals in one source file
// are initialised in the order they are written.
const QString kInterfaces = kTcpip + QStringLiteral("\\Interfaces");
const QString kComputerName =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName");

// A text in a table of cases, written as a plain literal.
struct Cell : QString {
    // Both constructors are implicit on purpose: the case tables mix plain literals with QString
    // constants such as kComputerName in the same column.
    Cell(const char* text) : QString(QString::fromUtf8(text)) {}
    Cell(const QString& text) : QString(text) {}
};

// A registry value as a test writes it: absent, a single text, or a list of texts.
using RegValue = std::variant<std::monostate, QString, QStringList>;
// text("") is a value that is present but empty, which is not the same as none, where the value
// does not exist.
RegValue text(const char* value) {
    return QString::fromUtf8(value);
}
RegValue texts(const QStringList& values) {
    return values;
}
// Holds std::monostate, the first alternative, which put() skips.
const RegValue none;

// One subkey below kInterfaces: dhcp becomes its DhcpIPAddress value and fixed its IPAddress
// value.
struct NetworkInterface {
    Cell name;
    RegValue dhcp;
    RegValue fixed;
};

// A machine described by its registry, installed for as long as it lives.
class FakeMachine {
public:
    // The key is added first so that it exists even when both values are none. Like the other
    // setters it returns the machine itself, so that calls can be chained.
    FakeMachine& domains(const RegValue& domain, const RegValue& dhcpDomain) {
        registry_->addKey(RegistryRoot::LocalMachine, kTcpip);
        put(kTcpip, QStringLiteral("Domain"), domain);
        put(kTcpip, QStringLiteral("DhcpDomain"), dhcpDomain);
        return *this;
    }

    // An empty list still creates the Interfaces key, and an interface with neither value still
    // gets its own subkey. Keys are added in the order of the list, which matters to the case that
    // expects the first listed interface with an address.
    FakeMachine& interfaces(const std::vector<NetworkInterface>& list) {
        registry_->addKey(RegistryRoot::LocalMachine, kInterfaces);
        for (const NetworkInterface& i : list) {
            const QString key = kInterfaces + u'\\' + i.name;
            registry_->addKey(RegistryRoot::LocalMachine, key);
            put(key, QStringLiteral("DhcpIPAddress"), i.dhcp);
            put(key, QStringLiteral("IPAddress"), i.fixed);
        }
        return *this;
    }

    FakeMachine& computerName(const QString& name) {
        registry_->setString(RegistryRoot::LocalMachine, kComputerName,
                             QStringLiteral("ComputerName"), name);
        return *this;
    }

    MemoryRegistry& registry() { return *registry_; }

private:
    // With none neither branch applies and nothing is written, so the value stays absent instead
    // of becoming empty.
    void put(const QString& key, const QString& name, const RegValue& v) {
        if (const auto* single = std::get_if<QString>(&v))
            registry_->setString(RegistryRoot::LocalMachine, key, name, *single);
        else if (const auto* list = std::get_if<QStringList>(&v))
            registry_->setMultiString(RegistryRoot::LocalMachine, key, name, *list);
    }

    ScopedMemoryRegistry registry_;
};

// Start-up's overrides are process-wide; no test may leave them behind.
class EnvironmentRegistry : public UnitTest {
protected:
    // An empty text means no override. This also runs after a failed assertion, so a broken test
    // does not pass its overrides on to the next one.
    void TearDown() override {
        settings::SetIpOverride(QString());
        settings::SetUserOverride(QString());
    }
};

TEST_F(EnvironmentRegistry, IpAddressFollowsOverrideDomainAndInterfaces) {
    struct Case {
        const char* what;
        Cell override;
        RegValue domain;
        RegValue dhcpDomain;
        std::vector<NetworkInterface> interfaces;
        Cell expected;
    };
    const std::vector<Case> cases = {
        {"override without a domain",
         "192.168.1.9",
         none,
         none,
         {{"{A}", text("10.0.0.5"), none}},
         "192.168.1.9"},
        {"override before the interfaces",
         "192.168.1.9",
         text("firma.no"),
         none,
         {{"{A}", text("10.0.0.5"), none}},
         "192.168.1.9"},
        {"no domain, no look-up",
         "",
         text(""),
         none,
         {{"{A}", text("10.0.0.5"), text("10.0.0.6")}},
         ""},
        {"a DHCP domain is a domain",
         "",
         text(""),
         text("dhcp.firma.no"),
         {{"{A}", text("10.0.0.5"), none}},
         "10.0.0.5"},
        {"DHCP address before the fixed one",
         "",
         text("firma.no"),
         none,
         {{"{A}", text("10.0.0.5"), text("10.0.0.6")}},
         "10.0.0.5"},
        {"DHCP 0.0.0.0, fixed address as a text",
         "",
         text("firma.no"),
         none,
         {{"{A}", text("0.0.0.0"), text("10.0.0.6")}},
         "10.0.0.6"},
        {"no DHCP value, fixed address",
         "",
         text("firma.no"),
         none,
         {{"{A}", none, text("10.0.0.6")}},
         "10.0.0.6"},
        {"fixed address as a list counts as 0.0.0.0",
         "",
         text("firma.no"),
         none,
         {{"{A}", text("0.0.0.0"), texts({QStringLiteral("10.0.0.6")})}},
         "0.0.0.0"},
        {"DHCP address as a list counts as 0.0.0.0",
         "",
         text("firma.no"),
         none,
         {{"{A}", texts({QStringLiteral("10.0.0.5")}), text("10.0.0.6")}},
         "10.0.0.6"},
        {"no interfaces", "", text("firma.no"), none, {}, "0.0.0.0"},
        {"interfaces without an address",
         "",
         text("firma.no"),
         none,
         {{"{A}", text("0.0.0.0"), text("")}, {"{B}", none, none}},
         "0.0.0.0"},
        {"first interface with an address, in listed order",
         "",
         text("firma.no"),
         none,
         {{"{Z}", text("0.0.0.0"), text("0.0.0.0")},
          {"{M}", none, text("10.0.0.7")},
          {"{A}", text("10.0.0.8"), none}},
         "10.0.0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each round, so no value from the case before is still in the registry.
        FakeMachine machine;
        machine.domains(c.domain, c.dhcpDomain).interfaces(c.interfaces);
        settings::SetIpOverride(c.override);
        EXPECT_EQ(platform::IpAddress(settings::IpOverride()), c.expected);
    }
}

// DhcpDomain is used when Domain is missing, empty or not a single text, and the result is empty
// when neither gives anything.
TEST_F(EnvironmentRegistry, NetworkDomainFallsBackToDhcpDomain) {
    struct Case {
        const char* what;
        RegValue domain;
        RegValue dhcpDomain;
        Cell expected;
    };
    const std::vector<Case> cases = {
        {"domain first", text("firma.no"), text("dhcp.no"), "firma.no"},
        {"empty domain", text(""), text("dhcp.no"), "dhcp.no"},
        {"missing domain", none, text("dhcp.no"), "dhcp.no"},
        {"domain that is not a text reads as empty", texts({QStringLiteral("firma.no")}),
         text("dhcp.no"), "dhcp.no"},
        {"neither", none, none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        machine.domains(c.domain, c.dhcpDomain);
        EXPECT_EQ(platform::NetworkDomain(), c.expected);
    }
}

// The single-value queries: each must look under its own root, key and value name.
TEST_F(EnvironmentRegistry, SingleValueQueriesReadTheirOwnValue) {
    struct Case {
        const char* what;
        // A plain function pointer, so that the same three checks run on each query.
        QString (*query)();
        RegistryRoot root;
        Cell key;
        Cell name;
    };
    const std::vector<Case> cases = {
        {"NotesDataFolder", platform::NotesDataFolder, RegistryRoot::CurrentUser,
         "Software\\Lotus\\Notes\\Installer", "DataDir"},
        {"MachineName", platform::MachineName, RegistryRoot::LocalMachine, kComputerName,
         "ComputerName"},
        {"SpoolFolder", platform::SpoolFolder, RegistryRoot::LocalMachine,
         "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", "DefaultSpoolDirectory"},
    };
    const QString value = QStringLiteral("C:\\Verdi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root the query must not look under, used below to plant a decoy.
        const RegistryRoot otherRoot = c.root == RegistryRoot::CurrentUser
                                           ? RegistryRoot::LocalMachine
                                           : RegistryRoot::CurrentUser;
        {
            // Each block ends its registry before the next begins, so the three checks start empty
            // and cannot see each other's values.
            ScopedMemoryRegistry registry;
            registry->setString(c.root, c.key, c.name, value);
            EXPECT_EQ(c.query(), value);
        }
        {
            ScopedMemoryRegistry registry;
            // Two decoys: the right key and name under the wrong root, then the right root and key
            // under another value name. A query that ignored either part would return the value.
            registry->setString(otherRoot, c.key, c.name, value);
            registry->setString(c.root, c.key, QStringLiteral("Annen"), value);
            EXPECT_EQ(c.query(), QString()) << "wrong root or value name";
        }
        {
            ScopedMemoryRegistry registry;
            // The list holds the very text looked for, so a query that took the first element of a
            // list would be caught.
            registry->setMultiString(c.root, c.key, c.name, {value});
            EXPECT_EQ(c.query(), QString()) << "a value that is not a text";
        }
    }
}

// The node is the machine name, a dot and the domain, and the dot stays when there is no domain:
// "PC1.". The address follows the same rules as IpAddress(), so it is empty without a domain
// unless an override is given.
TEST_F(EnvironmentRegistry, LogLoginWritesLogonNameNodeAndAddress) {
    struct Case {
        const char* what;
        RegValue domain;
        Cell ipOverride;
        Cell expected;
    };
    const std::vector<Case> cases = {
        {"on a domain", text("firma.no"), "", "LOGIN: ola  node: PC1.firma.no IP:10.0.0.5"},
        {"without a domain the line ends in IP:", text(""), "", "LOGIN: ola  node: PC1. IP:"},
        {"address given at start-up", text(""), "192.168.1.9",
         "LOGIN: ola  node: PC1. IP:192.168.1.9"},
    };
    // The logon name in the expected lines comes from here; the user override set in the loop is a
    // different name so that a mix-up shows.
    env.setEnv("USERNAME", "ola");
    textfiles::SetLogEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        machine.computerName(QStringLiteral("PC1"))
            .domains(c.domain, none)
            .interfaces({{"{A}", text("10.0.0.5"), none}});
        settings::SetIpOverride(c.ipOverride);
        settings::SetUserOverride(
            QStringLiteral("per")); // the logon name is never the user given with --user
        runtime::LogLogin();
        // last() must not be called on an empty list, so the test stops here if nothing was
        // logged. Only the newest message is compared, which leaves lines from earlier rounds out
        // of it.
        ASSERT_FALSE(LogMessagesOnly().isEmpty());
        EXPECT_EQ(LogMessagesOnly().last(), c.expected);
    }
}

// The first number of a version is the platform id, followed by major, minor and build. Ids 0 to 2
// have Windows names and 3 is "Ukjent"; 5 has a text of its own, while 6 and -1 show that an id
// outside the known ones falls back to "Ukjent".
TEST(EnvironmentPlatform, DescriptionNamesPlatformVersionAndBuild) {
    struct Case {
        platform::OsVersion version;
        Cell expected;
    };
    const std::vector<Case> cases = {
        {{2, 6, 1, 7601}, "Windows NT/2000/XP Version: 6.1 Build: 7601"},
        {{0, 3, 10, 511}, "Windows Win32 Version: 3.10 Build: 511"},
        {{1, 4, 90, 3000}, "Windows 95/98/ME Version: 4.90 Build: 3000"},
        {{3, 6, 1, 0}, "Ukjent Version: 6.1 Build: 0"},
        {{5, 10, 0, 19045}, "Ukjent 3 Version: 10.0 Build: 19045"},
        {{6, 1, 2, 3}, "Ukjent Version: 1.2 Build: 3"},
        {{-1, 1, 2, 3}, "Ukjent Version: 1.2 Build: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(platform::PlatformDescription(c.version), c.expected);
    }
}

TEST(EnvironmentPlatform, VersionComesFromTheKernelRelease) {
    struct Case {
        Cell release;
        int major, minor, build;
    };
    const std::vector<Case> cases = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.90.1-microsoft-standard-WSL2", 5, 15, 90},
        {"6.8-rc1", 6, 8, 0},
        {"4.19.0", 4, 19, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release.toStdString());
        const platform::OsVersion v = platform::OsVersionFromRelease(c.release);
        EXPECT_EQ(v.platformId, 3);
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.build, c.build);
    }
    // The running machine's version differs from host to host, so it is compared with the parser's
    // result for Qt's kernel version, not with fixed numbers.
    const platform::OsVersion here = platform::GetOsVersion();
    const platform::OsVersion expected = platform::OsVersionFromRelease(QSysInfo::kernelVersion());
    EXPECT_EQ(here.major, expected.major);
    EXPECT_EQ(here.minor, expected.minor);
    EXPECT_EQ(here.build, expected.build);
    // Platform id 3, which OsVersionFromRelease() sets, is the one described as "Ukjent"; only the
    // fixed start of the text can be compared here.
    EXPECT_TRUE(platform::PlatformDescription().startsWith(QStringLiteral("Ukjent Version: ")));
}

// Environment variables set, or unset when there is no value.
using EnvSetting = std::pair<const char*, std::optional<QByteArray>>;

class EnvironmentFolders : public UnitTest {
protected:
    // No value removes the variable, while an empty QByteArray sets it to an empty text; the two
    // are different states of the environment.
    void apply(const std::vector<EnvSetting>& settings) {
        for (const auto& [name, value] : settings) {
            if (value)
                env.setEnv(name, *value);
            else
                env.unsetEnv(name);
        }
    }
};

// The desktop is sought below USERPROFILE, then HOME, and with neither only "/Skrivebord/" is
// left. TEMP is returned exactly as it stands, ahead of TMPDIR, and "/tmp" is the answer when both
// are unset.
TEST_F(EnvironmentFolders, DesktopAndTempFolderFollowTheEnvironment) {
    struct Case {
        const char* what;
        std::vector<EnvSetting> settings;
        QString (*query)();
        Cell expected;
    };
    const std::vector<Case> cases = {
        {"desktop below USERPROFILE",
         {{"USERPROFILE", "/home/ola"}, {"HOME", "/home/kari"}},
         platform::DesktopFolder,
         "/home/ola/Skrivebord/"},
        {"desktop below HOME without USERPROFILE",
         {{"USERPROFILE", std::nullopt}, {"HOME", "/home/kari"}},
         platform::DesktopFolder,
         "/home/kari/Skrivebord/"},
        {"desktop with neither: the tail alone",
         {{"USERPROFILE", std::nullopt}, {"HOME", std::nullopt}},
         platform::DesktopFolder,
         "/Skrivebord/"},
        {"TEMP unchanged, separator and all",
         {{"TEMP", "/var/tmp/ola/"}, {"TMPDIR", "/tmp/x"}},
         platform::TempFolder,
         "/var/tmp/ola/"},
        {"TEMP unset",
         {{"TEMP", std::nullopt}, {"TMPDIR", std::nullopt}},
         platform::TempFolder,
         "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case names both variables that matter to it, so nothing set by an earlier case or
        // by the user's own session decides the result.
        apply(c.settings);
        EXPECT_EQ(c.query(), c.expected);
    }
}

// The same WINDIR is tried with etc missing, as a file and as a folder; only the folder is
// accepted, and otherwise the answer is WINDIR itself.
TEST_F(EnvironmentFolders, HostsFolderIsTheEtcFolderWhenItExists) {
    const QString windows = env.path(QStringLiteral("windows"));
    env.setEnv("WINDIR", QFile::encodeName(windows));
    env.mkdir(QStringLiteral("windows/system32/drivers"));
    EXPECT_EQ(platform::HostsFolder(), windows) << "no etc folder";

    env.write(QStringLiteral("windows/system32/drivers/etc"), "not a folder");
    EXPECT_EQ(platform::HostsFolder(), windows) << "etc is a file";

    // The file has to go first, since a folder cannot be created where a file of the same name
    // stands.
    QFile::remove(windows + QStringLiteral("/system32/drivers/etc"));
    env.mkdir(QStringLiteral("windows/system32/drivers/etc"));
    EXPECT_EQ(platform::HostsFolder(), windows + QStringLiteral("/system32/drivers/etc"));

    // A system without WINDIR keeps its hosts file in its configuration folder.
    env.setEnv("WINDIR", QByteArray());
    // Empty counts as unset. This fallback ends in a separator, unlike the paths made from WINDIR
    // above.
    EXPECT_EQ(platform::HostsFolder(), QStringLiteral("/etc/")) << "WINDIR empty";
    env.unsetEnv("WINDIR");
    EXPECT_EQ(platform::HostsFolder(), QStringLiteral("/etc/")) << "WINDIR unset";
}

// WINDIR is returned as given; the test creates no such folder. Empty and unset both lead to
// "/etc/".
TEST_F(EnvironmentFolders, TheSystemFolderIsWindirOrTheConfigurationFolder) {
    env.setEnv("WINDIR", "/windows");
    EXPECT_EQ(platform::SystemFolder(), QStringLiteral("/windows"));
    env.setEnv("WINDIR", QByteArray());
    EXPECT_EQ(platform::SystemFolder(), QStringLiteral("/etc/"));
    env.unsetEnv("WINDIR");
    EXPECT_EQ(platform::SystemFolder(), QStringLiteral("/etc/"));
}

// No memory registry is installed here, so the answers describe the host that runs the test. They
// can only be compared with Qt or checked for their form.
TEST(EnvironmentLinuxRegistry, AnswersTheHostNameAndNoLoopbackInterface) {
    const platform::RegistryBackend& registry = platform::Registry();
    EXPECT_EQ(platform::MachineName(), QSysInfo::machineHostName());
    EXPECT_EQ(registry.readString(RegistryRoot::LocalMachine, kComputerName.toUpper(),
                                  QStringLiteral("computername")),
              QSysInfo::machineHostName())
        << "key and value names ignore letter case";

    const QStringList interfaces = registry.subkeys(RegistryRoot::LocalMachine, kInterfaces);
    // A set drops duplicates, so the sizes differ as soon as one name is listed twice.
    EXPECT_EQ(QSet<QString>(interfaces.begin(), interfaces.end()).size(), interfaces.size())
        << "each interface once";
    // Checks the form only, four groups of one to three digits; an IPv6 address or an empty text
    // fails.
    const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    for (const QString& name : interfaces) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(name, QStringLiteral("lo"));
        // Upper case throughout, so the interface name inside the key must also be found
        // regardless of letter case.
        const QString key = (kInterfaces + u'\\' + name).toUpper();
        const auto address =
            registry.readString(RegistryRoot::LocalMachine, key, QStringLiteral("IPAddress"));
        // Every interface listed must have an address, and the lines below read it, so the test
        // stops if it is absent.
        ASSERT_TRUE(address.has_value());
        EXPECT_TRUE(ipv4.match(*address).hasMatch()) << address->toStdString();
        EXPECT_FALSE(address->startsWith(QStringLiteral("127."))) << "loopback address";
    }

    // Compared as an optional, so the value must exist and be empty; a missing value would not
    // equal QString().
    EXPECT_EQ(registry.readString(RegistryRoot::LocalMachine, kTcpip, QStringLiteral("DhcpDomain")),
              QString());
    EXPECT_FALSE(registry.keyExists(RegistryRoot::LocalMachine, QStringLiteral("Network\\Logon")));
    EXPECT_EQ(platform::NotesDataFolder(), QString());
    EXPECT_EQ(platform::SpoolFolder(), QString());
}

TEST(EnvironmentLinuxRegistry, ComesBackWhenATestRegistryEnds) {
    {
        // The empty registry hides the host name while it lives, and the check after the block
        // shows that its end brings the Linux backend back.
        ScopedMemoryRegistry registry;
        EXPECT_EQ(platform::MachineName(), QString());
    }
    EXPECT_EQ(platform::MachineName(), QSysInfo::machineHostName());
}

} // namespace
