/*
 * Draws a template into a window's context, either from its text or from an existing template.
 * Both ways build the template first and then draw it twice: once into a measuring device for the
 * extent, and once into a preview device constructed with that extent. Both passes need the same
 * transform and parameter set, or the extent would not match the drawing.
 */
#include "app/screen/TemplateDrawers.h"

#include <algorithm>
#include <memory>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "core/devices/CInfoDC.h"
#include "core/graphics/fields/CSerial.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CDrawOptions.h"
#include "core/templatetext/CTemplate.h"

namespace {

// The extent of the template as it draws now (fields at their current values).
void MeasureDrawn(CTemplate& templ, const CTransMatrix& transform, const CParameterSet* set, int32_t& x0,
                  int32_t& y0, int32_t& x1, int32_t& y1)
{
    CInfoDC info(true);
    if (set != nullptr)
        info.SetParameterSet(set);
    templ.Draw(&info, transform, true, true);
    // The extent comes from what the device has recorded, so it is read after the draw.
    info.GetClippedExtent(x0, y0, x1, y1, CTemplate::kFailedExtentSize);
}

void DrawFitted(qx::ui::DeviceContext& dc, CTemplate& templ, const CTransMatrix& transform,
                const CParameterSet* set, const CDrawOptions* options)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    MeasureDrawn(templ, transform, set, x0, y0, x1, y1);
    CQuorvantixJobCompDC device(dc, x0, y0, x1, y1);
    if (set != nullptr)
        device.SetParameterSet(set);
    if (options != nullptr)
        device.SetDrawOptions(options);
    templ.Draw(&device, transform, true, true);
}

}  // namespace

void DrawTemplateToWindowDC(qx::ui::DeviceContext& dc, std::string_view text, CPerDatabase* database,
                            CSysFontPool* fontPool, int serialStep)
{
    CTemplate templ(database);
    if (fontPool != nullptr)
        templ.SetFontPool(fontPool);
    // The length goes along because a string_view need not end in a zero.
    templ.SetTemplateString(text.data(), static_cast<int>(text.size()));
    if (!templ.Build(true, 1))
        throw PPersistent::Exception(PPersistent::Exception::kUnrecognisedBody, CTemplate::kClassName);
    if (serialStep > 0 && templ.GetDynamicList() != nullptr) {
        for (auto& field : *templ.GetDynamicList()) {
            auto* serial = dynamic_cast<CSerial*>(field.get());
            if (serial == nullptr)
                continue;
            // A value steps after every repeat-th marking.
            const long long markings = static_cast<long long>(serialStep) * std::max(1, serial->GetRepeat());
            for (long long i = 0; i < markings; ++i)
                serial->Update(2);
        }
        // Runs once after all serials have stepped and before the template is measured.
        templ.RefreshDrawingPaths();
    }
    CTransMatrix scale;
    scale.Scale(0.01f, 0.01f);
    DrawFitted(dc, templ, scale, nullptr, nullptr);
}

void DrawTemplatePreview(qx::ui::DeviceContext& dc, CTemplate& templ)
{
    // A failed build leaves the context untouched here, while DrawTemplateToWindowDC throws.
    if (!templ.Build(false, 1))
        return;
    CParameterSet set(templ.GetDatabase());
    // The set is local and passed by pointer, so it has to live until DrawFitted returns.
    set.SetParameter(set.NewParameter(), 1);
    const CDrawOptions options;
    DrawFitted(dc, templ, CTransMatrix(), &set, &options);
}
