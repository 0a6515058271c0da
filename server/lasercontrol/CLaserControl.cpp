/*
 * Turns the laser control's calls into words and stores on the connection it is bound to, and
 * passes the controller's events on to the owner. Start, Pause and Resume just send a word, the
 * message log calls wait for a reply, and Stop opens a socket of its own beside the command
 * connection. GetProperty and SetProperty look a name up in a table of connection methods first
 * and then handle the remaining names one by one. A connection must be bound beforehand, as these
 * calls fail without one.
 */
#include "server/lasercontrol/CLaserControl.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <charconv>
#include <cstdio>

#include "core/model/CXmlValidator.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "platform/net/CBlockedSocket.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/lasercontrol/MessageLog.h"
#include "server/lists/CPropertyMapList.h"

namespace {

// Changes ASCII letters only, whatever the locale, so the other bytes of UTF-8 text pass through.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = Upper(c);
    return out;
}

// "%e" in the C locale's form.
std::string Scientific(double value)
{
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    if (ec != std::errc())
        return {};
    std::string out(text, end);
    // "%e" writes the exponent with at least two digits.
    const auto e = out.find('e');
    // Matches 'e', a sign and a single digit at the end: "1.500000e+3" has its 'e' at 8 and 11
    // characters, so the zero goes in at 10 and gives "1.500000e+03". An infinity or a NaN has no
    // 'e' and stays as it is.
    if (e != std::string::npos && e + 3 == out.size())
        out.insert(e + 2, 1, '0');
    return out;
}

}  // namespace

// The result is that of Send and no reply is read here, so a caller that must know whether marking
// began has to ask for the state. Pause and Resume work the same way.
bool CLaserControl::Start()
{
    CActiveConnection* connection = GetConnection();
    return connection && connection->Send(std::string(qx::ctrl::kStart));
}

bool CLaserControl::Pause()
{
    CActiveConnection* connection = GetConnection();
    return connection && connection->Send(std::string(qx::ctrl::kPause));
}

bool CLaserControl::Resume()
{
    CActiveConnection* connection = GetConnection();
    return connection && connection->Send(std::string(qx::ctrl::kResume));
}

