#pragma once

// Category and entry names of the object database (byte-exact, case-sensitive).
namespace qx::db {

inline constexpr const char* kOrder = "Order";
inline constexpr const char* kTemplate = "Template";
inline constexpr const char* kHeads = "Heads";
inline constexpr const char* kProduct = "Product";
inline constexpr const char* kPSet = "PSet";
inline constexpr const char* kLenses = "Lenses";
inline constexpr const char* kScanner = "Scanner";
inline constexpr const char* kLaser = "Laser";
inline constexpr const char* kConfig = "Config";
inline constexpr const char* kMessage = "Message";
inline constexpr const char* kFont = "Font";
inline constexpr const char* kLogo = "Logo";
inline constexpr const char* kLayerScript = "LayerScript";
inline constexpr const char* kDefaults = "Defaults";
inline constexpr const char* kEEPROM = "EEPROM";

// Entries with a fixed name.
inline constexpr const char* kDynamics = "Dynamics";      // "Config": the variable block
inline constexpr const char* kHeader = "Header";          // "LayerScript"
inline constexpr const char* kFooter = "Footer";          // "LayerScript"
inline constexpr const char* kExtension = "Extension";    // "LayerScript"
inline constexpr const char* kError = "Error";            // "Message": the catalogue

// Endings of the own files of fonts and logos.
inline constexpr const char* kFontFileEnding = ".fn.gz";
inline constexpr const char* kLogoFileEnding = ".lgo.gz";

}  // namespace qx::db
