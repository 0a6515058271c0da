// The controller's message, variable and list texts on arbitrary input: the first byte picks
// the reader. They never read past the text and add no more maps than the text backs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/connection/CActiveConnection.h"
#include "server/lists/CPropertyMapList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CPropertyMapList list;
    switch (data[0] % 4) {
    case 0: {
        const std::string message = CActiveConnection::FormatMessage(text);
        if (message.size() > text.size() + 16)
            std::abort();
        break;
    }
    case 1:
        CActiveConnection::ReadEntries(text, list);
        if (static_cast<std::size_t>(list.GetCount()) > text.size() / 2 + 1)
            std::abort();
        break;
    case 2:
        CActiveConnection::ReadNeeded(text, list);
        if (static_cast<std::size_t>(list.GetCount()) > text.size() / 4 + 1)
            std::abort();
        break;
    default: {
        // Without a variable list the text is only passed on.
        CActiveConnection connection(nullptr);
        connection.NotifyVariables(text);
        break;
    }
    }
    return 0;
}
