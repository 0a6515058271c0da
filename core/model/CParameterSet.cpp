/*
 * Manages the slots of a parameter set: levels count from 1, while the vector and each parameter's
 * own index count from 0. SetParameter is the gate that checks class and range before a slot is
 * filled, and MakeParameter builds objects from class names for new levels, class checks and
 * copies. Clone and Assign share CopyContent for the deep copy. The hook for the highest used
 * level is shared by all sets and guarded by a mutex.
 */
#include "core/model/CParameterSet.h"

#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CSimpleParameter.h"
#include "core/model/CXmlValidator.h"
#include "core/model/internal/LaserEntries.h"

#include <mutex>

using namespace qx::model;

namespace {

std::unique_ptr<PPersistent> MakeParameterSet(CPerDatabase* database)
{
    return std::make_unique<CParameterSet>(database);
}

const char* const g_parameterSetRegistered = PPersistent::RegisterClass(CParameterSet::kClassName, &MakeParameterSet);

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
    // Ownership is released only once the cast has succeeded; a registered object of another kind
    // is destroyed with the pointer and null is returned.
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

// A local static is built on first use, so the hook can be installed even while other static
// objects are still being initialised.
HookHolder& Hook()
{
    static HookHolder holder;
    return holder;
}

}  // namespace

CParameterSet::CParameterSet(CPerDatabase* database)
    : CSubject(database), m_parameterClass(CNdYAGParameter::kClassName)
{
    (void)g_parameterSetRegistered;
}

CParameterSet::~CParameterSet() = default;

PParameter* CParameterSet::GetParameter(int index) const
{
    // Level 1 is slot 0 and level GetCount() is the last slot.
    if (index <= 0 || index > GetCount())
        return nullptr;
    return m_parameters[index - 1].get();
}

bool CParameterSet::SetParameter(std::unique_ptr<PParameter> parameter, int index)
{
    if (!parameter || index <= 0 || index > kMaxLevels || m_parameterClass != parameter->GetClassName())
        return false;
    // With 2 levels, storing at level 5 grows the vector to 5, leaves levels 3 and 4 null and
    // gives the parameter index 4. Code walking the vector must therefore expect null slots.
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
    // A trial object is built and dropped at once, just to learn whether the name denotes a
    // parameter class.
    if (!MakeParameter(className, nullptr))
        return false;
    for (const auto& parameter : m_parameters) {
        // Empty slots do not block the change; one parameter of another class does.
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
    // The base version is named explicitly to pass by CSubject's part, so the copy starts without
    // the observers.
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
    // The copies are built in a separate vector and moved in at the end. Each is made for this
    // set's database, not the source's. Null slots stay null, so the levels keep their numbers,
    // and a class that cannot be created also leaves its slot empty.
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
    // Setting the same mode again must not mark the set as changed.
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
        // The hook is copied under the lock and called after the lock is released. Called under
        // it, a hook that itself installs another one would lock the same mutex twice.
        std::lock_guard lock(Hook().mutex);
        hook = Hook().hook;
    }
    return hook ? hook(*this) : 0;
}

CParameterSet::HighestUsedLevelHook CParameterSet::SetHighestUsedLevelHook(HighestUsedLevelHook hook)
{
    std::lock_guard lock(Hook().mutex);
    // After the swap the argument holds the previous hook, which is what the caller gets back.
    std::swap(Hook().hook, hook);
    return hook;
}
