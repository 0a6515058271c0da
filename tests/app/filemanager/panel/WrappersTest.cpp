/*
 * Checks that every wrapper method in a table turns into exactly one Invoke call on the control
 * behind it, with the expected identifier, call flag and argument kinds. A recording control takes
 * the place of the real one, and each table row holds a function that attaches a given object to a
 * fresh wrapper and calls one method. Both tests run through the same table: the first reads what
 * was recorded, the second makes the control refuse and then leaves it out altogether. A new
 * wrapper method is covered once it has a row.
 */
#include "app/shell/ControlHost.h"
#include "app/shell/HostedControls.h"

#include "controls/treectrl/CArbolixCtrl.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "server/lasercontrol/CActiveLaserControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qx::VarKind;
using qx::Variant;
using qx::shell::CArbolix;
using qx::shell::CActiveConnectionControl;
using qx::shell::CActiveLaserControl;

// Keeps each call's identifier and argument kinds; fails every call when told to.
class RecordingControl : public qx::Dispatch {
public:
    // Arguments are kept in the order the span holds them, and the table expects the first
    // parameter first. Only kind and by-reference flag are stored, so a wrapper that passes a
    // wrong value of the right kind is not noticed here.
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        // The entry is added with an empty kind list before the loop, so calls.back() is this
        // call's own entry. A call without arguments keeps the empty list, which is what rows with
        // {} expect.
        calls.push_back({id, flags, {}});
        for (const Variant& arg : args)
            calls.back().kinds.emplace_back(arg.GetKind(), arg.IsByRef());
        // Refusal comes after the recording and leaves the result unset. The wrapper has to turn
        // this failure code into an exception, which the second test looks for.
        if (fail)
            return qx::DISP_E_EXCEPTION;
        // The result pointer is tested first because a caller that wants no return value may pass
        // null. Every method gets the same 1 as its answer, whatever it asked for.
        if (result)
            *result = Variant(int32_t{1});
        return qx::S_OK;
    }
    struct Call {
        qx::DispId id;
        uint16_t flags;
        // One pair per argument: its kind, and whether it is passed by reference.
        std::vector<std::pair<VarKind, bool>> kinds;
    };
    std::vector<Call> calls;
    // Has to be set before the call it should affect, since Invoke reads it each time.
    bool fail = false;
};

using Kinds = std::vector<std::pair<VarKind, bool>>;
// Short names for the expected pairs, so that a table row reads like a parameter list. The Ref
// names differ only in the second half of the pair; mixing up text and textRef in a row makes the
// comparison fail.
const auto text = std::make_pair(VarKind::BStr, false);
const auto textRef = std::make_pair(VarKind::BStr, true);
const auto flag = std::make_pair(VarKind::Bool, false);
const auto flagRef = std::make_pair(VarKind::Bool, true);
const auto dispatch = std::make_pair(VarKind::Dispatch, false);
const auto dispatchRef = std::make_pair(VarKind::Dispatch, true);
const auto dateRef = std::make_pair(VarKind::Date, true);
const auto number = std::make_pair(VarKind::Long, false);
const auto unsignedNumber = std::make_pair(VarKind::ULong, false);
const auto bytes = std::make_pair(VarKind::Bytes, false);

// One wrapper method under test. The call takes the object as a parameter instead of owning one,
// so the same row can run against a recording control, a refusing one or an empty pointer.
struct Case {
    const char* name;
    qx::DispId id;  // the control's own table
    Kinds kinds;    // the argument kinds of its interface
    std::function<void(const qx::DispatchPtr&)> call;
};

// Turns a function on a wrapper into a function on a bare object. Wrapper has to be named at the
// call, as in On<DB>(...), because it cannot be deduced from a lambda that still has to be
// converted to std::function.
template <class Wrapper>
std::function<void(const qx::DispatchPtr&)> On(std::function<void(Wrapper&)> body)
{
    // The body is captured by copy, because the returned function is called long after this
    // parameter is gone.
    return [body](const qx::DispatchPtr& object) {
        // A new wrapper for each call, so nothing attached or remembered by one row reaches the
        // next. An empty pointer is attached in the same way as a real object.
        Wrapper wrapper;
        wrapper.AttachDispatch(object);
        body(wrapper);
    };
}

