// The deliverables together on one stack (tests/e2e): the main program's remote server
// driven through the client library beside the controller simulator, and Jobrix running a
// job. Measured, never asserted:
//   - 10,000 GetLaserStatus round trips, p50 and p99, the client's protocol log off and on;
//   - 10,000 GetVersion round trips beside a bare TCP echo of the same bytes, p50 and p99;
//   - a Jobrix job of 50 Mark lines, simulated and marking: the time per line against the
//     same client calls made directly;
//   - SetTemplateText of 1 MB (10 MB with --10mb), its load into the layout editor and
//     GetTemplateText, with the main program's peak resident size, beside the goals;
//   - ReadDatabaseObjects(0) with 100 and 1000 templates on the controller's database: time
//     and the requests it takes.
// --quick (the CTest test) takes 1,000 round trips, 3 job lines, 100 templates and the 1 MB
// text; QX_BENCH_E2E_10MB=1 in the environment (CI sets it) adds the 10 MB text as --10mb
// does. The results go to bench_e2e.json (Google Benchmark's JSON) and bench_e2e.txt (the
// table) in the folder QX_BENCH_E2E_OUT names, or else the build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/support/BigTemplateText.h"
#include "bench/support/TcpEcho.h"
#include "client/api/CQuorvantix.h"
#include "tests/e2e/E2eJobrix.h"
#include "tests/e2e/E2eStack.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qx::client::CQuorvantix;
using qx::test::E2eStack;

E2eStack* g_stack = nullptr;
bool g_quick = false;
bool g_tenMegabytes = false;

// Two layers, "Top" with a text field and "Bottom" with a rectangle: the job's template.
const std::string kJobTemplate =
    "Layer(\"Top\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-top\")\n"
    "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"Bench\" END_TEXTCOMP\n"
    "Layer(\"Bottom\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255,2,\"u-bottom\")\n"
    "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";

double Micros(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A client of the main program on the controller's database; false when it cannot be had.
bool Open(CQuorvantix& q, bool log = false)
{
    q.put_m_bDoLog(log);
    q.put_m_iCommandTimeout(60);
    return q.Connect("TCP", "127.0.0.1", g_stack->PortText()) == 1 && q.ConnectOnlineDB("LoopBack") == 1;
}

// Ends the session; the next client is served when the server has seen the end.
void Close(CQuorvantix& q) { q.Disconnect(); }

// Requests the client has written to its protocol log so far (" s " lines of every file;
// the log goes on in a new file past a size).
std::size_t LoggedRequests()
{
    std::size_t n = 0;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(g_stack->ClientLogFolder(), ignored)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream log(entry.path());
        for (std::string line; std::getline(log, line);) {
            const std::size_t blank = line.find(' ');
            n += blank != std::string::npos && line.compare(blank, 3, " s ") == 0 ? 1 : 0;
        }
    }
    return n;
}

// P1, C1 and the job's template T1, made once through a client.
bool MakeJobObjects(std::string& error)
{
    CQuorvantix q;
    if (!Open(q)) {
        error = "no client connection";
        return false;
    }
    const bool made = q.CreateParameterSet("P1") == 1 && q.CreateConfiguration("C1") == 1 &&
                      q.CreateTemplate("T1", "P1", "C1", true) == 1 && q.SetTemplateText("T1", kJobTemplate) == 1;
    Close(q);
    if (!made)
        error = "P1, C1 or T1 could not be made";
    return made;
}

// The controller's database holds `count` templates besides T1 ("B0001" ...), made through
// the main program as a client makes them.
bool HaveTemplates(int count, std::string& error)
{
    CQuorvantix q;
    if (!Open(q) || q.ReadDatabaseObjectsShallow(0) != 1) {
        error = "no client connection";
        Close(q);
        return false;
    }
    std::set<std::string> have;
    const int known = q.get_m_ObjectNumber(0, qx::client::qxcTemplate);
    for (int i = 1; i <= known; ++i)
        have.insert(q.get_m_ObjectName(0, qx::client::qxcTemplate, static_cast<int16_t>(i)));
    for (int i = 1; i <= count && error.empty(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "B%04d", i);
        if (!have.contains(name) && q.CreateTemplate(name, "P1", "C1", true) != 1)
            error = std::string("CreateTemplate ") + name + " failed";
    }
    Close(q);
    return error.empty();
}

