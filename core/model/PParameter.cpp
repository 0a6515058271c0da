/*
 * Holds the marking values of a parameter set and converts them to and from text through one table
 * of names, fields and ranges. An attribute name is looked for in that table first, then among the
 * subclass's own attributes, then in the base class. Store writes an attribute block followed by
 * the base record, and Restore must read them in the same order. Restore collects the block in a
 * fresh object and takes over its values only after both parts were read.
 */
#include "core/model/PParameter.h"

#include "core/model/internal/AttributeRecord.h"
#include "core/model/internal/ValueText.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Guid.h"

#include <cstring>

using namespace qx::model;

namespace {

// Mode is a single letter instead of a number and has no range.
enum class Kind { Int, UInt, Float, Mode };

// One value attribute: its field and the range a record may hold.
struct ParameterField {
    const char* name;
    Kind kind;
    // For a numeric kind exactly one of the three member pointers is set, the one FieldText and
    // ParseField use for that kind; the others are null and must not be used. Mode sets none.
    int32_t ParameterValues::*i;
    uint32_t ParameterValues::*u;
    float ParameterValues::*f;
    // A double holds every int32_t and uint32_t exactly, so one pair of limits serves all numeric
    // kinds.
    double min;
    double max;
};

// The three helpers set the kind and its pointer together, so a table row cannot pair a kind with
// the wrong member.
constexpr ParameterField IntField(const char* n, int32_t ParameterValues::*m, double lo, double hi)
{
    return {n, Kind::Int, m, nullptr, nullptr, lo, hi};
}
constexpr ParameterField UIntField(const char* n, uint32_t ParameterValues::*m, double lo, double hi)
{
    return {n, Kind::UInt, nullptr, m, nullptr, lo, hi};
}
constexpr ParameterField FloatField(const char* n, float ParameterValues::*m, double lo, double hi)
{
    return {n, Kind::Float, nullptr, nullptr, m, lo, hi};
}

// Ranges: the widest the controller accepts whatever the laser; the editor
// narrows some of them to the laser's own limits.
const ParameterField kFields[PParameter::kValueCount] = {
    IntField("vMark", &ParameterValues::markSpeed, 1, 100000),
    IntField("vJump", &ParameterValues::jumpSpeed, 1, 100000),
    IntField("JumpDelay", &ParameterValues::jumpDelay, 0, 5000),
    IntField("MarkDelay", &ParameterValues::markDelay, 0, 999),
    IntField("StrokeDelay", &ParameterValues::strokeDelay, 0, 2000),
    IntField("LaserOnDelay", &ParameterValues::laserOnDelay, -1000, 1000),
    IntField("LaserOffDelay", &ParameterValues::laserOffDelay, 0, 1000),
    FloatField("LaserFrequency", &ParameterValues::laserFrequency, 0, 10000000),
    FloatField("MarkingIntensity", &ParameterValues::markingIntensity, 0, 100),
    IntField("LineWidth", &ParameterValues::lineWidth, 0, 1600),
    IntField("LineOverlap", &ParameterValues::lineOverlap, 0, 1500),
    FloatField("Queueswitch", &ParameterValues::queueswitch, 0, 999),
    {"OperatingMode", Kind::Mode, nullptr, nullptr, nullptr, 0, 0},
    FloatField("FPSCorrection", &ParameterValues::fpsCorrection, 0, 3),
    UIntField("MinVector", &ParameterValues::minVector, 0, 5000),
    UIntField("MaxVector", &ParameterValues::maxVector, 0, 99999999),
    FloatField("GreyScale", &ParameterValues::greyScale, 0, 1),
    IntField("PulseWidth", &ParameterValues::pulseWidth, 0, 1000000),
};

const ParameterField* FindField(std::string_view name)
{
    for (const ParameterField& field : kFields) {
        if (name == field.name)
            return &field;
    }
    // Null tells the callers to try the subclass's own attributes next.
    return nullptr;
}

std::string FieldText(const ParameterField& field, const ParameterValues& values)
{
    switch (field.kind) {
    case Kind::Int:
        return FormatInt(values.*field.i);
    case Kind::UInt:
        return FormatInt(values.*field.u);
    case Kind::Float:
        return FormatFloat(values.*field.f);
    case Kind::Mode:
        return std::string(1, values.operatingMode);
    }
    return {};
}

// Parses and range-checks; writes the value into values only when valid.
bool ParseField(const ParameterField& field, std::string_view text, ParameterValues& values)
{
    switch (field.kind) {
    case Kind::Int: {
        int32_t v = 0;
        // Both limits are included: for "vMark", "1" and "100000" are taken, "0" and "100001" are
        // not.
        if (!qx::model::ParseInt(text, v) || v < field.min || v > field.max)
            return false;
        values.*field.i = v;
        return true;
    }
    case Kind::UInt: {
        uint32_t v = 0;
        if (!qx::model::ParseUInt(text, v) || v < field.min || v > field.max)
            return false;
        values.*field.u = v;
        return true;
    }
    case Kind::Float: {
        float v = 0;
        if (!ParseFloat(text, v) || v < field.min || v > field.max)
            return false;
        values.*field.f = v;
        return true;
    }
    case Kind::Mode:
        // The whole text is compared, so "Q", "qc" and an empty text are refused. The zero limits
        // in the table row play no part.
        if (text != "q" && text != "c")
            return false;
        values.operatingMode = text[0];
        return true;
    }
    return false;
}

// Record limits: the own settings are few and short.
constexpr std::size_t kMaxRecordEntries = 64;
// Of the 64 entries, the UUID and the eighteen table values use 19, which leaves 45 for a
// subclass's own attributes.
constexpr std::size_t kMaxValueLength = 256;

}  // namespace

