/*
 * Records what the mark control draws and finds the zoom that fits it. Begin empties the recording
 * and gives it a parameter set, Draw lets an order or template draw into it, and End closes it.
 * The recording stays afterwards, so its extent can be measured by replaying it into another
 * device. Owner and window are borrowed and either may be null.
 */
#include "server/markview/CMarkView.h"

#include "core/devices/CInfoDC.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/orders/COrder.h"
#include "core/templatetext/CTemplate.h"
#include "server/markview/internal/ViewInfoDC.h"

#include <algorithm>
#include <cmath>
#include <utility>

CMarkView::CMarkView(IMarkViewOwner* owner) : m_pOwner(owner)
{
    // At zoom 1 the field is 500 pixels wide and high.
    m_iContentWidth = m_iContentHeight = static_cast<int>(double(kFieldSize) * m_dZoom / kUnitsPerPixel);
}

CMarkView::~CMarkView()
{
    // The pointer is cleared before the call, so anything ViewGone calls back finds no window
    // attached.
    if (IMarkViewWindow* window = std::exchange(m_pWindow, nullptr))
        window->ViewGone();
}

float CMarkView::GetMaxZoom() const
{
    return m_pOwner ? m_pOwner->GetMaxZoom() : kDefaultMaxZoom;
}

bool CMarkView::Begin(const CParameterSet* parameterSet)
{
    // Refused before the recording is touched, so its earlier contents stay.
    if (parameterSet == nullptr || m_pOwner == nullptr)
        return false;
    m_Recording.SetTarget(nullptr);
    m_Recording.SetParameterSet(parameterSet);
    m_Recording.Reset();
    m_Recording.Begin();
    return true;
}

void CMarkView::End()
{
    m_Recording.SetTarget(nullptr);
    m_Recording.End();
}

void CMarkView::Empty()
{
    m_Recording.Reset();
}

bool CMarkView::Draw(PPersistent& object, const CMarkViewJob& job)
{
    auto* order = dynamic_cast<COrder*>(&object);
    auto* tpl = dynamic_cast<CTemplate*>(&object);
    if (order == nullptr && tpl == nullptr)
        return false;

    CViewInfoDC info(GetMaxZoom());
    info.SetParameterSet(job.pParameterSet);
    info.SetParameter(job.currentParameter);
    // The recording now points to a local object. Every path from here must reach the
    // SetTarget(nullptr) below, so do not add a return in between.
    m_Recording.SetTarget(&info);
    bool drawn = false;
    if (order) {
        // Orders without a name are not refreshed, and the function itself may be empty.
        if (!order->GetName().empty() && job.refreshVariables)
            job.refreshVariables(*order);
        order->SetPrepareMode(1);
        // The lock covers only the look at the dynamic list; just the flag is carried past Unlock,
        // not the list pointer.
        order->Lock();
        const auto* dynamics = order->GetDynamicList();
        const bool hasDynamics = dynamics && !dynamics->empty();
        order->Unlock();
        if (hasDynamics) {
            order->CheckDynamics(3);
            order->UpdatePaths(2, 0.0f, nullptr);
        }
        drawn = order->Draw(&m_Recording);
    } else {
        if (job.pFontPool) {
            job.pFontPool->SuspendPurge();
            // A template that already has a pool keeps it.
            if (tpl->GetFontPool() == nullptr)
                tpl->SetFontPool(job.pFontPool);
        }
        // A build nests; the template is left built as often as before. A template
        // already built (the mark control's, with its running parse context) is drawn
        // as it is: with a font pool Build would read it again from a fresh context.
        const bool built = tpl->IsBuilt();
        if (built || tpl->Build(false)) {
            tpl->Draw(&m_Recording, CTransMatrix(), false, true);
            if (!built)
                tpl->Release();
            drawn = true;
        }
    }
    m_Recording.SetTarget(nullptr);
    Repaint();
    return drawn;
}

bool CMarkView::GetRecordedExtent(int& xMin, int& yMin, int& xMax, int& yMax)
{
    CInfoDC info;
    info.Begin();
    if (!m_Recording.Replay(&info))
        return false;
    int32_t x0, y0, x1, y1;
    info.GetExtent(x0, y0, x1, y1);
    // Reversed limits mean that nothing was measured. A single point, with equal limits, still
    // counts as an extent.
    if (x0 > x1 || y0 > y1)
        return false;
    xMin = x0;
    yMin = y0;
    xMax = x1;
    yMax = y1;
    return true;
}

std::optional<float> CMarkView::FitZoomFor(PPersistent& object, const CMarkViewJob& job) const
{
    if (m_pWindow == nullptr)
        return std::nullopt;
    double width = 0, height = 0;
    CTransMatrix transform;
    if (auto* order = dynamic_cast<COrder*>(&object)) {
        width = order->GetWidth();
        height = order->GetHeight();
        // At 90 degrees an order of 200000 by 100000 units gives a box of about 100000 by 200000.
        transform.Rotate(double(order->GetRotation()) * M_PI / 180.0);
    } else if (auto* tpl = dynamic_cast<CTemplate*>(&object)) {
        // A template's extent is calculated only when the stored one is no longer valid.
        if (!tpl->IsExtentValid())
            tpl->CalcExtent();
        int32_t x0, y0, x1, y1;
        tpl->GetExtent(x0, y0, x1, y1);
        width = std::fabs(double(x1) - double(x0));
        height = std::fabs(double(y1) - double(y0));
        transform = job.transform;
    } else {
        return std::nullopt;
    }
    // The box of the three far corners, as the job lies on the field.
    float xs[3] = {float(width), 0.0f, float(width)};
    float ys[3] = {0.0f, float(height), float(height)};
    for (int i = 0; i < 3; ++i)
        transform.TransformXY(xs[i], ys[i]);
    // At least one unit, so that the division below never meets zero.
    const double boxWidth = std::max(1.0, double(*std::max_element(xs, xs + 3)) - *std::min_element(xs, xs + 3));
    const double boxHeight = std::max(1.0, double(*std::max_element(ys, ys + 3)) - *std::min_element(ys, ys + 3));
    // The box is turned into mm, and zoom 1 is one pixel per mm. A client area of 800 by 600 and a
    // box of 200 by 100 mm give the smaller of 4 and 6, so 4.
    const double zoom = std::min(m_pWindow->GetClientWidth() / (boxWidth / 10000.0),
                                 m_pWindow->GetClientHeight() / (boxHeight / 10000.0));
    // An empty client area gives 0 and ends here; the negated test catches NaN too.
    if (!(zoom > 0.0))
        return std::nullopt;
    return zoom > kDefaultMaxZoom ? kDefaultMaxZoom : static_cast<float>(zoom);
}
