#include "core/barcode/CBarcodeStrokes.h"

#include "core/graphics/geometry/CPointF.h"
#include "core/graphics/geometry/CTransMatrix.h"
#include "core/orders/devices/PDC.h"

#include <limits>

namespace {

// Toward zero, saturated to the int32 range; NaN gives 0.
int32_t DeviceCoordinate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

CBarcodeStrokes::CBarcodeStrokes(const CBarcodeStrokes& source) : PPolygroup(), m_Strokes(source.m_Strokes)
{
    CopyBoxFrom(source);
}

void CBarcodeStrokes::Draw(PDC* device, const CTransMatrix* transform, float, ParamRef, ParamRef)
{
    if (device == nullptr)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = transform != nullptr ? *transform : identity;
    for (const Stroke& s : m_Strokes) {
        CPointF a{static_cast<float>(s.x1), static_cast<float>(s.y1)};
        CPointF b{static_cast<float>(s.x2), static_cast<float>(s.y2)};
        t.Transform(a);
        t.Transform(b);
        device->MoveTo(DeviceCoordinate(a.x), DeviceCoordinate(a.y), 2);
        device->LineTo(DeviceCoordinate(b.x), DeviceCoordinate(b.y));
    }
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::CopyByKind() const
{
    return std::make_unique<CBarcodeStrokes>(*this);
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::NewOfKind() const
{
    return std::make_unique<CBarcodeStrokes>();
}
