/*
 * Provides two Dispatch objects for automation tests: one that answers calls and one that records
 * them. A call on TestObject goes from Invoke to a table shared by all its instances, where the id
 * selects a lambda that works on the arguments and, for one entry, on the object. RecordingSink
 * accepts any id, notes the call and returns S_OK, so it can stand wherever events are delivered.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/automation/DispatchTable.h"

namespace qx::test {

// An object with one member of each argument shape the controls use.
class TestObject : public Dispatch {
public:
    explicit TestObject(Module* module = nullptr) : Dispatch(module) {}

    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        // The table is static, so the object is passed along for the lambdas to reach its state.
        return Table().Invoke(*this, id, flags, args, result);
    }

    static const Guid& Interface()
    {
        static const Guid iid = Guid::FromText("{11111111-2222-3333-4444-555555555555}");
        return iid;
    }
    static const Guid& OtherInterface()
    {
        static const Guid iid = Guid::FromText("{66666666-2222-3333-4444-555555555555}");
        return iid;
    }

    int32_t m_lastLong = 0;

protected:
    bool HasInterface(const Guid& iid) const override { return iid == Interface(); }

private:
    static const DispatchTable<TestObject>& Table()
    {
        static const DispatchTable<TestObject> table{
            {1, "Rename", {{VarKind::BStr, true}}, VarKind::Bool,
             [](TestObject&, const Args& args) {
                 // The argument is read before it is overwritten: "abc" goes back to the caller as
                 // "new abc".
                 args.Out<std::u16string>(0) = u"new " + args.Out<std::u16string>(0);
                 return Variant::FromBool(true);
             }},
            {2, "SetFlag", {{VarKind::Bool, true}}, VarKind::Bool,
             [](TestObject&, const Args& args) {
                 args.Out<VARIANT_BOOL>(0) = kVariantBoolTrue;
                 return Variant::FromBool(true);
             }},
            {3, "TakeLong", {{VarKind::Long}, {VarKind::BStr}}, VarKind::Long,
             [](TestObject& self, const Args& args) {
                 self.m_lastLong = args.Long(0);
                 // One result shows that both arguments arrived: 40 with a text of size 2 gives
                 // 42.
                 return Variant(args.Long(0) + static_cast<int32_t>(args.BStr(1).size()));
             }},
            {4, "UseOther", {{VarKind::Dispatch}}, VarKind::Bool,
             [](TestObject&, const Args& args) {
                 DispatchPtr other = args.Disp(0);
                 // A null object gives false here, before QueryInterface could be called on it.
                 return Variant::FromBool(other && other->QueryInterface(OtherInterface()));
             }},
            {5, "Fail", {}, VarKind::Bool,
             [](TestObject&, const Args&) -> Variant { throw std::runtime_error("fails"); }},
        };
        return table;
    }
};

// A sink that logs the events it gets, optionally running a step during each.
class RecordingSink : public Dispatch {
public:
    struct Call {
        DispId id;
        uint16_t flags;
        std::vector<Variant> args;
    };

    explicit RecordingSink(std::string name, std::vector<std::string>* order = nullptr)
        : m_name(std::move(name)), m_pOrder(order)
    {
    }

    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant*) override
    {
        // Several sinks may share one list, which then shows the order they were called in. The
        // sink does not own it, so it must outlive the calls.
        if (m_pOrder)
            m_pOrder->push_back(m_name);
        // The span is the caller's, so its elements are copied, and before m_onCall can write to
        // them.
        m_calls.push_back({id, flags, {args.begin(), args.end()}});
        if (m_onCall)
            m_onCall(args);
        return S_OK;
    }

    std::string m_name;
    std::vector<std::string>* m_pOrder;
    std::vector<Call> m_calls;
    std::function<void(std::span<Variant>)> m_onCall;
};

}  // namespace qx::test
