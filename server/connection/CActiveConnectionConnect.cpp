// Connecting to a controller: the handshake, the keep-alive period, the lens table and the
// copy of the controller's database.
#include "server/connection/CActiveConnection.h"
#include "server/connection/DefaultDatabase.h"
#include "server/connection/internal/Timeouts.h"

#include "core/orders/CWinVarList.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/devices/CLensCompensation.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/PPersistent.h"
#include "core/persist/PathHelpers.h"
#include "server/controller/CSerialInterface.h"
#include "server/controller/CTCPIPInterface.h"
#include "server/controller/ControllerWords.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <thread>

using namespace qx::connection;
namespace ctrl = qx::ctrl;

namespace {
// Stays in force when FindConnection leaves the port argument of ConnectEthernet untouched.
constexpr int kDefaultPort = 2233;
// Used when the controller's reply can't be read or leads to a period outside 100 ms to one hour.
constexpr int kSafeAlivePeriodMs = 6666;
// 2097152 bytes. CompleteConnect compares the reply's size with this exactly, so a cut table is
// not loaded.
constexpr std::size_t kLensTableBytes = 524288 * 4;

// "<prefix><a>:<b>" with two whole numbers (more may follow, as a scanf pattern would allow).
bool ReadTwoNumbers(std::string_view text, std::string_view prefix, long long& a, long long& b)
{
    if (!text.starts_with(prefix))
        return false;
    // from_chars skips no leading blanks and stops at the first character that is no digit. With
    // the prefix gone, "5:9000 ms" gives a = 5 and b = 9000, while "5 :9000" is refused because
    // the colon must follow the first number directly.
    const char* p = text.data() + prefix.size();
    const char* end = text.data() + text.size();
    auto r1 = std::from_chars(p, end, a);
    // The end test comes before the dereference, since a text that ends right after the first
    // number has no character to look at.
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ':')
        return false;
    auto r2 = std::from_chars(r1.ptr + 1, end, b);
    return r2.ec == std::errc();
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Folds the ASCII letters alone, independent of the locale; other bytes must match exactly.
    // The sizes are compared first because std::equal takes no end for b and would read past a
    // shorter one.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// The period is two thirds of the second number in the reply, so that "Alive:" goes out before
// that time has run down. A 9000 there gives 6000 ms. The first number must be present but is not
// used.
int CActiveConnection::AlivePeriodFromReply(const std::string& reply)
{
    long long first = 0, second = 0;
    if (!ReadTwoNumbers(reply, ctrl::kTextStringObject, first, second))
        return kSafeAlivePeriodMs;
    // Multiplied before dividing, as 2 / 3 alone is 0 in whole numbers. The result is rounded
    // down: 150 gives 100 and is taken, 149 gives 99 and falls back to the safe period, as does a
    // negative number.
    const long long period = second * 2 / 3;
    // A period of nothing or of weeks would flood or starve the controller.
    if (period < 100 || period > 3600000)
        return kSafeAlivePeriodMs;
    return static_cast<int>(period);
}

// Keeps the first reason: a text already stored is not replaced. RestoreExport can thus record the
// exact cause, and the general message its callers add afterwards has no effect. Connect empties
// the text before each attempt. The result is false in every case, so that callers can return it
// directly.
bool CActiveConnection::FailConnect(const std::string& why)
{
    std::lock_guard lock(m_errorLock);
    if (m_lastError.empty())
        m_lastError = why;
    return false;
}

// Opens the link, asks for the alive period, sends the init command, checks the key switch in
// restricted mode and then lets CompleteConnect copy the data. Up to the alive reply a failure
// just closes the endpoint; once m_bConnected is set, each failure goes through Disconnect.
bool CActiveConnection::ConnectEthernet(const std::string& name)
{
    std::string type, address;
    int port = kDefaultPort;
    if (!FindConnection(name, type, address, port))
        return FailConnect("no marking system \"" + name + "\" in the connection file " + m_configFile);
    const std::string where = address + ":" + std::to_string(port);
    auto tcp = std::make_unique<CTCPIPInterface>(this, name, address, port, m_protocol);
    tcp->SetKeySwitchCheck(m_bRestricted);
    // The former endpoint goes before the new one is stored and opened, so the two are not open
    // side by side.
    DropEndpoint();
    m_pInterface = std::move(tcp);
    if (!m_pInterface->Open())
        return FailConnect("no controller answers on " + where);
    // Gives the controller the time set in the protocol settings between the opening and the first
    // command.
    std::this_thread::sleep_for(std::chrono::milliseconds(m_protocol.openSettleMs));
    std::string reply;
    std::size_t length = 0;
    // An empty reply counts as no answer: an open port alone does not prove that a controller is
    // behind it.
    if (!m_pInterface->SendAndWait(ctrl::kGetAlivePeriod, kAnswerTimeoutMs, reply, length) || reply.empty()) {
        m_pInterface->Close();
        return FailConnect("the controller on " + where + " does not answer");
    }
    m_iKeepAlivePeriod = AlivePeriodFromReply(reply);
    m_bConnected = true;  // the commands below go through Send...
    reply.clear();
    const bool init = m_pInterface->SendAndWait(ctrl::kInit, kAnswerTimeoutMs, reply, length);
    if (init)
        m_pInterface->ReadInit(reply);
    // In restricted mode the connect goes on solely with the key switch open. A controller that
    // does not tell its state is refused too, so an unknown state never passes as open.
    if (init && m_bRestricted) {
        std::string state;
        if (!m_pInterface->GetState(state)) {
            Disconnect();
            return FailConnect("the controller on " + where + " does not tell its state");
        }
        if (!EqualsNoCase(state, ctrl::StateName(ctrl::kKeySwitchOpen))) {
            SetLastError("Key-switch not open");
            Disconnect();
            return false;
        }
    }
    // Tested after the restricted block, which a failed init skips through its own condition.
    if (!init) {
        Disconnect();
        return FailConnect("the controller on " + where + " does not answer \"Init:\"");
    }
    m_name = name;
    m_type = "Ethernet";
    bool progressiveFilling = false, progressiveIDMatrix = false;
    if (!CompleteConnect(progressiveFilling, progressiveIDMatrix)) {
        Disconnect();
        m_type.clear();
        return FailConnect("the database of the controller on " + where + " could not be read");
    }
    // The keep-alive starts when the connect is done: its commands prove the link, and an
    // "Alive:" that took the command lock between two of them (the controller answering it
    // late or not at all) would hold up the next for the whole lock wait and fail the connect.
    StartKeepAlive();
    return true;
}

// Shared last step of the connects. For a database file the content is already loaded, so just the
// change marks are cleared and the controls told. For a controller it fetches lens table,
// database, variable block and changes id in that order. Only the database copy and the
// compatibility check can make it fail; the other answers are optional. On false the callers
// disconnect.
bool CActiveConnection::CompleteConnect(bool& progressiveFilling, bool& progressiveIDMatrix)
{
    if (IsDatabaseConnection()) {
        m_pDatabase->ClearChanged();
        FireConnected();
        return true;
    }
    std::string reply;
    std::size_t length = 0;
    CLensCompensation& lens = CLensCompensation::Instance();
    if (m_pInterface->SendAndWait(ctrl::kGetMorphMatrix, kTransferTimeoutMs, reply, length) &&
        reply.size() == kLensTableBytes) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(reply.data());
        // A table of the right size may still be refused; the identity then replaces it, so no
        // half-accepted correction stays in the shared instance.
        if (lens.SetTableNetworkOrder({bytes, reply.size()}) != 1)
            lens.CreateIdentity();
    } else {
        // A reply of at most one byte is passed over without a message, as is no reply; a longer
        // one of the wrong size is worth a line in the log. The connect goes on in both cases.
        if (reply.size() > 1)
            std::cerr << "lens table of " << reply.size() << " bytes ignored\n";
        ResetLensTable();
    }
    m_bConnected = true;
    std::string data;
    std::size_t dataLength = 0;
    // Empty category and name ask for the whole database. Both steps must succeed, as a partial
    // copy is of no use to the controls.
    if (!ExportFromController("", "", data, dataLength) || !RestoreExport(data, dataLength)) {
        m_bConnected = false;
        return false;
    }
    // Can be judged only now, since it looks at the content just restored. A refusal leaves
    // m_bConnected set for the caller's Disconnect.
    if (!CheckCompatibility(progressiveFilling, progressiveIDMatrix))
        return false;
    m_pInterface->Send(ctrl::kUseActVarLen, 2000);
    reply.clear();
    m_pInterface->SendAndWait(ctrl::kUseActVarLen, kAnswerTimeoutMs, reply, length);
    reply.clear();
    // The block is optional: without an answer, or with an empty one, the restored database stays
    // as it is and no variable list is built here.
    if (m_pInterface->SendAndWait(ctrl::kGetVRestore, 1000, reply, length) && !reply.empty()) {
        auto dynamics = std::make_unique<CTextString>(m_pDatabase.get());
        bool read = true;
        try {
            // The view is cut to the smaller of the reported length and the real size, so that the
            // reader can't run past the string.
            CIStream is(std::string_view(reply.data(), std::min(length, reply.size())));
            dynamics->Restore(is);
        } catch (const PPersistent::Exception& e) {
            // A damaged variable block is left out; the database's own one stays.
            std::cerr << "*** <Error> the controller's variable block was refused: " << e.what() << "\n";
            read = false;
        }
        // On success the database owns the object, so the unique_ptr must let go or it would be
        // deleted twice. If the insert is refused, the unique_ptr still owns and deletes it.
        if (read && m_pDatabase->InsertEntry(dynamics.get(), "Config", "Dynamics"))
            dynamics.release();
        // Built after the insert, so that the list is restored from a database that already holds
        // the controller's block.
        if (read)
            BuildVarList();
    }
    reply.clear();
    if (m_pInterface->SendAndWait(ctrl::kGetChangesId, kAnswerTimeoutMs, reply, length)) {
        long value = 0;
        // The reply repeats the command word, followed by the number; the word and then "42" give
        // 42. With another start or no number, m_iChangesId keeps its former value.
        if (reply.starts_with(ctrl::kGetChangesId)) {
            const std::size_t skip = ctrl::kGetChangesId.text.size();
            auto [p, ec] = std::from_chars(reply.data() + skip, reply.data() + reply.size(), value);
            if (ec == std::errc())
                m_iChangesId = value;
        }
    }
    // Comes after the restore and the insert, so that loading does not count as a change when the
    // controls hear of the connection.
    m_pDatabase->ClearChanged();
    FireConnected();
    return true;
}

