// Start-up to the main window beside two bare Qt windows, in one run: each turn spawns the
// program (as main() composes it, ending once its main window is shown), a window of Qt alone
// ("bare": it draws no text, so it reads no font configuration and opens no font) and a Qt
// window with a menu bar and a label ("label": what the smallest program shows), all on the
// same platform plugin (offscreen unless QT_QPA_PLATFORM says otherwise), and takes each one's
// wall time to its end, its CPU time and its peak RSS from wait4. The counters are the medians
// of the turns and the program's ratios to each anchor. The children skip their teardown.
// The program runs in a home of its own with the first-run files start.sh writes; its
// controller address has no simulator (the connection is refused, as at a plant whose
// controller is off): the bench holds that address's command port bound without listening, so
// that no simulator of a test running beside it can take the address. QX_STARTUP_PROGRAM,
// QX_STARTUP_BARE and QX_STARTUP_LABEL in the environment name other programs to start (a
// build kept aside, to compare before and after). Each turn also starts the program to the
// first idle of its event loop after the window (ours_idle_*): work put off until after the
// first show counts there.
// On X the bench holds a connection to the display while it runs, as a desktop's session does.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Turn {
    double wallMs = 0;
    double cpuMs = 0;
    double rssMb = 0;
};

// A loopback address whose controller command port is bound here and never listened on: a
// connection to it is refused, and a simulator started elsewhere on the machine cannot bind it.
class RefusedAddress {
public:
    RefusedAddress()
    {
        constexpr int kCommandPort = 2233;
        for (int n = 251; n > 1 && m_socket < 0; --n) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s < 0)
                break;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(kCommandPort);
            address.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(n));
            if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                m_socket = s;
                m_text = "127.0.0." + std::to_string(n);
            } else {
                ::close(s);
            }
        }
        if (m_socket < 0)
            throw std::runtime_error("no loopback address with its port 2233 free");
    }
    ~RefusedAddress() { ::close(m_socket); }
    RefusedAddress(const RefusedAddress&) = delete;
    RefusedAddress& operator=(const RefusedAddress&) = delete;
    const std::string& Text() const { return m_text; }

private:
    int m_socket = -1;
    std::string m_text;
};

class Home {
public:
    explicit Home(const RefusedAddress& controller)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-startup-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        const std::filesystem::path folder = m_root / ".config" / "quorvantix";
        std::filesystem::create_directories(folder / "Quorvantix 10.9");
        std::ofstream(folder / "Connections.txt") << "1\nLoopBack:Ethernet:" << controller.Text() << ":2233:\n";
        std::ofstream(folder / "Quorvantix.sec") << "QXSEC 2\n0\n1\n2\nOFF\n";
        std::ofstream(folder / "Quorvantix 10.9" / "Quorvantix.ini")
            << "[Connection]\nLastLaser=LoopBack\n[LastSelection]\nConnectionRight=LoopBack\n";
        std::filesystem::create_directories(m_root / "run");
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
    }
    ~Home()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

// The environment of this process, with the home and the platform replaced.
std::vector<std::string> ChildEnvironment(const Home& home, bool toIdle)
{
    std::vector<std::string> env;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "HOME" || name.starts_with("XDG_") || name == "QT_QPA_PLATFORM" || name == "QX_UNATTENDED" ||
            name == "QX_STARTUP_TO_IDLE")
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.Root().string());
    env.push_back("XDG_CONFIG_HOME=" + (home.Root() / ".config").string());
    env.push_back("XDG_DATA_HOME=" + (home.Root() / ".local/share").string());
    env.push_back("XDG_CACHE_HOME=" + (home.Root() / ".cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home.Root() / "run").string());
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    // A question at start-up (none is expected) is answered, not waited for.
    env.push_back("QX_UNATTENDED=1");
    if (toIdle)
        env.push_back("QX_STARTUP_TO_IDLE=1");
    return env;
}

bool Spawn(const char* program, const Home& home, Turn& turn, bool toIdle = false)
{
    std::vector<std::string> env = ChildEnvironment(home, toIdle);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    const auto t1 = std::chrono::steady_clock::now();
    turn.wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    turn.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    turn.rssMb = usage.ru_maxrss / 1024.0;  // kB
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A connection to the X display while it lives, when the children run on X: without it each
// child would be the server's last client in turn, and Xvfb's reset (its keyboard map compiled
// again) would delay the next child's connection.
class DisplayHold {
public:
    DisplayHold()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (!platform || std::string(platform) != "xcb")
            return;
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            m_failed = true;
        }
    }
    ~DisplayHold()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    bool Failed() const { return m_failed; }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_failed = false;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_StartupBesideBareWindow(benchmark::State& state)
{
    const RefusedAddress controller;
    const Home home(controller);
    const DisplayHold display;
    if (display.Failed()) {
        state.SkipWithError("QT_QPA_PLATFORM=xcb and no X display (DISPLAY) to connect to");
        return;
    }
    const int turns = static_cast<int>(state.range(0));
    // The program to its window, the two anchors, the program to its first idle.
    constexpr int kSides = 4;
    std::vector<double> wall[kSides], cpu[kSides], rss[kSides];
    // The built programs are named relative to this one's folder, so that the bench's object
    // is the same in every build folder and the compiler cache serves another checkout.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto named = [&folder](const char* variable, const char* built) -> std::string {
        const char* value = std::getenv(variable);
        return value && *value ? std::string(value) : (folder / built).lexically_normal().string();
    };
    const std::string programs[kSides] = {named("QX_STARTUP_PROGRAM", QX_STARTUP_PROGRAM),
                                          named("QX_STARTUP_BARE", QX_STARTUP_BARE),
                                          named("QX_STARTUP_LABEL", QX_STARTUP_LABEL),
                                          named("QX_STARTUP_PROGRAM", QX_STARTUP_PROGRAM)};
    for (auto _ : state) {
        // One start of each first: the first start writes the program's files, and all
        // find their libraries in the page cache afterwards.
        for (const std::string& program : programs) {
            Turn warm;
            if (!Spawn(program.c_str(), home, warm)) {
                state.SkipWithError((program + " did not show its window").c_str());
                return;
            }
        }
        for (int i = 0; i < turns; ++i) {
            for (int side = 0; side < kSides; ++side) {
                Turn turn;
                if (!Spawn(programs[side].c_str(), home, turn, side == 3)) {
                    state.SkipWithError((programs[side] + " did not show its window").c_str());
                    return;
                }
                wall[side].push_back(turn.wallMs);
                cpu[side].push_back(turn.cpuMs);
                rss[side].push_back(turn.rssMb);
            }
        }
    }
    // ms_ratio is the program beside the bare window, ms_ratio_label beside the labelled one.
    const auto put = [&](const char* name, std::vector<double>* v) {
        const double ours = Median(v[0]), bare = Median(v[1]), label = Median(v[2]);
        state.counters[std::string("ours_") + name] = ours;
        state.counters[std::string("bare_") + name] = bare;
        state.counters[std::string("label_") + name] = label;
        state.counters[std::string(name) + "_ratio"] = bare > 0 ? ours / bare : 0;
        state.counters[std::string(name) + "_ratio_label"] = label > 0 ? ours / label : 0;
    };
    put("ms", wall);
    put("cpu_ms", cpu);
    put("rss_MB", rss);
    state.counters["ours_idle_ms"] = Median(wall[3]);
    state.counters["ours_idle_cpu_ms"] = Median(cpu[3]);
}
BENCHMARK(BM_StartupBesideBareWindow)->ArgName("turns")->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
