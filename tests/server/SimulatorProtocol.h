#pragma once
#include "platform/automation/Dispatch.h"
#include "server/connection/CActiveConnection.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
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

// The same for a simulator that refuses the connect: the open waits for its refusal as long
// as a loaded machine may take to send it (a refusal ends the wait at once).
inline ProtocolSettings RefusingSimulatorProtocol()
{
    ProtocolSettings settings = SimulatorProtocol();
    settings.refusalWaitMs = 10000;
    return settings;
}

// The same for the connection of an automation control's object; false for any other object.
inline bool UseSimulatorProtocol(const qx::DispatchPtr& control, const ProtocolSettings& settings = SimulatorProtocol())
{
    auto* server = dynamic_cast<::CActiveConnectionControl*>(control.Get());
    if (!server || !server->GetActiveConnection())
        return false;
    server->GetActiveConnection()->SetProtocolSettings(settings);
    return true;
}

}  // namespace qx::test