// Replaces the content of the database with the controller's export. Both a refusal by Restore and
// an exception end in the same cleanup, so the caller sees either a full copy or an empty
// database, never a part.
bool CActiveConnection::RestoreExport(const std::string& data, std::size_t length)
{
    m_pDatabase->Clear(false);
    bool restored = false;
    std::string why;
    try {
        CIStream is(std::string_view(data.data(), std::min(length, data.size())));
        // Just the result 1 means success; for others the database holds the reason.
        restored = m_pDatabase->Restore(is) == 1;
        if (!restored)
            why = m_pDatabase->GetRestoreError();
    } catch (const PPersistent::Exception& e) {
        // A record reader refused what the controller sent (a damaged or cut export).
        why = std::string(e.what()) + " " + std::to_string(e.code);
    } catch (const std::bad_alloc&) {
        // A damaged export can ask for more memory than there is; this then fails the connect and
        // does not end the program.
        why = "out of memory";
    }
    if (!restored) {
        std::cerr << "*** <Error> the controller's database was refused: " << why << "\n";
        // Stored here, before the callers add their general text, because FailConnect keeps the
        // first one.
        FailConnect("the controller's database was refused: " + why);
        // Nothing of a failed copy stays: the database is emptied in place, since controls
        // and the font pool hold it.
        DeleteVarList();
        m_pDatabase->Clear(false);
        m_pDatabase->ClearChanged();
    }
    return restored;
}

