// The protocol engine's reply check on arbitrary replies, for every command of the response
// table: it never reads outside the reply, reports at most 16 fields, and every field it
// reports is a piece of the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "client/engine/CEngine.h"
#include "client/engine/ReplyParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const qx::client::CResponseTable table = [] {
        qx::client::CResponseTable t;
        t.FillStandard();
        return t;
    }();
    static const std::set<std::string> commands = [] {
        std::set<std::string> names;
        for (const auto& row : table.Rows()) names.insert(row.key);
        return names;
    }();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    for (const std::string& command : commands) {
        qx::client::ParsedReply parsed;
        const int16_t result = qx::client::ParseReply(table, ":", command, reply, parsed);
        if (parsed.count < 0 || parsed.count > 16) std::abort();
        if (result == qx::client::protOK && parsed.count > 0) {
            for (int i = 1; i <= parsed.count; ++i)
                if (reply.find(parsed.args[static_cast<std::size_t>(i)]) == std::string::npos) std::abort();
        }
    }
    return 0;
}