// Builds the whole table anew on each call. The aliases keep the rows short, and the locals below
// only provide starting values for the output arguments.
std::vector<Case> AllCases()
{
    using DB = qx::shell::CActiveDatabaseControl;
    using L = qx::shell::CActiveList;
    using O = qx::shell::CActiveDbObject;
    using T = CArbolix;
    // The lambdas that need these variables capture them by value, since the locals are gone when
    // the rows run. They are mutable because the wrappers take these arguments by non-const
    // reference, which a constant copy could not bind to.
    std::string out;
    qx::DATE date = 0;
    bool a = false, b = true;
    // The kinds describe what reaches the control, not what the C++ caller writes, and the two can
    // differ. EnableTree(false) arrives as a number, not a flag; GetEntryW is called with three
    // arguments but sends four, with a flag before the object; GetItemTextW(1) sends the index and
    // a text by reference. Method names can differ too: FetchDispatch goes out as GetDispatch and
    // InsertDbObjectEx as InsertDbObjectW. Kinds(10, text) stands for ten texts in a row.
    return {
        // Database control.
        {"SetConnection", IActiveDatabaseControl::SetConnection, {dispatch}, On<DB>([](DB& w) { w.SetConnection({}); })},
        {"EraseEntryW", IActiveDatabaseControl::EraseEntryW, {text, textRef}, On<DB>([](DB& w) { w.EraseEntryW("Job", "J"); })},
        {"SaveDatabase", IActiveDatabaseControl::SaveDatabase, {flag}, On<DB>([](DB& w) { w.SaveDatabase(true); })},
        {"ExportW", IActiveDatabaseControl::ExportW, {textRef, flag}, On<DB>([](DB& w) { w.ExportW("f", true); })},
        {"GetObjectsDependOnW", IActiveDatabaseControl::GetObjectsDependOnW, {text, textRef, dispatchRef},
         On<DB>([](DB& w) { qx::dbclient::ListDriver l; w.GetObjectsDependOnW("Font", "F", l); })},
        {"GetNeededObjectsW", IActiveDatabaseControl::GetNeededObjectsW, {text, textRef, dispatchRef},
         On<DB>([](DB& w) { qx::dbclient::ListDriver l; w.GetNeededObjectsW("Job", "J", l); })},
        {"InsertDbObjectW", IActiveDatabaseControl::InsertDbObjectW, {dispatch, text, textRef, flag, flag, flag},
         On<DB>([](DB& w) { qx::dbclient::DbObjectDriver o; w.InsertDbObjectEx(o, "Heads", "H", true, false, true); })},
        {"GetEntryW", IActiveDatabaseControl::GetEntryW, {text, textRef, flag, dispatchRef},
         On<DB>([](DB& w) { qx::dbclient::DbObjectDriver o; w.GetEntryW("Job", "J", o); })},
        {"GetEntries", IActiveDatabaseControl::GetEntries, {text, dispatchRef},
         On<DB>([](DB& w) { qx::dbclient::ListDriver l; w.GetEntries("Job", l); })},
        {"HasChanged", IActiveDatabaseControl::HasChanged, {}, On<DB>([](DB& w) { w.HasChanged(); })},
        {"GetChanges", IActiveDatabaseControl::GetChanges, {dispatchRef},
         On<DB>([](DB& w) { qx::dbclient::ListDriver l; w.GetChanges(l); })},
        {"GetModificationTime", IActiveDatabaseControl::GetModificationTime, {dateRef},
         On<DB>([date](DB& w) mutable { w.GetModificationTime(date); })},
        {"GetItemModificationTimeW", IActiveDatabaseControl::GetItemModificationTimeW, {text, textRef, textRef},
         On<DB>([out](DB& w) mutable { w.GetItemModificationTimeW("Font", "F", out); })},
        {"GetVersion", IActiveDatabaseControl::GetVersion, {}, On<DB>([](DB& w) { w.GetVersion(); })},
        {"ImportExW", IActiveDatabaseControl::ImportExW, {textRef, flag, flagRef, flagRef},
         On<DB>([a, b](DB& w) mutable { w.ImportExW("f", true, a, b); })},
        {"GetEntriesEx", IActiveDatabaseControl::GetEntriesEx, {text, number, dispatchRef},
         On<DB>([](DB& w) { qx::dbclient::ListDriver l; w.GetEntriesEx("Job", true, l); })},
        // List.
        {"StepFirst", IActiveList::StepFirst, {}, On<L>([](L& w) { w.StepFirst(); })},
        {"Next", IActiveList::Next, {}, On<L>([](L& w) { w.Next(); })},
        {"GetCount", IActiveList::GetCount, {}, On<L>([](L& w) { w.GetCount(); })},
        {"List GetPropertyW", IActiveList::GetPropertyW, {text, textRef},
         On<L>([out](L& w) mutable { w.GetPropertyW("name", out); })},
        {"List GetDispatch", IActiveList::GetDispatch, {}, On<L>([](L& w) { w.FetchDispatch(); })},
        {"Prev", IActiveList::Prev, {}, On<L>([](L& w) { w.Prev(); })},
        {"StepLast", IActiveList::StepLast, {}, On<L>([](L& w) { w.StepLast(); })},
        // Database object.
        {"CreateDbObject", IActiveDbObject::CreateDbObject, {text}, On<O>([](O& w) { w.CreateDbObject("CHead"); })},
        {"Object GetDispatch", IActiveDbObject::GetDispatch, {}, On<O>([](O& w) { w.FetchDispatch(); })},
        {"ImportW", IActiveDbObject::ImportW, {text, textRef}, On<O>([](O& w) { w.ImportW("SVG", "f"); })},
        {"Object GetPropertyW", IActiveDbObject::GetPropertyW, {text, textRef},
         On<O>([out](O& w) mutable { w.GetPropertyW("name", out); })},
        {"Object SetPropertyW", IActiveDbObject::SetPropertyW, {text, textRef},
         On<O>([](O& w) { w.SetPropertyW("name", "v"); })},
        {"Store", IActiveDbObject::Store, {number, bytes}, On<O>([](O& w) { char buffer[4]; w.Store(4, buffer); })},
        {"GetStoreSize", IActiveDbObject::GetStoreSize, {}, On<O>([](O& w) { w.GetStoreSize(); })},
        {"SetPropertyFromPtr", IActiveDbObject::SetPropertyFromPtr, {textRef, bytes, number},
         On<O>([](O& w) { w.SetPropertyFromPtr("TemplateString", "abc"); })},
        // Connection control (its new members).
        {"GetCurrentDBVer", IActiveConnectionControl::GetCurrentDBVer, {},
         On<CActiveConnectionControl>([](CActiveConnectionControl& w) { w.GetCurrentDBVer(); })},
        {"ConnectExW", IActiveConnectionControl::ConnectExW, {text, textRef, flagRef, flagRef},
         On<CActiveConnectionControl>([a, b](CActiveConnectionControl& w) mutable { w.ConnectExW("Database", "f", a, b); })},
        {"Connection GetDispatch", IActiveConnectionControl::GetDispatch, {},
         On<CActiveConnectionControl>([](CActiveConnectionControl& w) { w.FetchDispatch(); })},
        // Laser control.
        {"Laser SetConnection", IActiveLaserControl::SetConnection, {dispatch},
         On<CActiveLaserControl>([](CActiveLaserControl& w) { w.SetConnection({}); })},
        {"Laser GetPropertyW", IActiveLaserControl::GetPropertyW, {text, textRef},
         On<CActiveLaserControl>([out](CActiveLaserControl& w) mutable { w.GetPropertyW("ActualJob", out); })},
        // Tree control.
        {"GetSelectedItemText", IArbolix::GetSelectedItemText, {}, On<T>([](T& w) { w.GetSelectedItemText(); })},
        {"DeleteAllItems", IArbolix::DeleteAllItems, {}, On<T>([](T& w) { w.DeleteAllItems(); })},
        {"SetSelectedItemText", IArbolix::SetSelectedItemText, {text}, On<T>([](T& w) { w.SetSelectedItemText("x"); })},
        {"SearchDialog", IArbolix::SearchDialog, {}, On<T>([](T& w) { w.SearchDialog(); })},
        {"EnableTree", IArbolix::EnableTree, {number}, On<T>([](T& w) { w.EnableTree(false); })},
        {"SetModificationTime", IArbolix::SetModificationTime, {text, text, text},
         On<T>([](T& w) { w.SetModificationTime("p", "i", "t"); })},
        {"CreateTreeW", IArbolix::CreateTreeW, {textRef, textRef, textRef}, On<T>([](T& w) { w.CreateTreeW("a", "b", "c"); })},
        {"SetSearchStrings", IArbolix::SetSearchStrings, Kinds(10, text),
         On<T>([](T& w) { const std::string texts[10]; w.SetSearchStrings(texts); })},
        {"ExpandSavedItems", IArbolix::ExpandSavedItems, {}, On<T>([](T& w) { w.ExpandSavedItems(); })},
        {"SaveExpandedItems", IArbolix::SaveExpandedItems, {text}, On<T>([](T& w) { w.SaveExpandedItems("x"); })},
        {"GetItemTextW", IArbolix::GetItemTextW, {number, textRef}, On<T>([](T& w) { w.GetItemTextW(1); })},
        {"GetParentItemTextW", IArbolix::GetParentItemTextW, {textRef}, On<T>([](T& w) { w.GetParentItemTextW(); })},
        {"GetParentItemTextAtW", IArbolix::GetParentItemTextAtW, {number, textRef},
         On<T>([](T& w) { w.GetParentItemTextAtW(1); })},
        {"GetSelectedItemTextW", IArbolix::GetSelectedItemTextW, {textRef}, On<T>([](T& w) { w.GetSelectedItemTextW(); })},
        {"GetSelectedItemsArrayW", IArbolix::GetSelectedItemsArrayW, {textRef},
         On<T>([](T& w) { w.GetSelectedItemsArrayW(); })},
        {"SetItemStateW", IArbolix::SetItemStateW, {textRef, textRef, unsignedNumber, unsignedNumber},
         On<T>([](T& w) { w.SetItemStateW("g", "c", 0x10, 0xFF); })},
        {"GetItemStateW", IArbolix::GetItemStateW, {textRef, textRef, number},
         On<T>([](T& w) { w.GetItemStateW("g", "c", 0x10); })},
        {"GetVersion (tree)", IArbolix::GetVersion, {}, On<T>([](T& w) { w.GetVersion(); })},
        {"SetItemInfo", IArbolix::SetItemInfo, Kinds(5, text), On<T>([](T& w) { w.SetItemInfo("p", "i", "t", "v", "m"); })},
        {"GetSubItemType", IArbolix::GetSubItemType, {textRef, textRef}, On<T>([](T& w) { w.GetSubItemType("p", "i"); })},
        {"InsertItemW", IArbolix::InsertItemW,
         {textRef, textRef, number, number, textRef, textRef, textRef, number, number, number},
         On<T>([](T& w) { w.InsertItemW("p", "n", 0, 0, "t", "v", "m", true, false, 1); })},
    };
}

