#include "ctrlsim/SimController.h"

#include "core/graphics/GraphicsClasses.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/CWinVarList.h"
#include "core/orders/OrderClasses.h"
#include "core/orders/POrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/ControllerRoot.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "ctrlsim/SimDelivery.h"
#include "ctrlsim/SimJobMarking.h"
#include "ctrlsim/SimText.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

namespace qx::sim {

namespace {

void RegisterClassesOnce()
{
    static const bool done = [] {
        qx::InstallMessageCatalogue();
        qx::RegisterGraphicsClasses();
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        return true;
    }();
    (void)done;
}

}  // namespace

SimController::SimController(SimSettings settings)
    : m_settings(std::move(settings)),
      m_pDatabase(std::make_unique<CPerDatabase>()),
      m_pVarList(std::make_unique<CWinVarList>())
{
    m_pFonts = std::make_unique<CSysFontPool>(m_pDatabase.get());
    RegisterClassesOnce();
    m_root = m_settings.root.empty() ? qx::GetControllerRoot() : m_settings.root;
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
    m_state = m_settings.state;
    m_laserMask = m_settings.laserMask;
}

SimController::~SimController()
{
    m_pVarList->SetDatabase(nullptr);
}

std::string SimController::DatabasePath() const
{
    return m_root + "/db/controller.gz";
}

bool SimController::Load(std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* folder : {"", "/comps", "/db", "/Vornalis/Database"}) {
        fs::create_directories(m_root + folder, ec);
        if (ec) {
            error = "cannot make " + m_root + folder + ": " + ec.message();
            return false;
        }
    }
    ReadCounters();
    if (!fs::exists(DatabasePath()))
        return Seed(error) && Save(error);
    if (!CDBFile::ReadDatabase(*m_pDatabase, DatabasePath(), &error))
        return false;
    DatabaseChanged();
    return true;
}

