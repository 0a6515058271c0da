#pragma once
#include <memory>

#include "platform/automation/Dispatch.h"
#include "server/dbobject/CDbObjectHolder.h"

// The ActiveDbObject automation object: one persistent object with its category
// and name, moved between the database control and its host. Fires no events.
//
// IActiveDbObject (results are the members' return values, VARIANT_BOOL 1 or 0):
//   1 CreateDbObject(BSTR class)                 6 SetPropertyW(BSTR, BSTR*)
//   2 GetDispatch() -> IDispatch                 7 Store(long, char*)
//   3 ImportW(BSTR format, BSTR* file)           8 Restore(long, char*) (S_FALSE when false)
//   4 ExportW(BSTR* file)                        9 GetStoreSize() -> long
//   5 GetPropertyW(BSTR, BSTR* in/out)          10 SetPropertyFromPtr(BSTR*, char*, long)
//  11 GetPropertyToPtr(BSTR, char*, long) -> long: the property's UTF-8 bytes, as they are,
//     into the buffer when they fit both length and its capacity; the byte count (also when
//     they do not fit), -1 for no such property
// A char* argument is a byte buffer; a length beyond its capacity is refused.
struct IActiveDbObject {
    enum : qx::DispId {
        CreateDbObject = 1,
        GetDispatch = 2,
        ImportW = 3,
        ExportW = 4,
        GetPropertyW = 5,
        SetPropertyW = 6,
        Store = 7,
        Restore = 8,
        GetStoreSize = 9,
        SetPropertyFromPtr = 10,
        GetPropertyToPtr = 11,
    };
};

class CActiveDbObject : public qx::Dispatch {
public:
    static const qx::Guid& GetInterfaceId();  // IActiveDbObject

    CActiveDbObject();
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    // The database control fills and reads the holder.
    CDbObjectHolder* GetHolder() const { return m_pHolder.get(); }

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    std::unique_ptr<CDbObjectHolder> m_pHolder;
};

// Makes the factories of the "ActiveDbObject" and "ActiveList" classes of the
// library's table. Hosts call it once at start-up (static libraries drop
// registrations that nothing names).
void RegisterDbObjectControls();
