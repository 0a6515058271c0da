#pragma once
#include <string_view>

#include "platform/automation/ClassRegistry.h"

// The registration facts of the tree control library, as its type library and
// registration held them. Nothing goes into a registry: the library's class table
// is built from these, and the program's start-up makes the control creatable with
// RegisterArbolixControl.

struct ArbolixLibrary {
    std::string_view name;
    std::string_view libraryId;
    int versionMajor;
    int versionMinor;
    std::string_view helpString;

    std::string_view dispatchInterface;
    std::string_view dispatchId;
    std::string_view dispatchHelp;
    std::string_view eventInterface;
    std::string_view eventId;
    std::string_view eventHelp;

    std::string_view coclass;
    std::string_view controlClassId;
    std::string_view controlProgId;
    std::string_view controlTypeName;  // string 1
    int toolboxBitmap;                 // 16 x 15
    std::string_view threadingModel;
    unsigned miscStatus;  // recompose on resize, inside-out, activate when visible,
                          // cannot link inside, set client site first

    std::string_view propPageClassId;
    std::string_view propPageProgId;
    std::string_view propPageTypeName;  // string 2
    std::string_view propPageCaption;   // string 200
};

inline constexpr ArbolixLibrary ArbolixLib{
    "ArbolixLib",
    "{8C213EAB-43F8-4F80-988A-F4706C9C00C8}",
    1,
    0,
    "Arbolix ActiveX-Steuerelementmodul",
    "_DArbolix",
    "{5FD64475-6E24-4D1D-B265-8FB59E16E62D}",
    "Dispatchschnittstelle für Arbolix Control",
    "_DArbolixEvents",
    "{9F99E3F7-827E-4030-B2C4-875617E6D6F2}",
    "Ereignisschnittstelle für Arbolix Control",
    "Arbolix",
    "{FF1109C4-A815-44E4-A031-6FFEF4C01407}",
    "Arbolix.ArbolixCtrl.1",
    "Arbolix Control",
    1,
    "Apartment",
    0x20191,
    "{3E50E4E6-C8AE-448F-A215-B708E45D83D8}",
    "Arbolix.ArbolixPropPage.1",
    "Arbolix Property Page",
    "Allgemein",
};

// The library's class table: the control and its property page (listed, not created
// through it). The first creation starts the library (CArbolixApp).
qx::ClassRegistry& ArbolixRegistry();
// The library's objects count here.
qx::Module& ArbolixModule();
// Makes the control creatable by "Arbolix.ArbolixCtrl.1" and by its class id.
void RegisterArbolixControl();
// True only with no live object of the library and no lock on it.
bool ArbolixCanUnloadNow();
