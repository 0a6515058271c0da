#pragma once
#include <functional>
#include <string_view>

#include "platform/automation/ClassRegistry.h"

// The Zentrivo library's class table and its in-process server entries.
//
// Classes are created by ProgID or "{CLSID}" (ZentrivoRegistry().CreateObject, or
// a DispatchDriver from any host). The first creation starts the library
// (CZentrivoApp::InitInstance, once per process); a library whose start-up
// failed refuses every creation. Each control registers its factory with
// SetZentrivoFactory from its own file; until then its class is listed but not
// creatable. No registry entries are written: the controls serve this system's
// programs in process only.

// The table, built from ZentrivoLib.
qx::ClassRegistry& ZentrivoRegistry();
// Objects of the library count here (pass it to their Dispatch base).
qx::Module& ZentrivoModule();
// Sets the factory of a coclass by name; false for an unknown name.
bool SetZentrivoFactory(std::string_view coclass, std::function<qx::DispatchPtr()> factory);

// True only with no live object of the library and no lock on it.
bool DllCanUnloadNow();
// The class object of a class (CLASS_E_CLASSNOTAVAILABLE for an unknown one).
qx::HRESULT DllGetClassObject(const qx::Guid& clsid, qx::RefPtr<qx::ClassFactory>& factory);
