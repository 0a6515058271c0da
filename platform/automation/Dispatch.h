#pragma once
#include <atomic>
#include <cstdint>
#include <span>

#include "platform/automation/AutomationTypes.h"
#include "platform/automation/Guid.h"
#include "platform/automation/RefPtr.h"

namespace qx {

class Variant;

// What a library must know before it may be ended: its live objects and the
// locks hosts hold on it.
class Module {
public:
    void Lock() { ++m_locks; }
    void Unlock() { --m_locks; }
    long GetObjectCount() const { return m_objects.load(); }
    long GetLockCount() const { return m_locks.load(); }
    // True only with no live object and no lock.
    bool CanUnloadNow() const { return m_objects.load() == 0 && m_locks.load() == 0; }

    void ObjectCreated() { ++m_objects; }
    void ObjectDestroyed() { --m_objects; }

private:
    std::atomic<long> m_objects{0};
    std::atomic<long> m_locks{0};
};

// An automation object: reference counted, its members called by dispatch
// identifier. A new object has no reference; RefPtr/MakeRef take the first.
class Dispatch {
public:
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    uint32_t AddRef();
    // Deletes the object with its last reference.
    uint32_t Release();
    uint32_t GetRefCount() const { return m_refs.load(); }

    // Calls member id with the arguments in their declared order (first
    // argument first). S_OK or S_FALSE on success; DISP_E_MEMBERNOTFOUND,
    // DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH or DISP_E_EXCEPTION on failure.
    virtual HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) = 0;

    // A new reference to this object when it has the interface, none otherwise.
    RefPtr<Dispatch> QueryInterface(const Guid& iid);

protected:
    // The object counts as live in module (may be null) until it is deleted.
    explicit Dispatch(Module* module = nullptr);
    virtual ~Dispatch();
    // Interfaces beyond IUnknown and IDispatch.
    virtual bool HasInterface(const Guid& iid) const { return false; }

private:
    std::atomic<uint32_t> m_refs{0};
    Module* m_pModule;
};

using DispatchPtr = RefPtr<Dispatch>;

}  // namespace qx
