#pragma once
#include <array>
#include <string>
#include <string_view>

// The library-level facts of the Zentrivo automation server, as its type library
// and registration scripts held them. There is no binary type library or
// registry here: the class table (ZentrivoModule.h) is built from these rows.

struct ZentrivoCoclass {
    std::string_view name;         // "ActiveList"
    std::string_view clsid;        // braced
    std::string_view displayName;  // "ActiveList Class"
    int toolboxBitmap;             // resource number; 0 for the registrar
    bool control;                  // false for the component registrar
};

struct ZentrivoLibrary {
    std::string_view name;
    std::string_view libraryId;
    int versionMajor;
    int versionMinor;
    int locale;
    std::string_view system;
    std::string_view appId;
    std::string_view appName;
    std::string_view moduleName;
    std::string_view threadingModel;
    int typeDescriptions;
    int projectNameResource;
    std::string_view projectName;
    std::string_view progIdPrefix;
    std::array<ZentrivoCoclass, 9> coclasses;
};

inline constexpr ZentrivoLibrary ZentrivoLib{
    "ZentrivoLib",
    "{6E25FAD4-9F1C-44F2-AAD9-A5826742D561}",
    1,
    0,
    1033,
    "32-bit Windows",
    "{A0C3441B-B060-456E-ACA6-E7D21B659F12}",
    "Zentrivo",
    "Zentrivo.DLL",
    "Apartment",
    26,
    100,
    "Zentrivo",
    "Zentrivo",
    {{
        {"ActiveConnectionControl", "{8CF906E9-66F8-4DD2-83B0-701071199DEA}", "ActiveConnectionControl Class", 103, true},
        {"ActiveLaserControl", "{5945CF45-A2A2-459B-AC0C-4F6ABB5292CB}", "ActiveLaserControl Class", 105, true},
        {"ActiveDatabaseControl", "{12709A9E-B21F-4A7F-B55A-D3D176818AA4}", "ActiveDatabaseControl Class", 107, true},
        {"ActiveVariableControl", "{2E940AF3-AC58-40E3-B7F7-7E8604FAED6E}", "ActiveVariableControl Class", 111, true},
        {"ActiveMarkControl", "{1B48BEED-EAC4-4456-8748-46C49FB0D035}", "ActiveMarkControl Class", 113, true},
        {"ActiveList", "{9B414AE0-3066-4100-8AED-6BD19D31ECF5}", "ActiveList Class", 115, true},
        {"ActiveDbObject", "{F1880AE3-16F4-4523-B971-F143CDFAAC51}", "ActiveDbObject Class", 119, true},
        {"ActiveCANControl", "{E63EBBBE-B3E2-4E3A-9DFF-D3B753FA5694}", "ActiveCANControl Class", 121, true},
        {"CompReg", "{0D988AB7-3921-4889-87A4-BEC2C7E84B00}", "CompReg Class", 0, false},
    }},
};

// "Zentrivo.<Coclass>.1" and "Zentrivo.<Coclass>".
std::string ZentrivoProgId(const ZentrivoCoclass& coclass);
std::string ZentrivoVersionIndependentProgId(const ZentrivoCoclass& coclass);
// "I<Coclass>" and "_I<Coclass>Events".
std::string ZentrivoInterfaceName(const ZentrivoCoclass& coclass);
std::string ZentrivoEventInterfaceName(const ZentrivoCoclass& coclass);
// The row of a coclass by name; null for an unknown one.
const ZentrivoCoclass* FindZentrivoCoclass(std::string_view name);
