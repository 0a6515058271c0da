// What arrives on the simulator's sockets.
#include "ctrlsim/SimText.h"
#include "ctrlsim/internal/SimLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx::sim {

namespace {

constexpr std::chrono::milliseconds kNow{0};

}  // namespace

std::string CtrlSim::Impl::Channel(const Conn& conn) const
{
    switch (conn.kind) {
    case Kind::Cmd: return "cmd";
    case Kind::Evt: return "evt";
    case Kind::Stop: return "2211";
    case Kind::Data: return "2230";
    case Kind::Record: return "2012";
    case Kind::Can: return "can";
    default: return "sim";
    }
}

// Both sockets of a host are recorded under its client number, so their lines belong together; a
// connection without a client uses its own number.
int CtrlSim::Impl::RecordClient(const Conn& conn) const
{
    return conn.client ? conn.client : conn.number;
}

// Takes one waiting connection per call; the listener's kind decides what it becomes. Only a
// command socket opens a new client, while an event socket joins an existing one.
void CtrlSim::Impl::Accept(Conn& listener)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Replies go out at once, not held back for the peer's delayed acknowledgement.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char ip[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &sa.sin_addr, ip, sizeof ip);
    auto owned = std::make_unique<Conn>();
    Conn& conn = *owned;
    conn.fd = fd;
    conn.peer = ip;
    conn.number = nextNumber++;
    conns[fd] = std::move(owned);
    switch (listener.kind) {
    case Kind::ListenCmd: {
        conn.kind = Kind::Cmd;
        int open = 0;
        for (const auto& [id, c] : clients)
            open += c.cmdFd >= 0;
        // A refused connection gets no entry in clients, so it takes no place under the connection
        // limit.
        if (!settings.refusal.empty()) {
            rec.Add("cmd", conn.number, SimRecord::Dir::Note, "refused");
            Queue(conn, settings.refusal, kNow, false, true);
            return;
        }
        if (open >= settings.connectionLimit) {
            rec.Add("cmd", conn.number, SimRecord::Dir::Note, "over the connection limit");
            Queue(conn, "CF:" + conn.peer + ":" + NumberText(settings.connectionLimit), kNow, false, true);
            return;
        }
        conn.client = nextClient++;
        clients[conn.client] = Client{fd, -1, "", conn.peer};
        rec.Add("cmd", conn.client, SimRecord::Dir::Note, "connected from " + conn.peer);
        return;
    }
    case Kind::ListenEvt: {
        conn.kind = Kind::Evt;
        // The event socket belongs to the last command socket from that peer still without one.
        for (auto it = clients.rbegin(); it != clients.rend(); ++it)
            if (it->second.evtFd < 0 && it->second.peer == conn.peer) {
                conn.client = it->first;
                it->second.evtFd = fd;
                break;
            }
        // With clients 1 and 2 from one peer both waiting, the first event socket goes to 2 and
        // the next to 1. One that comes before its command socket finds no client and fails.
        if (!conn.client) {
            Fail(conn, "event socket without a command socket");
            return;
        }
        rec.Add("evt", conn.client, SimRecord::Dir::Note, "connected from " + conn.peer);
        return;
    }
    case Kind::ListenStop:
        conn.kind = Kind::Stop;
        rec.Add("2211", conn.number, SimRecord::Dir::Note, "connected from " + conn.peer);
        // The connection itself is the stop signal; bytes sent on it later are only recorded.
        ctl.Stop();
        return;
    case Kind::ListenData:
        conn.kind = Kind::Data;
        rec.Add("2230", conn.number, SimRecord::Dir::Note, "connected from " + conn.peer);
        return;
    case Kind::ListenRecord:
        conn.kind = Kind::Record;
        rec.Add("2012", conn.number, SimRecord::Dir::Note, "connected from " + conn.peer);
        return;
    case Kind::ListenCan:
        conn.kind = Kind::Can;
        rec.Add("can", conn.number, SimRecord::Dir::Note, "connected from " + conn.peer);
        return;
    default:
        return;
    }
}

