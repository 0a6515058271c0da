/*
 * Builds the class registry from the ZentrivoLib rows on first use and forwards the server entries
 * to it. Rows go in with a null factory; SetZentrivoFactory supplies it later, going from the
 * coclass name to the row and from there to the CLSID.
 */
#include "server/zentrivo/ZentrivoModule.h"

#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoLib.h"

namespace {

qx::ClassRegistry* BuildRegistry()
{
    auto* registry = new qx::ClassRegistry(std::string(ZentrivoLib.appName));
    for (const ZentrivoCoclass& coclass : ZentrivoLib.coclasses) {
        registry->Add({qx::Guid::FromText(coclass.clsid), ZentrivoProgId(coclass),
                       ZentrivoVersionIndependentProgId(coclass), std::string(coclass.displayName), nullptr});
    }
    // The lambda puts off the start-up: the table can be built before the library has been
    // started.
    registry->SetCreationGate([] { return CZentrivoApp::Instance().EnsureStarted(); });
    return registry;
}

}  // namespace

qx::ClassRegistry& ZentrivoRegistry()
{
    // Never destroyed: objects may be released by statics of other libraries.
    static qx::ClassRegistry* registry = BuildRegistry();
    return *registry;
}

qx::Module& ZentrivoModule()
{
    return ZentrivoRegistry().GetModule();
}

bool SetZentrivoFactory(std::string_view coclass, std::function<qx::DispatchPtr()> factory)
{
    const ZentrivoCoclass* row = FindZentrivoCoclass(coclass);
    // An unknown name stops at the null row, so the registry is not touched.
    return row && ZentrivoRegistry().SetFactory(qx::Guid::FromText(row->clsid), std::move(factory));
}

bool DllCanUnloadNow()
{
    return ZentrivoRegistry().CanUnloadNow();
}

qx::HRESULT DllGetClassObject(const qx::Guid& clsid, qx::RefPtr<qx::ClassFactory>& factory)
{
    return ZentrivoRegistry().GetClassObject(clsid, factory);
}