// Repeats the names of kFields in the same order. FindField searches only kFields, so a new value
// has to be added in both places.
const char* const PParameter::kValueNames[kValueCount] = {
    "vMark", "vJump", "JumpDelay", "MarkDelay", "StrokeDelay", "LaserOnDelay",
    "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth", "LineOverlap",
    "Queueswitch", "OperatingMode", "FPSCorrection", "MinVector", "MaxVector",
    "GreyScale", "PulseWidth",
};

PParameter::PParameter(CPerDatabase* database) : PPersistent(database) {}

PParameter::~PParameter() = default;

float PParameter::GetLineOverlapFactor() const
{
    // Zero stands for no scaling instead of a factor of 0. Other values are thousandths: 800 gives
    // 0.8.
    if (m_values.lineOverlap == 0)
        return 1.0f;
    return static_cast<float>(m_values.lineOverlap) / 1000.0f;
}

std::unique_ptr<PParameter> PParameter::Clone() const
{
    std::unique_ptr<PParameter> copy = NewOfSameClass();
    copy->Assign(*this);
    // Must follow Assign, which copies the source's UUID; in the other order both objects would
    // share one identity.
    copy->SetUuid(NewGuidId());
    return copy;
}

bool PParameter::operator==(const PParameter& other) const
{
    if (this == &other)
        return true;
    // Own attributes are compared only within one class, so the class names come first. UUID and
    // index are not compared, and thus a clone can equal its source.
    if (std::strcmp(GetClassName(), other.GetClassName()) != 0 || !(m_values == other.m_values))
        return false;
    for (const std::string& name : GetOwnNames()) {
        std::string mine;
        std::string theirs;
        // An attribute that one side has and the other lacks makes them differ, even if both texts
        // are empty.
        if (GetOwnAttribute(name, mine) != other.GetOwnAttribute(name, theirs) || mine != theirs)
            return false;
    }
    return true;
}

int PParameter::CheckValue(std::string_view name, std::string_view value) const
{
    if (const ParameterField* field = FindField(name)) {
        // Parses into a copy, so that a check changes nothing in this object.
        ParameterValues scratch = m_values;
        return ParseField(*field, value, scratch) ? kValid : kOutOfRange;
    }
    return CheckOwnValue(name, value);
}