// Appends what one recv brings and calls the channel's handler. Framed handlers leave an
// incomplete unit in conn.in, so one split over several reads is joined here.
void CtrlSim::Impl::Read(Conn& conn)
{
    char buffer[65536];
    const ssize_t n = ::recv(conn.fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (!conn.in.empty())
                RecordIn(conn, conn.in);  // never a whole frame
            Close(conn);
        }
        return;
    }
    conn.in.append(buffer, static_cast<std::size_t>(n));
    // Framed channels record each frame as it is cut, whatever TCP joined or split.
    if (conn.kind != Kind::Cmd && conn.kind != Kind::Evt && conn.kind != Kind::Can)
        RecordIn(conn, std::string_view(buffer, static_cast<std::size_t>(n)));
    switch (conn.kind) {
    case Kind::Cmd: ProcessCommands(conn); break;
    case Kind::Evt: ProcessEvents(conn); break;
    case Kind::Can: ProcessCan(conn); break;
    case Kind::Data: ProcessData(conn); break;
    default: conn.in.clear(); break;
    }
}

// Appends bytes to conn.out with the time they are due; nothing is sent here. The size limit does
// not apply to an empty queue, so a single reply larger than maxQueued is still accepted. Bytes
// for a closing connection are dropped.
void CtrlSim::Impl::Queue(Conn& conn, std::string bytes, std::chrono::milliseconds delay, bool split, bool closeAfter)
{
    if (conn.closing)
        return;
    // A host that reads nothing must not make the simulator hold its replies without end.
    if (!conn.out.empty() && conn.queued + bytes.size() > settings.maxQueued) {
        Fail(conn, "host reads nothing: " + NumberText(static_cast<std::int64_t>(conn.queued + bytes.size())) +
                       " bytes queued, at most " + NumberText(static_cast<std::int64_t>(settings.maxQueued)));
        return;
    }
    conn.queued += bytes.size();
    auto due = Clock::now() + delay;
    if (!conn.out.empty() && conn.out.back().due > due)
        due = conn.out.back().due;  // keep the order of what was queued
    // With splitAt 4, ten bytes become a piece of 4 and, splitGap later, one of 6. Only the second
    // carries closeAfter, as the close must not come before the rest of the reply.
    if (split && splitAt > 0 && bytes.size() > splitAt) {
        conn.out.push_back({due, bytes.substr(0, splitAt)});
        conn.out.push_back({due + splitGap, bytes.substr(splitAt), 0, closeAfter});
        return;
    }
    conn.out.push_back({due, std::move(bytes), 0, closeAfter});
}

void CtrlSim::Impl::RecordIn(const Conn& conn, std::string_view bytes)
{
    rec.Add(Channel(conn), RecordClient(conn), SimRecord::Dir::In, std::string(bytes));
}

// False means incomplete or failed, and callers return either way; an incomplete frame stays for
// the next Read. Text and record are taken before the erase, which shifts the bytes.
bool CtrlSim::Impl::TakeFrame(Conn& conn, LengthRule rule, std::string& text)
{
    const FrameCut cut = CutFrame(conn.in, settings.maxFrame, rule);
    if (cut.kind == FrameCut::Kind::Incomplete)
        return false;
    if (cut.kind == FrameCut::Kind::Error) {
        Fail(conn, cut.error);
        return false;
    }
    text.assign(cut.message);
    RecordIn(conn, std::string_view(conn.in).substr(0, cut.used));
    conn.in.erase(0, cut.used);
    return true;
}

// Only marks the connection for closing, so callers may still use conn until they return. Clearing
// conn.in also ends the loops of the handlers.
void CtrlSim::Impl::Fail(Conn& conn, const std::string& error)
{
    if (!conn.in.empty())
        RecordIn(conn, conn.in);  // what could not be read
    rec.Add(Channel(conn), RecordClient(conn), SimRecord::Dir::Error, error);
    conn.closing = true;
    conn.in.clear();
}

void CtrlSim::Impl::Close(Conn& conn)
{
    conn.closing = true;
}

