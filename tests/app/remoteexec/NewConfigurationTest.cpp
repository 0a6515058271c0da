// A product configuration made by the remote command through the executor's own services:
// the real database client on a database file makes it on both sides, and every value a
// client reads of each configuration when it connects is answered, the triggers as codes.
#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>

#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CProductConf.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"
#include "tests/app/shell/FixtureServices.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

// The executor's server and its client as a helper of a database-client fixture.
// The executor is handed the test's services over the client the fixture binds.
class ExecutorServer final : public UICommandsServer {
public:
    explicit ExecutorServer(const qx::shell::AppServices& services) : UICommandsServer(services) {}
    void TestBody() override {}
};

class NewConfiguration : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        own = std::make_unique<FixtureServices>(Client(), hooks->uiHooks);
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt")));
        OpenFile();
        BindFileSide();
        // After the fixture made the client the executor is handed.
        m_server = std::make_unique<ExecutorServer>(own->Get());
        ExecutorServer& server = *m_server;
        server.SetUp();
        RegisterParameterLayoutCommands();
        // No stand-in services: the operations reach the database client.
        server.executor.database = &local;
        server.Start();
    }
    void TearDown() override
    {
        if (m_server)
            m_server->TearDown();
        m_server.reset();
        own.reset();
        ClientFixture::TearDown();
    }
    // The value of a "ProductConfigurationValue" reply; "<reply>" for any other reply.
    std::string Value(const std::string& configuration, const std::string& keyword)
    {
        const std::string reply = m_server->Ask(":GetProductConfigurationValue:" + configuration + ":" + keyword + ":");
        const std::string head = ":ProductConfigurationValue:";
        if (reply.size() < 10 + head.size() + 1 || reply.compare(10, head.size(), head) != 0 || reply.back() != ':')
            return "<" + reply + ">";
        return reply.substr(10 + head.size(), reply.size() - 11 - head.size());
    }

    std::unique_ptr<FixtureServices> own;
    std::unique_ptr<ExecutorServer> m_server;
};

TEST_F(NewConfiguration, AnswersEveryValueAClientReadsWhenItConnects)
{
    ASSERT_EQ(m_server->Ask(":CreateProductConfiguration:N1:"), kAck);
    ASSERT_NE(dynamic_cast<CProductConf*>(local.GetEntry("Product", "N1")), nullptr);

    // Start automatic, no follow and no stop trigger: codes every client knows.
    const struct {
        const char* keyword;
        const char* code;
        const char* attributes[3];
    } triggers[] = {
        {"StartTrigger", "1", {"AMode", "AInputChn", "ASlope"}},
        {"ConsTrigger", "0", {"BMode", "BInputChn", "BSlope"}},
        {"StopTrigger", "0", {"SMode", "SInputChn", "SSlope"}},
    };
    for (const auto& t : triggers) {
        SCOPED_TRACE(t.keyword);
        EXPECT_EQ(Value("N1", t.keyword), t.code);
        // The file's record holds the same settings as the program's copy.
        for (const char* attribute : t.attributes) {
            std::string value;
            ASSERT_TRUE(dynamic_cast<CProductConf*>(local.GetEntry("Product", "N1"))->GetAttribute(attribute, value));
            EXPECT_EQ(ServerProperty(*fileControl, "Product", "N1", attribute), value) << attribute;
        }
    }
    // A client's connect reads these of every configuration as decimal numbers; one that is
    // not answered fails the connect.
    for (const char* keyword : {"StartDelay", "LockDelay", "StopDelay", "StartDist", "LockDist", "StopDist", "Mode",
                                "Angle", "Speed", "MarksU", "DistU", "Rotation"}) {
        const std::string value = Value("N1", keyword);
        double number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        EXPECT_TRUE(ec == std::errc() && end == value.data() + value.size() && !value.empty())
            << keyword << ": " << value;
    }
}

}  // namespace
}  // namespace qx::test
