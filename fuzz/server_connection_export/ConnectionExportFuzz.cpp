// Arbitrary bytes as the controller's database export, through the connection's completion
// path with a controller scripted in process: the connect succeeds with what was read, or
// fails with the local database empty and no Connected event; it never aborts the host.
#include "core/orders/OrderClasses.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/PConnectionOwner.h"
#include "server/controller/PConnectionEvents.h"
#include "server/controller/PPCInterface.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace {

// Answers the commands of a connect; "TExport:" with the input.
class ScriptedController : public PPCInterface {
public:
    ScriptedController(PConnectionEvents* connection, std::string_view exported)
        : PPCInterface(connection, "fuzz", 2233), m_export(exported)
    {
        SetLog([](const std::string&) {});
    }
    void Close() override
    {
        if (m_bOpen && Connection())
            Connection()->OnLinkLost();
        m_bOpen = false;
    }
    bool IsOpen() override { return m_bOpen; }
    bool Open() override { return m_bOpen = true; }
    bool Send(std::string_view, int) override { return m_bOpen; }
    bool SendAndWait(std::string_view text, int, std::string& reply, std::size_t& length) override
    {
        reply.clear();
        if (!m_bOpen)
            return false;
        if (text == "TExport:")
            reply = m_export;
        else if (text == "GetMorphMatrix:")
            reply = "0";
        else if (text == "UseActVarLen:" || text == "Alive:")
            reply = "1";
        else if (text == "GetChangesID:")
            reply = "GetChangesID:7";
        else
            return false;
        length = reply.size();
        return true;
    }
    bool TransferBlock(const char*, std::size_t, bool, int, bool) override { return false; }

private:
    std::string m_export;
    bool m_bOpen = true;
};

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

class CountingOwner : public PConnectionOwner {
public:
    void Fire_Connected() override { ++connected; }
    void Fire_Disconnected() override {}
    int connected = 0;
};

// No category holds an entry.
bool Empty(const CPerDatabase& database)
{
    const CDbMap* root = database.GetRoot();
    if (!root)
        return true;
    for (const std::string& category : root->GetKeys()) {
        const CDbMap* map = database.GetCategory(category);
        if (map && !map->IsEmpty())
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each refused export leaves a line on stderr; the fuzzer's own reports stay.
    static NullBuffer quiet;
    std::cerr.rdbuf(&quiet);
    qx::RegisterTemplateTextClasses();
    qx::RegisterOrderClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CountingOwner owner;
    CActiveConnection connection(&owner);
    const std::string_view exported(reinterpret_cast<const char*>(data), size);
    const bool connected =
        connection.ConnectEndpoint(std::make_unique<ScriptedController>(&connection, exported), "fuzz", "COM");
    if (connected != (owner.connected == 1) || connected != connection.IsConnected())
        std::abort();
    if (!connected && !Empty(*connection.GetDatabase()))
        std::abort();
    connection.Disconnect();
    return 0;
}
