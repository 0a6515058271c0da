// The connection file is text anyone may edit. Every operation on it may fail but never
// crash, and a file that adding or removing writes is always one the reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/connection/ConnectionFile.h"
#include "server/lists/CPropertyMapList.h"

using namespace qx::connection;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CPropertyMapList list;
    ListConnectionText(text, list);
    std::string type, address;
    int port = 0;
    FindConnectionText(text, "A", type, address, port);
    std::string out;
    for (const bool add : {true, false}) {
        const bool changed = add ? AddConnectionText(text, "A", "Ethernet", "127.0.0.1", 2300, out)
                                 : RemoveConnectionText(text, "A", out);
        if (changed && !ListConnectionText(out, list))
            std::abort();
    }
    return 0;
}