TEST(HostedControlWrappers, EachMemberIsOneMethodCallWithTheInterfacesArguments)
{
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(c.name);
        // A new control per row, so its list can hold only this row's calls.
        auto control = qx::MakeRef<RecordingControl>();
        // The control is still held here after the wrapper inside the call has been destroyed,
        // which is why its recordings can be read below.
        c.call(qx::DispatchPtr(control.Get()));
        // Must be an ASSERT: the next lines index calls[0], which does not exist if the wrapper
        // sent nothing. A failure here also ends the test, so later rows are not run.
        ASSERT_EQ(control->calls.size(), 1u);
        EXPECT_EQ(control->calls[0].id, c.id);
        // Getters such as GetCount are expected to go out as method calls as well, not as property
        // reads.
        EXPECT_EQ(control->calls[0].flags, qx::DISPATCH_METHOD);
        EXPECT_EQ(control->calls[0].kinds, c.kinds);
    }
}

TEST(HostedControlWrappers, ARefusedCallThrowsAndNoControlDoesNothing)
{
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(c.name);
        auto control = qx::MakeRef<RecordingControl>();
        // Set before the call, so that the very first Invoke is refused.
        control->fail = true;
        EXPECT_THROW(c.call(qx::DispatchPtr(control.Get())), qx::DispatchException);
        // With nothing attached the method has to return quietly, including the ones that give
        // back a value. This runs every row a second time, now with an empty pointer and no
        // control to record anything.
        EXPECT_NO_THROW(c.call(qx::DispatchPtr()));
    }
}

}  // namespace
