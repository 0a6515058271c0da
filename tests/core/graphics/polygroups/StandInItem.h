#pragma once
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/devices/PDC.h"
#include "core/devices/DeviceMath.h"
#include "core/persist/CDrawOptions.h"

#include <memory>

namespace qx::test {

// An item that reports any kind, so that path records can be tested against
// item classes that do not exist yet. It draws one line from its origin to
// (width, height) and notes what it was given.
class CStandInItem : public PPolygroup {
public:
    explicit CStandInItem(ItemKind kind, int32_t width = 1000, int32_t height = 500) : m_kind(kind)
    {
        m_iWidth = width;
        m_iHeight = height;
    }

    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override
    {
        ++m_iDraws;
        m_fLastLineWidth = lineWidth;
        m_LastParameter = parameter;
        m_LastSecondParameter = secondParameter;
        const CDrawOptions* options = device->GetDrawOptions();
        m_iFillSeen = options != nullptr ? options->m_bFillingActive : -1;
        float x0 = 0.0f, y0 = 0.0f;
        float x1 = static_cast<float>(m_iWidth), y1 = static_cast<float>(m_iHeight);
        if (transform != nullptr) {
            transform->TransformXY(x0, y0);
            transform->TransformXY(x1, y1);
        }
        device->MoveTo(devices::TruncToInt32(x0), devices::TruncToInt32(y0), 2);
        device->LineTo(devices::TruncToInt32(x1), devices::TruncToInt32(y1));
    }
    bool IsEmpty() const override { return m_bEmpty; }
    ItemKind GetKind() const override { return m_kind; }
    std::unique_ptr<PPolygroup> CopyByKind() const override
    {
        std::unique_ptr<PPolygroup> copy = NewOfKind();
        if (copy) {
            copy->CopyBoxFrom(*this);
            static_cast<CStandInItem&>(*copy).m_iContent = m_iContent;
        }
        return copy;
    }
    std::unique_ptr<PPolygroup> NewOfKind() const override
    {
        if (m_kind == ItemKind::Barcode || m_kind == ItemKind::None)
            return nullptr;
        return std::make_unique<CStandInItem>(m_kind, 0, 0);
    }

    ItemKind m_kind;
    bool m_bEmpty = false;
    int m_iContent = 0;  // stands for the item's drawing data
    int m_iDraws = 0;
    float m_fLastLineWidth = 0.0f;
    ParamRef m_LastParameter;
    ParamRef m_LastSecondParameter;
    int m_iFillSeen = -2;  // fill switch seen during the last drawing, -1 without options
};

}  // namespace qx::test
