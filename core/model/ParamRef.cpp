/*
 * Turns a parameter reference into a level number or a parameter object. A held object wins over
 * the index, and the set passed to Resolve is consulted only for an index reference.
 */
#include "core/model/ParamRef.h"

#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

int ParamRef::GetLevel() const
{
    if (m_object != nullptr)
        return m_object->GetIndex() + 1;
    return m_index;
}

PParameter* ParamRef::Resolve(const CParameterSet* set) const
{
    if (m_object != nullptr)
        return m_object;
    if (set == nullptr || m_index == 0)
        return nullptr;
    return set->GetParameter(m_index);
}
