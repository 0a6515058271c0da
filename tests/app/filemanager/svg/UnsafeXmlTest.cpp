// Files from anywhere: entities must not read local files or reach the network, and
// entity expansion must not run away.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "app/filemanager/svg/CSVGImporter.h"
#include "tests/app/filemanager/svg/SvgTestSupport.h"

namespace qx::test {
namespace {

// A TCP listener on 127.0.0.1 that tells whether anyone connected.
class Listener {
public:
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back. When a step fails, m_port stays 0, which the test checks before it uses the
    // port.
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: the calls short-circuit, and the port is only known once bind has
        // succeeded.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }
    bool WasContacted() const
    {
        pollfd p{m_fd, POLLIN, 0};
        // A listening socket becomes readable as soon as a connection is queued, so no accept is
        // needed. The 100 ms leave room for a connection that is still arriving.
        return ::poll(&p, 1, 100) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(UnsafeXmlTest, ExternalEntitiesReadNoFileAndReachNoNetwork)
{
    TempDir dir;
    const std::string secret = dir.file("secret.txt");
    WriteAll(secret, "SECRET-4711");
    Listener listener;
    ASSERT_NE(listener.Port(), 0);
    // The general entity is read only where a document refers to it, but %remote; is referenced
    // inside the DTD itself, so a parser that follows it would connect before it reaches the root
    // element.
    const std::string doctype =
        "<!DOCTYPE svg [\n"
        "  <!ENTITY secret SYSTEM \"file://" +
        secret +
        "\">\n"
        "  <!ENTITY % remote SYSTEM \"http://127.0.0.1:" +
        std::to_string(listener.Port()) +
        "/x.dtd\">\n"
        "  %remote;\n"
        "]>\n";
    // The same entity in element text, in attribute values and loose between the shapes of a
    // group, as a parser may treat each place differently.
    const std::string files[] = {
        doctype + "<svg><text x=\"1\" y=\"1\">&secret;</text><circle r=\"1\"/></svg>",
        doctype + "<svg><circle r=\"1\" id=\"&secret;\"/><text style=\"&secret;\">a</text></svg>",
        doctype + "<svg><g>&secret;<path d=\"M0 0 L1 1\"/></g></svg>",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        CapturedErrors errors;
        RecordingLang lang;
        // Both import targets read the same file, and they must agree on the outcome, whether that
        // is success or refusal.
        const ImportOutcome text = ImportSvg(file, lang);
        EXPECT_EQ(lang.GetOutput().find("SECRET"), std::string::npos);
        RecordingLogo logo;
        const ImportOutcome vector = ImportSvg(file, logo);
        EXPECT_EQ(text.result, vector.result);
        EXPECT_EQ(errors.text.find("SECRET"), std::string::npos);
    }
    // One check after the loop covers all the files, since nobody accepts the connections and the
    // listener stays open until the test ends.
    EXPECT_FALSE(listener.WasContacted());
}

std::string BillionLaughs()
{
    // Each level refers ten times to the one below: e0 holds 5 words, e1 50, e2 500, and e12 5 *
    // 10^12. The file itself stays tiny, so only expansion can cost time or memory.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n  <!ENTITY e0 \"lol lol lol lol lol\">\n";
    for (int i = 1; i <= 12; ++i) {
        text += "  <!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            text += "&e" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n<svg><text x=\"1\" y=\"1\">&e12;</text><circle r=\"1\" id=\"&e12;\"/></svg>\n";
}

std::size_t VirtualBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line looks like "VmSize:   12345 kB": stoull skips the blanks after the 7 characters
        // and stops at the unit, and the factor 1024 turns kB into bytes.
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

TEST(UnsafeXmlTest, EntityExpansionEndsQuicklyInLittleMemory)
{
    TempDir dir;
    const std::string path = dir.file("laughs.svg");
    WriteAll(path, BillionLaughs());
    const auto start = std::chrono::steady_clock::now();
    // In a process of its own, allowed 50 MB more than it has.
    const auto importInLimits = [&path] {
        // The limit counts address space already in use, so the allowance is added to the current
        // size. SIGALRM ends an import that is still running after 10 seconds, which then fails
        // the check for a normal exit.
        const rlimit limit{VirtualBytes() + 50u * 1024 * 1024, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &limit);
        ::alarm(10);
        RecordingLang lang;
        int error = 0;
        CSVGImporter importer(path);
        importer.Import(lang, error);
        RecordingLogo logo;
        importer.Import(logo, error);
        // The exit code is the child's only verdict: 0 when no expanded word reached the template
        // text, otherwise 1.
        std::_Exit(lang.GetOutput().find("lol") == std::string::npos ? 0 : 1);
    };
    // The statement runs in the death test's child process, so the memory limit and the alarm
    // never apply to the test program itself.
    EXPECT_EXIT(importInLimits(), ::testing::ExitedWithCode(0), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace qx::test
