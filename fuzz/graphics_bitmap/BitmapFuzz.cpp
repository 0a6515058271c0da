// Bitmap records as they arrive in database files: reading must end cleanly
// whatever the bytes, and what was read must store and draw.
#include "core/devices/PDC.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cstddef>
#include <cstdint>

namespace {

// Empty bodies for the drawing calls, so a draw exercises the bitmap's own code and produces no
// output.
class NullDC : public PDC {
public:
    void MoveTo(int32_t, int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CIStream in(reinterpret_cast<const char*>(data), size);
    CScaleBitmap bitmap;
    bitmap.Restore(in);
    // Runs even when the bitmap came out empty; the stored bytes are dropped, so only a crash or a
    // sanitizer report counts.
    COStream out;
    bitmap.Store(out);

    int width = 0, height = 0;
    bitmap.GetSize(width, height);
    // The size comes from the input, so the cap bounds drawing time: 256 by 256 is still drawn,
    // 257 wide is only stored.
    if (!bitmap.IsEmpty() && width <= 256 && height <= 256) {
        CSimpleParameter parameter;
        CDrawOptions options;
        NullDC dc;
        dc.SetDrawOptions(&options);
        dc.SetParameter(ParamRef::Object(&parameter));
        CTransMatrix m;
        m.Scale(150.0f, 120.0f);
        m.Rotate(0.3);
        // Style and quarter turn advance together: style 2 draws at 180 degrees, and only style 0
        // passes 5.0f.
        for (int representation = 0; representation < 4; ++representation) {
            options.m_iStyle = representation;
            dc.SetRotation(90.0f * representation);
            bitmap.DrawWith(&dc, m, representation == 0 ? 5.0f : 0.0f);
        }
    }
    return 0;
}
