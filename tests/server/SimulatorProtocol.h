#pragma once
#include "server/controller/ProtocolSettings.h"

namespace qx::test {

// The simulator is ready as soon as its sockets accept: a connect to it needs none of the
// pauses a controller is given to settle. A refusal written at once is waited for as always.
inline ProtocolSettings SimulatorProtocol()
{
    ProtocolSettings settings;
    settings.eventSettleMs = 0;
    settings.openSettleMs = 0;
    return settings;
}

}  // namespace qx::test
