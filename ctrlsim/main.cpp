// ctrlsim: the controller simulator as a program. Options: see Usage; commands on stdin.
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimDelivery.h"
#include "ctrlsim/SimText.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Set by the signal handler and by the quit command. main's loop tests it before each poll or byte
// read, so neither of them has to end the program itself.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

void Usage(std::FILE* to)
{
    std::fputs(
        "usage: ctrlsim [--root DIR] [--address A|auto] [--port P] [--serial] [--no-can]\n"
        "               [--can-password-file FILE] [--record FILE] [--tag N] [--no-tag]\n"
        "               [--version TEXT] [--refuse TEXT] [--limit N] [--manual-clock]\n"
        "               [--max-queued BYTES] [--record-window BYTES]\n"
        "       ctrlsim --comps DIR\n"
        "--comps DIR writes the component files of the delivered laser, marking head and lens into\n"
        "DIR (those missing) and ends.\n"
        "--record FILE streams every record to the file and keeps none in memory unless\n"
        "--record-window asks for some.\n"
        "stdin: state <text> | inject <message> | advance <ms> | log <flags> <text> | save | clients | quit\n",
        to);
}

// Writes out only after the text was read as a number, so a caller's default survives a bad one.
bool Number(const char* text, int& out)
{
    const auto v = qx::sim::ReadSigned(text);
    if (!v)
        return false;
    out = static_cast<int>(*v);
    return true;
}

bool Bytes(const char* text, std::size_t& out)
{
    // A null text is read as empty. The limit itself is still accepted: 1099511627776 bytes pass,
    // one more is refused.
    const auto v = qx::sim::ReadUnsigned(text ? text : "");
    if (!v || *v > (std::uint64_t{1} << 40))
        return false;
    out = static_cast<std::size_t>(*v);
    return true;
}

// Stops at the first bad option and may leave s partly filled, so the settings are usable only
// after true.
bool ParseArgs(int argc, char** argv, qx::sim::SimSettings& s)
{
    // Remembers that --record-window was given, so that the default after the loop does not
    // override it, whichever of it and --record came first.
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // Steps i onto the value, so that the loop does not take it for the next option. A branch
        // must therefore call this once at most.
        const auto value = [&]() -> const char* { return hasValue ? argv[++i] : nullptr; };
        if (a == "--serial") {
            s.serial = true;
        } else if (a == "--no-can") {
            s.can = false;
        } else if (a == "--no-tag") {
            s.answerTag = false;
        } else if (a == "--manual-clock") {
            s.manualClock = true;
        } else if (!hasValue) {
            // The options without a value have to be tested above this point; as the last argument
            // they would be refused here.
            return false;
        } else if (a == "--root") {
            s.root = value();
        } else if (a == "--address") {
            s.address = value();
        } else if (a == "--port") {
            // The range is checked after the port was stored, which does no harm because false
            // discards the settings. 65534 passes, 65535 does not.
            if (!Number(value(), s.port) || s.port < 1 || s.port > 65534)
                return false;
        } else if (a == "--record") {
            s.recordFile = value();
        } else if (a == "--record-window") {
            if (!Bytes(value(), s.recordWindow))
                return false;
            window = true;
        } else if (a == "--max-queued") {
            if (!Bytes(value(), s.maxQueued) || s.maxQueued == 0)
                return false;
        } else if (a == "--tag") {
            if (!Number(value(), s.tag))
                return false;
        } else if (a == "--limit") {
            if (!Number(value(), s.connectionLimit))
                return false;
        } else if (a == "--version") {
            s.version = value();
        } else if (a == "--refuse") {
            s.refusal = value();
        } else if (a == "--can-password-file") {
            std::string bytes;
            if (!qx::sim::ReadWholeFile(value(), bytes))
                return false;
            // Strips the line ends an editor leaves, so "abc\r\n" gives "abc". Spaces stay part of
            // the password.
            while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
                bytes.pop_back();
            s.canPassword = bytes;
        } else {
            return false;
        }
    }
    // Nothing reads the records of a running program but the record file.
    if (!s.recordFile.empty() && !window)
        s.recordWindow = 0;
    return true;
}