bool CLaserControl::Stop()
{
    CActiveConnection* connection = GetConnection();
    if (!connection || !connection->IsConnected())
        return false;
    std::string name, type, address;
    int port = 0;
    // The connection supplies the address; its own port comes along but is not used, since the
    // stop port is fixed.
    if (!connection->GetConnectionInfo(name, type, address, port))
        return false;
    // Port 2211 stops marking as soon as it accepts; nothing is exchanged. The connect
    // is bounded so that an unreachable controller cannot hang the host.
    CBlockedSocket socket;
    if (!socket.Create())
        return false;
    // Set before Connect, because on Linux the send timeout also bounds a blocking connect.
    timeval limit{kStopConnectSeconds, 0};
    ::setsockopt(socket.GetHandle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const bool connected = socket.Connect(address, kStopPort);
    socket.Close();
    return connected;
}

bool CLaserControl::GetMessageLog(CPropertyMapList& list)
{
    CActiveConnection* connection = GetConnection();
    if (!connection)
        return false;
    // Cleared before the request, since Read only appends: a failed request leaves an empty list,
    // not the previous log.
    list.Clear();
    std::string reply;
    std::size_t length = 0;
    if (!connection->SendAndWaitForAnswer(std::string(qx::messagelog::kRequest), reply, length))
        return false;
    return qx::messagelog::Read(reply, list);
}

bool CLaserControl::ClearMessageLog()
{
    CActiveConnection* connection = GetConnection();
    if (!connection || !connection->IsConnected())
        return false;
    std::string reply;
    std::size_t length = 0;
    if (!connection->SendAndWaitForAnswer(std::string(qx::ctrl::kMsgErase), reply, length))
        return false;
    // The success reply is accepted with and without its colon; other text counts as failure.
    return reply == "1:" || reply == "1";
}

// Relies on GetProperty having checked that a connection is bound. An entry of another type counts
// as missing, and value is written only on success.
bool CLaserControl::LocalText(const char* category, const char* name, std::string& value)
{
    CPerDatabase* database = GetConnection()->GetDatabase();
    auto* text = database ? dynamic_cast<CTextString*>(database->GetEntry(category, name)) : nullptr;
    if (!text)
        return false;
    value = std::string(text->GetView());
    return true;
}

bool CLaserControl::StorePilotLaser(CActiveConnection& connection, const std::string& state)
{
    // The store's own result: a failed write is no success.
    CTextString text(connection.GetDatabase());
    text.SetText(state);
    return connection.StoreObject(&text, "Config", "PilotLaser");
}

bool CLaserControl::GetProperty(const std::string& name, std::string& value)
{
    CActiveConnection* connection = GetConnection();
    if (!connection || !connection->IsConnected())
        return false;
    using Getter = bool (CActiveConnection::*)(std::string&);
    static const std::pair<const char*, Getter> cached[] = {
        {"State", &CActiveConnection::GetState},
        {"GlobalPrintCounter", &CActiveConnection::GetGlobalPrintCounter},
        {"PrintCounter", &CActiveConnection::GetPrintCounter},
        {"ProductCounter", &CActiveConnection::GetProductCounter},
        {"LotCounter", &CActiveConnection::GetLotCounter},
        {"LotSize", &CActiveConnection::GetLotSize},
        {"LaserMask", &CActiveConnection::GetLaserMask},
        {"ActualJob", &CActiveConnection::GetActualJob},
        {"ActualTemplate", &CActiveConnection::GetActualTemplate},
        {"ActualParameter", &CActiveConnection::GetActualParameter},
        {"ActualProductConf", &CActiveConnection::GetActualProductConf},
    };
    for (const auto& [key, getter] : cached) {
        if (name != key)
            continue;
        // Read into a local string so that a failed or rejected read leaves the caller's value
        // untouched.
        std::string text;
        if (!(connection->*getter)(text))
            return false;
        // State and laser mask must be known; the others may be empty.
        if ((name == "State" || name == "LaserMask") && text.empty())
            return false;
        value = std::move(text);
        return true;
    }
    if (name == "MarkingTime") {
        double time = 0;
        if (!connection->GetMarkingTime(time))
            return false;
        // A time of 12.5 becomes "1.250000e+01".
        value = Scientific(time);
        return true;
    }
    // Gives true even when the local database lacks the object; value then keeps what the caller
    // put in. Name and Board do the same.
    if (name == "PilotLaser") {
        LocalText("EEPROM", "PILOTLASER", value);
        return true;
    }
    if (name == "Name") {
        LocalText("Laser", "NAME", value);
        return true;
    }
    if (name == "Board") {
        std::string laser;
        if (LocalText("Laser", "NAME", laser)) {
            const char* board = CXmlValidator::GetControllerBoard(laser.c_str());
            value = board ? board : "";
        }
        return true;
    }
    return false;
}

bool CLaserControl::SetProperty(const std::string& name, const std::string& value)
{
    CActiveConnection* connection = GetConnection();
    if (!connection || !connection->IsConnected())
        return false;
    using Setter = bool (CActiveConnection::*)(const std::string&);
    // These are not the names GetProperty knows: the offsets can be set but not read, while State
    // and GlobalPrintCounter, for instance, can be read but not set.
    static const std::pair<const char*, Setter> setters[] = {
        {"PrintCounter", &CActiveConnection::SetPrintCounter},
        {"ProductCounter", &CActiveConnection::SetProductCounter},
        {"LotCounter", &CActiveConnection::SetLotCounter},
        {"LotSize", &CActiveConnection::SetLotSize},
        {"PrintOffset", &CActiveConnection::SetPrintOffset},
        {"ProductOffset", &CActiveConnection::SetProductOffset},
        {"LotOffset", &CActiveConnection::SetLotOffset},
        {"LaserMask", &CActiveConnection::SetLaserMask},
    };
    for (const auto& [key, setter] : setters)
        if (name == key)
            return (connection->*setter)(value);
    if (name == "ActualJob") {
        std::string reply;
        return connection->SelectJob(value, reply);
    }
    if (name == "PilotLaser") {
        // Raised to upper case first, so "on" is accepted and stored as "ON"; text other than the
        // two states is refused before anything is written.
        const std::string state = UpperCase(value);
        if (state != "ON" && state != "OFF")
            return false;
        return StorePilotLaser(*connection, state);
    }
    return false;
}

// The owner is null when the control serves just to send commands, as when CDirectMarkChannel
// stops a job; the event then ends here. The other handlers follow the same rule.
void CLaserControl::OnStateChanged(const std::string& state)
{
    if (m_pOwner)
        m_pOwner->FireStateChanged(state);
}

void CLaserControl::OnJobChanged(const std::string& job)
{
    if (m_pOwner)
        m_pOwner->FireJobChanged(job);
}

void CLaserControl::OnMessage(const std::string& message)
{
    if (m_pOwner)
        m_pOwner->FireMessage(message);
}

void CLaserControl::OnLaserPropertyChanged(const std::string& name, const std::string& value)
{
    if (m_pOwner)
        m_pOwner->FireLaserPropertyChanged(name, value);
}

void CLaserControl::OnCounterChanged(long globalPrint, long print, long product, long lot, long lotSize)
{
    if (m_pOwner)
        m_pOwner->FireCounterChanged(globalPrint, print, product, lot, lotSize);
}
