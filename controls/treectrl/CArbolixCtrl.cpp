/*
 * Exposes the tree dialog as an automation object: Invoke looks up the dispatch id in one static
 * table, whose entries convert the arguments and mostly forward to the CTreeDialog. The dialog
 * exists only after CreateTree; before that the OnTree helpers give the entry's empty answer.
 * Events run the other way, from the dialog through its sink into m_events. Window and dialog are
 * held by QPointer, because Qt deletes child widgets with their parent, so the code asks again on
 * each use whether they still exist.
 */
#include "controls/treectrl/CArbolixCtrl.h"

#include "controls/treectrl/ArbolixLib.h"
#include "controls/treectrl/CArbolixWidget.h"
#include "controls/treectrl/CTreeDialog.h"
#include "controls/treectrl/TreeTexts.h"
#include "platform/automation/DispatchTable.h"
#include "uikit/QtText.h"

using qx::Args;
using qx::ParamSpec;
using qx::VarKind;
using qx::Variant;

namespace {

using Self = CArbolixCtrl;

const ParamSpec kText{VarKind::BStr};
const ParamSpec kTextRef{VarKind::BStr, true};
// Used by InsertItemW alone, where a null BSTR* is accepted and Wide turns it into an empty text.
const ParamSpec kTextRefOrNull{VarKind::BStr, true, true};
const ParamSpec kLong{VarKind::Long};
const ParamSpec kUInt{VarKind::ULong};

// A BOOL of the old interface: true when its low 16 bits are not zero.
bool Bool(const Args& args, std::size_t i)
{
    // Only the low half counts: 0x10000 & 0xFFFF is 0 and so false, while -1 gives 0xFFFF and is
    // true.
    return (static_cast<uint32_t>(args.Long(i)) & 0xFFFFu) != 0;
}

// A text in the host's 8-bit form.
QString Host(const Args& args, std::size_t i)
{
    return arbolix::FromHostText(args.BStr(i));
}

// A UTF-16 text passed by reference; a missing one is empty.
QString Wide(const Args& args, std::size_t i)
{
    const std::u16string* text = args[i].RefTarget<std::u16string>();
    return text ? qx::ui::ToQString(std::u16string_view(*text)) : QString();
}

// A UTF-16 text taken as it came, without the decoding that Host applies. Which of the two an
// entry uses is decided argument by argument.
QString Plain(const Args& args, std::size_t i)
{
    return qx::ui::ToQString(std::u16string_view(args.BStr(i)));
}

// Writes through a by-reference argument and does nothing when there is no string behind it.
void SetOut(const Args& args, std::size_t i, const QString& text)
{
    if (std::u16string* out = args[i].RefTarget<std::u16string>())
        *out = qx::ui::ToU16(text);
}

// Encodes the result for the methods without "W"; their "W" counterparts write the same text
// unencoded through SetOut.
Variant HostResult(const QString& text)
{
    return Variant(arbolix::ToHostText(text));
}

// Runs a member on the tree dialog; without one, the member's empty answer.
template <class F>
Variant OnTree(Self& self, Variant none, F&& member)
{
    CTreeDialog* tree = self.GetTreeDialog();
    return tree ? member(*tree) : none;
}

template <class F>
Variant OnTreeVoid(Self& self, F&& member)
{
    if (CTreeDialog* tree = self.GetTreeDialog())
        member(*tree);
    // The empty Variant agrees with the VarKind::Empty that the entries using this helper declare.
    return Variant();
}

// A member that answers a text through the argument i; empty without a tree dialog.
template <class F>
Variant OnTreeOut(Self& self, const Args& args, std::size_t i, F&& member)
{
    CTreeDialog* tree = self.GetTreeDialog();
    // Written even without a dialog, so the caller's string is emptied and does not keep its old
    // content.
    SetOut(args, i, tree ? member(*tree) : QString());
    return Variant();
}

// The empty answer of the five getters that return a BSTR: a text without characters, not an empty
// Variant, so the result keeps the kind its entry declares.
const Variant kNoText = Variant(std::u16string());

// Built once, on the first Invoke. An entry holds the id, the name, the parameter kinds, the
// result kind and the handler. Handlers address their arguments by position in the parameter list,
// so a change to a list means checking the indexes in its handler too.
const qx::DispatchTable<Self>& ArbolixTable()
{
    static const qx::DispatchTable<Self> table{
        {IArbolix::GetSelectedItemText, "GetSelectedItemText", {}, VarKind::BStr,
         [](Self& self, const Args&) {
             return OnTree(self, kNoText, [](CTreeDialog& t) { return HostResult(t.GetSelectedItemText()); });
         }},
        {IArbolix::GetParentItemText, "GetParentItemText", {}, VarKind::BStr,
         [](Self& self, const Args&) {
             return OnTree(self, kNoText, [](CTreeDialog& t) { return HostResult(t.GetParentItemText()); });
         }},
        {IArbolix::GetItemText, "GetItemText", {kLong}, VarKind::BStr,
         [](Self& self, const Args& args) {
             return OnTree(self, kNoText, [&](CTreeDialog& t) { return HostResult(t.GetItemText(args.Long(0))); });
         }},
        {IArbolix::GetParentItemTextAt, "GetParentItemTextAt", {kLong}, VarKind::BStr,
         [](Self& self, const Args& args) {
             return OnTree(self, kNoText,
                           [&](CTreeDialog& t) { return HostResult(t.GetParentItemTextAt(args.Long(0))); });
         }},
        {IArbolix::GetSelectedItemsArray, "GetSelectedItemsArray", {}, VarKind::BStr,
         [](Self& self, const Args&) {
             return OnTree(self, kNoText, [](CTreeDialog& t) { return HostResult(t.GetSelectedItemsArray()); });
         }},
        {IArbolix::DeleteAllItems, "DeleteAllItems", {}, VarKind::Empty,
         [](Self& self, const Args&) { return OnTreeVoid(self, [](CTreeDialog& t) { t.DeleteAllItems(); }); }},
        {IArbolix::UpdateWindow, "UpdateWindow", {}, VarKind::Empty,
         [](Self& self, const Args&) { return OnTreeVoid(self, [](CTreeDialog& t) { t.Repaint(); }); }},
        {IArbolix::OpenItem, "OpenItem", {kText}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) { t.OpenItem(Host(args, 0)); });
         }},
        {IArbolix::InsertItem, "InsertItem",
         {kText, kText, kLong, kLong, kLong, kText, kLong, kLong, kText, kText, kUInt}, VarKind::Empty,
         [](Self& self, const Args& args) {
             // The record's order differs from the argument order: the vectors and mark time (8
             // and 9) go in before the two flags (6 and 7). The type keeps its low 16 bits, so
             // 0x10002 arrives as 2.
             return OnTreeVoid(self, [&](CTreeDialog& t) {
                 // The image argument is not used: an item's image follows its type.
                 t.InsertItem({Plain(args, 0), Plain(args, 1), args.Long(2), args.Long(3), Plain(args, 5),
                               Plain(args, 8), Plain(args, 9), Bool(args, 6), Bool(args, 7),
                               static_cast<uint16_t>(args.ULong(10))});
             });
         }},
        {IArbolix::TreeSortReverse, "TreeSortReverse", {kLong}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) { t.TreeSortReverse(args.Long(0)); });
         }},
        {IArbolix::SetSelectedItemText, "SetSelectedItemText", {kText}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) { t.SetSelectedItemText(Host(args, 0)); });
         }},
        {IArbolix::Search, "Search", {kText}, VarKind::Empty, [](Self&, const Args&) { return Variant(); }},
        {IArbolix::SearchDialog, "SearchDialog", {}, VarKind::Empty,
         [](Self& self, const Args&) { return OnTreeVoid(self, [](CTreeDialog& t) { t.SearchDialog(); }); }},
        {IArbolix::EnableTree, "EnableTree", {kLong}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) { t.EnableTree(Bool(args, 0)); });
         }},
        {IArbolix::SetModificationTime, "SetModificationTime", {kText, kText, kText}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) {
                 // Parent and item are decoded from the host's form, but the time is taken as it
                 // came.
                 t.SetModificationTime(Host(args, 0), Host(args, 1), Plain(args, 2));
             });
         }},
        {IArbolix::CreateTreeW, "CreateTreeW", {kTextRef, kTextRef, kTextRef}, VarKind::Empty,
         [](Self& self, const Args& args) {
             // Goes to the control and not through OnTreeVoid, because this call is the one that
             // makes the dialog; OnTreeVoid would do nothing before it.
             self.CreateTree(Wide(args, 0), Wide(args, 1), Wide(args, 2));
             return Variant();
         }},
        {IArbolix::SetSearchStrings, "SetSearchStrings",
         {kText, kText, kText, kText, kText, kText, kText, kText, kText, kText}, VarKind::Empty,
         [](Self& self, const Args& args) {
             // Without a dialog the ten texts are dropped, not kept for later, so a host has to
             // call CreateTreeW first.
             return OnTreeVoid(self, [&](CTreeDialog& t) {
                 t.SetSearchStrings({Host(args, 0), Host(args, 1), Host(args, 2), Host(args, 3), Host(args, 4),
                                     Host(args, 5), Host(args, 6), Host(args, 7), Host(args, 8), Host(args, 9)});
             });
         }},
        {IArbolix::ExpandSavedItems, "ExpandSavedItems", {}, VarKind::Empty,
         [](Self& self, const Args&) { return OnTreeVoid(self, [](CTreeDialog& t) { t.ExpandSavedItems(); }); }},
        {IArbolix::SaveExpandedItems, "SaveExpandedItems", {kText}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) {
                 // The base name of the text as it came, then decoded.
                 const QString base = arbolix::BaseName(Plain(args, 0));
                 // FromHostText is given UTF-16 code units, hence the way back through ToU16
                 // before decoding.
                 t.SaveExpandedItems(arbolix::FromHostText(qx::ui::ToU16(base)));
             });
         }},
        {IArbolix::GetItemTextW, "GetItemTextW", {kLong, kTextRef}, VarKind::Empty,
         [](Self& self, const Args& args) {
             // The text goes out as UTF-16 through argument 1; argument 0 is the item index.
             return OnTreeOut(self, args, 1, [&](CTreeDialog& t) { return t.GetItemText(args.Long(0)); });
         }},
        {IArbolix::GetParentItemTextW, "GetParentItemTextW", {kTextRef}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeOut(self, args, 0, [](CTreeDialog& t) { return t.GetParentItemText(); });
         }},
        {IArbolix::GetParentItemTextAtW, "GetParentItemTextAtW", {kLong, kTextRef}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeOut(self, args, 1, [&](CTreeDialog& t) { return t.GetParentItemTextAt(args.Long(0)); });
         }},
        {IArbolix::GetSelectedItemTextW, "GetSelectedItemTextW", {kTextRef}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeOut(self, args, 0, [](CTreeDialog& t) { return t.GetSelectedItemText(); });
         }},
        {IArbolix::GetSelectedItemsArrayW, "GetSelectedItemsArrayW", {kTextRef}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeOut(self, args, 0, [](CTreeDialog& t) { return t.GetSelectedItemsArray(); });
         }},
        {IArbolix::SetItemStateW, "SetItemStateW", {kTextRef, kTextRef, kUInt, kUInt}, VarKind::UChar,
         [](Self& self, const Args& args) {
             // The method takes shorts; the low eight bits are the state.
             const auto state = static_cast<uint8_t>(args.ULong(2) & 0xFFu);
             // The mask keeps sixteen bits where the state keeps eight: a mask of 0x1F000 becomes
             // 0xF000.
             const auto mask = static_cast<uint16_t>(args.ULong(3) & 0xFFFFu);
             // The zero is typed, so the answer without a dialog is still an unsigned char, as the
             // entry declares. The two state and type getters below do the same with their own
             // kinds.
             return OnTree(self, Variant(uint8_t{0}), [&](CTreeDialog& t) {
                 return Variant(static_cast<uint8_t>(t.SetItemState(Wide(args, 0), Wide(args, 1), state, mask)));
             });
         }},
        {IArbolix::GetItemStateW, "GetItemStateW", {kTextRef, kTextRef, kLong}, VarKind::Long,
         [](Self& self, const Args& args) {
             return OnTree(self, Variant(int32_t{0}), [&](CTreeDialog& t) {
                 return Variant(t.GetItemState(Wide(args, 0), Wide(args, 1), args.Long(2)));
             });
         }},
        {IArbolix::GetVersion, "GetVersion", {}, VarKind::Short,
         [](Self&, const Args&) { return Variant(CArbolixCtrl::kVersion); }},
        {IArbolix::SetItemInfo, "SetItemInfo", {kText, kText, kText, kText, kText}, VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) {
                 // Only the parent and the item are in the host's form; the time, vectors and mark
                 // time pass undecoded.
                 t.SetItemInfo(Host(args, 0), Host(args, 1), Plain(args, 2), Plain(args, 3), Plain(args, 4));
             });
         }},
        {IArbolix::GetSubItemType, "GetSubItemType", {kTextRef, kTextRef}, VarKind::UShort,
         [](Self& self, const Args& args) {
             return OnTree(self, Variant(uint16_t{0}), [&](CTreeDialog& t) {
                 return Variant(t.GetSubItemType(Wide(args, 0), Wide(args, 1)));
             });
         }},
        {IArbolix::InsertItemW, "InsertItemW",
         {kTextRefOrNull, kTextRefOrNull, kLong, kLong, kTextRefOrNull, kTextRefOrNull, kTextRefOrNull, kLong, kLong,
          kLong},
         VarKind::Empty,
         [](Self& self, const Args& args) {
             return OnTreeVoid(self, [&](CTreeDialog& t) {
                 // Here the arguments already stand in the record's order and go in one to one.
                 // The type comes as a signed long and is cut to 16 bits, so -1 becomes 0xFFFF.
                 t.InsertItem({Wide(args, 0), Wide(args, 1), args.Long(2), args.Long(3), Wide(args, 4), Wide(args, 5),
                               Wide(args, 6), Bool(args, 7), Bool(args, 8), static_cast<uint16_t>(args.Long(9))});
             });
         }},
    };
    return table;
}

}  // namespace

