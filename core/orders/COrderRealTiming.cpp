// The working order's time and size estimate and its reference point.
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CProductConf.h"
#include "core/model/PHead.h"
#include "core/orders/COrderReal.h"

#include <cmath>
#include <numbers>

bool COrderReal::GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC*)
{
    if (!m_bIsCopy) {
        // A copy's fields keep the values it was made with.
        LockOrder();
        if (m_pDynamicList)
            for (const auto& field : *m_pDynamicList)
                if (field) {
                    field->Update(3);
                    field->SetEndReached(false);
                }
        UnlockOrder();
    }
    double degrees = m_fRotation;
    if (m_pProductConf)
        if (const PHead* head = m_pProductConf->GetHead())
            degrees += head->GetRotation();
    double a = std::fmod(degrees * std::numbers::pi / 180.0, 2.0 * std::numbers::pi);
    if (a < 0)
        a += 2.0 * std::numbers::pi;

    m_iMarkingTime = static_cast<std::int32_t>(m_InfoDevice.GetMarkingTime());
    time = static_cast<std::int32_t>(static_cast<std::int64_t>(m_iMarkingTime) + m_iLayerDelaySum);

    // The bounding box of the rotated width x height rectangle.
    const double s = std::fabs(std::sin(a));
    const double c = std::fabs(std::cos(a));
    width = static_cast<std::int32_t>(std::trunc(s * m_iHeight + c * m_iWidth));
    height = static_cast<std::int32_t>(std::trunc(s * m_iWidth + c * m_iHeight));
    return true;
}

void COrderReal::MeasureReferencePoint()
{
    LockOrder();
    // Measured on a device without time calculation that turns like the
    // estimating device, so the last estimate's sums and extent stay as they are.
    CInfoDC device(false);
    device.SetRotation(m_InfoDevice.GetRotation());
    PrimeDevice(&device);
    if (m_pPathList) {
        m_iReferenceX = 0;
        m_iReferenceY = 0;
        bool found = false;
        for (const auto& record : *m_pPathList) {
            if (!record)
                continue;
            const CTransMatrix outer(record->GetOuterTransform());
            record->Draw(&device, &outer, false, true);
            std::int32_t x = 0;
            std::int32_t y = 0;
            if (!found && record->GetItem() && record->GetFirstPoint(x, y)) {
                m_iReferenceX = x;
                m_iReferenceY = y;
                found = true;
            }
        }
    }
    device.End();
    UnlockOrder();
}
