// Where the job lands in the marking field, and measuring it there.
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292;

}  // namespace

void COrderReal::ComputePlacement()
{
    // A template point p lands at R(rotation) S(sx, sy) p + (x, y).
    m_Placement.SetIdentity();
    m_iWidth = 0;
    m_iHeight = 0;
    m_Placement.Translate(static_cast<float>(m_iX), static_cast<float>(m_iY));
    m_Placement.Rotate(m_fRotation * kRadiansPerDegree);
    m_Placement.Scale(m_fScaleX, m_fScaleY);
    m_bBoundsMeasured = 0;
}

void COrderReal::MeasureBounds()
{
    if (m_bIsCopy || m_bBoundsMeasured)
        return;
    LockOrder();
    if (m_pTemplate) {
        ComputePlacement();
        m_InfoDevice.Begin();
        PrimeDevice(&m_InfoDevice);
        CheckDynamics(3);
        UpdatePaths(2, 0.0f, nullptr);
        SetupDevice(&m_InfoDevice);
        LockOrder();  // Draw lets one hold go
        Draw(&m_InfoDevice, CTransMatrix(), true);
        m_InfoDevice.End();
        m_InfoDevice.GetStartPoint(m_iReferenceX, m_iReferenceY);
        m_bBoundsMeasured = 1;
    }
    ReleaseOrderLock();
}