const qx::Guid& CArbolixCtrl::GetClassId()
{
    // Parsed from the text once; the local static keeps the returned reference valid after the
    // call. The two interface ids below work the same way.
    static const qx::Guid clsid = qx::Guid::FromText(ArbolixLib.controlClassId);
    return clsid;
}

const qx::Guid& CArbolixCtrl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText(ArbolixLib.dispatchId);
    return iid;
}

const qx::Guid& CArbolixCtrl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText(ArbolixLib.eventId);
    return iid;
}

// Hands the library's module to the base, so the control belongs to the module whose state
// ArbolixCanUnloadNow asks for.
CArbolixCtrl::CArbolixCtrl() : Dispatch(&ArbolixModule()) {}

CArbolixCtrl::~CArbolixCtrl()
{
    // The tree dialog goes first, so that nothing it fires reaches the sinks any more.
    if (m_pTreeDialog) {
        m_pTreeDialog->SetEventSink(nullptr);
        // Deleting the dialog sets the QPointers to it to null, here and in the widget, and takes
        // it out of its parent, so deleting the window next does not delete it a second time.
        delete m_pTreeDialog.data();
    }
    // Does nothing when the window was never made or its host has destroyed it already, since the
    // pointer is null then.
    delete m_pWidget.data();
}