bool SimController::Seed(std::string& error)
{
    const std::string version = m_root + "/Vornalis/version.txt";
    if (!std::filesystem::exists(version))
        std::ofstream(version, std::ios::binary) << m_settings.version << "\n";
    const std::string table = m_root + "/Vornalis/lens.tab";
    if (!std::filesystem::exists(table)) {
        // The neutral table: every entry 0x80000, most significant byte first.
        std::string bytes(std::size_t{524288} * 4, '\0');
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            bytes[i + 1] = '\x08';
        std::ofstream(table, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // What a delivered controller holds: its component files and the database entries
    // that describe them. A host reads "Laser"/"NAME" to see that it serves this
    // controller, and disconnects from one without it.
    const std::string comps = m_root + "/comps";
    if (!WriteComponentFiles(comps, error) || !FillDeliveredDatabase(*m_pDatabase, comps, error))
        return false;
    DatabaseChanged();
    return true;
}

bool SimController::Save(std::string& error)
{
    m_pVarList->Store();
    return CDBFile::WriteDatabase(*m_pDatabase, DatabasePath(), true, &error);
}

void SimController::DatabaseChanged()
{
    m_pVarList->SetDatabase(nullptr);
    m_pDatabase->RegisterVarList(m_pVarList.get());
    m_pVarList->SetDatabase(m_pDatabase.get());
    m_pVarList->SetAutoStore(true);
    // Jobs prepared again (an entry they use was replaced, or the database was read)
    // take their values from the block before it is written anew.
    if (m_pDatabase->GetEntry(CWinVarList::kCategory, CWinVarList::kEntry))
        m_pVarList->Restore();
    m_pVarList->Store();
    if (m_actJob.empty() || !m_pDatabase->GetEntry("Order", m_actJob.c_str())) {
        const char* first = m_pDatabase->GetFirstEntryName("Order");
        m_actJob = first ? first : "";
    }
}

std::int64_t SimController::ChangeId() const
{
    return m_pDatabase->GetChangeCount();
}

SimReply SimController::Execute(std::string_view command, int client)
{
    for (const Command& c : Commands()) {
        if (command.substr(0, c.keyword.size()) == c.keyword) {
            FieldReader fields(command.substr(c.keyword.size()));
            m_keyword = c.keyword;
            return (this->*c.handler)(fields, client);
        }
    }
    return {"0 E10100 unknown command"};
}

void SimController::HandleMessage(std::string_view message, int client)
{
    std::string error;
    if (message == "Start:") {
        // A refused start has no reply on this channel: the controller logs why.
        if (!Start(error))
            LogError(error);
    }
    else if (message == "Pause:")
        Pause();
    else if (message == "Resume:")
        Resume();
    else if (message == "Init:")
        Post(InitRecord(), client);
    else if (message.substr(0, 12) == "SetPosition:") {
        FieldReader f(message.substr(12));
        SetPosition(f, client);
    }
    // "MB_Ack:0:", "UseActVarLen:", "SetMarkableCells:", "V:SC:" need nothing.
}

bool SimController::Import(std::string_view data, int client, std::string& error)
{
    CIStream is(data);
    int count = 0;
    while (!is.AtEnd()) {
        std::string className, category, name;
        if (is.ReadToken(className, ':', 200).fail()) {
            error = "import: no class name";
            return false;
        }
        auto object = m_pDatabase->CreateObject(className);
        if (!object) {
            error = "import: unknown class " + className;
            return false;
        }
        try {
            object->Restore(is);
        } catch (const PPersistent::Exception&) {
            error = "import: unreadable " + className + " record";
            return false;
        }
        if (is.fail() || is.ReadToken(category, ':', 200).fail() || is.ReadToken(name, ':', 4096).fail()) {
            error = "import: " + className + " record without category and name";
            return false;
        }
        if (!m_pDatabase->InsertEntry(object.get(), category.c_str(), name.c_str(), true)) {
            error = "import: " + category + ":" + name + " refused";
            return false;
        }
        object.release();
        ++count;
    }
    DatabaseChanged();
    Post("DbIntModified:" + NumberText(ChangeId()), client);
    Post("DbModified", 0, client);
    return count > 0;
}

void SimController::ClientNamed(int client)
{
    Post(CounterText(), client);
}

std::vector<SimEvent> SimController::TakeEvents()
{
    std::vector<SimEvent> out;
    out.swap(m_events);
    return out;
}

void SimController::Post(std::string text, int client, int except)
{
    m_events.push_back({client, except, std::move(text)});
}

// --- schedule ---------------------------------------------------------------------------

void SimController::Advance(std::int64_t ms)
{
    m_now += ms;
    // A direct job is not over before its data is.
    if (m_jobStart >= 0 && !m_paused && m_jobElapsed + (m_now - m_jobStart) >= m_settings.markingTime &&
        (!m_directRunning || m_directDataEnded))
        FinishJob();
}

namespace {

struct StateInfo {
    const char* text;
    bool busy;  // a job is under way
};

// The controller's states; the first group is what the host compares, the rest the
// controller reports as well.
constexpr StateInfo kStates[] = {
    {"Key-switch open", false},   {"Laser start-up", false},        {"Laser ready", false},
    {"Stand-by", false},          {"Prepare for marking", true},    {"Wait for trigger", true},
    {"Wait for trigger delay", true}, {"Marking", true},            {"Wait for pause", true},
    {"Pause", true},              {"Interlock open", false},        {"Interlock release", false},
    {"Shutterlock open", false},  {"Error1", false},                {"Error2", false},
    {"Fatal-Error", false},       {"Laser warm-up", false},         {"Service mode", false},
};

}  // namespace

bool SimController::IsKnownState(std::string_view state)
{
    for (const StateInfo& s : kStates)
        if (state == s.text)
            return true;
    return false;
}

bool SimController::IsBusy() const
{
    for (const StateInfo& s : kStates)
        if (m_state == s.text)
            return s.busy;
    return false;
}

bool SimController::Start(std::string& error)
{
    if (m_state != "Laser ready" && m_state != "Stand-by") {
        error = "0 E10301 not ready: " + m_state;
        return false;
    }
    // A controller marks only a job it holds; "DirectTemplate" is the host's direct job.
    if (m_actJob.empty() || (m_actJob != "DirectTemplate" && !m_pDatabase->GetEntry("Order", m_actJob.c_str()))) {
        error = "0 E10303 no job selected";
        return false;
    }
    m_stateBeforeStart = m_state;
    m_jobElapsed = 0;
    m_paused = false;
    // The host's direct job is counted when its data on 2230 ends, not again by the clock.
    m_directRunning = m_actJob == "DirectTemplate";
    m_directDataEnded = false;
    m_jobStart = m_now;
    SetState("Marking");
    Post("Mark:1:0:");
    // The controller draws its own job when it marks it, once the start is out.
    if (!m_directRunning)
        m_jobToDraw = m_actJob;
    return true;
}

bool SimController::DrawStartedJob()
{
    if (m_jobToDraw.empty())
        return false;
    const std::string job = std::exchange(m_jobToDraw, std::string());
    SimJobMarking marking = DrawJob(*m_pDatabase, job, m_pFonts.get());
    if (!marking.error.empty())
        marking.steps = {"error " + marking.error};
    m_markings.push_back(std::move(marking.steps));
    return true;
}

void SimController::Pause()
{
    if (m_state != "Marking" || m_jobStart < 0)
        return;
    m_jobElapsed += m_now - m_jobStart;
    m_paused = true;
    SetState("Pause");
}

void SimController::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_jobStart = m_now;
    SetState("Marking");
}

void SimController::Stop()
{
    if (!IsBusy())
        return;
    // What was started is recorded as drawn, also when it is stopped before.
    DrawStartedJob();
    m_jobStart = -1;
    m_directRunning = false;
    m_directDataEnded = false;
    m_paused = false;
    SetState("Stand-by");
}

void SimController::DirectJobStarted()
{
    // A START of the direct job reported its start already.
    if (!m_directRunning)
        Post("Mark:1:0:");
}

void SimController::DirectJobEnded()
{
    // Data without a START is a marking of its own, ended with its data.
    if (!m_directRunning || m_jobStart < 0) {
        Post("Mark:0:0:");
        CountMarking(false);
        CountersChanged();
        return;
    }
    // The direct job a START began is marked when its data has come and its marking time
    // has passed, whichever is later: one end, then.
    m_directDataEnded = true;
    if (!m_paused && m_jobElapsed + (m_now - m_jobStart) >= m_settings.markingTime)
        FinishJob();
}

std::vector<std::vector<std::string>> SimController::TakeMarkings()
{
    std::vector<std::vector<std::string>> out;
    out.swap(m_markings);
    return out;
}

void SimController::FinishJob()
{
    // Drawn with the values of this marking, before its fields move on.
    DrawStartedJob();
    const std::int64_t time = m_settings.markingTime;
    m_jobStart = -1;
    // The controller reports the marking time in microseconds.
    Post("Mark:0:" + NumberText(time * 1000) + ":");
    // The host's direct job counts no lot, and has no fields of the controller's to move on.
    CountMarking(!m_directRunning);
    if (!m_directRunning) {
        // Its serial numbers step for the next marking, and the hosts hear their values.
        if (JobMarked(*m_pDatabase, m_actJob))
            if (auto lines = m_pVarList->GetLineList(m_actJob.c_str()))
                Post("VLStr:" + *lines);
    }
    CountersChanged();
    m_directRunning = false;
    m_directDataEnded = false;
    SetState(m_stateBeforeStart.empty() ? "Stand-by" : m_stateBeforeStart);
}

void SimController::CountMarking(bool lot)
{
    const auto step = [](std::int64_t& counter) {
        if (counter < std::numeric_limits<std::int64_t>::max())
            ++counter;
    };
    step(m_globalPrint);
    step(m_print);
    step(m_product);
    if (lot)
        step(m_lot);
}

std::string SimController::CountersPath() const
{
    return m_root + "/Vornalis/counters.txt";
}

void SimController::CountersChanged()
{
    const std::string path = CountersPath();
    {
        std::ofstream out(path + ".new", std::ios::binary | std::ios::trunc);
        out << CounterText() << "\n";
    }
    std::error_code ec;
    std::filesystem::rename(path + ".new", path, ec);
    Post(CounterText());
}

void SimController::ReadCounters()
{
    // The counter message's own form, "Counter:GlobalPrint:g:Print:p:...:", one line.
    std::ifstream in(CountersPath(), std::ios::binary);
    std::string line(256, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(in.gcount()));
    line = line.substr(0, line.find('\n'));
    const std::pair<std::string_view, std::int64_t*> kept[] = {
        {"GlobalPrint", &m_globalPrint}, {"Print", &m_print}, {"Product", &m_product}, {"Lot", &m_lot},
        {"LotSize", &m_lotSize}};
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t end = std::min(line.find(':', at), line.size());
        fields.push_back(std::string_view(line).substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 11 || fields[0] != "Counter")
        return;
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
        const auto named = std::find_if(std::begin(kept), std::end(kept), [&](const auto& k) { return k.first == fields[i]; });
        const std::string_view text = fields[i + 1];
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (named != std::end(kept) && error == std::errc{} && end == text.data() + text.size() && value >= 0)
            *named->second = value;
    }
}