void Console(qx::sim::CtrlSim& sim, const std::string& line)
{
    const std::size_t space = line.find(' ');
    // Without a space, find gives npos and substr takes the whole line as the command word.
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "state") {
        if (!qx::sim::SimController::IsKnownState(rest))
            std::cout << "note: \"" << rest << "\" is not one of the controller's states" << std::endl;
        // An unknown state is set all the same; the note above is only a hint to whoever is
        // typing.
        sim.SetState(rest);
    } else if (word == "inject") {
        sim.Inject(rest);
    } else if (word == "advance") {
        int ms = 0;
        // Text that is not a number leaves the clock alone, without a message.
        if (Number(rest.c_str(), ms))
            sim.AdvanceClock(std::chrono::milliseconds(ms));
    } else if (word == "log") {
        // The flags end at the first space and the text is the remainder: "log 3 door open" gives
        // flags "3" and text "door open". With no second space the text is empty.
        const std::size_t s2 = rest.find(' ');
        sim.WithController([&](qx::sim::SimController& c) {
            c.AddLogEntry(s2 == std::string::npos ? "" : rest.substr(s2 + 1), rest.substr(0, s2));
        });
    } else if (word == "save") {
        std::string error;
        bool ok = false;
        sim.WithController([&](qx::sim::SimController& c) { ok = c.Save(error); });
        std::cout << (ok ? "saved" : "not saved: " + error) << std::endl;
    } else if (word == "clients") {
        for (const auto& name : sim.ClientNames())
            std::cout << name << "\n";
        // The names end in plain newlines, so this one flush sends the whole list to a reader on a
        // pipe.
        std::cout << std::flush;
    } else if (word == "quit") {
        g_stop = true;
    } else if (!word.empty()) {
        std::cout << "unknown command " << word << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    // Works only as the sole option; with further arguments ParseArgs meets --comps, does not know
    // it and the program ends with 2.
    if (argc == 3 && std::strcmp(argv[1], "--comps") == 0) {
        std::string error;
        if (qx::sim::WriteComponentFiles(argv[2], error))
            return 0;
        std::fprintf(stderr, "ctrlsim: %s\n", error.c_str());
        return 1;
    }
    qx::sim::SimSettings settings;
    if (!ParseArgs(argc, argv, settings)) {
        Usage(stderr);
        return 2;
    }
    // Installed before Start, so a signal during start-up is kept in g_stop and the loop below
    // ends at once. Ignoring SIGPIPE turns a write to a closed connection into an error instead of
    // the end of the process.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    qx::sim::CtrlSim sim(settings);
    std::string error;
    if (!sim.Start(error)) {
        std::fprintf(stderr, "ctrlsim: %s\n", error.c_str());
        return 1;
    }
    const std::string where = sim.Address() + ":" + qx::sim::NumberText(sim.Port());
    std::printf("ctrlsim: listening on %s\n", where.c_str());
    if (!sim.SerialPath().empty())
        std::printf("ctrlsim: serial %s\n", sim.SerialPath().c_str());
    // On a pipe stdout is buffered in blocks; without the flush a program waiting for the address
    // would not see it.
    std::fflush(stdout);

    bool console = true;
    std::string line;
    while (!g_stop) {
        pollfd p{0, POLLIN, 0};
        // The 100 ms limit bounds the wait before g_stop is tested again. POLLHUP has to count as
        // readable: read then reports the end of input, whereas skipping it would make poll return
        // at once, over and over.
        if (!console || ::poll(&p, 1, 100) <= 0 || !(p.revents & (POLLIN | POLLHUP))) {
            // Takes the place of poll's wait once stdin is finished, so the loop does not spin.
            if (!console)
                ::usleep(100000);
            continue;
        }
        char c = 0;
        // Reads a single byte past any library buffer, so whatever is left stays visible to the
        // next poll and read does not block waiting for a full line.
        const ssize_t n = ::read(0, &c, 1);
        if (n <= 0) {
            console = false;  // no console: run until a signal comes
            continue;
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        Console(sim, line);
        line.clear();
    }
    sim.Stop();
    return 0;
}
