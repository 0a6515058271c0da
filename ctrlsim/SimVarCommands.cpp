// The controller's variable commands over its job variable list.
#include "core/orders/CWinVarList.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimText.h"

namespace qx::sim {

namespace {

constexpr const char* kNoVariable = "0 E10108";

// Reads "<length>:<bytes>:", which lets a value contain colons: "3:a:b:" gives "a:b". A negative
// length is refused before the cast would turn it into a huge size.
std::optional<std::string_view> SizedValue(FieldReader& f)
{
    const auto length = f.NextNumber();
    if (!length || *length < 0)
        return std::nullopt;
    return f.Bytes(static_cast<std::size_t>(*length));
}

}  // namespace

// Expects name, sized value and job, as in "Text:3:a:b:Job1:". Each step runs only if the one
// before succeeded, so testing job covers all three.
SimReply SimController::VarPut(FieldReader& f, int)
{
    const auto name = f.Next();
    const auto value = name ? SizedValue(f) : std::nullopt;
    const auto job = value ? f.Next() : std::nullopt;
    if (!job)
        return {"0 E10110 bad variable command"};
    const std::string jobName(*job);
    // The views are not zero-terminated, so each is copied into a string before the list gets a C
    // string.
    if (!m_pVarList->SetVariable(jobName.c_str(), std::string(*name).c_str(), std::string(*value).c_str()))
        return {kNoVariable};
    // Posted only after a successful change and only if the list returns lines; the answer is "1"
    // either way.
    if (auto lines = m_pVarList->GetLineList(jobName.c_str()))
        Post("VLStr:" + *lines);
    return {"1"};
}

// The name comes before the job here, while the list takes the job first.
SimReply SimController::VarGet(FieldReader& f, int)
{
    const auto name = f.Next();
    const auto job = f.Next();
    if (!name || !job)
        return {"0 E10110 bad variable command"};
    const auto text = m_pVarList->GetVariableText(std::string(*job).c_str(), std::string(*name).c_str());
    if (!text)
        return {kNoVariable};
    return {"1:" + *text};
}

// Success returns the list's text as it is, without the "1:" that VarGet puts in front.
SimReply SimController::VarList(FieldReader& f, int)
{
    const auto job = f.Next();
    if (!job)
        return {"0 E10110 bad variable command"};
    const std::string jobName(*job);
    if (m_pVarList->CountVariables(jobName.c_str()) == 0)
        return {kNoVariable};
    const auto text = m_pVarList->GetNameListTimeText(jobName.c_str());
    if (!text)
        return {kNoVariable};
    return {*text};
}

// The job comes first, then lines until the text is used up. Each line takes effect as soon as it
// is read, so a malformed one ends the command with the lines before it already set and nothing
// posted. No lines at all gives kNoVariable.
SimReply SimController::VarListPut(FieldReader& f, int)
{
    const auto job = f.Next();
    if (!job)
        return {"0 E10110 bad variable command"};
    const std::string jobName(*job);
    std::string_view rest = f.Rest();
    bool any = false;
    while (!rest.empty()) {
        // "P:name:len:value\n" for prompts, "X:name:value\n" for the others.
        FieldReader line(rest);
        const auto type = line.Next();
        const auto name = type ? line.Next() : std::nullopt;
        if (!name)
            return {"0 E10110 bad variable line"};
        std::string_view value;
        std::string_view after = line.Rest();
        if (*type == "P") {
            // A prompt's value is cut by length and may hold line feeds: "P:T:3:a\nb\n" gives
            // "a\nb". The size test must precede the index, and the byte after the value must be
            // the line's closing '\n'.
            const auto length = line.NextNumber();
            if (!length || *length < 0 || line.Rest().size() < static_cast<std::size_t>(*length) + 1 ||
                line.Rest()[static_cast<std::size_t>(*length)] != '\n')
                return {"0 E10110 bad variable line"};
            value = line.Rest().substr(0, static_cast<std::size_t>(*length));
            rest = line.Rest().substr(static_cast<std::size_t>(*length) + 1);
        } else {
            // Other types carry no length, so the value ends at the first '\n' but may contain
            // ':'.
            const std::size_t end = after.find('\n');
            if (end == std::string_view::npos)
                return {"0 E10110 bad variable line"};
            value = after.substr(0, end);
            rest = after.substr(end + 1);
        }
        // |= does not short-circuit, so SetVariable runs for every line even after one has
        // succeeded. A single success is enough for the answer "1".
        any |= m_pVarList->SetVariable(jobName.c_str(), std::string(*name).c_str(), std::string(value).c_str());
    }
    if (!any)
        return {kNoVariable};
    if (auto lines = m_pVarList->GetLineList(jobName.c_str()))
        Post("VLStr:" + *lines);
    return {"1"};
}

// Takes no job field and hands the value to SetVariableAll; unlike VarPut it posts no "VLStr:"
// message.
SimReply SimController::VarGlobalPut(FieldReader& f, int)
{
    const auto name = f.Next();
    const auto value = name ? SizedValue(f) : std::nullopt;
    if (!value)
        return {"0 E10110 bad variable command"};
    if (!m_pVarList->SetVariableAll(std::string(*name).c_str(), std::string(*value).c_str()))
        return {kNoVariable};
    return {"1"};
}

// Takes name, then job, and like VarGlobalPut changes the list without posting.
SimReply SimController::VarDefault(FieldReader& f, int)
{
    const auto name = f.Next();
    const auto job = f.Next();
    if (!name || !job)
        return {"0 E10110 bad variable command"};
    if (!m_pVarList->ResetToDefault(std::string(*job).c_str(), std::string(*name).c_str()))
        return {kNoVariable};
    return {"1"};
}

}  // namespace qx::sim
