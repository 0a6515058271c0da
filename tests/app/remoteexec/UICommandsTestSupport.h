#pragma once
// The user interface's executor with recording fakes for what it reaches (database,
// database client, controller link, windows), fake panels as window targets on the
// offscreen user-interface thread, and the remote server in process. The test thread is
// the user-interface thread: it serves the server thread's hand-overs while a client
// thread waits for its reply. Every wait is bounded.
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/AppServices.h"
#include "app/shell/ControlHost.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "uikit/MessageHub.h"
#include "tests/app/remote/RemoteTestSupport.h"

namespace qx::test {

// Replies the tests expect.
inline const std::string kAck = "0000000005:ACK:";
inline const std::string kError1 = "0000000009:Error:1:";
inline const std::string kError2 = "0000000009:Error:2:";
inline const std::string kError3 = "0000000009:Error:3:";
inline const std::string kServiceMode = "0000000010:Error:59:";

// Counts the calls made off the user-interface thread (there should be none).
struct ThreadCheck {
    std::atomic<int> offUiThread{0};
    void Note()
    {
        if (!qx::ui::MessageHub::IsUiThread())
            ++offUiThread;
    }
};

// The controller link: connected or not, scripted answers by request prefix.
class FakeConnectionControl : public qx::shell::CActiveConnectionControl {
public:
    explicit FakeConnectionControl(ThreadCheck& check) : m_check(check) {}
    bool IsConnectedToLaser() override
    {
        m_check.Note();
        return connected;
    }
    bool SendAndWaitForAnswer(std::string_view command, std::string& answer) override
    {
        m_check.Note();
        std::lock_guard<std::mutex> lock(mutex);
        requests.emplace_back(command);
        const std::string key(command.substr(0, command.find(':') + 1));
        const auto found = answers.find(key);
        if (found == answers.end())
            return false;
        answer = found->second;
        return true;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    bool connected = true;
    std::mutex mutex;
    std::map<std::string, std::string> answers;  // "GetCustomTime:" -> its answer
    std::vector<std::string> requests;

private:
    ThreadCheck& m_check;
};

// The executor's own set of services, made before the executor that is handed it.
struct OwnServices {
    qx::shell::AppServiceSet ownServices;
};

class FakeUICommands : private OwnServices, public CQuorvantixUICommands {
public:
    // On its own fresh services, or on those given (a test of the real database client).
    explicit FakeUICommands(const qx::shell::AppServices* services = nullptr)
        : CQuorvantixUICommands(services ? *services : ownServices.Get()), control(check)
    {
    }

    ThreadCheck check;
    FakeConnectionControl control;
    std::atomic<CPerDatabase*> database{nullptr};
    bool hasControl = true;
    bool online = false;
    std::string actualJob;
    // The operator page the executor asks for its shown job; none by default.
    qx::shell::IOperatorPanel* operatorPage = nullptr;
    bool laserOperable = false;
    bool startAllowed = true;
    bool laserPreview = false;
    int previewSource = 0;
    QWidget* mainWindow = nullptr;
    qx::platform::SyncEvent gate{qx::platform::SyncEvent::Mode::AutoReset, true};
    CQxConfig* config = nullptr;
    // Replaces the parameter-set services when set.
    qx::remote::IParameterSetServices* setServices = nullptr;

