/*
 * Counts references and live objects: an object reports to its module when built, deletes itself
 * when Release brings the count to zero, and reports again from its destructor.
 */
#include "platform/automation/Dispatch.h"

namespace qx {

Dispatch::Dispatch(Module* module) : m_pModule(module)
{
    if (m_pModule)
        m_pModule->ObjectCreated();
}

Dispatch::~Dispatch()
{
    if (m_pModule)
        m_pModule->ObjectDestroyed();
}

uint32_t Dispatch::AddRef()
{
    return ++m_refs;
}

uint32_t Dispatch::Release()
{
    // Kept in a local, since the members are gone after the delete.
    const uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

RefPtr<Dispatch> Dispatch::QueryInterface(const Guid& iid)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || HasInterface(iid))
        return RefPtr<Dispatch>(this);
    return {};
}

}  // namespace qx
