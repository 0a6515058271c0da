/*
 * Carries calls to the database, list, database-object, laser and tree controls over dispatch. A
 * wrapper turns its texts into UTF-16, packs the arguments as Variants in the order the control's
 * member takes them, and turns answers back into UTF-8. The control has to be attached first, for
 * instance by CreateHostedControl. Since no exception is caught here, a refused call also skips
 * whatever follows it in the wrapper, such as writing back in/out values.
 */
#include "app/shell/HostedControls.h"

#include <QVBoxLayout>
#include <QWidget>

#include "controls/treectrl/CArbolixCtrl.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/ClassRegistry.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "server/lasercontrol/CActiveLaserControl.h"

using qx::Variant;
using qx::dbclient::AsciiText;

namespace qx::shell {

namespace {

// A program text as the automation layer takes it (UTF-8 to UTF-16; what is not valid
// UTF-8 arrives empty, which the controls treat as no text).
std::u16string W(std::string_view utf8)
{
    return Utf8ToCStringW(utf8);
}

std::string U(std::u16string_view wide)
{
    return CStringWToUtf8(wide);
}

// For arguments of the server's controls that are VARIANT_BOOL. The tree control takes longs, so
// this and TreeFlag cannot be exchanged: the Variant would have the wrong type.
Variant Flag(bool value)
{
    return Variant::FromBool(value);
}

// The tree control's BOOL arguments are longs.
Variant TreeFlag(bool value)
{
    return Variant(int32_t{value ? 1 : 0});
}

}  // namespace

bool CreateHostedControl(qx::DispatchDriver& driver, std::string_view progId)
{
    // The result is attached before it is judged; the driver itself then tells whether it holds a
    // control.
    driver.AttachDispatch(qx::ClassRegistry::CreateAnywhere(progId));
    return driver.IsValid();
}

// --- database control -------------------------------------------------------------------

bool CActiveDatabaseControl::SetConnection(const qx::DispatchPtr& connectionControl)
{
    return CallBool(IActiveDatabaseControl::SetConnection, {Variant(connectionControl)});
}

bool CActiveDatabaseControl::SaveDatabase(bool blocking)
{
    return CallBool(IActiveDatabaseControl::SaveDatabase, {Flag(blocking)});
}

bool CActiveDatabaseControl::ExportW(const std::string& fileName, bool blocking)
{
    // The text needs a named local because Variant::Ref refers to the string itself, which has to
    // live until the call returns. The same holds for the other by-reference texts below.
    std::u16string wide = W(fileName);
    return CallBool(IActiveDatabaseControl::ExportW, {Variant::Ref(&wide), Flag(blocking)});
}

bool CActiveDatabaseControl::GetNeededObjectsW(std::string_view category, const std::string& name,
                                               qx::dbclient::ListDriver& list)
{
    std::u16string wide = W(name);
    // The control gets the interface of the list the caller already has and fills that object.
    // target is not attached back to the driver, so the entries reach the caller only through the
    // list itself.
    qx::DispatchPtr target = list.FetchDispatch();
    return CallBool(IActiveDatabaseControl::GetNeededObjectsW,
                    {Variant(AsciiText(category)), Variant::Ref(&wide), Variant::Ref(&target)});
}

bool CActiveDatabaseControl::HasChanged()
{
    return CallBool(IActiveDatabaseControl::HasChanged);
}

bool CActiveDatabaseControl::GetChanges(qx::dbclient::ListDriver& list)
{
    qx::DispatchPtr target = list.FetchDispatch();
    return CallBool(IActiveDatabaseControl::GetChanges, {Variant::Ref(&target)});
}

bool CActiveDatabaseControl::GetModificationTime(qx::DATE& time)
{
    // The control writes straight into the caller's variable, with no local in between as for the
    // texts, so time may have changed even when the result is false.
    return CallBool(IActiveDatabaseControl::GetModificationTime, {Variant::DateRef(&time)});
}

bool CActiveDatabaseControl::GetItemModificationTimeW(std::string_view category, const std::string& name,
                                                      std::string& value)
{
    // Emptied before the call, so that after false or an exception the caller does not take an old
    // time for this entry's.
    value.clear();
    std::u16string wide = W(name);
    std::u16string answer;
    if (!CallBool(IActiveDatabaseControl::GetItemModificationTimeW,
                  {Variant(AsciiText(category)), Variant::Ref(&wide), Variant::Ref(&answer)}))
        return false;
    value = U(answer);
    return true;
}

int16_t CActiveDatabaseControl::GetVersion()
{
    return static_cast<int16_t>(CallLong(IActiveDatabaseControl::GetVersion));
}

bool CActiveDatabaseControl::ImportExW(const std::string& fileName, bool blocking, bool& filling, bool& idMatrix)
{
    std::u16string wide = W(fileName);
    qx::VARIANT_BOOL fill = filling ? qx::kVariantBoolTrue : qx::kVariantBoolFalse;
    qx::VARIANT_BOOL matrix = idMatrix ? qx::kVariantBoolTrue : qx::kVariantBoolFalse;
    const bool done = CallBool(IActiveDatabaseControl::ImportExW,
                               {Variant::Ref(&wide), Flag(blocking), Variant::BoolRef(&fill), Variant::BoolRef(&matrix)});
    // Written back whether or not the import succeeded, so the caller sees what the control made
    // of the switches. Comparing with false counts any other value as true, not just
    // kVariantBoolTrue. An exception skips both lines.
    filling = fill != qx::kVariantBoolFalse;
    idMatrix = matrix != qx::kVariantBoolFalse;
    return done;
}

bool CActiveDatabaseControl::GetEntriesEx(std::string_view category, bool sorting, qx::dbclient::ListDriver& list)
{
    qx::DispatchPtr target = list.FetchDispatch();
    // The server's parameter is a long; true goes over as -1, as a converted BOOL would.
    const Variant order(static_cast<int32_t>(sorting ? -1 : 0));
    return CallBool(IActiveDatabaseControl::GetEntriesEx, {Variant(AsciiText(category)), order, Variant::Ref(&target)});
}

bool CActiveDatabaseControl::InsertDbObjectEx(qx::dbclient::DbObjectDriver& object, std::string_view category,
                                              const std::string& name, bool overwrite, bool localOnly, bool blocking)
{
    std::u16string wide = W(name);
    // Catches an empty name as well as one that is not valid UTF-8, since both arrive empty. This
    // matters because an empty name stands for the category itself: with overwrite set, the call
    // would replace the whole category instead of storing one entry, as InsertCategoryW does on
    // purpose.
    if (wide.empty())
        return false;
    return CallBool(IActiveDatabaseControl::InsertDbObjectW,
                    {Variant(object.GetDispatch()), Variant(AsciiText(category)), Variant::Ref(&wide), Flag(overwrite),
                     Flag(localOnly), Flag(blocking)});
}

bool CActiveDatabaseControl::GetCategoryW(std::string_view category, qx::dbclient::DbObjectDriver& object)
{
    // The empty name asks for the category as a whole, and the true flag makes the call blocking.
    std::u16string none;
    qx::DispatchPtr target = object.GetDispatch();
    const bool found = CallBool(IActiveDatabaseControl::GetEntryW,
                                {Variant(AsciiText(category)), Variant::Ref(&none), Flag(true), Variant::Ref(&target)});
    // The control may fill the object it was given or put another one into target. Only another
    // one has to be attached, and this is done whatever found says. Without it the caller's driver
    // would go on showing the old object.
    if (target != object.GetDispatch())
        object.AttachDispatch(target);
    return found;
}

bool CActiveDatabaseControl::InsertCategoryW(qx::dbclient::DbObjectDriver& object, std::string_view category)
{
    std::u16string none;
    // The same server member as in InsertDbObjectEx, but with the empty name that method refuses.
    // The flags stand in the same order: overwrite true, localOnly false, blocking true.
    return CallBool(IActiveDatabaseControl::InsertDbObjectW, {Variant(object.GetDispatch()), Variant(AsciiText(category)),
                                                              Variant::Ref(&none), Flag(true), Flag(false), Flag(true)});
}

// --- list and database object -------------------------------------------------------------

bool CActiveList::Prev()
{
    return CallBool(IActiveList::Prev);
}

bool CActiveList::StepLast()
{
    return CallBool(IActiveList::StepLast);
}

bool CActiveList::Insert()
{
    return CallBool(IActiveList::Insert);
}

bool CActiveList::SetPropertyW(std::string_view property, const std::string& value)
{
    std::u16string wide;
    // ToWide reports bad UTF-8 apart from the text, so an empty value can still be set. With W a
    // broken text would arrive as an empty one and wipe the property.
    if (!qx::dbclient::ToWide(value, wide))
        return false;
    return CallBool(IActiveList::SetPropertyW, {Variant(AsciiText(property)), Variant::Ref(&wide)});
}

bool CActiveDbObject::ImportW(std::string_view format, const std::string& fileName)
{
    std::u16string wide = W(fileName);
    return CallBool(IActiveDbObject::ImportW, {Variant(AsciiText(format)), Variant::Ref(&wide)});
}

bool CActiveDbObject::ExportW(const std::string& fileName)
{
    std::u16string wide = W(fileName);
    return CallBool(IActiveDbObject::ExportW, {Variant::Ref(&wide)});
}

qx::DispatchPtr CActiveDbObject::FetchDispatch()
{
    // Asks the object itself for its interface by a dispatch call, instead of handing out the
    // pointer the driver holds. When the call cannot be made, the result is a null pointer.
    Variant result;
    if (!InvokeHelper(IActiveDbObject::GetDispatch, {}, &result))
        return {};
    return result.GetDispatch();
}

long CActiveDbObject::GetStoreSize()
{
    return CallLong(IActiveDbObject::GetStoreSize);
}

bool CActiveDbObject::Store(long length, char* buffer)
{
    // The length goes over twice, as a number and as the size of the buffer. For a null buffer
    // only the size becomes 0: Store(512, nullptr) sends 512 with an empty buffer. The caller
    // answers for buffer really holding length bytes.
    return CallBool(IActiveDbObject::Store,
                    {Variant(static_cast<int32_t>(length)),
                     Variant(qx::ByteBuffer{buffer, buffer ? static_cast<std::size_t>(length) : 0})});
}

// --- laser control ----------------------------------------------------------------------------

bool CActiveLaserControl::SetConnection(const qx::DispatchPtr& connectionControl)
{
    return CallBool(IActiveLaserControl::SetConnection, {Variant(connectionControl)});
}

bool CActiveLaserControl::GetPropertyW(std::string_view property, std::string& value)
{
    value.clear();
    std::u16string answer;
    if (!CallBool(IActiveLaserControl::GetPropertyW, {Variant(AsciiText(property)), Variant::Ref(&answer)}))
        return false;
    value = U(answer);
    return true;
}

bool CActiveLaserControl::SetPropertyW(std::string_view property, const std::string& value)
{
    std::u16string wide;
    // Checked before the call for the same reason as in CActiveList::SetPropertyW: a broken text
    // must not arrive as an empty value.
    if (!qx::dbclient::ToWide(value, wide))
        return false;
    return CallBool(IActiveLaserControl::SetPropertyW, {Variant(AsciiText(property)), Variant::Ref(&wide)});
}

// --- tree control ------------------------------------------------------------------------------

bool CArbolix::Create(QWidget* host)
{
    if (!CreateHostedControl(*this, kProgId))
        return false;
    // Without a host, or when the object is not a CArbolixCtrl, the control exists but its window
    // is not placed. Create still returns true, so true does not promise a visible tree.
    auto* control = dynamic_cast<::CArbolixCtrl*>(GetDispatch().Get());
    if (control && host) {
        // A QWidget has only one layout, so an existing one is used again; a new one installs
        // itself in host, which then owns it. The margins are set to 0 in both cases so that the
        // tree can reach the edges.
        auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* window = control->GetWidget();
        // Qt hides a widget when its parent changes, which is why show() has to follow at the end.
        window->setParent(host);
        layout->addWidget(window);
        window->show();
    }
    return true;
}

QWidget* CArbolix::GetWindow() const
{
    // Null without a control and also for an object of another class, so callers have to check the
    // result.
    auto* control = dynamic_cast<::CArbolixCtrl*>(GetDispatch().Get());
    return control ? control->GetWidget() : nullptr;
}

namespace {

// For members that hand back their text as the return value. An empty string can mean an empty
// text or that there was no control to ask.
std::string TextResult(qx::DispatchDriver& driver, qx::DispId id, std::vector<Variant> args = {})
{
    Variant result;
    if (!driver.InvokeHelper(id, std::move(args), &result))
        return {};
    return U(result.GetBStr());
}

// For members that write their text into a by-reference argument. The result of the call is not
// looked at: if nothing was written, text is still empty and so is the answer.
std::string TextOut(qx::DispatchDriver& driver, qx::DispId id)
{
    std::u16string text;
    driver.InvokeHelper(id, {Variant::Ref(&text)});
    return U(text);
}

// As TextOut, for members that take an index first and the text second. The index is not checked
// here but left to the control.
std::string TextOutAt(qx::DispatchDriver& driver, qx::DispId id, long index)
{
    std::u16string text;
    driver.InvokeHelper(id, {Variant(static_cast<int32_t>(index)), Variant::Ref(&text)});
    return U(text);
}

}  // namespace

std::string CArbolix::GetSelectedItemText()
{
    // This member returns its text, while GetSelectedItemTextW below fills an argument; each needs
    // its own helper.
    return TextResult(*this, IArbolix::GetSelectedItemText);
}

void CArbolix::DeleteAllItems()
{
    InvokeHelper(IArbolix::DeleteAllItems, {});
}

void CArbolix::SetSelectedItemText(std::string_view text)
{
    // Passed by value, so no named local is needed as it is for Variant::Ref.
    InvokeHelper(IArbolix::SetSelectedItemText, {Variant(W(text))});
}

void CArbolix::SearchDialog()
{
    InvokeHelper(IArbolix::SearchDialog, {});
}

void CArbolix::EnableTree(bool enable)
{
    InvokeHelper(IArbolix::EnableTree, {TreeFlag(enable)});
}

void CArbolix::SetModificationTime(const std::string& parent, const std::string& item, const std::string& time)
{
    InvokeHelper(IArbolix::SetModificationTime, {Variant(W(parent)), Variant(W(item)), Variant(W(time))});
}

void CArbolix::CreateTreeW(const std::string& modified, const std::string& vectors, const std::string& time)
{
    std::u16string a = W(modified), b = W(vectors), c = W(time);
    InvokeHelper(IArbolix::CreateTreeW, {Variant::Ref(&a), Variant::Ref(&b), Variant::Ref(&c)});
}

void CArbolix::SetSearchStrings(const std::string (&texts)[10])
{
    // The array type fixes the count at ten at compile time. The texts are appended in array
    // order, so texts[0] becomes the control's first argument and texts[9] its last; changing the
    // order would put captions in the wrong places.
    std::vector<Variant> args;
    for (const std::string& text : texts)
        args.emplace_back(W(text));
    InvokeHelper(IArbolix::SetSearchStrings, std::move(args));
}

void CArbolix::ExpandSavedItems()
{
    InvokeHelper(IArbolix::ExpandSavedItems, {});
}

void CArbolix::SaveExpandedItems(const std::string& item)
{
    InvokeHelper(IArbolix::SaveExpandedItems, {Variant(W(item))});
}

std::string CArbolix::GetItemTextW(long index)
{
    return TextOutAt(*this, IArbolix::GetItemTextW, index);
}

std::string CArbolix::GetParentItemTextW()
{
    return TextOut(*this, IArbolix::GetParentItemTextW);
}

std::string CArbolix::GetParentItemTextAtW(long index)
{
    return TextOutAt(*this, IArbolix::GetParentItemTextAtW, index);
}

std::string CArbolix::GetSelectedItemTextW()
{
    return TextOut(*this, IArbolix::GetSelectedItemTextW);
}

std::string CArbolix::GetSelectedItemsArrayW()
{
    return TextOut(*this, IArbolix::GetSelectedItemsArrayW);
}

uint8_t CArbolix::SetItemStateW(const std::string& root, const std::string& child, uint32_t state, uint32_t mask)
{
    std::u16string r = W(root), c = W(child);
    // Called with an explicit result so that a missing control gives 0. The control itself may
    // also answer 0, so the caller cannot tell the two apart.
    Variant result;
    if (!InvokeHelper(IArbolix::SetItemStateW, {Variant::Ref(&r), Variant::Ref(&c), Variant(state), Variant(mask)},
                      &result))
        return 0;
    // Only the low eight bits are kept: an answer of 257 would come back as 1.
    return static_cast<uint8_t>(result.GetLong());
}

long CArbolix::GetItemStateW(const std::string& root, const std::string& child, long mask)
{
    std::u16string r = W(root), c = W(child);
    // The mask goes over as a signed 32-bit number here, while SetItemStateW sends state and mask
    // unsigned. The C++ type chooses the Variant's type, so the cast is part of the call's
    // signature.
    return CallLong(IArbolix::GetItemStateW, {Variant::Ref(&r), Variant::Ref(&c), Variant(static_cast<int32_t>(mask))});
}

int16_t CArbolix::GetVersion()
{
    return static_cast<int16_t>(CallLong(IArbolix::GetVersion));
}

void CArbolix::SetItemInfo(const std::string& parent, const std::string& item, const std::string& time,
                           const std::string& vectors, const std::string& markTime)
{
    // All five texts go by value here, unlike in InsertItemW, which passes its texts by reference.
    // The time comes before the vectors and the marking time last.
    InvokeHelper(IArbolix::SetItemInfo,
                 {Variant(W(parent)), Variant(W(item)), Variant(W(time)), Variant(W(vectors)), Variant(W(markTime))});
}

uint16_t CArbolix::GetSubItemType(const std::string& parent, const std::string& item)
{
    std::u16string p = W(parent), i = W(item);
    // Narrowed to 16 unsigned bits, so an answer of -1 would appear as 65535.
    return static_cast<uint16_t>(CallLong(IArbolix::GetSubItemType, {Variant::Ref(&p), Variant::Ref(&i)}));
}

void CArbolix::InsertItemW(const std::string& parent, const std::string& name, long index, long image,
                           const std::string& modTime, const std::string& vectors, const std::string& markTime,
                           bool updateParentName, bool openItem, long type)
{
    // Five locals, because the control takes these texts by reference. In the argument list index
    // and image stand between the name and the time. The casts to int32_t matter where long has 64
    // bits, since the control's numbers are 32 bits wide.
    std::u16string p = W(parent), n = W(name), t = W(modTime), v = W(vectors), m = W(markTime);
    InvokeHelper(IArbolix::InsertItemW,
                 {Variant::Ref(&p), Variant::Ref(&n), Variant(static_cast<int32_t>(index)),
                  Variant(static_cast<int32_t>(image)), Variant::Ref(&t), Variant::Ref(&v), Variant::Ref(&m),
                  TreeFlag(updateParentName), TreeFlag(openItem), Variant(static_cast<int32_t>(type))});
}

}  // namespace qx::shell
