/*
 * Passes drawing on to an inner item that is either borrowed through SetInner or made by Assign.
 * m_pInner points to it in both cases, while m_pOwnedInner is set for the made one alone, so a
 * borrowed item is not deleted here.
 */
#include "core/graphics/polygroups/CDynamicPoly.h"

CDynamicPoly::~CDynamicPoly() = default;

void CDynamicPoly::Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef, ParamRef)
{
    if (m_pInner != nullptr)
        m_pInner->Draw(device, transform, lineWidth, ParamRef(), ParamRef());
}

std::unique_ptr<PPolygroup> CDynamicPoly::CopyByKind() const
{
    auto copy = std::make_unique<CDynamicPoly>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<PPolygroup> CDynamicPoly::NewOfKind() const
{
    return std::make_unique<CDynamicPoly>();
}

void CDynamicPoly::CopyBox(const PPolygroup& source)
{
    if (&source != this)
        CopyBoxFrom(source);
}

void CDynamicPoly::Assign(const CDynamicPoly& source)
{
    if (&source == this)
        return;
    CopyBoxFrom(source);
    if (source.m_pInner == nullptr)
        return;
    std::unique_ptr<PPolygroup> inner = source.m_pInner->NewOfKind();
    if (!inner)
        return;
    inner->CopyBoxFrom(*source.m_pInner);
    // The pointer is taken first because the move empties inner; the move also deletes an item
    // owned before.
    m_pInner = inner.get();
    m_pOwnedInner = std::move(inner);
}

void CDynamicPoly::SetInner(PPolygroup* inner)
{
    if (inner == m_pInner)
        return;
    m_pOwnedInner.reset();
    m_pInner = inner;
}
