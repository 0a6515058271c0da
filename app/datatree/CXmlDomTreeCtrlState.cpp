// One-value setters of the laser's operation state, each reported to the
// connection list as its fixed command document.
#include "app/datatree/CXmlDomTreeCtrl.h"

#include <optional>
#include <string>

#include "app/datatree/CommandTexts.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/LaserPaths.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
namespace laser = qx::treepath::laser;
namespace laser1 = qx::treepath::laser1;

namespace {

// State numbers that SetGalvoMove treats specially; they must match the numbering behind
// GalvoMoveStateName.
constexpr int kReadyToMove = 1;
constexpr int kMoveDone = 3;

}  // namespace

// With 3 stored, a call with 1 returns kOk and neither the tree nor the connection list hears of
// it. Once a different named state has been stored, 1 is accepted again.
int CXmlDomTreeCtrl::SetGalvoMove(int state)
{
    const char* name = qx::GalvoMoveStateName(state);
    if (!name)
        return code::kBadGalvoMoveState;
    // A galvo that reported MoveDone stays done until it is told something else
    // than ReadyToMove.
    if (state == m_iGalvoMoveState || (state == kReadyToMove && m_iGalvoMoveState == kMoveDone))
        return code::kOk;
    m_iGalvoMoveState = state;
    xmlNodePtr galvo = FindNodeAt(laser1::kOperationGalvoOperation);
    if (!galvo)
        return code::kFixedNodeMissing;
    if (!W::UpdateProp(galvo, "Move", name))
        return code::kCannotCreate;
    return SendCommand(qx::MakeValueDocument(qx::valuedoc::kMove, name).c_str());
}

int CXmlDomTreeCtrl::SetSystemState(int state, bool send)
{
    // An unknown state is refused before the tree is touched.
    const char* name = qx::SystemStateName(state);
    if (!name)
        return code::kBadSystemState;
    if (SetFixedNodeText(laser::kOperationSystemState, name) != code::kOk)
        return code::kFixedNodeMissing;
    if (!send)
        return code::kOk;
    // The tree already holds the new state here and keeps it when making or sending the document
    // fails.
    const std::optional<std::string> document = qx::MakeSystemStateDocument(state);
    return document ? SendCommand(document->c_str()) : code::kCannotCreate;
}

// Shared path of the setters below: null text is refused before anything is touched, then the tree
// is written, then the document is sent. A missing node therefore sends nothing, while a failed
// send leaves the new value in the tree.
int CXmlDomTreeCtrl::SetValueAndSend(const char* location, const qx::OneValueDocument& document,
                                     const char* text)
{
    if (!text)
        return code::kMissing;
    if (SetFixedNodeText(location, text) != code::kOk)
        return code::kFixedNodeMissing;
    return SendCommand(qx::MakeValueDocument(document, text).c_str());
}

int CXmlDomTreeCtrl::SetClock(const char* text)
{
    const int result = SetValueAndSend(laser::kOperationClock, qx::valuedoc::kClock, text);
    // The controller's answer does not matter for the clock.
    return result == code::kMissing || result == code::kFixedNodeMissing ? result : code::kOk;
}

int CXmlDomTreeCtrl::SetAbsoluteOperatingHours(const char* text)
{
    const int result =
        SetValueAndSend(laser::kOperationAbsoluteOperatingHours, qx::valuedoc::kAbsoluteOperatingHours, text);
    // As with the clock, a null text or a missing node reaches the caller, and other results of
    // the send become kOk.
    return result == code::kMissing || result == code::kFixedNodeMissing ? result : code::kOk;
}

int CXmlDomTreeCtrl::SetMarkingTimeLaser(const char* text)
{
    // Here the result of the send does reach the caller, unlike for the clock and the operating
    // hours.
    return SetValueAndSend(laser::kOperationMarkingTimeLaser, qx::valuedoc::kMarkingTimeLaser, text);
}

int CXmlDomTreeCtrl::ResetMarkingTimeLaser() { return SetMarkingTimeLaser("0"); }

int CXmlDomTreeCtrl::SetVectorChannelStatus(bool ready)
{
    // The name helper takes the opposite flag, so ready true is passed as false; the pilot status
    // does the same.
    return SetValueAndSend(laser1::kOperationVectorChannelStatus, qx::valuedoc::kVectorChannelStatus,
                           qx::VectorChannelStateName(!ready));
}

int CXmlDomTreeCtrl::SetVectorChannelPilotStatus(bool ready)
{
    return SetValueAndSend(laser1::kOperationVectorChannelPilotStatus, qx::valuedoc::kVectorChannelPilotStatus,
                           qx::VectorChannelStateName(!ready));
}

void CXmlDomTreeCtrl::SetSafetyCircuitState(int state)
{
    const char* name = qx::SafetyCircuitStateName(state);
    // The reference counts only while it is still the mirror's IOStatus: a rebuilt
    // laser part or a new document leaves it pointing at nothing.
    if (!name || !m_pIOStatusNode || m_pIOStatusNode != FindNodeAt(laser::kOperationIOStatus))
        return;
    // Reached only after the comparison with the live node; until then the stored pointer must not
    // be dereferenced.
    xmlNodePtr child = W::FindChild(m_pIOStatusNode, "SafetyCircuitState");
    if (!child)
        return;
    W::SetContent(child, name);
    SendCommand(qx::MakeValueDocument(qx::valuedoc::kSafetyCircuitState, name).c_str());
}

// Creates the output with the text 0 and sends no command; false means that IOStatus is missing or
// the child could not be made.
bool CXmlDomTreeCtrl::AddFassOutput()
{
    xmlNodePtr status = FindNodeAt(laser::kOperationIOStatus);
    return status && W::NewChild(status, "FassOutput", "0");
}
