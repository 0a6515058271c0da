#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "client/engine/CResponseTable.h"

namespace qx::client {

// A reply split as the protocol engine reports it: index 0 the keyword or the engine's error
// name, 1 to 16 the fields; `count` the number of valid fields.
struct ParsedReply {
    std::array<std::string, 17> args;
    int16_t count = 0;
    bool emptiesInData = false;  // the engine drops its untaken reply text on this outcome
};

// Checks a reply to `command` against the table and splits it: the first character is taken
// as the opening separator unexamined, the keyword runs to the next separator, the row's field
// count says how many fields follow (at most 16); the last field runs to, not including, the
// reply's last character, separators and all. Returns a ProtocolEngine_ReturnCodes value.
int16_t ParseReply(const CResponseTable& table, const std::string& separator, const std::string& command,
                   const std::string& reply, ParsedReply& out);

}  // namespace qx::client