std::string SimController::CounterText() const
{
    return "Counter:GlobalPrint:" + NumberText(m_globalPrint) + ":Print:" + NumberText(m_print) +
           ":Product:" + NumberText(m_product) + ":Lot:" + NumberText(m_lot) + ":LotSize:" +
           NumberText(m_lotSize) + ":";
}

void SimController::SetState(std::string state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    PostState();
}

void SimController::PostState()
{
    Post("State:" + m_state + ":0:");
}

void SimController::AddLogEntry(std::string text, std::string flags)
{
    Post("M:" + text);
    m_log.push_back({std::move(text), std::move(flags)});
}

void SimController::LogError(std::string_view error)
{
    // error is a refusal's reply, "0 E<code> <text>".
    std::string_view rest = error.substr(error.starts_with("0 ") ? 2 : 0);
    const std::size_t blank = rest.find(' ');
    const std::string code(rest.substr(0, blank));
    const std::string text(blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1));
    const std::tm t = CustomTime();
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + NumberText(v); };
    // Date and time fill the first 20 characters; the text follows the colon after them.
    const std::string time = two(t.tm_mday) + "." + two(t.tm_mon + 1) + "." + NumberText(t.tm_year + 1900) + "  " +
                             two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec);
    Post("M:" + code + ":" + NumberText(static_cast<std::int64_t>(time.size())) + ":" + time + ":" +
         NumberText(static_cast<std::int64_t>(text.size())) + ":" + text);
    // Flags: unconfirmed, an error, the code's digits.
    m_log.push_back({time + ":" + text, "x" + code + "0000"});
}

std::string SimController::InitRecord() const
{
    std::string templ, param, config;
    if (auto* order = dynamic_cast<POrder*>(m_pDatabase->GetEntry("Order", m_actJob.c_str()))) {
        templ = order->GetTemplateName() ? order->GetTemplateName() : "";
        param = order->GetParameterName() ? order->GetParameterName() : "";
        config = order->GetConfigName() ? order->GetConfigName() : "";
    }
    return "Init:" + m_actJob + ":" + m_state + ":" + templ + ":" + param + ":" + config + ":" + m_laserMask + ":";
}

}  // namespace qx::sim
