#pragma once
#include <string>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/CQuorvantixAccess.h"
#include "tests/client/StateHome.h"
#include "tests/support/FakeRemoteServer.h"

namespace qx::client::test {

// An automation object and the scripted server it talks to; logs in a temporary state folder.
struct ApiSession {
    StateHome state;
    qx::test::FakeRemoteServer server;
    CQuorvantix q;
    std::vector<std::string> notices;

    ApiSession() {
        q.setNoticeSink([this](const std::string& text) { notices.push_back(text); });
    }
    CEngine& Engine() { return CQuorvantixAccess::Engine(q); }
    std::array<DBType, 3>& Databases() { return CQuorvantixAccess::Databases(q); }
    // Starts the script and opens the connection without handshake.
    void Open() {
        server.Start();
        ASSERT_EQ(q.ConnectXML("TCP", "127.0.0.1", server.PortText()), 1);
    }
    // The bodies of the requests the server saw (frames without their nine digits).
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const std::string& frame : server.Requests()) bodies.push_back(frame.size() > 9 ? frame.substr(9) : frame);
        return bodies;
    }
    // The five name requests of a reload of `database`, each answered with `reply(type)`;
    // by default no objects.
    void ExpectNames(const std::string& database, const std::vector<std::string>& replies = {}) {
        const char* types[] = {"template", "font", "logo", "parameter", "configuration"};
        for (std::size_t i = 0; i < 5; ++i) {
            server.ExpectBody(":GetObjectNames:" + database + ":" + types[i] + ":");
            server.Reply(i < replies.size() ? replies[i] : ":SendObjectNames:0::");
        }
    }
    void ExpectScriptDone() {
        EXPECT_TRUE(server.WaitDone(std::chrono::milliseconds(5000)));
        for (const std::string& failure : server.Failures()) ADD_FAILURE() << failure;
    }
};

}  // namespace qx::client::test
