/*
 * Turns each device call into a Call record with its arguments and a one-line text, appended to
 * m_calls in the order received. The overrides go through Log, or through LogNumber for
 * floating-point arguments. Those whose state drawing code may read back call the PDC base first
 * and then log. Lines, Text and CallsNamed build their results from the stored records and leave
 * the log unchanged.
 */
#include "tests/support/CallLogDC.h"

#include <charconv>

namespace qx::test {

namespace {

// The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room.
std::string Number(int64_t value)
{
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string Number(double value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

void CCallLogDC::Log(std::string name, std::vector<int64_t> values, const void* object, std::string extra)
{
    Call call;
    call.text = name;
    for (const int64_t value : values)
        call.text += ' ' + Number(value);
    if (!extra.empty())
        call.text += ' ' + extra;
    // The moves come last because the text above is built from the name and the values.
    call.name = std::move(name);
    call.values = std::move(values);
    call.object = object;
    m_calls.push_back(std::move(call));
}

// The number goes into the text as the extra part, and then into the record Log has just appended,
// which is why back() is the right one.
void CCallLogDC::LogNumber(std::string name, double number)
{
    Log(std::move(name), {}, nullptr, Number(number));
    m_calls.back().number = number;
}

void CCallLogDC::MoveTo(int32_t x, int32_t y, int32_t pointCount) { Log("MoveTo", {x, y, pointCount}); }
void CCallLogDC::LineTo(int32_t x, int32_t y) { Log("LineTo", {x, y}); }
void CCallLogDC::JumpTo(int32_t x, int32_t y) { Log("JumpTo", {x, y}); }
void CCallLogDC::JumpTo3D(int32_t x, int32_t y, int32_t z) { Log("JumpTo3D", {x, y, z}); }
void CCallLogDC::SetZOffset(int32_t z) { Log("SetZOffset", {z}); }

// The text says only "set" or "null", so it doesn't vary with addresses between runs; the pointer
// itself is kept in object, without ownership.
void CCallLogDC::SetParameterSet(const CParameterSet* set)
{
    PDC::SetParameterSet(set);
    Log("SetParameterSet", {}, set, set ? "set" : "null");
}

// An object parameter is recorded by pointer and an index as an integer value, so a test can tell
// the two forms apart.
void CCallLogDC::SetParameter(ParamRef parameter)
{
    PDC::SetParameter(parameter);
    if (parameter.IsObject())
        Log("SetParameter", {}, parameter.GetObject(), "object");
    else
        Log("SetParameter", {parameter.GetIndex()});
}

void CCallLogDC::Begin() { Log("Begin", {}); }
void CCallLogDC::End() { Log("End", {}); }

void CCallLogDC::SetRotation(float degrees)
{
    PDC::SetRotation(degrees);
    LogNumber("SetRotation", degrees);
}

void CCallLogDC::SetDrawOptions(const CDrawOptions* options)
{
    PDC::SetDrawOptions(options);
    Log("SetDrawOptions", {}, options, options ? "options" : "null");
}

void CCallLogDC::SetProjectionDistance(float distance)
{
    PDC::SetProjectionDistance(distance);
    LogNumber("SetProjectionDistance", distance);
}

void CCallLogDC::SendControlByte(uint32_t value) { Log("SendControlByte", {value}); }
void CCallLogDC::SetDrawMode(int32_t mode) { Log("SetDrawMode", {mode}); }
void CCallLogDC::SetLayerDelay(int32_t milliseconds) { Log("SetLayerDelay", {milliseconds}); }
void CCallLogDC::BeginLayer(int32_t layer) { Log("BeginLayer", {layer}); }
void CCallLogDC::EndLayer() { Log("EndLayer", {}); }
void CCallLogDC::WaitForLayer() { Log("WaitForLayer", {}); }
void CCallLogDC::ReleaseLocks() { Log("ReleaseLocks", {}); }

// The bar is written even when an id is empty: "a" with an empty variable id logs "SetObjectIds
// a|".
void CCallLogDC::SetObjectIds(std::string_view groupId, std::string_view variableId)
{
    Log("SetObjectIds", {}, nullptr, std::string(groupId) + '|' + std::string(variableId));
}

void CCallLogDC::SetObjectSize(int32_t width, int32_t height)
{
    PDC::SetObjectSize(width, height);
    Log("SetObjectSize", {width, height});
}

void CCallLogDC::AddPoints(int32_t count) { Log("AddPoints", {count}); }

std::vector<std::string> CCallLogDC::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_calls.size());
    for (const Call& call : m_calls)
        lines.push_back(call.text);
    return lines;
}

// Newlines go only between calls, so there is none at the end and an empty log gives an empty
// string.
std::string CCallLogDC::Text() const
{
    std::string text;
    for (const Call& call : m_calls) {
        if (!text.empty())
            text += '\n';
        text += call.text;
    }
    return text;
}

// The records are copied, so the result outlives a later Clear().
std::vector<CCallLogDC::Call> CCallLogDC::CallsNamed(std::string_view name) const
{
    std::vector<Call> calls;
    for (const Call& call : m_calls) {
        if (call.name == name)
            calls.push_back(call);
    }
    return calls;
}

}  // namespace qx::test
