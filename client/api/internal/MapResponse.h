#pragma once
#include <cstdint>

namespace qx::client {

class CEngine;

// Turns the engine's result of one command into the member's result: anything but protOK
// passes unchanged; after protOK the reply keyword decides (ACK 1, Error -20000 - n, LaserStatus
// by the state table, ParameterValue and IndexLevels their value, anything else 1). A number
// that does not fit raises AutomationError 6.
int32_t MapResponse(const CEngine& engine, int16_t engineResult);

// The client code of the server's laser state number.
int32_t MapLaserState(int16_t state);

}  // namespace qx::client
