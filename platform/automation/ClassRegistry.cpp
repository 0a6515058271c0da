/*
 * Keeps a library's table of creatable classes and makes objects from it by ProgID or identifier.
 * A registry enters itself in a process-wide list when built and leaves it when destroyed;
 * CreateAnywhere walks a copy of that list, and the first registry that finds the name does the
 * creation. Creation by name and through a class object both end in CreateObject by identifier,
 * which copies the factory and gate under the registry's lock and calls them without it.
 */
#include "platform/automation/ClassRegistry.h"

#include <algorithm>

namespace qx {

namespace {

struct Libraries {
    std::mutex mutex;
    std::vector<ClassRegistry*> registries;
};

// Never destroyed: registries of static storage leave it in any order.
Libraries& AllLibraries()
{
    static Libraries* libraries = new Libraries;
    return *libraries;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Folds A to Z only, so the result does not depend on the locale and other bytes must match
    // exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

ClassFactory::ClassFactory(ClassRegistry& registry, Guid clsid) : m_registry(registry), m_clsid(clsid) {}

HRESULT ClassFactory::Invoke(DispId, uint16_t, std::span<Variant>, Variant*)
{
    return DISP_E_MEMBERNOTFOUND;
}

// The class is looked up again on each call, so a factory set after this class object was handed
// out still takes effect.
HRESULT ClassFactory::CreateInstance(DispatchPtr& object)
{
    return m_registry.CreateObject(m_clsid, object);
}

void ClassFactory::LockServer(bool lock)
{
    // Locks are counted: each one needs its own unlock before CanUnloadNow can be true again.
    if (lock)
        m_registry.GetModule().Lock();
    else
        m_registry.GetModule().Unlock();
}

ClassRegistry::ClassRegistry(std::string library) : m_library(std::move(library))
{
    Libraries& all = AllLibraries();
    std::lock_guard lock(all.mutex);
    all.registries.push_back(this);
}

ClassRegistry::~ClassRegistry()
{
    Libraries& all = AllLibraries();
    std::lock_guard lock(all.mutex);
    std::erase(all.registries, this);
}

void ClassRegistry::Add(ClassInfo info)
{
    std::lock_guard lock(m_mutex);
    m_classes.push_back(std::move(info));
}

bool ClassRegistry::SetFactory(const Guid& clsid, std::function<DispatchPtr()> factory)
{
    std::lock_guard lock(m_mutex);
    for (auto& info : m_classes) {
        if (info.clsid == clsid) {
            info.factory = std::move(factory);
            return true;
        }
    }
    return false;
}

void ClassRegistry::SetCreationGate(std::function<bool()> gate)
{
    std::lock_guard lock(m_mutex);
    m_gate = std::move(gate);
}

std::optional<ClassInfo> ClassRegistry::Find(std::string_view name) const
{
    if (name.empty())
        return std::nullopt;
    // A name that parses as a braced identifier is compared by identifier alone; other names are
    // tried against both ProgID forms.
    const std::optional<Guid> clsid = Guid::Parse(name);
    std::lock_guard lock(m_mutex);
    for (const auto& info : m_classes) {
        if (clsid ? info.clsid == *clsid
                  : EqualsIgnoringAsciiCase(name, info.progId) ||
                        EqualsIgnoringAsciiCase(name, info.versionIndependentProgId))
            return info;
    }
    return std::nullopt;
}

std::vector<ClassInfo> ClassRegistry::GetClasses() const
{
    std::lock_guard lock(m_mutex);
    return m_classes;
}

DispatchPtr ClassRegistry::CreateObject(std::string_view name)
{
    const std::optional<ClassInfo> info = Find(name);
    DispatchPtr object;
    if (info)
        CreateObject(info->clsid, object);
    return object;
}

HRESULT ClassRegistry::CreateObject(const Guid& clsid, DispatchPtr& object)
{
    // Cleared first, so that each failure return below leaves the caller with no object.
    object.Reset();
    std::function<DispatchPtr()> factory;
    std::function<bool()> gate;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_classes.begin(), m_classes.end(),
                               [&](const ClassInfo& info) { return info.clsid == clsid; });
        if (it == m_classes.end())
            return REGDB_E_CLASSNOTREG;
        factory = it->factory;
        gate = m_gate;
    }
    // Tested before the gate, so asking for a class that is only listed does not run the library's
    // start-up.
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The gate runs outside the lock: a library's start-up may look classes up.
    if (gate && !gate())
        return CO_E_INITFAILED;
    object = factory();
    return object ? S_OK : E_OUTOFMEMORY;
}

HRESULT ClassRegistry::GetClassObject(const Guid& clsid, RefPtr<ClassFactory>& factory)
{
    factory.Reset();
    {
        std::lock_guard lock(m_mutex);
        if (std::none_of(m_classes.begin(), m_classes.end(),
                         [&](const ClassInfo& info) { return info.clsid == clsid; }))
            return CLASS_E_CLASSNOTAVAILABLE;
    }
    // Neither factory nor gate is consulted here; a class without a factory shows its failure at
    // CreateInstance.
    factory = MakeRef<ClassFactory>(*this, clsid);
    return S_OK;
}

DispatchPtr ClassRegistry::CreateAnywhere(std::string_view name)
{
    // Copied so that the list's mutex is free while a gate or factory runs; one that called
    // CreateAnywhere itself would otherwise lock it twice.
    std::vector<ClassRegistry*> registries;
    {
        Libraries& all = AllLibraries();
        std::lock_guard lock(all.mutex);
        registries = all.registries;
    }
    // The first registry that knows the name decides: if its creation fails, the result is empty
    // and later ones are not tried.
    for (ClassRegistry* registry : registries)
        if (registry->Find(name))
            return registry->CreateObject(name);
    return {};
}

}  // namespace qx
