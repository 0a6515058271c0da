// Shape, polygon and primitive records as they arrive inside database files:
// reading must end cleanly whatever the bytes, and what was read must walk.
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CIStream in(reinterpret_cast<const char*>(data), size);
    CGraphShape shape;
    shape.Read(in);
    CTransMatrix m;
    m.Scale(10, 10);
    shape.Flatten(m, 1000, 0, 0);
    COStream out;
    shape.Write(out);
    return 0;
}