qx::HRESULT CArbolixCtrl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return ArbolixTable().Invoke(*this, id, flags, args, result);
}

// Answers for the dispatch interface only. The event interface is not one the control implements:
// it is called on the sinks, through m_events.
bool CArbolixCtrl::HasInterface(const qx::Guid& iid) const
{
    return iid == GetInterfaceId();
}

CTreeDialog* CArbolixCtrl::GetTreeDialog() const
{
    return m_pTreeDialog.data();
}

QWidget* CArbolixCtrl::GetWidget()
{
    // Made without a parent, since the host places it. Unless the host destroys it first, the
    // control's destructor deletes it; a destroyed window leaves the pointer null and is replaced
    // on the next call.
    if (!m_pWidget)
        m_pWidget = new CArbolixWidget;
    return m_pWidget.data();
}

void CArbolixCtrl::CreateTree(const QString& modified, const QString& vectors, const QString& time)
{
    // Tests the QPointer and not a flag, so a dialog that was destroyed along with its window is
    // made anew by the next call.
    if (!m_pTreeDialog) {
        // GetWidget makes the window if there is none yet. The cast is valid because m_pWidget
        // only ever holds a CArbolixWidget.
        auto* widget = static_cast<CArbolixWidget*>(GetWidget());
        auto* dialog = new CTreeDialog(widget);
        // The sink captures this, so it must not outlive the control; the destructor clears it
        // before the dialog goes.
        dialog->SetEventSink([this](qx::DispId id) { m_events.Fire(id); });
        m_pTreeDialog = dialog;
        // Comes before show, because SetTreeDialog fits the dialog to the window and it then
        // appears at its full size.
        widget->SetTreeDialog(dialog);
        dialog->show();
    }
    m_pTreeDialog->SetColumnCaptions(modified, vectors, time);
}
