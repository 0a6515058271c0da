#pragma once
#include <string>
#include <string_view>

#include "server/controller/ControllerWords.h"

class CPropertyMapList;

// The controller's message log as the laser control reads it.
namespace qx::messagelog {

// The request for the first 29 entries.
inline constexpr std::string_view kRequest = qx::ctrl::kMessageLogRequest.text;

// Appends one map per entry of a "MsgList:" reply ("Msg", "Confirmed", "Error",
// "Type"). False for a malformed reply or one with text left over; the maps
// appended before the fault stay. The list is not cleared first.
bool Read(std::string_view reply, CPropertyMapList& list);

// The code text of a flags-and-code field as the log shows it: the flag dropped;
// a code of ten or more characters that starts with a digit starts with 'E'
// instead and loses the zeros at positions 6 to 9 when all four are zeros.
std::string CodeText(std::string_view field);

}  // namespace qx::messagelog
