#pragma once
#include <string_view>

#include "platform/automation/DispatchTable.h"
#include "server/zentrivo/ZentrivoLib.h"
#include "server/zentrivo/ZentrivoModule.h"

namespace qx::test {

// Stands in for a control not built yet: it knows its coclass name.
class TestControl : public Dispatch {
public:
    explicit TestControl(std::string_view coclass) : Dispatch(&ZentrivoModule()), m_coclass(coclass) {}

    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        static const DispatchTable<TestControl> table{
            {1, "GetCoclass", {}, VarKind::BStr,
             [](TestControl& self, const Args&) {
                 return Variant(std::u16string(self.m_coclass.begin(), self.m_coclass.end()));
             }},
        };
        return table.Invoke(*this, id, flags, args, result);
    }

    std::string_view m_coclass;
};

// Every control of the table gets a test factory.
inline void InstallTestFactories()
{
    for (const ZentrivoCoclass& coclass : ZentrivoLib.coclasses) {
        if (!coclass.control)
            continue;
        std::string_view name = coclass.name;
        SetZentrivoFactory(name, [name] { return DispatchPtr(new TestControl(name)); });
    }
}

}  // namespace qx::test