// A database is refused only if the connection is set to a classic mode and the data uses the
// progressive counterpart. The flag tells the caller which one. Filling is tested first, so with
// both conflicts just progressiveFilling is set.
bool CActiveConnection::CheckCompatibility(bool& progressiveFilling, bool& progressiveIDMatrix)
{
    if (!m_pDatabase)
        return true;
    if (m_bClassicFilling && m_pDatabase->UsesProgressiveFilling()) {
        progressiveFilling = true;
        return false;
    }
    if (m_bClassicIDMatrix && m_pDatabase->UsesProgressiveIDMatrix()) {
        progressiveIDMatrix = true;
        return false;
    }
    return true;
}

// The lock covers the whole exchange. NotifyVariables takes the same lock, so a report arriving on
// another thread finds no list that is half built. The database must be set before Restore runs.
void CActiveConnection::BuildVarList()
{
    const auto lock = LockVarList();
    DeleteVarList();
    m_pVarList = std::make_unique<CWinVarList>();
    m_pVarList->SetDatabase(m_pDatabase.get());
    m_pDatabase->RegisterVarList(m_pVarList.get());
    m_pVarList->Restore();
}

// Ends whatever was open and empties the shared state, then hands over by type. The old connection
// is gone even if the new one fails or the type is unknown. Both flags start as false and are set
// just for a database refused by CheckCompatibility.
bool CActiveConnection::Connect(const std::string& type, const std::string& name, bool& progressiveFilling,
                                bool& progressiveIDMatrix)
{
    progressiveFilling = false;
    progressiveIDMatrix = false;
    if (m_bConnected)
        Disconnect();
    DropEndpoint();
    // The connect methods below use the database without a further test, so its absence has to end
    // here.
    if (!m_pDatabase)
        return false;
    m_pDatabase->Clear(true);
    // Must be empty before the attempt, or FailConnect would keep the reason of an earlier one.
    SetLastError("");
    DeleteVarList();
    m_type.clear();
    m_name.clear();
    if (type == "Ethernet")
        return ConnectEthernet(name);
    if (type == "COM")
        return ConnectSerial(name);
    if (type == "Database")
        return ConnectDatabaseFile(name, progressiveFilling, progressiveIDMatrix);
    if (type == "NewDatabase")
        return ConnectNewDatabase(name);
    if (type == "Template")
        return ConnectTemplate(name, progressiveFilling, progressiveIDMatrix);
    return false;
}

