#include "core/model/CParameterSet.h"

#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CSimpleParameter.h"
#include "core/model/CXmlValidator.h"
#include "core/model/internal/AttributeRecord.h"
#include "core/model/internal/LaserEntries.h"
#include "core/model/internal/ValueText.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Guid.h"

#include <mutex>

using namespace qx::model;

namespace {

std::unique_ptr<PPersistent> MakeParameterSet(CPerDatabase* database)
{
    return std::make_unique<CParameterSet>(database);
}

const char* const g_registered = PPersistent::RegisterClass(CParameterSet::kClassName, &MakeParameterSet);

// The parameter classes by name: the three of the model directly, others
// through the class registry.
std::unique_ptr<PParameter> MakeParameter(std::string_view className, CPerDatabase* database)
{
    if (className == CNdYAGParameter::kClassName)
        return std::make_unique<CNdYAGParameter>(database);
    if (className == CCO2Parameter::kClassName)
        return std::make_unique<CCO2Parameter>(database);
    if (className == CSimpleParameter::kClassName)
        return std::make_unique<CSimpleParameter>(database);
    std::unique_ptr<PPersistent> object = PPersistent::CreateRegistered(className, database);
    if (auto* parameter = dynamic_cast<PParameter*>(object.get())) {
        object.release();
        return std::unique_ptr<PParameter>(parameter);
    }
    return nullptr;
}

struct HookHolder {
    std::mutex mutex;
    CParameterSet::HighestUsedLevelHook hook;
};

HookHolder& Hook()
{
    static HookHolder holder;
    return holder;
}

// Values of the database's laser that a set answers, with the values used
// when the laser does not give them.
struct LaserValue {
    const char* attribute;
    const char* key;
    bool isFloat;
    const char* fallback;
};

constexpr LaserValue kLaserValues[] = {
    {"DefaultQueueswitch", kLaserDefaultQueueswitch, true, "10"},
    {"MinLaserFrequency", kLaserMinFrequency, false, "10"},
    {"MaxLaserFrequency", kLaserMaxFrequency, false, "65000"},
    {"DefaultLaserFrequency", kLaserDefaultFrequency, false, "1000"},
    {"MinLaserPulseWidth", kLaserMinPulseWidth, false, "0"},
    {"MaxLaserPulseWidth", kLaserMaxPulseWidth, false, "0"},
};

constexpr std::size_t kMaxHeaderEntries = 16;
constexpr std::size_t kMaxParameterRecord = 65536;

bool ParseLevel(const char* text, int lowest, int highest, int& out)
{
    int32_t value = 0;
    if (text == nullptr || !ParseInt(text, value) || value < lowest || value > highest)
        return false;
    out = value;
    return true;
}

}  // namespace

CParameterSet::CParameterSet(CPerDatabase* database)
    : CSubject(database), m_parameterClass(CNdYAGParameter::kClassName)
{
    (void)g_registered;
}

CParameterSet::~CParameterSet() = default;

PParameter* CParameterSet::GetParameter(int index) const
{
    if (index <= 0 || index > GetCount())
        return nullptr;
    return m_parameters[index - 1].get();
}

bool CParameterSet::SetParameter(std::unique_ptr<PParameter> parameter, int index)
{
    if (!parameter || index <= 0 || index > kMaxLevels || m_parameterClass != parameter->GetClassName())
        return false;
    if (index > GetCount())
        m_parameters.resize(index);
    parameter->SetIndex(static_cast<uint16_t>(index - 1));
    m_parameters[index - 1] = std::move(parameter);
    return true;
}

bool CParameterSet::SetParameterClass(std::string_view className)
{
    if (className == m_parameterClass)
        return true;
    if (!MakeParameter(className, nullptr))
        return false;
    for (const auto& parameter : m_parameters) {
        if (parameter && className != parameter->GetClassName())
            return false;
    }
    m_parameterClass = className;
    return true;
}

std::unique_ptr<PParameter> CParameterSet::NewParameter() const
{
    return MakeParameter(m_parameterClass, GetDatabase());
}

std::unique_ptr<CParameterSet> CParameterSet::Clone() const
{
    auto copy = std::make_unique<CParameterSet>(GetDatabase());
    copy->PPersistent::Assign(*this);
    copy->CopyContent(*this);
    return copy;
}

void CParameterSet::CopyContent(const CParameterSet& source)
{
    m_parameterClass = source.m_parameterClass;
    m_comment = source.m_comment;
    m_laserType = source.m_laserType;
    m_bManualMode = source.m_bManualMode;
    m_bChanged = source.m_bChanged;
    m_iActualIndex = source.m_iActualIndex;
    SetUuid(source.GetUuid());
    std::vector<std::unique_ptr<PParameter>> parameters(source.m_parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (const PParameter* original = source.m_parameters[i].get()) {
            parameters[i] = MakeParameter(original->GetClassName(), GetDatabase());
            if (parameters[i])
                parameters[i]->Assign(*original);
        }
    }
    m_parameters = std::move(parameters);
}

void CParameterSet::Assign(const PPersistent& other)
{
    if (this == &other)
        return;
    CSubject::Assign(other);
    if (const auto* source = dynamic_cast<const CParameterSet*>(&other))
        CopyContent(*source);
}

