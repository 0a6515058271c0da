#pragma once
#include "core/graphics/polygroups/PPolygroup.h"

#include <memory>

// An item that wraps another item and forwards drawing to it. An inner item
// set from outside is borrowed; one the wrapper made itself (Assign) is owned
// and deleted with the wrapper.
class CDynamicPoly : public PPolygroup {
public:
    CDynamicPoly() = default;
    ~CDynamicPoly() override;

    // The inner item's drawing, with both parameter references none.
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    // True only without an inner item; an empty inner item still counts.
    bool IsEmpty() const override { return m_pInner == nullptr; }

    qx::ItemKind GetKind() const override { return qx::ItemKind::DynamicPoly; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // The four box fields of the source.
    void CopyBox(const PPolygroup& source);
    // The box, and a new inner item of the source inner item's kind holding
    // only that item's box. An inner item of no copyable kind leaves the inner
    // item as it was.
    void Assign(const CDynamicPoly& source);

    PPolygroup* GetInner() const { return m_pInner; }
    // Borrows the item; an inner item the wrapper made itself is deleted.
    void SetInner(PPolygroup* inner);

private:
    PPolygroup* m_pInner = nullptr;
    std::unique_ptr<PPolygroup> m_pOwnedInner;  // the inner item when the wrapper made it
};