    using CQuorvantixUICommands::IsActualJob;
    qx::remote::IParameterSetServices& GetSetServicesForTest() { return CQuorvantixUICommands::GetSetServices(); }

protected:
    CPerDatabase* GetDatabase() override
    {
        check.Note();
        return database.load();
    }
    bool IsDatabaseOnline() override
    {
        check.Note();
        return online;
    }
    std::string GetActualJobName() override
    {
        check.Note();
        return actualJob;
    }
    qx::shell::CActiveConnectionControl* GetConnectionControl() override
    {
        check.Note();
        return hasControl ? &control : nullptr;
    }
    bool IsLaserOperable() override
    {
        check.Note();
        return laserOperable;
    }
    qx::shell::IOperatorPanel* GetOperatorPanel() override { return operatorPage; }
    bool IsEthernetStartAllowed() override
    {
        check.Note();
        return startAllowed;
    }
    bool HasLaserPreview() override { return laserPreview; }
    int GetPreviewSource() override { return previewSource; }
    QWidget* GetMainWindow() override
    {
        check.Note();
        return mainWindow;
    }
    qx::platform::SyncEvent* GetDirectMarkingGate() override { return &gate; }
    CQxConfig* GetConfig() override { return config ? config : CQuorvantixUICommands::GetConfig(); }
    qx::remote::IParameterSetServices& GetSetServices() override
    {
        return setServices ? *setServices : CQuorvantixUICommands::GetSetServices();
    }
};

// A window target that notes its messages (on the user-interface thread) and answers
// from a table (0 for others).
class FakeTarget {
public:
    FakeTarget(ThreadCheck& check, std::string name) : m_check(check), m_name(std::move(name))
    {
        id = qx::ui::MessageHub::Instance().Register([this](unsigned msg, std::uintptr_t wParam, std::intptr_t) {
            m_check.Note();
            std::lock_guard<std::mutex> lock(m_mutex);
            log.push_back(std::to_string(msg) + "(" + std::to_string(wParam) + ")");
            if (onMessage)
                onMessage(msg);
            const auto found = answers.find(msg);
            return found != answers.end() ? found->second : std::intptr_t{0};
        });
    }
    ~FakeTarget() { Unregister(); }
    void Unregister()
    {
        if (id)
            qx::ui::MessageHub::Instance().Unregister(id);
        id = 0;
    }
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return log;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        log.clear();
    }

    qx::ui::TargetId id = 0;
    std::map<unsigned, std::intptr_t> answers;
    std::function<void(unsigned msg)> onMessage;
    std::vector<std::string> log;

private:
    ThreadCheck& m_check;
    std::string m_name;
    std::mutex m_mutex;
};

// The server with the fake executor and its handlers; panels and the main window as
// targets; requests asked from a client thread while this thread serves.
class UICommandsServer : public ::testing::Test {
public:
    UICommandsServer() = default;
    // The executor on the services given instead of its own.
    explicit UICommandsServer(const qx::shell::AppServices& services) : executor(&services) {}

    void SetUp() override;
    void TearDown() override;

    // Starts the server (after the settings were adjusted) and opens a client that passed
    // the handshake, unless told not to.
    void Start(const std::function<void(qx::remote::RemoteSettings&)>& adjust = {}, bool openClient = true);
    // One request of the client; its reply, or "" when none came within the limit. This
    // thread serves meanwhile. The limit is a liveness bound: a reply takes milliseconds, but
    // one missed under load would shift every later reply onto the wrong request.
    static constexpr std::chrono::milliseconds kReplyLimit{60000};
    std::string Ask(const std::string& body, std::chrono::milliseconds limit = kReplyLimit);
    std::string Ask(RawClient& client, const std::string& body, std::chrono::milliseconds limit = kReplyLimit);
    // Serves hand-overs until done is set or the limit passes; true when set.
    static bool Serve(qx::platform::SyncEvent& done, std::chrono::milliseconds limit);

    FakeUICommands executor;
    FakeTarget mainDlg{executor.check, "main"};
    FakeTarget operatorPanel{executor.check, "operator"};
    FakeTarget configPanel{executor.check, "config"};
    CPerDatabase db;
    CQxConfig config;  // defaults: no service mode
    std::unique_ptr<QWidget> window;
    int basePort = 0;
    qx::platform::SyncEvent start{qx::platform::SyncEvent::Mode::ManualReset};
    // The clients' list the sessions join; it outlives the server.
    CXmlQxConnectionList clients;
    RemoteControlServerThread server;
    std::unique_ptr<RawClient> client;
};

}  // namespace qx::test
