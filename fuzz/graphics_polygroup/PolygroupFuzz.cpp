// Polygroup input as it arrives in logo and font files: the binary contour
// record, MCL records and HP-GL text. The first byte picks the reader (modulo
// 3); whatever the rest holds, reading ends cleanly and the result centres,
// draws and stores.
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/geometry/CTransMatrix.h"
#include "core/devices/PDC.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cstddef>
#include <cstdint>

namespace {

class NullDC : public PDC {
public:
    void MoveTo(int32_t, int32_t, int32_t count) override { points += count; }
    void LineTo(int32_t, int32_t) override {}
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}
    int64_t points = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CIStream in(reinterpret_cast<const char*>(data) + 1, size - 1);
    CPolygroup group;
    switch (data[0] % 3) {
    case 0:
        group.Restore(in);
        break;
    case 1:
        group.ReadMcl(in);
        break;
    default:
        group.ReadHpgl(in);
        break;
    }
    CPolygroup copy(group);
    uint16_t w = 0, h = 0;
    copy.Centre(w, h);
    NullDC dc;
    CTransMatrix m(3.5f, 1.0f, -1.0f, 3.5f, 100.0f, -100.0f);
    group.Draw(&dc, &m, 0.0f, {}, {});
    copy.Draw(&dc, &m, 0.0f, {}, {});
    COStream out;
    group.Store(out);
    CIStream back(out.GetText());
    CPolygroup again;
    again.Restore(back);
    if (back.fail() || again.GetContourCount() != group.GetContourCount())
        __builtin_trap();
    return 0;
}
