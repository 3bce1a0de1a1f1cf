#pragma once

#include "samflyt/core_export.h"

#include <QLatin1String>
#include <QString>

#include <array>

// Every key the program reads or writes in a settings file, declared once below: its file,
// section, name, type and what it reads as when it is missing or empty. The declaration makes
// both the key's constant and its entry in the catalogue. Code elsewhere names a key only through
// these constants, and reads and writes it through a group (settings/group.h) or the typed
// accessors below.
namespace settings {

enum class SettingsFile {
    Shared,   // morvikan.ini, which the family's programs share
    Personal, // <USER>.INI beside it
};

enum class KeyType { Text, Integer, Bool };

// A section, or a family of them when the name holds "%1": one section per member, the member's
// name in place of "%1" ("VINDU-%1" gives "VINDU-Fletteform").
#define SAMFLYT_SETTINGS_SECTIONS(X)                                                               \
    X(Standard, Shared, "STANDARD")                                                                \
    X(Header, Shared, "INI_SELF")                                                                  \
    X(Folders, Shared, "FOLDERS")                                                                  \
    X(RecentFiles, Shared, "%1")    /* one list per file extension */                              \
    X(Window, Personal, "VINDU-%1") /* one placement per form */

// The keys, by section. A name holding "%1" is a family of keys in the same way.
#define SAMFLYT_SETTINGS_KEYS(X)                                                                   \
    /* Switches, 1 = on, missing = off. */                                                         \
    X(LogToFile, Standard, "LogToFile", Bool, "")                                                  \
    X(VerboseLogging, Standard, "VerboseLogging", Bool, "")                                        \
    X(ClearLogFileOnStartup, Standard, "ClearLogFileOnStartup", Bool, "")                          \
    X(DeleteTemporaryFiles, Standard, "DeleteTemporaryFiles", Bool, "")                            \
    X(DeleteSystemTemporaryFiles, Standard, "DeleteSystemTemporaryFiles", Bool, "")                \
    X(LogUnresolvedTokens, Standard, "LogUnresolvedTokens", Bool, "")                              \
    X(StrictTokens, Standard, "StrictTokens", Bool, "")                                            \
    X(RotatedView, Standard, "RotatedView", Bool, "")                                              \
    /* Printing. */                                                                                \
    X(PrinterShowDialog, Standard, "Skriver_VisDialog", Integer, "")                               \
    X(PrinterLeftMargin, Standard, "Skriver_VenstreMarg", Integer, "")                             \
    X(PrinterTopMargin, Standard, "Skriver_ToppMarg", Integer, "")                                 \
    X(PrinterRightMargin, Standard, "Skriver_HoyreMarg", Integer, "")                              \
    X(PrinterBottomMargin, Standard, "Skriver_BunnMarg", Integer, "")                              \
    X(PrinterHeaderFont, Standard, "Skriver_HeaderFont", Text, "")                                 \
    X(PrinterFont, Standard, "Skriver_Font", Text, "")                                             \
    /* The company header of a printed page. */                                                    \
    X(CompanyName, Standard, "Firma_Navn", Text, "")                                               \
    X(CompanyPostCode, Standard, "Firma_PostNr", Text, "")                                         \
    X(CompanyPostPlace, Standard, "Firma_PostSted", Text, "")                                      \
    X(CompanyEmail, Standard, "Firma_Epost", Text, "")                                             \
    X(CompanyPhone, Standard, "Firma_Telefon", Text, "")                                           \
    X(CompanyFax, Standard, "Firma_Telefax", Text, "")                                             \
    X(CompanyMobile, Standard, "Firma_Mobil", Text, "")                                            \
    X(CompanyOrgNumber, Standard, "Firma_OrgNr", Text, "")                                         \
    /* Web sites and hints. The compiler's site falls back to the one the build names, so it is    \
       given by its user. */                                                                       \
    X(MakerSite, Standard, "Nettsted", Text, "http://www.morvikan.no")                             \
    X(ServerSite, Standard, "Tallvika_Nettsted", Text, "http://www.tallvika.no")                   \
    X(ComponentVendorSite, Standard, "Devart_Nettsted", Text, "https://www.devart.com")            \
    X(CompilerSite, Standard, "Kompilator_Nettsted", Text, "")                                     \
    X(CompilerHint, Standard, "Kompilator_Hint", Text, "")                                         \
    /* Who made the settings file and who used it last, in the order they are written. */          \
    X(CreatedTime, Header, "CREATED_TIME", Text, "")                                               \
    X(CreatedName, Header, "CREATED_NAME", Text, "")                                               \
    X(CreatedProgram, Header, "CREATED_PROGRAM", Text, "")                                         \
    X(CreatedUser, Header, "CREATED_USER", Text, "")                                               \
    X(CreatedIniVersion, Header, "CREATED_INIVERSION", Text, "")                                   \
    X(ModifiedTime, Header, "MODIFIED_TIME", Text, "")                                             \
    X(ModifiedName, Header, "MODIFIED_NAME", Text, "")                                             \
    X(ModifiedProgram, Header, "MODIFIED_PROGRAM", Text, "")                                       \
    X(ModifiedUser, Header, "MODIFIED_USER", Text, "")                                             \
    X(ModifiedIniVersion, Header, "MODIFIED_INIVERSION", Text, "")                                 \
    /* A folder's path, by the folder's short name ("data\maler"). */                              \
    X(FolderPath, Folders, "%1_folder", Text, "")                                                  \
    /* A recent-file list: 1 is the newest. */                                                     \
    X(RecentFile, RecentFiles, "SISTEFIL%1", Text, "")                                             \
    /* A window's placement. */                                                                    \
    X(WindowMaximized, Window, "Maximized", Bool, "")                                              \
    X(WindowLeft, Window, "Left", Integer, "")                                                     \
    X(WindowTop, Window, "Top", Integer, "")                                                       \
    X(WindowHeight, Window, "Height", Integer, "")                                                 \
    X(WindowWidth, Window, "Width", Integer, "")                                                   \
    X(WindowExtra, Window, "Diverse", Text, "")

struct Section {
    SettingsFile file;
    const char* name; // "%1": one section per member
};

struct Key {
    SettingsFile file;
    const char* section; // as Section::name
    const char* name;    // "%1": one key per member
    KeyType type;
    const char* fallback; // a Text key that is missing or empty reads as this
};

namespace section {
#define SAMFLYT_SECTION(id_, file_, name_) inline constexpr Section id_{SettingsFile::file_, name_};
SAMFLYT_SETTINGS_SECTIONS(SAMFLYT_SECTION)
#undef SAMFLYT_SECTION
} // namespace section

namespace key {
#define SAMFLYT_KEY(id_, section_, name_, type_, fallback_)                                        \
    inline constexpr Key id_{section::section_.file, section::section_.name, name_,                \
                             KeyType::type_, fallback_};
SAMFLYT_SETTINGS_KEYS(SAMFLYT_KEY)
#undef SAMFLYT_KEY
} // namespace key

// The whole catalogue, in the order above.
inline constexpr std::array kCatalogue = {
#define SAMFLYT_KEY_ADDRESS(id, ...) &key::id,
    SAMFLYT_SETTINGS_KEYS(SAMFLYT_KEY_ADDRESS)
#undef SAMFLYT_KEY_ADDRESS
};

// The members of the families above that the program itself names.
namespace folder {
inline constexpr QLatin1String Etc("etc"); // the settings file's own
inline constexpr QLatin1String Bin("bin"); // the program's; never created
inline constexpr QLatin1String Doc("doc");
inline constexpr QLatin1String Data("data");
inline constexpr QLatin1String Templates("data\\maler");
inline constexpr QLatin1String Results("data\\docs");
inline constexpr QLatin1String Temporary("tmp");
inline constexpr QLatin1String Log("log");
} // namespace folder

namespace recent {
inline constexpr QLatin1String Templates(".flettemal");
inline constexpr QLatin1String Results(".fletteresultat");
inline constexpr QLatin1String DataFiles(".xml");
} // namespace recent

namespace window {
inline constexpr QLatin1String MainForm("Fletteform");
inline constexpr QLatin1String VariableViewer("XMLVariabelform");
} // namespace window

// A name of the catalogue with the member in place of its "%1"; a name without one as it is.
SAMFLYT_CORE_EXPORT QString MemberName(const char* pattern, const QString& member);
SAMFLYT_CORE_EXPORT QString KeyName(const Key& key, const QString& member = {});

// A key of a section of its own, not of a family, in its file and section (Group::of), whatever
// section is current and whichever file is open. ReadText gives the key's fallback for a
// missing or empty value.
SAMFLYT_CORE_EXPORT QString ReadText(const Key& key);
SAMFLYT_CORE_EXPORT int ReadInteger(const Key& key);
SAMFLYT_CORE_EXPORT bool ReadBool(const Key& key);
void WriteText(const Key& key, const QString& value);
void WriteInteger(const Key& key, int value);
void WriteBool(const Key& key, bool value);

} // namespace settings
