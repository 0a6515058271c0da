// A remote client changes a template through the data tree as the "XML" command carries it:
// a barcode's module width a code cannot take is refused with the code of a value out of
// range, and the template stays as it was.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

using namespace std::chrono_literals;

// A client of the remote protocol on a plain socket: requests with their nine-digit length,
// replies with their ten-digit one.
class RawClient {
public:
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connect(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // The request's reply body, "" when none came within the limit.
    std::string Ask(const std::string& body, std::chrono::milliseconds limit = 20s)
    {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%.9d", static_cast<int>(body.size()));
        const std::string request = prefix + body;
        if (::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return {};
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got.size() < 10 || got.size() < 10 + std::stoul(got.substr(0, 10))) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd entry{m_fd, POLLIN, 0};
            if (left <= 0ms || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {};
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got.substr(10);
    }

private:
    int m_fd = -1;
};

std::string ControllerText(Rig& rig)
{
    std::string text;
    rig.WithController([&](qx::sim::SimController& sim) { text = Rig::TemplateText(sim.Database(), kJob); });
    return text;
}

// The marking line with the job's template an EAN-13.
void FillWithCode(CPerDatabase& database)
{
    FillMarkingLine(database);
    static const std::string kCode = "BC(uid=\"c1\",EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"123456789012\"\n";
    EXPECT_EQ(database.EraseEntry("Template", kJob), 1);
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, kCode.c_str(), int(kCode.size())), "Template", kJob));
}

TEST(RemoteValues, AModuleWidthACodeCannotTakeIsRefusedAndTheTemplateStays)
{
    Rig::Options options;
    options.fillController = FillWithCode;
    Rig rig("remote-module-width", options);
    ASSERT_TRUE(rig.Start());
    const std::string before = ControllerText(rig);
    ASSERT_NE(before.find("EAN13,0.33"), std::string::npos) << before;
    const std::string widths[] = {"100", "30.5"};
    std::string replies[std::size(widths)];
    std::atomic<bool> done = false;
    std::thread client([&] {
        RawClient raw;
        if (raw.Connect(rig.RemotePort()) && raw.Ask(":Version:3:") == ":ACK:")
            for (std::size_t i = 0; i < std::size(widths); ++i)
                replies[i] = raw.Ask(
                    ":XML:<Commands><Command Action=\"modify\" Location='/Root/Databases/Database/Templates/"
                    "Template[attribute::Name=\"" + std::string(kJob) + "\"]/GraphObjectPool/GraphObject/Barcode/"
                    "ModuleWidth'><ModuleWidth>" + widths[i] + "</ModuleWidth></Command></Commands>:");
        done = true;
    });
    rig.WaitUntil([&] { return done.load(); }, "the client's commands", 60s);
    client.join();
    for (std::size_t i = 0; i < std::size(widths); ++i) {
        SCOPED_TRACE(widths[i]);
        EXPECT_NE(replies[i].find("Result=\"40010\""), std::string::npos) << replies[i];
    }
    rig.Settle();
    EXPECT_EQ(ControllerText(rig), before) << "the refused width reached the template";
}

}  // namespace
}  // namespace qx::workflow
