// The controller's clock, operating hours and file commands.
#include "core/persist/CDBFile.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimText.h"

#include <fnmatch.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace qx::sim {

namespace fs = std::filesystem;

// Gives the simulator's time as broken-down UTC. Until a time has been set it follows the
// machine's clock; afterwards it adds the whole seconds of m_now that have passed since the set.
// Set to 1000000 at m_now 5000, it reads 1000000 + 2999 / 1000 = 1000002 at m_now 7999.
std::tm SimController::CustomTime() const
{
    const std::int64_t seconds = m_customTimeSet ? m_customTime + (m_now - m_clockSetAt) / 1000
                                                 : static_cast<std::int64_t>(std::time(nullptr));
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

SimReply SimController::GetCustomTime(FieldReader&, int)
{
    const std::tm t = CustomTime();
    std::string out = "GetCustomTime:";
    for (int v : {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday})
        out += NumberText(v) + ":";
    return {out};
}

// All six fields are read and range-checked before any member changes, so a refused command leaves
// the clock as it was.
SimReply SimController::SetCustomTime(FieldReader& f, int)
{
    std::int64_t v[6];
    for (auto& value : v) {
        const auto n = f.NextNumber();
        if (!n)
            return {"SetCustomTime:0:"};
        value = *n;
    }
    if (v[0] < 1970 || v[0] > 2037 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] < 0 || v[3] > 23 ||
        v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59)
        return {"SetCustomTime:0:"};
    // tm counts years from 1900 and months from 0, so 2024 and 3 go in as 124 and 2. timegm takes
    // the fields as UTC, matching gmtime_r in CustomTime.
    std::tm t{};
    t.tm_year = static_cast<int>(v[0] - 1900);
    t.tm_mon = static_cast<int>(v[1] - 1);
    t.tm_mday = static_cast<int>(v[2]);
    t.tm_hour = static_cast<int>(v[3]);
    t.tm_min = static_cast<int>(v[4]);
    t.tm_sec = static_cast<int>(v[5]);
    // Only the simulator's own clock moves; the machine's stays as it is.
    m_customTime = static_cast<std::int64_t>(timegm(&t));
    // The set time and this m_now value belong together: CustomTime measures the elapsed time from
    // here.
    m_clockSetAt = m_now;
    m_customTimeSet = true;
    return {"SetCustomTime:1:"};
}

// Same clock as GetCustomTime, but the weekday gives way to two fixed fields, 0 and 1.
SimReply SimController::GetDstCustomTime(FieldReader&, int)
{
    const std::tm t = CustomTime();
    std::string out = "GetDSTCustomTime:";
    for (int v : {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0, 1})
        out += NumberText(v) + ":";
    return {out};
}

SimReply SimController::SetTimeZone(FieldReader& f, int)
{
    const auto zone = f.Next();
    if (!zone || zone->empty())
        return {"0 E10115 no zone"};
    m_timeZone = std::string(*zone);
    return {"1"};
}

// Serves two keywords and tells them apart by m_keyword, colon included; whatever is not "OTAbs:"
// gets the pump seconds.
SimReply SimController::OperatingTime(FieldReader&, int)
{
    if (m_keyword == "OTAbs:")
        return {"OTAbs:" + NumberText(m_operatingTenths)};
    return {"OTRel:" + NumberText(m_pumpSeconds)};
}

SimReply SimController::OperatingTimeReset(FieldReader&, int)
{
    m_pumpSeconds = 0;
    return {"1"};
}

SimReply SimController::PumpSerial(FieldReader&, int)
{
    return {"PCSer:" + m_settings.pumpSerial};
}

// Maps a controller path to a resolved path inside m_root, or none. Both sides go through
// fs::canonical, which fails on a missing path, so a result also means that the target existed.
std::optional<std::string> SimController::RootPath(std::string_view controllerPath) const
{
    std::string_view rel = controllerPath;
    if (rel.substr(0, 2) == "./")
        rel.remove_prefix(2);
    // Leading slashes must go: joining root with an absolute path would drop root altogether.
    while (!rel.empty() && rel.front() == '/')
        rel.remove_prefix(1);
    if (rel.find('\\') != std::string_view::npos || rel.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Compares whole path components: "a..b" passes, while "a/../b" is refused even though it
    // would stay inside.
    for (const auto& part : fs::path(std::string(rel)))
        if (part == "..")
            return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::canonical(m_root, ec);
    if (ec)
        return std::nullopt;
    const fs::path full = fs::canonical(root / std::string(rel), ec);
    if (ec)
        return std::nullopt;
    // A link may still lead out of the root: compare the resolved paths.
    const std::string r = root.string(), p = full.string();
    // The character after the prefix must be '/': with root "/srv/a", the path "/srv/ab" shares
    // the prefix but lies outside.
    if (p != r && (p.size() <= r.size() || p.compare(0, r.size(), r) != 0 || p[r.size()] != '/'))
        return std::nullopt;
    return p;
}

// Answers the number of matches, then the names, each closed by ':', such as "2:a:b:"; no match
// gives "0:".
SimReply SimController::Dir(FieldReader& f, int)
{
    const auto folder = f.Next();
    const auto pattern = f.Next();
    if (!folder || !pattern)
        return {"0 E10200 bad dir command"};
    const auto path = RootPath(*folder);
    std::error_code ec;
    if (!path || !fs::is_directory(*path, ec))
        return {"0 E10201 no such folder"};
    const std::string glob(*pattern);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(*path, ec)) {
        const std::string name = e.path().filename().string();
        // FNM_PERIOD keeps "*" from matching names that start with a dot. RootPath then drops
        // entries that do not resolve inside the root, such as links leading out.
        if (fnmatch(glob.c_str(), name.c_str(), FNM_PERIOD) == 0 &&
            RootPath(std::string(*folder) + "/" + name))
            names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the reply repeatable.
    std::sort(names.begin(), names.end());
    std::string out = NumberText(static_cast<std::int64_t>(names.size())) + ":";
    for (const auto& n : names)
        out += n + ":";
    return {out};
}

SimReply SimController::ReadFile(FieldReader& f, int)
{
    const auto name = f.Next();
    if (!name)
        return {"0 E10200 bad file command"};
    const auto path = RootPath(*name);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        return {"0 E10202 no such file"};
    // When file_size fails it returns the largest value of its type, so that case ends in this
    // reply too.
    if (fs::file_size(*path, ec) > m_settings.maxFrame)
        return {"0 E10203 file too big"};
    std::string bytes;
    if (!ReadWholeFile(*path, bytes) || bytes.empty())
        return {"0 E10204 file not readable or empty"};
    return {std::move(bytes)};
}

}  // namespace qx::sim
