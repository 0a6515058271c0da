/*
 * Plays the host against a controller simulator that runs in the same process, over two raw TCP
 * connections, and sets that simulator up with a small known database. A test calls StartSim
 * first, which builds a fresh root folder and starts the simulator, then OpenHost, which connects
 * both sockets and takes the first event. After that, commands go out and replies come back as
 * length-prefixed frames on one socket, while events arrive on the other. Read problems come back
 * as short or bracketed text instead of exceptions, so a failed comparison shows what arrived.
 * TearDown stops the simulator before its folder goes.
 */
#include "tests/ctrlsim/SimTestKit.h"

#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimText.h"
#include "tests/support/TestFonts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qx::test {

namespace {

bool WaitReadable(int fd, std::chrono::milliseconds timeout)
{
    // poll also reports a hang-up or a socket error as ready, so the recv that follows returns 0
    // or less and ends the caller's loop. A descriptor of -1 is ignored by poll and simply times
    // out.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

}  // namespace

RawSocket::~RawSocket() { Close(); }

void RawSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 stored, a second Close, such as the destructor's, does nothing. The buffer goes too,
    // so a reconnected socket cannot return bytes of the old connection.
    m_fd = -1;
    m_buffer.clear();
}

bool RawSocket::Connect(const std::string& address, int port)
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Each Send leaves at once, so the pieces a test writes are the pieces the simulator reads.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // A failed socket call shows up only here; the calls in between just fail on the bad
    // descriptor.
    return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool RawSocket::Send(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
        // closed into a false result, where SIGPIPE would end the whole test program.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawSocket::ReadFor(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
{
    std::string out;
    // Bytes left over by WaitClosed come first, in the order they arrived.
    out.swap(m_buffer);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end && WaitReadable(m_fd, quiet)) {
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::string RawSocket::ReadExactly(std::size_t n, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_buffer.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The remaining time is worked out anew for each chunk, so a peer that trickles bytes
        // cannot stretch the time-out. Zero or less must stop here, because poll takes a negative
        // time-out as waiting without end.
        if (left.count() <= 0 || !WaitReadable(m_fd, left))
            break;
        char buffer[65536];
        // Asks for no more than is still missing, so bytes of the next frame stay in the kernel.
        // The subtraction cannot wrap, as the loop runs only while the buffer is shorter than n.
        const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, n - m_buffer.size()), 0);
        if (got <= 0)
            break;
        m_buffer.append(buffer, static_cast<std::size_t>(got));
    }
    std::string out = m_buffer.substr(0, n);
    m_buffer.erase(0, out.size());
    return out;
}

// Reads the length byte by byte up to the colon, then the message: "5:abcd" gives n = 5 and reads
// 4 bytes, and "1:" is an empty message. The time-out applies to each length byte and again to the
// message, and a message cut short is returned as far as it came.
std::string RawSocket::ReadFrame(std::chrono::milliseconds timeout)
{
    std::string length;
    for (;;) {
        const std::string c = ReadExactly(1, timeout);
        if (c.empty())
            return "<none>";
        if (c == ":")
            break;
        length += c;
        if (length.size() > 20)
            return "<bad length " + length + ">";
    }
    const auto n = sim::ReadUnsigned(length);
    // A length of 0 would make n - 1 negative and, after the cast, an enormous size.
    if (!n || *n < 1)
        return "<bad length " + length + ">";
    return ReadExactly(static_cast<std::size_t>(*n - 1), timeout);
}

bool RawSocket::WaitClosed(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        // Short slices let the loop look at its deadline often. Data that arrives meanwhile is not
        // a close; it is kept for later reads.
        if (!WaitReadable(m_fd, 50ms))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
        m_buffer.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
}

bool RawHost::Open(const std::string& address, int port, const std::string& name)
{
    if (!cmd.Connect(address, port))
        return false;
    std::this_thread::sleep_for(100ms);
    if (!evt.Connect(address, port + 1) || !evt.Send(EventFrame("Tag_KEM:33:")))
        return false;
    tagReply = cmd.ReadFrame(1000ms);
    return evt.Send(name + ":");
}

std::string RawHost::Command(const std::string& text, std::chrono::milliseconds timeout)
{
    if (!cmd.Send(Frame(text)))
        return "<not sent>";
    // Takes the next frame on the socket, so a late answer to an earlier command would be returned
    // as the answer to this one.
    return cmd.ReadFrame(timeout);
}

