/*
 * Builds the library's class table on first use from the constants in ArbolixLib and hands out
 * that one table and its module. Both classes are added without a factory; RegisterArbolixControl
 * attaches one for the control's class id, so it has to run before a host can create the control.
 */
#include "controls/treectrl/ArbolixLib.h"

#include "controls/treectrl/CArbolixApp.h"
#include "controls/treectrl/CArbolixCtrl.h"

namespace {

qx::ClassRegistry* BuildRegistry()
{
    auto* registry = new qx::ClassRegistry(std::string(ArbolixLib.coclass));
    // Only the versioned ProgIDs were registered.
    registry->Add({qx::Guid::FromText(ArbolixLib.controlClassId), std::string(ArbolixLib.controlProgId),
                   std::string(ArbolixLib.controlProgId), std::string(ArbolixLib.controlTypeName), nullptr});
    registry->Add({qx::Guid::FromText(ArbolixLib.propPageClassId), std::string(ArbolixLib.propPageProgId),
                   std::string(ArbolixLib.propPageProgId), std::string(ArbolixLib.propPageTypeName), nullptr});
    // The start of the library hangs on the creation gate, so building the table alone does not
    // start it.
    registry->SetCreationGate([] { return CArbolixApp::Instance().EnsureStarted(); });
    return registry;
}

}  // namespace

qx::ClassRegistry& ArbolixRegistry()
{
    // Never destroyed: objects may be released by statics of other libraries.
    static qx::ClassRegistry* registry = BuildRegistry();
    return *registry;
}

qx::Module& ArbolixModule()
{
    return ArbolixRegistry().GetModule();
}

void RegisterArbolixControl()
{
    ArbolixRegistry().SetFactory(qx::Guid::FromText(ArbolixLib.controlClassId),
                                 [] { return qx::DispatchPtr(new CArbolixCtrl); });
}

bool ArbolixCanUnloadNow()
{
    return ArbolixRegistry().CanUnloadNow();
}