// Serves the command socket in one of three modes: import under way, export under way, or framed
// commands. The bulk modes are tested first because their blocks and one-byte answers are not
// framed, and TakeFrame would misread them. It loops because one read may bring several units.
void CtrlSim::Impl::ProcessCommands(Conn& conn)
{
    while (!conn.in.empty() && !conn.closing) {
        if (conn.bulkIn) {
            if (!ProcessBulkIn(conn))
                return;
            continue;
        }
        if (conn.bulkOutActive) {
            if (!ProcessBulkOut(conn))
                return;
            continue;
        }
        // The host's bulk header is framed with 9 whatever its length: "9:TImport:<flag>:".
        static const std::string_view kImport = "9:TImport:";
        // "9:TI" may still become the header and waits, while "9:TX" cannot and goes on to
        // TakeFrame. The complete prefix waits too, for its flag.
        if (conn.in.size() <= kImport.size() && kImport.substr(0, conn.in.size()) == conn.in)
            return;  // not yet known whether this is the header
        if (conn.in.compare(0, kImport.size(), kImport) == 0) {
            const std::size_t end = conn.in.find(':', kImport.size());
            if (end == std::string::npos) {
                if (conn.in.size() > kImport.size() + 20)
                    Fail(conn, "bulk header without its closing ':'");
                return;
            }
            if (!ReadUnsigned(std::string_view(conn.in).substr(kImport.size(), end - kImport.size()))) {
                Fail(conn, "bulk header flag is not a number");
                return;
            }
            RecordIn(conn, std::string_view(conn.in).substr(0, end + 1));
            conn.in.erase(0, end + 1);
            // The refusals go to this transfer alone: with 2 set, its first two valid headers are
            // answered "0" and the third is taken.
            conn.bulkIn = std::make_unique<SimBulkIn>(settings, false, bulkRefusals);
            bulkRefusals = 0;
            Queue(conn, MakeFrame("1"), replyDelay, true);
            continue;
        }
        std::string text;
        if (!TakeFrame(conn, LengthRule::MessagePlusOne, text))
            return;
        Command(conn, text);
    }
}

// Answers one command, from the scripted replies first and otherwise from the controller. The
// first entry whose text begins the command is used and removed, so each serves once, and a longer
// prefix must stand before a shorter one that also matches.
void CtrlSim::Impl::Command(Conn& conn, std::string_view text)
{
    for (auto it = scripted.begin(); it != scripted.end(); ++it) {
        if (text.substr(0, it->first.size()) != it->first)
            continue;
        const ScriptedReply r = it->second;
        scripted.erase(it);
        rec.Add("cmd", conn.client, SimRecord::Dir::Note, "scripted reply");
        if (r.close) {
            Close(conn);
            return;
        }
        if (r.drop)
            return;
        if (!r.bulk) {
            Queue(conn, r.raw ? r.text : MakeFrame(r.text), replyDelay, true);
            return;
        }
        StartBulkOut(conn, r.text);
        return;
    }
    SimReply reply = ctl.Execute(text, conn.client);
    if (reply.none)
        return;
    if (!reply.bulk) {
        Queue(conn, MakeFrame(reply.text), replyDelay, true);
        return;
    }
    StartBulkOut(conn, std::move(reply.text));
}

// Announces the data in a framed header and keeps it in conn; ProcessBulkOut then sends one block
// per answer of the host. exportBlock must not be 0, since the count is divided by it.
void CtrlSim::Impl::StartBulkOut(Conn& conn, std::string data)
{
    const std::uint64_t size = settings.exportBlock;
    // Rounded up: 2500 bytes in blocks of 1000 give (2500 + 999) / 1000 = 3, and empty data gives
    // 0.
    conn.outCount = (data.size() + size - 1) / size;
    conn.outNext = 0;
    const std::string header = "Block:" + NumberText(static_cast<std::int64_t>(size)) + ":" +
                               NumberText(static_cast<std::int64_t>(conn.outCount)) + ":" +
                               NumberText(static_cast<std::int64_t>(data.size()));
    conn.bulkOut = std::move(data);
    conn.bulkOutActive = true;
    Queue(conn, MakeFrame(header), replyDelay, true);
}