void CParameterSet::SetManualMode(bool on)
{
    if (m_bManualMode != on) {
        m_bManualMode = on;
        m_bChanged = true;
    }
}

int CParameterSet::GetLaserType() const
{
    std::optional<std::string> model = GetLaserEntry(GetDatabase(), kLaserName);
    if (!model)
        return CXmlValidator::kSmallLaserType;
    return CXmlValidator::GetLaserType(CXmlValidator::GetControllerBoard(model->c_str()));
}

int CParameterSet::GetHighestUsedLevel() const
{
    HighestUsedLevelHook hook;
    {
        std::lock_guard lock(Hook().mutex);
        hook = Hook().hook;
    }
    return hook ? hook(*this) : 0;
}

CParameterSet::HighestUsedLevelHook CParameterSet::SetHighestUsedLevelHook(HighestUsedLevelHook hook)
{
    std::lock_guard lock(Hook().mutex);
    std::swap(Hook().hook, hook);
    return hook;
}

bool CParameterSet::GetLaserValue(std::string_view name, std::string& value) const
{
    for (const LaserValue& entry : kLaserValues) {
        if (name != entry.attribute)
            continue;
        value = entry.fallback;
        if (std::optional<std::string> text = GetLaserEntry(GetDatabase(), entry.key)) {
            float f = 0;
            int32_t i = 0;
            if (entry.isFloat && ParseFloat(*text, f))
                value = FormatFloat(f);
            else if (!entry.isFloat && ParseInt(*text, i))
                value = FormatInt(i);
        }
        return true;
    }
    return false;
}

bool CParameterSet::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "ActualIndex") {
        value = FormatInt(m_iActualIndex);
    } else if (name == "MaxUsedIndex") {
        value = FormatInt(GetCount());
    } else if (name == "Comment") {
        value = m_comment;
    } else if (name == "LaserType") {
        value = m_laserType;
    } else if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
    } else if (name == "PARAMETER_UUID") {
        const PParameter* parameter = GetParameter(m_iActualIndex);
        if (parameter == nullptr || !parameter->HasUuid())
            return false;
        value = parameter->GetUuid();
    } else if (name == "ElementType") {
        value = m_parameterClass;
    } else if (name == "MaxIndex") {
        value = FormatInt(GetHighestIndex());
    } else if (name == "ManualMode") {
        value = m_bManualMode ? "1" : "0";
    } else if (name == "NEW_UUID" || name == "AddIndexCopy") {
        return false;
    } else if (GetLaserValue(name, value)) {
        return true;
    } else {
        const PParameter* parameter = GetParameter(m_iActualIndex);
        return parameter != nullptr && parameter->GetAttribute(name, value);
    }
    return true;
}

bool CParameterSet::SetAttribute(std::string_view name, const char* text)
{
    int number = 0;
    if (name == "ActualIndex") {
        if (!ParseLevel(text, 1, kMaxLevels, number))
            return false;
        m_iActualIndex = number;
        return true;
    }
    if (name == "MaxUsedIndex")
        return ParseLevel(text, 0, kMaxLevels - 1, number) && ResizeTo(number);
    if (name == "AddIndexCopy")
        return ParseLevel(text, 1, kMaxLevels, number) && AddLevelCopy(number);
    if (name == "Comment" || name == "LaserType") {
        std::string value = text ? text : "";
        if (value.size() > kMaxText)
            return false;
        (name == "Comment" ? m_comment : m_laserType) = std::move(value);
        return true;
    }
    if (name == "UUID")
        return CSubject::SetAttribute(name, text);
    if (name == "NEW_UUID") {
        RenewUuids(text);
        return true;
    }
    if (name == "PARAMETER_UUID") {
        if (PParameter* parameter = GetParameter(m_iActualIndex)) {
            parameter->SetUuid(text);
            return true;
        }
        std::unique_ptr<PParameter> parameter = NewParameter();
        if (!parameter)
            return false;
        parameter->SetUuid(text);
        return SetParameter(std::move(parameter), m_iActualIndex);
    }
    if (name == "ManualMode") {
        SetManualMode(text == nullptr || std::string_view(text) != "0");
        return true;
    }
    std::string readOnly;
    if (name == "ElementType" || name == "MaxIndex" || GetLaserValue(name, readOnly))
        return false;
    if (name == "PulseWidth" && text != nullptr) {
        // A laser with pulse-width limits takes only values between them.
        std::string low;
        std::string high;
        int32_t min = 0, max = 0, value = 0;
        GetLaserValue("MinLaserPulseWidth", low);
        GetLaserValue("MaxLaserPulseWidth", high);
        if (ParseInt(low, min) && ParseInt(high, max) && min != 0 && max != 0) {
            if (!ParseInt(text, value) || value < min || value > max)
                return false;
        }
    }
    return SetCurrentValue(name, text);
}