void BM_GetLaserStatus(benchmark::State& state)
{
    const bool log = state.range(0) != 0;
    const int roundTrips = g_quick ? 1000 : 10000;
    CQuorvantix q;
    if (!Open(q, log)) {
        state.SkipWithError("no client connection");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        micros.reserve(static_cast<std::size_t>(roundTrips));
        for (int i = 0; i < roundTrips; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (q.GetLaserStatus() != 1) {
                state.SkipWithError("GetLaserStatus did not answer \"ready\"");
                Close(q);
                return;
            }
            micros.push_back(Micros(std::chrono::steady_clock::now() - start));
        }
    }
    Close(q);
    std::sort(micros.begin(), micros.end());
    state.counters["round_trips"] = static_cast<double>(micros.size());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_GetLaserStatus)->ArgName("log")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// "GetVersion" to the main program through the client library (ProtocolHub: the engine's send
// and reply wait; the server answers it on its own thread) beside a bare TCP echo of the same
// bytes, in a process of its own as the main program is, and on a thread of this process. The
// three take turns request by request, so that the machine's load weighs on all alike.
void BM_GetVersionBesideEcho(benchmark::State& state)
{
    const int roundTrips = g_quick ? 1000 : 10000;
    CQuorvantix q;
    q.put_m_iCommandTimeout(60);
    if (q.Connect("TCP", "127.0.0.1", g_stack->PortText()) != 1) {
        state.SkipWithError("no client connection");
        return;
    }
    qx::bench::EchoServer processEcho(qx::bench::EchoServer::Where::Process);
    qx::bench::EchoServer threadEcho(qx::bench::EchoServer::Where::Thread);
    qx::bench::EchoClient processClient(processEcho.Port());
    qx::bench::EchoClient threadClient(threadEcho.Port());
    if (!processClient.ok() || !threadClient.ok()) {
        state.SkipWithError("no echo");
        Close(q);
        return;
    }
    const std::string request = "000000012:GetVersion:";
    std::vector<double> ours, process, thread;
    std::string reply;
    const auto timed = [](std::vector<double>& into, const auto& exchange) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = exchange();
        into.push_back(Micros(std::chrono::steady_clock::now() - start));
        return ok;
    };
    for (auto _ : state) {
        for (int i = 0; i < roundTrips; ++i) {
            const bool ok =
                timed(ours, [&] { return q.ProtocolHub(request, reply) == -1 && reply == "18::SendVersion:3.0:"; }) &&
                timed(process, [&] { return processClient.Exchange(request); }) &&
                timed(thread, [&] { return threadClient.Exchange(request); });
            if (!ok) {
                state.SkipWithError(("GetVersion answered \"" + reply + "\", or an echo did not").c_str());
                Close(q);
                return;
            }
        }
    }
    Close(q);
    const double o50 = Quantile(ours, 0.5), p50 = Quantile(process, 0.5), t50 = Quantile(thread, 0.5);
    state.counters["round_trips"] = static_cast<double>(ours.size());
    state.counters["p50_us"] = o50;
    state.counters["p99_us"] = Quantile(ours, 0.99);
    state.counters["echo_p50_us"] = p50;
    state.counters["echo_p99_us"] = Quantile(process, 0.99);
    state.counters["p50_ratio"] = p50 > 0 ? o50 / p50 : 0;
    state.counters["thread_echo_p50_us"] = t50;
    state.counters["thread_p50_ratio"] = t50 > 0 ? o50 / t50 : 0;
}
BENCHMARK(BM_GetVersionBesideEcho)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows' durations (milliseconds) of a Jobrix log.
std::vector<double> RowDurations(const std::string& log)
{
    std::vector<double> rows;
    static const std::regex row("<Action[^>]*Txt=\"Row Nb\\. [0-9]+\"[^>]*>");
    static const std::regex duration("Duration=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), row); it != std::sregex_iterator(); ++it) {
        std::smatch m;
        const std::string tag = it->str();
        if (std::regex_search(tag, m, duration))
            rows.push_back(std::stod(m[1].str()));
    }
    return rows;
}

