#pragma once
// The program's world for its tests: temporary program, configuration, data and runtime
// folders, a database file used before (opened at start-up), the remote endpoint on a free
// port of 127.0.0.1, and remote exchanges made from a worker while the test's (the user
// interface's) thread serves. Every wait is bounded.
#include <QApplication>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/program/CQuorvantixUIApp.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "platform/net/CBlockedSocket.h"
#include "platform/sys/SyncEvent.h"
#include "uikit/MessageHub.h"
#include "server/connection/DefaultDatabase.h"
#include "tests/app/remote/RemoteTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// The first-run password files start.sh writes (no password given), protection off or on.
inline constexpr const char* kAccessOff = "QXSEC 2\nOFF\n";
inline constexpr const char* kAccessOn = "QXSEC 2\nON\n";

// Temporary program folder, configuration, data and runtime folders.
class ProgramWorld {
public:
    // fill adds to the database file's built-in content.
    explicit ProgramWorld(const std::function<void(CPerDatabase&)>& fill = {})
    {
        env.Set("XDG_CONFIG_HOME", dir.file("config"));
        env.Set("XDG_DATA_HOME", dir.file("data"));
        std::filesystem::create_directories(ConfigFolder() + "/Quorvantix 10.9");
        std::filesystem::create_directories(dir.file("program"));
        WriteAll(ConfigFolder() + "/Quorvantix.sec", kAccessOff);
        port = FreePort();
        // A program used before: its last database file is opened at start-up (a first
        // start would ask for one).
        std::filesystem::create_directories(dir.file("db"));
        CPerDatabase database;
        qx::FillDefaultDatabase(database);
        // The defaults file's names stand: the database stores none and holds "P9", the
        // parameter set the start-up test's defaults file names.
        database.EraseEntry("Defaults", nullptr);
        database.RenameEntry("PSet", "Paper", "P9");
        if (fill)
            fill(database);
        CDBFile::WriteDatabase(database, DatabaseFile(), false);
        WriteProfile("[RemoteControl]\nBasePort=" + std::to_string(port) + "\n");
    }
    std::string DatabaseFile() const { return dir.file("db") + "/line.gz"; }
    std::string ConfigFolder() const { return dir.file("config") + "/quorvantix"; }
    std::string ProfilePath() const { return ConfigFolder() + "/Quorvantix 10.9/Quorvantix.ini"; }
    std::string ProgramFile(const std::string& name) const { return dir.file("program") + "/" + name; }
    void WriteProfile(const std::string& text)
    {
        WriteAll(ProfilePath(), text + "\n[LastRecentFiles]\nFileLeft1=" + DatabaseFile() +
                                    "\n[LastSelection]\nConnectionLeft=" + DatabaseFile() + "\n");
    }
    CQuorvantixUIApp::Options Options(std::vector<std::string> arguments = {}) const
    {
        CQuorvantixUIApp::Options options;
        options.programFolder = dir.file("program");
        options.arguments = std::move(arguments);
        options.batchLimit = std::chrono::seconds(1);
        return options;
    }
    TempDir dir;
    ScopedEnv env;
    int port = 0;
};

// How long a reply of the running program is waited for: a liveness bound (replies take
// milliseconds; a sanitizer build on a loaded machine takes seconds), which a reply ends.
inline constexpr std::chrono::seconds kReplyPatience{60};

// Exchanges one framed message with the remote endpoint; the answer, or "" on failure.
inline std::string AskRemote(int port, const std::string& request,
                             std::chrono::milliseconds patience = kReplyPatience)
{
    // The server thread may still be on its way to listening.
    CBlockedSocket socket;
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!socket.Connect("127.0.0.1", port)) {
        if (std::chrono::steady_clock::now() >= until)
            return "";
        socket = CBlockedSocket();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    socket.SendAll(request.data(), static_cast<int>(request.size()), 1);
    std::string answer;
    char buffer[64];
    const auto deadline = std::chrono::steady_clock::now() + kReplyPatience;
    while (answer.size() < 15 && std::chrono::steady_clock::now() < deadline) {
        const int got = socket.Receive(buffer, sizeof buffer, 1);
        if (got > 0)
            answer.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0)
            break;
    }
    return answer;
}

// The same from a worker while this (the user-interface) thread serves.
inline std::string AskRemoteServing(int port, const std::string& request)
{
    std::string answer;
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread client([&] {
        answer = AskRemote(port, request);
        done.Set();
    });
    qx::ui::MessageHub::Instance().WaitServing(done, 2 * kReplyPatience);
    client.join();
    return answer;
}

// Runs work on a worker while this (the user-interface) thread serves the hand-overs and
// events, as the event loop does, until the work ends.
inline void RunServing(const std::function<void()>& work)
{
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread worker([&] {
        work();
        done.Set();
    });
    while (!done.IsSet()) {
        qx::ui::MessageHub::Instance().WaitServing(done, std::chrono::milliseconds(5));
        QApplication::processEvents();
    }
    worker.join();
}

// One remote session from a worker: the handshake, then the requests in order.
inline std::vector<std::string> RemoteSessionServing(int port, const std::vector<std::string>& bodies)
{
    std::vector<std::string> replies;
    RunServing([&] {
        RawClient raw;
        if (raw.Connect(port) && raw.Request(":Version:3:") &&
            raw.ReadTelegram(kReplyPatience) == "0000000005:ACK:")
            for (const std::string& body : bodies)
                replies.push_back(raw.Request(body) ? raw.ReadTelegram(kReplyPatience) : "");
    });
    return replies;
}

// One client's session kept open over several exchanges (the server serves one client at a
// time, and a session's end is handed to the main window first).
class RemoteSession {
public:
    explicit RemoteSession(int port) : m_port(port) {}
    // The replies to the requests in order ("" for one that got none); the handshake first
    // when the session is not open yet.
    std::vector<std::string> Ask(const std::vector<std::string>& bodies)
    {
        std::vector<std::string> replies;
        RunServing([&] {
            if (!m_open)
                m_open = m_raw.Connect(m_port) && m_raw.Request(":Version:3:") &&
                         m_raw.ReadTelegram(kReplyPatience) == "0000000005:ACK:";
            if (m_open)
                for (const std::string& body : bodies)
                    replies.push_back(m_raw.Request(body) ? m_raw.ReadTelegram(kReplyPatience) : "");
        });
        return replies;
    }

private:
    int m_port;
    RawClient m_raw;
    bool m_open = false;
};

}  // namespace qx::test
