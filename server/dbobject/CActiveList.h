#pragma once
#include "platform/automation/Dispatch.h"
#include "server/lists/CPropertyMapList.h"

// The ActiveList automation object: a cursor over a property-map list that the
// database control fills and the host walks. Fires no events.
//
// IActiveList (results are the members' return values, VARIANT_BOOL 1 or 0):
//   1 StepFirst() -> bool        6 Insert() -> bool
//   2 Next() -> bool             7 Empty()
//   3 GetCount() -> long         8 GetDispatch() -> IDispatch
//   4 GetPropertyW(BSTR, BSTR*) -> bool   9 Prev() -> bool
//   5 SetPropertyW(BSTR, BSTR*) -> bool  10 StepLast() -> bool
struct IActiveList {
    enum : qx::DispId {
        StepFirst = 1,
        Next = 2,
        GetCount = 3,
        GetPropertyW = 4,
        SetPropertyW = 5,
        Insert = 6,
        Empty = 7,
        GetDispatch = 8,
        Prev = 9,
        StepLast = 10,
    };
};

class CActiveList : public qx::Dispatch {
public:
    static const qx::Guid& GetInterfaceId();  // IActiveList

    CActiveList();
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    // The list the database control fills.
    CPropertyMapList& GetList() { return m_list; }

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    CPropertyMapList m_list;
};