// What a job line "Mark, T1, Top, P1, (Object Settings), C1, 1, (Layer Settings)" makes
// Jobrix call, made directly; milliseconds per line.
double DirectLines(int lines, bool marking, std::string& error)
{
    CQuorvantix q;
    std::string t1 = "T1", top = "Top", bottom = "Bottom";
    if (!Open(q) || q.ReadDatabaseObjects(0) != 1 || q.ReadLayers(0, t1) != 1) {
        error = "no client connection or no layers of T1";
        Close(q);
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < lines && error.empty(); ++i) {
        const bool ok = q.SetLayerRepeat(0, t1, bottom, 0) == 1 && q.SetLayerRepeat(0, t1, top, 1) == 1 &&
                        q.SetLayerDelay(0, t1, top, 0) == 1 && q.SetTemplateParameterSet(t1, "P1") == 1 &&
                        q.SetTemplateConfiguration(t1, "C1") == 1 && (i > 0 || q.SetActualTemplate(t1) == 1) &&
                        q.WriteLayerSettings(0, t1) == 1;
        if (!ok)
            error = "a direct call failed";
        else if (marking && (q.StartLaser() != 1 || !q.WaitForLaserReady()))
            error = "the direct marking failed";
        else if (!marking)
            std::this_thread::sleep_for(1000ms);  // what Jobrix waits for a simulated marking
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Close(q);
    return ms / lines;
}

void BM_JobrixJob(benchmark::State& state)
{
    const bool marking = state.range(0) != 0;
    const int lines = g_quick ? 3 : 50;
    qx::test::JobFile job;
    job.runs = 1;
    job.logFileName = g_stack->Work() + "/bench_LOG.XML";
    for (int i = 0; i < lines; ++i)
        job.lines.push_back({"Mark", "T1", "Top", "P1", "(Object Settings)", "C1", "1", "(Layer Settings)"});
    const std::string path = g_stack->Work() + "/bench_job.xml";
    qx::test::WriteAll(path, qx::test::JobFileText(job));
    std::vector<std::string> words{"-LoadXML", path, "-Run", "-Close"};
    if (!marking)
        words.insert(words.begin() + 3, "-Simulate");

    std::vector<double> rows;
    double wall = 0;
    for (auto _ : state) {
        const qx::test::JobrixRun run = qx::test::RunJobrix(*g_stack, words, std::chrono::minutes(5));
        if (!run.ended || run.exitCode != 0) {
            state.SkipWithError(("Jobrix ended with " + std::to_string(run.exitCode) + ": " + run.stderrText).c_str());
            return;
        }
        wall = static_cast<double>(run.took.count());
        rows = RowDurations(qx::test::ReadAll(job.logFileName));
    }
    if (rows.size() != static_cast<std::size_t>(lines)) {
        state.SkipWithError("the job log does not hold a duration for every line");
        return;
    }
    double rowSum = 0;
    for (double ms : rows)
        rowSum += ms;
    std::string error;
    const double direct = DirectLines(lines, marking, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double perLine = rowSum / lines;
    state.counters["lines"] = lines;
    state.counters["jobrix_line_ms"] = perLine;
    state.counters["direct_line_ms"] = direct;
    state.counters["overhead_line_ms"] = perLine - direct;
    state.counters["start_and_end_ms"] = wall - rowSum;
}
BENCHMARK(BM_JobrixJob)->ArgName("marking")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main program's peak resident size: reset before a step, read after it (MiB).
void ResetMainPeak()
{
    std::ofstream("/proc/" + std::to_string(g_stack->MainPid()) + "/clear_refs") << "5";
}

double MainPeakMb()
{
    std::ifstream status("/proc/" + std::to_string(g_stack->MainPid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The main program's CPU seconds so far (user and system, /proc/<pid>/stat): on a loaded
// machine its own cost, where the wall time also holds the waits for a core.
double MainCpuSeconds()
{
    std::ifstream stat("/proc/" + std::to_string(g_stack->MainPid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name in parentheses: utime and stime are the 12th and 13th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// This process's CPU seconds: the simulator's, which runs on threads of the benchmark, and
// the client's.
double OwnCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// After the job: the big template (bench/support/BigTemplateText.h), stored and shown as a
// client and a user have it. "BIG" is the actual template (CreateTemplate makes it so), so
// SetTemplateText stores it in both databases and loads it into the layout editor: store_s
// is the whole command. show_s is the editor's load alone: another template made actual and
// then this one again. get_s reads the stored text back. peak_MB is the main program's peak
// resident size over the three. The goals stand beside them (goal_s for the store and the
// show each, goal_MB for the peak). delete_s is the template's delete afterwards.
void BM_TemplateText(benchmark::State& state)
{
    const int megabytes = static_cast<int>(state.range(0));
    // 10 MB only when asked for: it keeps the main program tens of seconds busy.
    if (megabytes > 1 && !g_tenMegabytes) {
        state.SkipWithError("run with --10mb or QX_BENCH_E2E_10MB=1, as CI does");
        return;
    }
    const std::string text = qx::bench::BigTemplateText(static_cast<std::size_t>(megabytes) << 20);
    CQuorvantix q;
    if (!Open(q)) {
        state.SkipWithError("no client connection");
        return;
    }
    // Storing a big text may take the main program long: the command waits for it.
    q.put_m_iCommandTimeout(1800);
    std::string stored;
    if (q.GetTemplateText("BIG", stored) != 1 && q.CreateTemplate("BIG", "P1", "C1", true) != 1) {
        state.SkipWithError("the template BIG could not be made");
        Close(q);
        return;
    }
    const auto failed = [&](const std::string& what) {
        const std::string kept = g_stack->KeepArtefacts("bench_e2e.TemplateText");
        state.SkipWithError((what + " failed; see " + kept).c_str());
        Close(q);
    };
    double storeSeconds = 0, showSeconds = 0, getSeconds = 0, peak = 0;
    double storeMainCpu = 0, storeOwnCpu = 0, showMainCpu = 0;
    for (auto _ : state) {
        if (q.SetActualTemplate("BIG") != 1)
            return failed("SetActualTemplate BIG");
        ResetMainPeak();
        auto start = std::chrono::steady_clock::now();
        double mainCpu = MainCpuSeconds(), ownCpu = OwnCpuSeconds();
        if (q.SetTemplateText("BIG", text) != 1)
            return failed("SetTemplateText");
        storeSeconds = Seconds(std::chrono::steady_clock::now() - start);
        storeMainCpu = MainCpuSeconds() - mainCpu;
        storeOwnCpu = OwnCpuSeconds() - ownCpu;
        if (q.SetActualTemplate("T1") != 1)
            return failed("SetActualTemplate T1");
        start = std::chrono::steady_clock::now();
        mainCpu = MainCpuSeconds();
        if (q.SetActualTemplate("BIG") != 1)
            return failed("SetActualTemplate BIG");
        showSeconds = Seconds(std::chrono::steady_clock::now() - start);
        showMainCpu = MainCpuSeconds() - mainCpu;
        start = std::chrono::steady_clock::now();
        if (q.GetTemplateText("BIG", stored) != 1)
            return failed("GetTemplateText");
        getSeconds = Seconds(std::chrono::steady_clock::now() - start);
        peak = MainPeakMb();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["store_s"] = storeSeconds;
    state.counters["show_s"] = showSeconds;
    state.counters["store_cpu_s"] = storeMainCpu;
    state.counters["store_sim_cpu_s"] = storeOwnCpu;
    state.counters["show_cpu_s"] = showMainCpu;
    state.counters["goal_s"] = 4.0 * megabytes;
    state.counters["get_s"] = getSeconds;
    state.counters["stored_MB"] = static_cast<double>(stored.size()) / (1 << 20);
    state.counters["peak_MB"] = peak;
    state.counters["goal_MB"] = megabytes > 1 ? 2500.0 : 400.0;
    // The big template would slow every later reload of the database.
    q.SetActualTemplate("T1");
    const auto deleteStart = std::chrono::steady_clock::now();
    if (q.DeleteTemplate("BIG") == 1)
        state.counters["delete_s"] = Seconds(std::chrono::steady_clock::now() - deleteStart);
    Close(q);
}
BENCHMARK(BM_TemplateText)->ArgName("MB")->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Last: the thousand templates would slow every later connection (a client reads them all).
void BM_ReadDatabaseObjects(benchmark::State& state)
{
    const int templates = static_cast<int>(state.range(0));
    if (g_quick && templates > 100) {
        state.SkipWithError("not run with --quick");
        return;
    }
    std::string error;
    if (!HaveTemplates(templates, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The requests, counted once in the protocol log.
    double requests = 0;
    {
        CQuorvantix counted;
        if (!Open(counted, true)) {
            state.SkipWithError("no client connection");
            return;
        }
        const std::size_t before = LoggedRequests();
        const int result = counted.ReadDatabaseObjects(0);
        requests = static_cast<double>(LoggedRequests() - before);
        Close(counted);
        if (result != 1) {
            state.SkipWithError(("ReadDatabaseObjects returned " + std::to_string(result)).c_str());
            return;
        }
    }
    CQuorvantix q;
    if (!Open(q)) {
        state.SkipWithError("no client connection");
        return;
    }
    for (auto _ : state) {
        if (q.ReadDatabaseObjects(0) != 1) {
            state.SkipWithError("ReadDatabaseObjects failed");
            break;
        }
    }
    state.counters["templates"] = q.get_m_ObjectNumber(0, qx::client::qxcTemplate);
    state.counters["requests"] = requests;
    Close(q);
}
BENCHMARK(BM_ReadDatabaseObjects)->ArgName("templates")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(3);

// Found at run time, not compiled in: a path of the build folder in the object would make
// every clone compile this file anew instead of taking it from the compiler cache.
std::string OutFolder()
{
    const char* named = std::getenv("QX_BENCH_E2E_OUT");
    if (named != nullptr && *named != '\0')
        return named;
    // build/bin's parent, as deep above this program as above the scenario programs.
    return fs::path(qx::test::BinFolder()).parent_path().string();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    bool outGiven = false;
    if (const char* tenMegabytes = std::getenv("QX_BENCH_E2E_10MB"))
        g_tenMegabytes = std::strcmp(tenMegabytes, "1") == 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0 || std::strcmp(argv[i], "--10mb") == 0) {
            (argv[i][2] == 'q' ? g_quick : g_tenMegabytes) = true;
            continue;
        }
        outGiven = outGiven || std::strncmp(argv[i], "--benchmark_out=", 16) == 0;
        args.push_back(argv[i]);
    }
    const std::string outFolder = OutFolder();
    std::string out = "--benchmark_out=" + outFolder + "/bench_e2e.json";
    std::string format = "--benchmark_out_format=json";
    if (!outGiven) {
        args.push_back(out.data());
        args.push_back(format.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    const auto started = std::chrono::steady_clock::now();
    E2eStack stack;
    std::string error;
    if (!stack.Prepare(error) || !stack.StartMain(error)) {
        std::cerr << "bench_e2e: the stack did not start: " << error << "\n";
        return 1;
    }
    g_stack = &stack;
    if (!MakeJobObjects(error))
        std::cerr << "bench_e2e: " << error << " (the benchmarks needing them report it)\n";

    // The table goes to stdout and, for the CI log's summary, to bench_e2e.txt.
    std::ostringstream table;
    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&table);
    console.SetErrorStream(&table);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    g_stack = nullptr;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    table << "bench_e2e" << (g_quick ? " --quick" : "") << (g_tenMegabytes ? " --10mb" : "") << ": " << static_cast<int>(seconds) << " s in all\n";
    std::cout << table.str();
    std::ofstream(outFolder + "/bench_e2e.txt") << table.str();
    return 0;
}