// Handles one answer byte. outNext is the block last sent, or 0 while only the header is out: "1"
// moves on to the next block, "0" sends the same one again, and "0" to the header is an error.
bool CtrlSim::Impl::ProcessBulkOut(Conn& conn)
{
    const char answer = conn.in[0];
    RecordIn(conn, std::string_view(&answer, 1));
    conn.in.erase(0, 1);
    if (answer == '1') {
        ++conn.outNext;
    } else if (answer != '0' || conn.outNext == 0) {
        Fail(conn, "bulk answer " + Printable(std::string_view(&answer, 1)) + " where 1 or 0 was due");
        return false;
    }
    // The "1" to the last block takes outNext past outCount and ends the export; with empty data
    // the "1" to the header does. Then framed commands are read again.
    if (conn.outNext > conn.outCount) {
        conn.bulkOutActive = false;
        conn.bulkOut.clear();
        return true;
    }
    const std::size_t size = settings.exportBlock;
    const std::size_t from = static_cast<std::size_t>(conn.outNext - 1) * size;
    std::uint64_t number = conn.outNext;
    // Only the number is wrong, block 2 going out as 102; the data offset was worked out before.
    // If the host answers "0", the block is repeated, with its true number once wrongBlocks is
    // used up.
    if (wrongBlocks > 0) {
        --wrongBlocks;
        number += 100;
    }
    Queue(conn, NumberText(static_cast<std::int64_t>(number)) + ":" + conn.bulkOut.substr(from, size), kNow, true);
    return true;
}

// Cuts one unit of the import from conn.in and has SimBulkIn judge it. True means the caller's
// loop may go on; false means more bytes are needed or the connection has failed.
bool CtrlSim::Impl::ProcessBulkIn(Conn& conn)
{
    SimBulkIn& bulk = *conn.bulkIn;
    SimBulkIn::Answer answer;
    switch (bulk.GetStep()) {
    case SimBulkIn::Step::Header: {
        std::size_t at = std::string::npos, from = 0;
        for (int i = 0; i < 4; ++i) {
            at = conn.in.find(':', from);
            if (at == std::string::npos)
                break;
            from = at + 1;
        }
        if (at == std::string::npos) {
            if (conn.in.size() > 100)
                Fail(conn, "bulk header too long");
            return false;
        }
        RecordIn(conn, std::string_view(conn.in).substr(0, at + 1));
        answer = bulk.Header(std::string_view(conn.in).substr(0, at + 1));
        conn.in.erase(0, at + 1);
        break;
    }
    case SimBulkIn::Step::Blocks: {
        const std::size_t colon = conn.in.find(':');
        if (colon == std::string::npos) {
            if (conn.in.size() > 20)
                Fail(conn, "bulk block without its number");
            return false;
        }
        const auto number = ReadUnsigned(std::string_view(conn.in).substr(0, colon));
        const std::size_t length = number ? bulk.BlockLength(*number) : 0;
        // A block carries no length of its own; it follows from the header. Header leaves at least
        // 1 byte for the last block, so 0 can only mean an unreadable or unknown number.
        if (length == 0) {
            Fail(conn, "bulk block number " + Printable(conn.in.substr(0, colon)) + " out of range");
            return false;
        }
        if (conn.in.size() < colon + 1 + length)
            return false;
        RecordIn(conn, std::string_view(conn.in).substr(0, colon + 1 + length));
        // Refused without calling Block, so the expected number stays the same and the host's
        // repeat is taken.
        if (blockRefusals > 0) {
            --blockRefusals;
            answer.reply = "0";
        } else {
            answer = bulk.Block(*number, std::string_view(conn.in).substr(colon + 1, length));
        }
        conn.in.erase(0, colon + 1 + length);
        break;
    }
    case SimBulkIn::Step::Ready: {
        if (conn.in.size() < 6)
            return false;
        if (conn.in.compare(0, 6, "Ready:") != 0) {
            Fail(conn, "\"Ready:\" expected after the last block");
            return false;
        }
        RecordIn(conn, std::string_view(conn.in).substr(0, 6));
        conn.in.erase(0, 6);
        std::string error;
        if (readyAnswer) {
            answer.reply = *readyAnswer;
            readyAnswer.reset();
        } else if (ctl.Import(bulk.Data(), conn.client, error)) {
            answer.reply = ":1:";
        } else {
            rec.Add("cmd", conn.client, SimRecord::Dir::Error, error);
            answer.reply = ":0 " + error;
        }
        // Import reads the data this object holds, so it goes only now; bulk must not be used
        // afterwards, hence the return from within this step.
        conn.bulkIn.reset();
        Queue(conn, answer.reply, replyDelay, true);
        return true;
    }
    case SimBulkIn::Step::Done:
        conn.bulkIn.reset();
        return true;
    }
    if (!answer.error.empty()) {
        Fail(conn, answer.error);
        return false;
    }
    Queue(conn, answer.reply, replyDelay, false);
    return true;
}

