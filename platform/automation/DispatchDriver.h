#pragma once
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace qx {

// A call that reached an object and failed there: unknown member, wrong
// arguments, or a member that failed.
class DispatchException : public std::runtime_error {
public:
    DispatchException(HRESULT hr, DispId id);
    HRESULT GetResult() const { return m_hr; }
    DispId GetDispId() const { return m_id; }

private:
    HRESULT m_hr;
    DispId m_id;
};

// Holds one automation object and calls its members by dispatch identifier.
// Without an object (creation failed or none attached) every call does nothing
// and reports failure; a call the object refuses throws DispatchException.
class DispatchDriver {
public:
    DispatchDriver() = default;
    // Creates the object through the library that knows the ProgID or "{CLSID}".
    explicit DispatchDriver(std::string_view progId) { CreateDispatch(progId); }

    bool CreateDispatch(std::string_view progId);
    void AttachDispatch(DispatchPtr object) { m_pObject = std::move(object); }
    void ReleaseDispatch() { m_pObject.Reset(); }
    // A new reference to the held object (none without one).
    DispatchPtr GetDispatch() const { return m_pObject; }
    bool IsValid() const { return static_cast<bool>(m_pObject); }

    // Calls member id as a method; false without an object.
    bool InvokeHelper(DispId id, std::vector<Variant> args, Variant* result = nullptr);
    // The same for members whose result is a VARIANT_BOOL: its truth; false
    // without an object.
    bool CallBool(DispId id, std::vector<Variant> args = {});
    // For members whose result is an integer: it, or fallback without an object.
    int32_t CallLong(DispId id, std::vector<Variant> args = {}, int32_t fallback = 0);

private:
    DispatchPtr m_pObject;
};

}  // namespace qx
