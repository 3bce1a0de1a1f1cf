#pragma once

#include "samflyt/core_export.h"

#include <QString>

#include <array>

// Every key the program reads from the settings file, declared once: its section, name, type and
// what it reads as when it is missing or empty. Code elsewhere names a key only through these
// constants and the typed accessors below.
namespace settings {

enum class KeyType { Text, Integer, Bool };

struct Key {
    const char* section; // empty: the section that is current, such as a window's own
    const char* name;
    KeyType type;
    const char* fallback; // a Text key that is missing or empty reads as this
};

namespace key {

inline constexpr char kStandard[] = "STANDARD";

// Switches, 1 = on, missing = off.
inline constexpr Key LogToFile{kStandard, "LogToFile", KeyType::Bool, ""};
inline constexpr Key VerboseLogging{kStandard, "VerboseLogging", KeyType::Bool, ""};
inline constexpr Key ClearLogFileOnStartup{kStandard, "ClearLogFileOnStartup", KeyType::Bool, ""};
inline constexpr Key DeleteTemporaryFiles{kStandard, "DeleteTemporaryFiles", KeyType::Bool, ""};
inline constexpr Key DeleteSystemTemporaryFiles{kStandard, "DeleteSystemTemporaryFiles",
                                                KeyType::Bool, ""};
inline constexpr Key LogUnresolvedTokens{kStandard, "LogUnresolvedTokens", KeyType::Bool, ""};
inline constexpr Key RotatedView{kStandard, "RotatedView", KeyType::Bool, ""};

// Printing.
inline constexpr Key PrinterShowDialog{kStandard, "Skriver_VisDialog", KeyType::Integer, ""};
inline constexpr Key PrinterLeftMargin{kStandard, "Skriver_VenstreMarg", KeyType::Integer, ""};
inline constexpr Key PrinterTopMargin{kStandard, "Skriver_ToppMarg", KeyType::Integer, ""};
inline constexpr Key PrinterRightMargin{kStandard, "Skriver_HoyreMarg", KeyType::Integer, ""};
inline constexpr Key PrinterBottomMargin{kStandard, "Skriver_BunnMarg", KeyType::Integer, ""};
inline constexpr Key PrinterHeaderFont{kStandard, "Skriver_HeaderFont", KeyType::Text, ""};
inline constexpr Key PrinterFont{kStandard, "Skriver_Font", KeyType::Text, ""};

// The company header of a printed page.
inline constexpr Key CompanyName{kStandard, "Firma_Navn", KeyType::Text, ""};
inline constexpr Key CompanyPostCode{kStandard, "Firma_PostNr", KeyType::Text, ""};
inline constexpr Key CompanyPostPlace{kStandard, "Firma_PostSted", KeyType::Text, ""};
inline constexpr Key CompanyEmail{kStandard, "Firma_Epost", KeyType::Text, ""};
inline constexpr Key CompanyPhone{kStandard, "Firma_Telefon", KeyType::Text, ""};
inline constexpr Key CompanyFax{kStandard, "Firma_Telefax", KeyType::Text, ""};
inline constexpr Key CompanyMobile{kStandard, "Firma_Mobil", KeyType::Text, ""};
inline constexpr Key CompanyOrgNumber{kStandard, "Firma_OrgNr", KeyType::Text, ""};

// Web sites and hints. The compiler's site falls back to the one the build names, so it is given
// by its user.
inline constexpr Key MakerSite{kStandard, "Nettsted", KeyType::Text, "http://www.morvikan.no"};
inline constexpr Key ServerSite{kStandard, "Tallvika_Nettsted", KeyType::Text,
                                "http://www.tallvika.no"};
inline constexpr Key ComponentVendorSite{kStandard, "Devart_Nettsted", KeyType::Text,
                                         "https://www.devart.com"};
inline constexpr Key CompilerSite{kStandard, "Kompilator_Nettsted", KeyType::Text, ""};
inline constexpr Key CompilerHint{kStandard, "Kompilator_Hint", KeyType::Text, ""};

// A window's placement, in the window's own section.
inline constexpr Key WindowMaximized{"", "Maximized", KeyType::Bool, ""};
inline constexpr Key WindowLeft{"", "Left", KeyType::Integer, ""};
inline constexpr Key WindowTop{"", "Top", KeyType::Integer, ""};
inline constexpr Key WindowHeight{"", "Height", KeyType::Integer, ""};
inline constexpr Key WindowWidth{"", "Width", KeyType::Integer, ""};
inline constexpr Key WindowExtra{"", "Diverse", KeyType::Text, ""};

} // namespace key

// The whole catalogue, in the order above.
inline constexpr std::array kCatalogue = {
    &key::LogToFile,
    &key::VerboseLogging,
    &key::ClearLogFileOnStartup,
    &key::DeleteTemporaryFiles,
    &key::DeleteSystemTemporaryFiles,
    &key::LogUnresolvedTokens,
    &key::RotatedView,
    &key::PrinterShowDialog,
    &key::PrinterLeftMargin,
    &key::PrinterTopMargin,
    &key::PrinterRightMargin,
    &key::PrinterBottomMargin,
    &key::PrinterHeaderFont,
    &key::PrinterFont,
    &key::CompanyName,
    &key::CompanyPostCode,
    &key::CompanyPostPlace,
    &key::CompanyEmail,
    &key::CompanyPhone,
    &key::CompanyFax,
    &key::CompanyMobile,
    &key::CompanyOrgNumber,
    &key::MakerSite,
    &key::ServerSite,
    &key::ComponentVendorSite,
    &key::CompilerSite,
    &key::CompilerHint,
    &key::WindowMaximized,
    &key::WindowLeft,
    &key::WindowTop,
    &key::WindowHeight,
    &key::WindowWidth,
    &key::WindowExtra,
};

SAMFLYT_CORE_EXPORT QString KeyName(const Key& key);
// Read from the key's section (the current one when it names none), through IniReadString,
// IniReadInteger and IniReadBool. ReadText gives the key's fallback for a missing or empty value.
SAMFLYT_CORE_EXPORT QString ReadText(const Key& key);
SAMFLYT_CORE_EXPORT int ReadInteger(const Key& key);
SAMFLYT_CORE_EXPORT bool ReadBool(const Key& key);
void WriteText(const Key& key, const QString& value);
void WriteInteger(const Key& key, int value);
void WriteBool(const Key& key, bool value);

} // namespace settings