// Leads the event socket through its phases: a framed "Tag_KEM:", the client's name as plain text
// up to a colon, then framed messages for the controller. DistributeEvents sends to it only in the
// last phase.
void CtrlSim::Impl::ProcessEvents(Conn& conn)
{
    auto client = clients.find(conn.client);
    while (!conn.in.empty() && !conn.closing && client != clients.end()) {
        if (conn.phase == Conn::Phase::Name) {
            const std::size_t colon = conn.in.find(':');
            if (colon == std::string::npos) {
                if (conn.in.size() > 256)
                    Fail(conn, "client name too long");
                return;
            }
            client->second.name = conn.in.substr(0, colon);
            RecordIn(conn, std::string_view(conn.in).substr(0, colon + 1));
            conn.in.erase(0, colon + 1);
            conn.phase = Conn::Phase::Frames;
            rec.Add("evt", conn.client, SimRecord::Dir::Note, "client " + client->second.name);
            continue;
        }
        std::string text;
        if (!TakeFrame(conn, LengthRule::Message, text))
            return;
        if (conn.phase == Conn::Phase::Tag) {
            if (text.compare(0, 8, "Tag_KEM:") != 0) {
                Fail(conn, "handshake expected, got " + Printable(text, 40));
                return;
            }
            conn.phase = Conn::Phase::Name;
            // The handshake is answered on the client's command socket, not on the event socket it
            // came from.
            auto cmd = conns.find(client->second.cmdFd);
            if (settings.answerTag && cmd != conns.end())
                Queue(*cmd->second, MakeFrame("Tag_KEM:" + NumberText(settings.tag) + ":"), replyDelay, true);
            continue;
        }
        ctl.HandleMessage(text, conn.client);
    }
}

// Sends out the controller's waiting events. Client 0 addresses everyone but except: after an
// import by client 2, "DbIntModified:" goes to 2 and "DbModified" to the others. A client not yet
// in the Frames phase misses the event.
void CtrlSim::Impl::DistributeEvents()
{
    for (SimEvent& e : ctl.TakeEvents()) {
        const std::string frame = MakeFrame(e.text);
        for (auto& [id, client] : clients) {
            if ((e.client && e.client != id) || e.except == id)
                continue;
            auto it = conns.find(client.evtFd);
            if (it == conns.end() || it->second->phase != Conn::Phase::Frames)
                continue;
            Conn& conn = *it->second;
            // With coalesce on, events leave in pairs: the first is held, the second is queued
            // together with it, and a third waits for a fourth.
            if (coalesce && conn.held.empty()) {
                conn.held = frame;
                continue;
            }
            Queue(conn, conn.held + frame, eventDelay, true);
            conn.held.clear();
        }
    }
}

void CtrlSim::Impl::ProcessData(Conn& conn)
{
    const SimMarkData::Result result = conn.mark.Feed(conn.in);
    conn.in.clear();
    for (const auto& step : result.steps) {
        if (!step.text.empty())
            rec.Add("2230", conn.number, SimRecord::Dir::Note, step.text);
        if (step.jobStarted)
            ctl.DirectJobStarted();
        if (step.jobEnded)
            ctl.DirectJobEnded();
    }
    // Failing comes last, so the steps before the bad data still count; Read has already recorded
    // the bytes.
    if (!result.error.empty())
        Fail(conn, result.error);
}

}  // namespace qx::sim
