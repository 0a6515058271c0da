// Graph object input from outside: records of database and logo files (first
// byte even) and converter output in Illustrator form (first byte odd). Reading
// must end cleanly whatever the bytes; what was read must store, prepare and
// measure.
#include "core/graphics/shapes/CGraphObject.h"
#include "core/geometry/CTransMatrix.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const std::size_t length = size - 1;
    CGraphObject object;
    if ((data[0] & 1) == 0) {
        CIStream in(text, length);
        object.Restore(in);
    } else {
        std::istringstream in(std::string(text, length));
        object.ReadIllustratorPaths(in);
    }
    COStream out;
    object.Store(out);
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    object.GetBoundingBox(x0, x1, y0, y1, 0.0f, true, true, nullptr);
    CTransMatrix m;
    if (object.CalcShapes(&m, 1000.0f, 0.0f, 0.0f)) {
        CPointF min, max;
        object.GetShapesBounds(min, max);
    }
    object.ResetShapes();
    return 0;
}
