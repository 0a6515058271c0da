// MCL files come from users. Reading one must not crash, read past the file or
// give a polyline array whose counts run past its length unnoticed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tools/mclreader/CMorcel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/qx_fuzz_mclreader." + std::to_string(getpid()) + ".mcl";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CMorcel morcel;
    if (morcel.Import(path.c_str()) == 0) {
        if (morcel.m_nRecords != static_cast<int>(size / 5) || !morcel.m_pPolygons || morcel.m_nPolygonValues < 1)
            std::abort();
        // Walking by the counts stays inside the array.
        long at = 0;
        for (int p = 0; p < morcel.m_nPolygons; ++p) {
            if (at + 3 > morcel.m_nPolygonValues)
                std::abort();
            at += 3 + 2 * static_cast<long>(morcel.m_pPolygons[at]);
        }
        if (morcel.m_nPolygons > 0 && at != morcel.m_nPolygonValues)
            std::abort();
        CMorcel copy(morcel);
        morcel.ClearMembers();
        if (copy.Import() != 0)
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
