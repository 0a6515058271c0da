#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace qx {

// A creatable class of a library.
struct ClassInfo {
    Guid clsid;
    std::string progId;                     // "<Lib>.<Coclass>.1"
    std::string versionIndependentProgId;   // "<Lib>.<Coclass>"
    std::string displayName;
    std::function<DispatchPtr()> factory;   // empty: listed, not creatable
};

class ClassRegistry;

// A class's class object: makes its objects, and lets a host lock the library.
class ClassFactory : public Dispatch {
public:
    ClassFactory(ClassRegistry& registry, Guid clsid);
    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override;
    // A new object, or failure (CLASS_E_CLASSNOTAVAILABLE, or the start-up's refusal).
    HRESULT CreateInstance(DispatchPtr& object);
    // Keeps the library loaded while locked.
    void LockServer(bool lock);

private:
    ClassRegistry& m_registry;
    Guid m_clsid;
};

// The creatable classes of one library (one table each), found by ProgID, either
// form, or by "{CLSID}". The library's objects count in its module, which tells
// whether the library may be ended. A gate, when set, runs before every creation
// and may refuse it (the library's start-up).
//
// Registries of all libraries are reachable through CreateAnywhere, as a host
// that names only a ProgID expects.
class ClassRegistry {
public:
    explicit ClassRegistry(std::string library);
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    const std::string& GetLibrary() const { return m_library; }
    Module& GetModule() { return m_module; }

    void Add(ClassInfo info);
    // Sets the factory of a listed class; false for an unknown identifier.
    bool SetFactory(const Guid& clsid, std::function<DispatchPtr()> factory);
    void SetCreationGate(std::function<bool()> gate);

    // The class named by either ProgID (ASCII case ignored) or by "{CLSID}".
    std::optional<ClassInfo> Find(std::string_view name) const;
    std::vector<ClassInfo> GetClasses() const;

    // A new object of the named class: its first reference, or none.
    DispatchPtr CreateObject(std::string_view name);
    HRESULT CreateObject(const Guid& clsid, DispatchPtr& object);

    // The class object for clsid (CLASS_E_CLASSNOTAVAILABLE for an unknown one).
    HRESULT GetClassObject(const Guid& clsid, RefPtr<ClassFactory>& factory);
    // True only with no live object and no lock.
    bool CanUnloadNow() const { return m_module.CanUnloadNow(); }

    // Creation through the first library that knows the name.
    static DispatchPtr CreateAnywhere(std::string_view name);

private:
    mutable std::mutex m_mutex;
    std::string m_library;
    std::vector<ClassInfo> m_classes;
    std::function<bool()> m_gate;
    Module m_module;
};

}  // namespace qx