bool CParameterSet::SetCurrentValue(std::string_view name, const char* text)
{
    if (PParameter* parameter = GetParameter(m_iActualIndex))
        return parameter->SetAttribute(name, text);
    // Missing: a new parameter takes the value and is stored only if it did.
    std::unique_ptr<PParameter> parameter = NewParameter();
    if (!parameter || !parameter->SetAttribute(name, text))
        return false;
    return SetParameter(std::move(parameter), m_iActualIndex);
}

bool CParameterSet::ResizeTo(int count)
{
    if (count < 0 || count > kMaxLevels)
        return false;
    const int old = GetCount();
    if (count < old) {
        m_parameters.resize(count);
        return true;
    }
    for (int level = old + 1; level <= count; ++level) {
        std::unique_ptr<PParameter> parameter = NewParameter();
        if (!parameter) {
            m_parameters.resize(old);
            return false;
        }
        SetParameter(std::move(parameter), level);
    }
    return true;
}

bool CParameterSet::AddLevelCopy(int level)
{
    const PParameter* source = GetParameter(level);
    if (source == nullptr || GetCount() >= kMaxLevels)
        return false;
    return SetParameter(source->Clone(), GetCount() + 1);
}

void CParameterSet::RenewUuids(const char* setUuid)
{
    if (setUuid != nullptr && *setUuid != '\0')
        SetUuid(setUuid);
    else
        SetUuid(NewGuidId());
    for (const auto& parameter : m_parameters) {
        if (parameter)
            parameter->SetUuid(NewGuidId());
    }
}

void CParameterSet::Store(COStream& os)
{
    if (IsWriteNothing()) {
        CSubject::Store(os);
        return;
    }
    AttributeList header;
    header.emplace_back("ElementType", m_parameterClass);
    header.emplace_back("Comment", m_comment);
    header.emplace_back("LaserType", m_laserType);
    header.emplace_back("ManualMode", m_bManualMode ? "1" : "0");
    if (HasUuid())
        header.emplace_back("UUID", GetUuid());
    WriteAttributeBlock(os, header);
    os.WriteUInt(static_cast<uint32_t>(m_parameters.size())).WriteChar(':');
    for (const auto& parameter : m_parameters) {
        if (parameter) {
            // Each parameter record with its length, so that a cut record shows.
            COStream record;
            parameter->Store(record);
            const std::string_view bytes = record.GetText();
            os.WriteString(parameter->GetClassName()).WriteChar(':');
            os.WriteUInt(static_cast<uint32_t>(bytes.size())).WriteChar(':');
            os.WriteBytes(bytes.data(), bytes.size());
        } else {
            os.WriteString("-:");
        }
    }
    CSubject::Store(os);
}

void CParameterSet::Restore(CIStream& is)
{
    AttributeList header;
    if (!ReadAttributeBlock(is, header, kMaxHeaderEntries, kMaxText))
        return;
    // Read into a fresh set first, so that a bad record changes nothing here.
    CParameterSet fresh(GetDatabase());
    if (!fresh.TakeHeader(header)) {
        is.setstate(CIStream::failbit);
        return;
    }
    std::size_t count = 0;
    if (!ReadCount(is, kMaxLevels, count))
        return;
    fresh.m_parameters.resize(count);
    std::string className;
    for (std::size_t i = 0; i < count; ++i) {
        if (!is.ReadToken(className, ':', 64)) {
            is.setstate(CIStream::failbit);
            return;
        }
        if (className == "-")
            continue;
        std::unique_ptr<PParameter> parameter;
        if (className == fresh.m_parameterClass)
            parameter = fresh.NewParameter();
        if (!parameter) {
            is.setstate(CIStream::failbit);
            return;
        }
        std::size_t length = 0;
        std::string bytes;
        if (!ReadCount(is, kMaxParameterRecord, length) || !is.ReadBytes(bytes, length)) {
            is.setstate(CIStream::failbit);
            return;
        }
        CIStream record(bytes);
        parameter->Restore(record);
        if (record.fail() || !record.AtEnd()) {
            is.setstate(CIStream::failbit);
            return;
        }
        parameter->SetIndex(static_cast<uint16_t>(i));
        fresh.m_parameters[i] = std::move(parameter);
    }
    CSubject::Restore(is);
    if (is.fail())
        return;
    m_parameterClass = std::move(fresh.m_parameterClass);
    m_comment = std::move(fresh.m_comment);
    m_laserType = std::move(fresh.m_laserType);
    m_bManualMode = fresh.m_bManualMode;
    m_bChanged = false;
    m_iActualIndex = 1;
    SetUuid(fresh.GetUuid());
    m_parameters = std::move(fresh.m_parameters);
}

bool CParameterSet::TakeHeader(const AttributeList& header)
{
    for (const auto& [name, value] : header) {
        if (name == "ElementType") {
            if (!SetParameterClass(value))
                return false;
        } else if (name == "Comment") {
            m_comment = value;
        } else if (name == "LaserType") {
            m_laserType = value;
        } else if (name == "ManualMode") {
            if (value != "0" && value != "1")
                return false;
            m_bManualMode = value == "1";
        } else if (name == "UUID") {
            if (value.size() > kUuidLength || value.find('\0') != std::string::npos)
                return false;
            SetUuid(value);
        } else {
            return false;
        }
    }
    return true;
}