bool PParameter::GetAttribute(std::string_view name, std::string& value) const
{
    if (const ParameterField* field = FindField(name)) {
        value = FieldText(*field, m_values);
        return true;
    }
    if (GetOwnAttribute(name, value))
        return true;
    if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
        return true;
    }
    return PPersistent::GetAttribute(name, value);
}

bool PParameter::SetAttribute(std::string_view name, const char* text)
{
    // A name from the table is settled here: a null or bad text gives false and is not passed on
    // to the base class.
    if (const ParameterField* field = FindField(name))
        return text != nullptr && ParseField(*field, text, m_values);
    // The first check only asks whether the subclass knows the name, so null is replaced by an
    // empty text for it. Null is then refused on the next line.
    if (CheckOwnValue(name, text ? text : "") != kUnknownName)
        return text != nullptr && CheckOwnValue(name, text) == kValid && SetOwnAttribute(name, text);
    return PPersistent::SetAttribute(name, text);
}

void PParameter::Assign(const PPersistent& other)
{
    if (this == &other)
        return;
    PPersistent::Assign(other);
    const auto* source = dynamic_cast<const PParameter*>(&other);
    if (source == nullptr)
        return;
    // UUID and index are taken over too. Callers that need their own must set them again
    // afterwards, as Clone and Restore do.
    SetUuid(source->GetUuid());
    m_values = source->m_values;
    m_iIndex = source->m_iIndex;
    // Objects of different classes share only the table values; the target then keeps its own
    // attributes.
    if (std::strcmp(GetClassName(), source->GetClassName()) == 0) {
        for (const std::string& name : source->GetOwnNames()) {
            std::string value;
            if (source->GetOwnAttribute(name, value))
                SetOwnAttribute(name, value);
        }
    }
}

void PParameter::Store(COStream& os)
{
    // Leaves out the attribute block and passes this state on to the base class.
    if (IsWriteNothing()) {
        PPersistent::Store(os);
        return;
    }
    AttributeList list;
    list.reserve(kValueCount + 4);
    if (HasUuid())
        list.emplace_back("UUID", GetUuid());
    for (const ParameterField& field : kFields)
        list.emplace_back(field.name, FieldText(field, m_values));
    for (const std::string& name : GetOwnNames()) {
        std::string value;
        if (GetOwnAttribute(name, value))
            list.emplace_back(name, std::move(value));
    }
    WriteAttributeBlock(os, list);
    PPersistent::Store(os);
}

void PParameter::Restore(CIStream& is)
{
    AttributeList list;
    if (!ReadAttributeBlock(is, list, kMaxRecordEntries, kMaxValueLength))
        return;
    // Read into a fresh object first, so that a bad record changes nothing here.
    std::unique_ptr<PParameter> fresh = NewOfSameClass();
    // Values that the record does not name keep the defaults of the fresh object, not the present
    // values of this one.
    for (const auto& [name, value] : list) {
        bool taken = false;
        if (name == "UUID") {
            // An overlong UUID or one with an embedded null character fails the whole record. It
            // was set only in the fresh object, which is dropped.
            taken = value.size() <= kUuidLength && value.find('\0') == std::string::npos;
            fresh->SetUuid(value);
        } else if (const ParameterField* field = FindField(name)) {
            taken = ParseField(*field, value, fresh->m_values);
        } else if (fresh->CheckOwnValue(name, value) == kValid) {
            taken = fresh->SetOwnAttribute(name, value);
        }
        // Also reached by an unknown name, so one foreign attribute rejects the record.
        if (!taken) {
            is.setstate(CIStream::failbit);
            return;
        }
    }
    // The base part is read into this object and not into the fresh one, which is why name and
    // time stamp need the detour below.
    PPersistent::Restore(is);
    if (is.fail())
        return;
    // Assign copies the base data and index of the fresh object, which never received the ones
    // just read. They are saved before it and put back afterwards; the index is not in the
    // attribute block and keeps its present value.
    const uint16_t index = m_iIndex;
    const struct tm stamp = GetTimeStamp();
    const std::string name = GetName();
    Assign(*fresh);
    m_iIndex = index;
    SetTimeStamp(stamp);
    SetName(name);
}
