// The property tables of the mark control.
#include "server/markcontrol/CMarkControl.h"

#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/POrder.h"
#include "core/persist/NumberText.h"
#include "server/connection/CActiveConnection.h"
#include "server/markcontrol/internal/MarkControlText.h"
#include "server/markview/CMarkView.h"

namespace {

// Percent above which the maximum zoom is the largest one.
constexpr double kMaxZoomPercent = 10000.0;

}  // namespace

// The result tells whether the property was taken; an unknown name gives false and changes
// nothing. Property names must match exactly, while the two words for MaxZoom ignore ASCII case.
bool CMarkControl::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Config") {
        // An object of another class counts as not found, because the cast gives null. The
        // selection is then null and GetProperty answers false for it.
        m_pProductConf = dynamic_cast<CProductConf*>(Lookup("Product", value));
        if (m_pProductConf)
            m_productConfName = value;
        return m_pProductConf != nullptr;
    }
    if (name == "Parameterset") {
        m_pParameterSet = dynamic_cast<CParameterSet*>(Lookup("PSet", value));
        if (m_pParameterSet)
            m_parameterSetName = value;
        return m_pParameterSet != nullptr;
    }
    if (name == "TmpPSet") {
        auto* order = dynamic_cast<POrder*>(Lookup(POrder::kCategory, value));
        if (!order)
            return false;
        // The set comes from the order and not from a lookup by name, so the name is cleared.
        // Reading "Parameterset" afterwards gives an empty text with the result true.
        m_pParameterSet = order->GetParameterSet();
        m_parameterSetName.clear();
        return m_pParameterSet != nullptr;
    }
    if (name == "MaxZoom") {
        if (EqualsNoCase(value, "Max")) {
            m_fMaxZoom = kDefaultMaxZoom;
            m_bFitFirst = false;
            return true;
        }
        if (EqualsNoCase(value, "FitFirst")) {
            // The stored maximum stays as it was; only "Max" or a number replaces it and ends
            // fit-first.
            m_bFitFirst = true;
            return true;
        }
        double percent = 0.0;
        // The whole text must be a number, so "50%" is refused, and the old limit and the
        // fit-first flag survive a refusal.
        if (!ParseDouble(value, percent) || percent < 0.0)
            return false;
        // Percent becomes a factor: 250 is stored as 2.5.
        m_fMaxZoom = percent > kMaxZoomPercent ? kDefaultMaxZoom : static_cast<float>(percent / 100.0);
        m_bFitFirst = false;
        return true;
    }
    if (name == "ShowScrollbars") {
        // Only the exact text "false" hides the bars; every other value allows them. OnSize with
        // the unchanged client size applies the new flag at once. Without a window the flag just
        // waits for the next bar update.
        m_pView->SetHideScrollBars(value == "false");
        if (IMarkViewWindow* window = m_pView->GetWindow())
            m_pView->OnSize(window->GetClientWidth(), window->GetClientHeight());
        return true;
    }
    if (name == "JobPosition") {
        CActiveConnection* connection = GetConnection();
        // The attribute is written only with an order name stored and the controller connected;
        // otherwise the caller gets false before any lookup.
        if (m_jobPositionOrder.empty() || !connection || !connection->IsConnected())
            return false;
        auto* order = dynamic_cast<POrder*>(Lookup(POrder::kCategory, m_jobPositionOrder));
        return order && order->SetAttribute("JobPosition", value.c_str());
    }
    return false;
}

// For an unknown name the value is left untouched.
bool CMarkControl::GetProperty(const std::string& name, std::string& value)
{
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // Fetched before the name is examined, since four of the branches below read from it.
    m_Info.GetExtent(xMin, yMin, xMax, yMax);
    if (name == "Config") {
        value = m_productConfName;
        return m_pProductConf != nullptr;
    }
    if (name == "Parameterset") {
        value = m_parameterSetName;
        return m_pParameterSet != nullptr;
    }
    // Zoom factors are held as ratios and given in percent, so 2.5 reads 250. Lengths are held in
    // 1/10000 mm and given in mm with six significant digits: 1234567 units read 123.457.
    if (name == "ZoomFactor")
        value = FormatG(m_pView->GetZoomFactor() * 100.0);
    else if (name == "MaxZoom")
        value = qx::FormatFixed(m_fMaxZoom * 100.0, 6);
    else if (name == "MarkingTime")
        value = FormatG(static_cast<double>(m_Info.GetMarkingTime()) / 1000.0);
    else if (name == "JumpLength")
        value = FormatG(m_Info.GetJumpLength() * 0.0001);
    else if (name == "MarkLength")
        value = FormatG(m_Info.GetMarkLength() * 0.0001);
    else if (name == "VectorCount")
        value = qx::FormatInt(m_Info.GetJumpCount());
    else if (name == "PointCount")
        value = qx::FormatInt(m_Info.GetMarkCount());
    // The view's axes: left and right are the field's y, top and bottom its x.
    else if (name == "RectLeft")
        value = FormatG(yMin * 0.0001);
    else if (name == "RectRight")
        value = FormatG(yMax * 0.0001);
    else if (name == "RectTop")
        value = FormatG(xMax * 0.0001);
    else if (name == "RectBottom")
        value = FormatG(xMin * 0.0001);
    else if (name == "LastError")
        value = m_lastError;
    else
        return false;
    return true;
}