std::string Frame(std::string_view message)
{
    // The count is one more than the message length, the counterpart of ReadFrame: "abc" becomes
    // "4:abc", whereas EventFrame makes it "3:abc".
    return sim::NumberText(static_cast<std::int64_t>(message.size()) + 1) + ":" + std::string(message);
}

std::string EventFrame(std::string_view message)
{
    return sim::NumberText(static_cast<std::int64_t>(message.size())) + ":" + std::string(message);
}

void SimFixture::TearDown()
{
    if (sim)
        sim->Stop();
    sim.reset();
    folder.reset();
}

void SimFixture::StartSim(const std::function<void(sim::SimSettings&)>& adjust)
{
    folder = std::make_unique<TempDir>("qx-ctrlsim");
    root = folder->path().string();
    std::filesystem::create_directories(root + "/comps");
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the simulator starts.
    std::ofstream(root + "/comps/a.obj") << "NAME:LensA\nFOCAL_LENGTH:163\nMOUNTING_DISTANCE:190\n";
    std::ofstream(root + "/comps/b.obj") << "NAME:LensB\nFOCAL_LENGTH:254\nMOUNTING_DISTANCE:290\n";
    sim::SimSettings settings;
    settings.root = root;
    settings.address = "auto";
    settings.manualClock = true;
    settings.canPassword = "abcd";
    if (adjust)
        adjust(settings);
    sim = std::make_unique<sim::CtrlSim>(settings);
    std::string error;
    ASSERT_TRUE(sim->Start(error)) << error;
    sim->WithController([](sim::SimController& c) { AddKnownJobs(c); });
    // Drops what start-up and filling the database recorded, so that waits and checks see only
    // what the test causes.
    sim->Recorder().Clear();
}

void SimFixture::OpenHost(RawHost& host, const std::string& name)
{
    ASSERT_TRUE(host.Open(sim->Address(), sim->Port(), name));
    ASSERT_TRUE(WaitForText("evt", sim::SimRecord::Dir::Note, "client " + name));
    // A named client hears the counters first: a host learns them from no other message.
    const std::string counters = host.evt.ReadFrame();
    EXPECT_TRUE(counters.starts_with("Counter:GlobalPrint:")) << counters;
}

bool SimFixture::WaitForText(const std::string& channel, sim::SimRecord::Dir dir, const std::string& text,
                             std::chrono::milliseconds timeout)
{
    return sim->Recorder().WaitForText(channel, dir, text, timeout);
}

void AddKnownJobs(sim::SimController& controller)
{
    CPerDatabase& db = controller.Database();
    ASSERT_NE(AddTickFont(db), nullptr);
    auto* set = new CParameterSet(&db);
    ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
    ASSERT_TRUE(db.InsertEntry(set, "PSet", "P1"));
    // A controller's configuration always names its head: marking needs one.
    ASSERT_TRUE(db.InsertEntry(new CHead(&db), "Heads", "H1"));
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(conf->SetHeadName("H1"));
    ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "C1"));
    // The orders below refer to template, set and configuration by name, so these names must match
    // the ones used there.
    for (const auto& [templ, text] : {std::pair<const char*, std::string>{"T1", "Date(dd.mm.yyyy,\"v\")"},
                                      std::pair<const char*, std::string>{"T2", "Prompt(5,\"abc\")"}}) {
        auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        ASSERT_TRUE(db.InsertEntry(t, "Template", templ));
    }
    for (const auto& [job, templ] : {std::pair{"J1", "T1"}, std::pair{"J2", "T2"}}) {
        auto* order = new COrder(&db);
        order->SetTemplateName(templ);
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
    controller.DatabaseChanged();
    std::tm stamp{};
    // tm counts years from 1900 and months from 0, so 124 and 5 mean June 2024. Stamping comes
    // after the last insert so that it reaches every entry made here.
    stamp.tm_year = 124;
    stamp.tm_mon = 5;
    stamp.tm_mday = 12;
    stamp.tm_hour = 10;
    stamp.tm_min = 5;
    stamp.tm_sec = 7;
    db.SetTimeStampAll(stamp);
}

}  // namespace qx::test