// Sends no init command and starts no keep-alive itself. The result of Open is not looked at;
// whether a controller is there shows when ConnectEndpoint asks for its database.
bool CActiveConnection::ConnectSerial(const std::string& name)
{
    auto serial = std::make_unique<CSerialInterface>(this, name, m_serialPorts, m_protocol);
    serial->SetKeySwitchCheck(m_bRestricted);
    serial->Open();  // a controller that is slow to answer is still taken
    return ConnectEndpoint(std::move(serial), name, "COM");
}

// Takes ownership of the endpoint and does its own cleanup of the previous connection. A null
// endpoint is refused before that, which leaves the current connection as it is.
bool CActiveConnection::ConnectEndpoint(std::unique_ptr<PPCInterface> endpoint, const std::string& name,
                                        const std::string& type)
{
    if (!endpoint)
        return false;
    if (m_bConnected)
        Disconnect();
    DropEndpoint();
    m_pInterface = std::move(endpoint);
    m_pDatabase->Clear(true);
    DeleteVarList();
    m_name = name;
    m_type = type;
    m_bConnected = true;  // the commands below go out through the endpoint
    bool progressiveFilling = false, progressiveIDMatrix = false;
    if (!CompleteConnect(progressiveFilling, progressiveIDMatrix)) {
        Disconnect();
        m_type.clear();
        return FailConnect("the database of the controller on " + name + " could not be read");
    }
    return true;
}

