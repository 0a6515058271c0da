// The controller's messages and variable reports, and the connection's properties.
#include "server/connection/CActiveConnection.h"

#include "core/orders/CWinVarList.h"
#include "core/persist/Clock.h"
#include "server/connection/PControl.h"
#include "server/controller/ControllerWords.h"

#include <charconv>

namespace {

// A decimal length and ':' at pos; npos when there is none.
std::size_t ReadLength(std::string_view text, std::size_t& pos)
{
    // An unsigned type makes from_chars refuse a minus sign, and a number too large for it is an
    // error, not a wrapped value. At pos 0, "12:abc" returns 12 and moves pos to 3, just behind
    // the colon. On failure pos stays where it was.
    std::size_t value = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == first || end == last || *end != ':')
        return std::string_view::npos;
    pos += static_cast<std::size_t>(end - first) + 1;
    return value;
}

// Gives for example "09:05:07", or an empty text when the clock has no time.
std::string CurrentTimeOfDay()
{
    struct tm now {};
    if (GetCurrentLocalTime(now) == kNoTime)
        return {};
    std::string text;
    for (int part : {now.tm_hour, now.tm_min, now.tm_sec}) {
        if (!text.empty())
            text += ':';
        char digits[4];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, part);
        // One digit gets a leading zero, so 5 becomes "05".
        if (end - digits < 2)
            text += '0';
        text.append(digits, end);
    }
    return text;
}

}  // namespace

// Behind the message word come a code field up to a colon, a length and the time, one separator,
// then a length and the text. After the code, "8:12:30:05:5:Ready" gives "12:30:05:  Ready".
// Lengths are needed because the time itself holds colons. Anything that does not fit is shown
// whole, with the local time in front.
std::string CActiveConnection::FormatMessage(const std::string& text)
{
    const std::string_view all(text);
    if (all.starts_with(qx::ctrl::kMessage)) {
        std::size_t pos = all.find(':', 2);  // end of the code field
        if (pos != std::string_view::npos) {
            ++pos;
            const std::size_t n = ReadLength(all, pos);
            // The peer's lengths must lie within the text; else the text is the message.
            if (n != std::string_view::npos && n <= all.size() - pos && all.size() - pos - n >= 1) {
                const std::string_view time = all.substr(pos, n);
                // The extra one steps over the separator, whose presence the condition above has
                // made sure of.
                pos += n + 1;
                const std::size_t m = ReadLength(all, pos);
                if (m != std::string_view::npos && m <= all.size() - pos)
                    return std::string(time) + ":  " + std::string(all.substr(pos, m));
            }
        }
    }
    return CurrentTimeOfDay() + ":  " + text;
}

// Each line has the form mark:name:value and updates the variable list under the current job. A
// text that starts with "--" leaves the list alone but still reaches the controls.
void CActiveConnection::NotifyVariables(const std::string& text)
{
    if (!text.starts_with("--")) {
        std::string job;
        // Asked for before the list lock is taken, so the lock is not held during this call.
        GetActualJob(job);
        std::string_view rest(text);
        // Looked at under its lock: a disconnect or a lost link deletes it on another thread.
        const auto lock = LockVarList();
        while (m_pVarList && !rest.empty()) {
            const std::size_t eol = rest.find('\n');
            std::string_view line = rest.substr(0, eol);
            rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const std::size_t first = line.find(':');
            // Lines marked "C" and lines without two colons are passed over; the rest of the
            // report is still read.
            if (first == std::string_view::npos || line.substr(0, first) == "C")
                continue;
            const std::size_t second = line.find(':', first + 1);
            if (second == std::string_view::npos)
                continue;
            // Just the first two colons divide the line, so "V:Count:12:5" sets Count to "12:5".
            const std::string name(line.substr(first + 1, second - first - 1));
            const std::string value(line.substr(second + 1));
            m_pVarList->SetVariable(job.c_str(), name.c_str(), value.c_str());
        }
    }
    // The list lock ended with the block above, so a control may use the list from its handler.
    // Each control gets the whole text, not single lines.
    ForEachControl([text](PControl& c) { c.OnVariableChanged(text); });
}

// The restricted mode is on for exactly the value "restricted"; any other value turns it off. The
// two Classic names work as switches and do not look at the value. An unknown name changes nothing
// and returns false.
bool CActiveConnection::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "ConfigFile")
        m_configFile = value;
    else if (name == "CommandLine")
        m_bRestricted = value == "restricted";
    else if (name == "WorkingDirectory")
        m_workingDirectory = value;
    else if (name == "ClassicFilling")
        m_bClassicFilling = true;
    else if (name == "ClassicIDMatrix")
        m_bClassicIDMatrix = true;
    else
        return false;
    return true;
}

bool CActiveConnection::GetProperty(const std::string& name, std::string& value)
{
    if (name == "ConfigFile") {
        value = m_configFile;
    } else if (name == "WorkingDirectory") {
        value = m_workingDirectory;
    } else if (name == "LastError") {
        std::lock_guard lock(m_errorLock);
        // Reading takes the error away, so a second read gives an empty text. The clear is needed
        // because a moved-from string has no defined content.
        value = std::move(m_lastError);
        m_lastError.clear();
    } else if (name == "EthernetStartAllowed") {
        std::string answer;
        std::size_t length = 0;
        // Asks the controller at the time of the call; no answer counts as "false".
        value =
            SendAndWaitForAnswer(std::string(qx::ctrl::kEthStart), answer, length) && answer == "1" ? "true" : "false";
    } else if (name == "CompiledWithOS") {
        value = "4.5";
    } else if (name == "MinOS") {
        value = "4.1T0";
    } else if (name == "ACVersion") {
        value = "1.2.20";
    } else if (name == "OfflineDBPath") {
        value = m_offlineDBPath;
    } else if (name == "Tag_KEM") {
        value = "33";
    } else {
        // The caller's value is left untouched for an unknown name.
        return false;
    }
    return true;
}
