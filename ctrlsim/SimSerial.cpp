// The serial side: 3964R on the master of a pseudo terminal.
#include "ctrlsim/SimText.h"
#include "ctrlsim/internal/SimLoop.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qx::sim {

namespace {

// Bytes of bulk data per block on the serial line (a 3964R block holds at most 8191).
constexpr std::size_t kSerialBlock = 4000;

}  // namespace

bool CtrlSim::Impl::OpenSerial(std::string& error)
{
    ptyMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptyMaster < 0 || ::grantpt(ptyMaster) != 0 || ::unlockpt(ptyMaster) != 0) {
        error = std::string("pseudo terminal: ") + std::strerror(errno);
        return false;
    }
    ptyPath = ::ptsname(ptyMaster);
    // Raw bytes both ways; the simulator keeps the terminal open so that a peer may come and go.
    ptySlave = ::open(ptyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptySlave < 0) {
        error = ptyPath + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    ::tcgetattr(ptySlave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(ptySlave, TCSANOW, &t);
    ::fcntl(ptyMaster, F_SETFL, ::fcntl(ptyMaster, F_GETFL) | O_NONBLOCK);
    Sim3964::Io io;
    io.write = [this](std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(ptyMaster, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        rec.Add("serial", 0, SimRecord::Dir::Out, std::string(bytes));
    };
    io.received = [this](std::string message) { SerialMessage(std::move(message)); };
    io.note = [this](std::string note) { rec.Add("serial", 0, SimRecord::Dir::Note, std::move(note)); };
    link = std::make_unique<Sim3964>(std::move(io));
    return true;
}

void CtrlSim::Impl::ReadSerial()
{
    char buffer[4096];
    const ssize_t n = ::read(ptyMaster, buffer, sizeof buffer);
    if (n <= 0)
        return;
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    rec.Add("serial", 0, SimRecord::Dir::In, std::string(bytes));
    link->Feed(bytes, Clock::now());
}

// A reply the test scripted for this command, as on the TCP/IP side; a scripted close
// leaves the line unanswered, as a pseudo terminal has nothing to close.
bool CtrlSim::Impl::SerialScripted(std::string_view message, SimReply& reply)
{
    for (auto it = scripted.begin(); it != scripted.end(); ++it) {
        if (message.substr(0, it->first.size()) != it->first)
            continue;
        const ScriptedReply r = it->second;
        scripted.erase(it);
        rec.Add("serial", 0, SimRecord::Dir::Note, "scripted reply");
        reply.none = r.drop || r.close;
        reply.text = r.text;
        reply.bulk = r.bulk;
        return true;
    }
    return false;
}

void CtrlSim::Impl::SerialMessage(std::string message)
{
    rec.Add("serial", 0, SimRecord::Dir::Note, "block " + Printable(message));
    if (serialBulk) {
        SimBulkIn::Answer answer;
        if (serialBulk->GetStep() == SimBulkIn::Step::Header) {
            answer = serialBulk->Header(!message.empty() && message.back() == ':' ? message : message + ":");
        } else {
            const std::size_t colon = message.find(':');
            const auto number = colon == std::string::npos ? std::nullopt : ReadUnsigned(std::string_view(message).substr(0, colon));
            if (!number)
                answer.error = "serial bulk block without its number";
            else
                answer = serialBulk->Block(*number, std::string_view(message).substr(colon + 1));
        }
        if (!answer.error.empty()) {
            rec.Add("serial", 0, SimRecord::Dir::Error, answer.error);
            serialBulk.reset();
            return;
        }
        link->Queue(answer.reply);
        if (serialBulk->GetStep() == SimBulkIn::Step::Done) {
            std::string error;
            if (!ctl.Import(serialBulk->Data(), 0, error))
                rec.Add("serial", 0, SimRecord::Dir::Error, error);
            serialBulk.reset();
        }
        return;
    }
    if (serialOutActive) {
        // The host answers each block with 0x05 (taken) or 0x06 (send it again).
        if (message == "\x05") {
            ++serialOutNext;
        } else if (message != "\x06" || serialOutNext == 0) {
            rec.Add("serial", 0, SimRecord::Dir::Error, "bulk answer " + Printable(message) + " where 05 or 06 was due");
            serialOutActive = false;
            return;
        }
        if (serialOutNext > serialOutCount) {
            serialOutActive = false;
            serialOut.clear();
            return;
        }
        const std::size_t from = static_cast<std::size_t>(serialOutNext - 1) * kSerialBlock;
        link->Queue(NumberText(static_cast<std::int64_t>(serialOutNext)) + ":" + serialOut.substr(from, kSerialBlock));
        return;
    }
    if (message.compare(0, 8, "TImport:") == 0) {
        serialBulk = std::make_unique<SimBulkIn>(settings, true, 0);
        link->Queue("1");
        return;
    }
    SimReply reply;
    if (!SerialScripted(message, reply))
        reply = ctl.Execute(message, 0);
    if (reply.none)
        return;
    // A reply that does not fit into one 3964 block (the lens table, for one) goes as bulk data.
    if (reply.bulk || reply.text.size() > Sim3964::kMaxBlock) {
        serialOutCount = (reply.text.size() + kSerialBlock - 1) / kSerialBlock;
        serialOutNext = 0;
        serialOutActive = true;
        link->Queue("Block:" + NumberText(static_cast<std::int64_t>(kSerialBlock)) + ":" +
                    NumberText(static_cast<std::int64_t>(serialOutCount)) + ":" +
                    NumberText(static_cast<std::int64_t>(reply.text.size())));
        serialOut = std::move(reply.text);
        return;
    }
    link->Queue(reply.text.empty() ? std::string("0") : reply.text);
    // Nothing the controller posts goes out on the serial line; the TCP/IP clients still hear it.
}

}  // namespace qx::sim