bool CActiveConnection::ConnectDatabaseFile(const std::string& path, bool& progressiveFilling,
                                            bool& progressiveIDMatrix)
{
    // No controller, so there is no period to keep.
    m_iKeepAlivePeriod = 0;
    const std::string folder = CDBFile::FolderOf(path);
    std::string bytes;
    // The bytes are read merely to turn away a missing, unreadable or empty file before the
    // database is touched; ReadDatabase then works from the path.
    if (folder.empty() || !CDBFile::ReadFile(path.c_str(), bytes) || bytes.empty())
        return false;
    // The database reads its own files from the file's folder; the process's current
    // directory stays as it is.
    std::string error;
    if (!CDBFile::ReadDatabase(*m_pDatabase, path, &error)) {
        SetLastError(error);
        m_pDatabase->Clear(false);
        return false;
    }
    m_offlineDBPath = folder;
    m_pDatabase->SetFontPool(GetFontPool(true));
    // A database without any font is refused and emptied again.
    const CDbMap* fonts = m_pDatabase->GetCategory("Font");
    if (!fonts || fonts->IsEmpty()) {
        m_pDatabase->Clear(false);
        return false;
    }
    m_pDatabase->PrepareOrders();
    // Checked here because CompleteConnect returns for a database file before it reaches its own
    // check.
    if (!CheckCompatibility(progressiveFilling, progressiveIDMatrix)) {
        Disconnect();
        return false;
    }
    BuildVarList();
    m_name = path;
    m_type = "Database";
    if (!CompleteConnect(progressiveFilling, progressiveIDMatrix)) {
        Disconnect();
        return false;
    }
    return true;
}

// Writes a new database file with the built-in content (through a temporary file,
// so a failure leaves no half-written file). A path without a folder is refused
// before anything is written: the process's current directory is never a target.
bool CActiveConnection::CreateDatabaseFile(const std::string& path)
{
    if (CDBFile::FolderOf(path).empty()) {
        SetLastError("The database file needs a folder: " + path);
        return false;
    }
    std::string error;
    // The new content is built in the connection's own database, so what that held is lost. On
    // success it stays filled, and ConnectNewDatabase goes on with it without reading the file
    // back.
    m_pDatabase->Clear(false);
    if (!qx::FillDefaultDatabase(*m_pDatabase, &error) || !CDBFile::WriteDatabase(*m_pDatabase, path, false, &error)) {
        // The error text may have been left empty, so a message with the path stands in for it.
        SetLastError(error.empty() ? "The database file could not be written: " + path : error);
        m_pDatabase->Clear(false);
        return false;
    }
    return true;
}

bool CActiveConnection::ConnectNewDatabase(const std::string& path)
{
    m_iKeepAlivePeriod = 0;
    if (!CreateDatabaseFile(path))
        return false;
    m_offlineDBPath = CDBFile::FolderOf(path);
    m_pDatabase->SetFontPool(GetFontPool(true));
    m_pDatabase->PrepareOrders();
    BuildVarList();
    m_name = path;
    m_type = "Database";
    bool progressiveFilling = false, progressiveIDMatrix = false;
    if (!CompleteConnect(progressiveFilling, progressiveIDMatrix)) {
        Disconnect();
        return false;
    }
    return true;
}

bool CActiveConnection::ConnectTemplate(const std::string& path, bool& progressiveFilling, bool& progressiveIDMatrix)
{
    std::error_code ec;
    // With the error code argument a failed lookup does not throw but returns false, and the path
    // is then treated as missing.
    if (!std::filesystem::exists(path, ec)) {
        if (!CreateDatabaseFile(path))
            return false;
        m_pDatabase->Clear(true);  // read back below like any database file
    }
    return ConnectDatabaseFile(path, progressiveFilling, progressiveIDMatrix);
}
