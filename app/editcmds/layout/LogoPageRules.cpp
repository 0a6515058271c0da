/*
 * Works out numbers and yes/no answers for the logo page, keeping no state between calls. Two
 * functions are pure arithmetic on a rotation or a size; measuring draws the logo into an
 * information device and reads back its extent. That measured size can go on to SizeLogoBox, which
 * writes a box into the component. The fill questions go by the runtime type of the logo, and the
 * command limit is read from the controller at the moment of the call.
 */
#include "app/editcmds/layout/LogoPageRules.h"

#include <cstdlib>

#include "app/components/CGraphLogoComponent.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/editor/CGraphController.h"
#include "app/editor/EditCommands.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/TemplateDrawing.h"
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphShape.h"

namespace qx::editcmds {

// At 2700 a plus turn would give 3600, so the step is -2700 and the rotation lands on 0; at -2700
// a minus turn gives +2700, again 0.
int QuarterTurnStep(int rotationTenths, bool plus)
{
    if (plus)
        return std::abs(rotationTenths + 900) >= 3600 ? -2700 : 900;
    return std::abs(rotationTenths - 900) >= 3600 ? 2700 : -900;
}

void ProportionalFactors(double newWidth, double oldWidth, double newHeight, double oldHeight, bool keep, double& fx,
                         double& fy)
{
    // An old size of 0 has no ratio, so its factor stays 1 instead of dividing by zero.
    fx = oldWidth != 0.0 ? newWidth / oldWidth : 1.0;
    fy = oldHeight != 0.0 ? newHeight / oldHeight : 1.0;
    if (!keep)
        return;
    // From 50 x 20 to 100 x 20 the factors are 2 and 1, and the height follows with 2. When both
    // sizes changed, the width wins.
    if (fx == 1.0)
        fx = fy;
    else
        fy = fx;
}

bool MeasureLogoMillimetres(const std::string& name, const char* parameterSetName, int& width, int& height)
{
    const std::string text = "Logo(" + QuotedTemplateName(name) + ")";
    CInfoDC device(false);
    const CTransMatrix identity;
    try {
        if (!DrawTemplateToStream(&device, identity, text.c_str(), static_cast<int>(text.size()), parameterSetName, 0,
                                  0, nullptr))
            return false;
    } catch (const std::exception&) {
        // Width and height keep the caller's values on every false return.
        return false;
    }
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    device.GetExtent(xMin, yMin, xMax, yMax);
    if (xMax < xMin || yMax < yMin)
        return false;
    // The extent comes in ten-thousandths of a millimetre; the integer division drops the rest, so
    // 129999 gives 12.
    width = (xMax - xMin) / 10000;
    height = (yMax - yMin) / 10000;
    return true;
}

void SizeLogoBox(CGraphLogoComponent& logo, int width, int height)
{
    if (logo.m_fLeft == CGraphLogoComponent::kNotSet)
        logo.m_fLeft = 0.0f;
    if (logo.m_fTop == CGraphLogoComponent::kNotSet)
        logo.m_fTop = 0.0f;
    // A logo of 700 x 50 becomes 600 x 600: its proportions are not kept.
    const bool tooLarge = width > 600 || height > 600;
    logo.m_fRight = logo.m_fLeft + static_cast<float>(tooLarge ? 600 : width);
    // The statement's y runs upwards (its height is top - bottom): the box hangs from its
    // top edge. A bottom above the top would mirror the logo.
    logo.m_fBottom = logo.m_fTop - static_cast<float>(tooLarge ? 600 : height);
}

LogoFillKind GetLogoFillKind(const PPersistent* logo)
{
    if (dynamic_cast<const CScaleBitmap*>(logo) != nullptr)
        return LogoFillKind::Bitmap;
    if (dynamic_cast<const CGraphObject*>(logo) != nullptr)
        return LogoFillKind::Vector;
    return LogoFillKind::None;
}

bool IsLogoFillAllowed(const PPersistent* logo)
{
    const auto* object = dynamic_cast<const CGraphObject*>(logo);
    if (object == nullptr)
        return false;
    for (int i = 0; i < object->GetShapeCount(); ++i)
        if (const CGraphShape* shape = object->GetShape(i); shape != nullptr && shape->IsArea())
            return true;
    return false;
}

void SetLogoCommandLimit(CGraphPropertyCommand& command, const CGraphController* controller)
{
    if (controller == nullptr)
        return;
    // The elliptic field is asked first, so it wins when a cell rectangle exists as well.
    if (controller->Commands().IsEllipticField()) {
        qx::diagram::IntRect field{};
        controller->Commands().GetMarkingRect(field);
        command.SetRect(field.left, field.top, field.right, field.bottom);
    } else if (controller->Cells().HasConfinementRect()) {
        const qx::diagram::IntRect& cell = controller->Cells().GetConfinementRect();
        command.SetRect(cell.left, cell.top, cell.right, cell.bottom);
    }
}

}  // namespace qx::editcmds
