/*
 * Runs the control's dispatch interface from a table of ids, argument kinds and result kinds,
 * first without a tree and then with one. Arguments() turns a row's letters into variants, and the
 * fixture's TryCall() invokes the member. Further tests cover refused arguments, a search that
 * leaves the tree alone, and creation by name or class id with the library's unload state checked
 * around it.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <deque>

#include "controls/treectrl/ArbolixLib.h"
#include "controls/treectrl/CArbolixPropPage.h"
#include "platform/automation/DispatchDriver.h"
#include "uikit/ModalHost.h"
#include "tests/controls/treectrl/ArbolixFixture.h"

namespace arbolix::test {
namespace {

using qx::VarKind;
using qx::Variant;

// Every member of the interface with its arguments (s BSTR, r BSTR*, l long, u UINT)
// and the result it gives without a tree dialog.
struct Member {
    qx::DispId id;
    const char* args;
    VarKind result;
};

// The result kinds hold with a tree too: both loops below compare against the same column. A
// member added to the interface needs a row here and a new count in the first test.
const Member kMembers[] = {
    {1, "", VarKind::BStr},          {2, "", VarKind::BStr},         {3, "l", VarKind::BStr},
    {4, "l", VarKind::BStr},         {5, "", VarKind::BStr},         {6, "", VarKind::Empty},
    {7, "", VarKind::Empty},         {8, "s", VarKind::Empty},       {9, "sslllsllssu", VarKind::Empty},
    {10, "l", VarKind::Empty},       {11, "s", VarKind::Empty},      {12, "s", VarKind::Empty},
    {13, "", VarKind::Empty},        {14, "l", VarKind::Empty},      {15, "sss", VarKind::Empty},
    {16, "rrr", VarKind::Empty},     {17, "ssssssssss", VarKind::Empty},
    {18, "", VarKind::Empty},        {19, "s", VarKind::Empty},      {20, "lr", VarKind::Empty},
    {21, "r", VarKind::Empty},       {22, "lr", VarKind::Empty},     {23, "r", VarKind::Empty},
    {24, "r", VarKind::Empty},       {25, "rruu", VarKind::UChar},   {26, "rrl", VarKind::Long},
    {27, "", VarKind::Short},        {28, "sssss", VarKind::Empty},  {29, "rr", VarKind::UShort},
    {30, "rrllrrrlll", VarKind::Empty},
};

// Arguments of the declared kinds; BSTR* point into texts, which start as "?".
std::vector<Variant> Arguments(const char* kinds, std::deque<std::u16string>& texts)
{
    std::vector<Variant> args;
    for (const char* k = kinds; *k; ++k) {
        switch (*k) {
        case 's':
            args.emplace_back(std::u16string(u"Logos"));
            break;
        case 'r':
            // A deque keeps its elements in place when it grows at the end. In a vector, the
            // second r of "rrr" could move the first string and leave its variant pointing at
            // freed memory.
            texts.emplace_back(u"?");
            args.push_back(Variant::Ref(&texts.back()));
            break;
        case 'l':
            args.emplace_back(int32_t{1});
            break;
        default:
            // The letter u ends up here, as would a letter the table does not define.
            args.emplace_back(uint32_t{255});
        }
    }
    return args;
}

class ArbolixInterface : public ArbolixTest {};

TEST_F(ArbolixInterface, EveryMemberAnswersEmptyBeforeTheTreeExists)
{
    ASSERT_EQ(30u, std::size(kMembers));
    for (const Member& member : kMembers) {
        // This call would make the tree and spoil the state for the rows after it.
        if (member.id == IArbolix::CreateTreeW)
            continue;
        SCOPED_TRACE(member.id);
        std::deque<std::u16string> texts;
        Variant result;
        ASSERT_EQ(qx::S_OK, TryCall(member.id, Arguments(member.args, texts), &result));
        EXPECT_EQ(member.result, result.GetKind());
        EXPECT_EQ(member.id == IArbolix::GetVersion ? 4 : 0, result.GetLong());
        EXPECT_TRUE(result.GetBStr().empty());
        for (const std::u16string& text : texts)
            EXPECT_TRUE(text == u"?" || text.empty());
        // The range relies on these ids being consecutive and on their last argument being the
        // BSTR* that takes the answer. There the "?" must be overwritten, while elsewhere it may
        // stay.
        if (member.id >= IArbolix::GetItemTextW && member.id <= IArbolix::GetSelectedItemsArrayW) {
            EXPECT_TRUE(texts.back().empty()) << "an empty answer";
        }
    }
    EXPECT_EQ(nullptr, m_pCtrl->GetTreeDialog()) << "nothing but CreateTreeW makes the tree";
    EXPECT_TRUE(m_pEvents->ids.empty());
}

TEST_F(ArbolixInterface, EveryMemberRunsOnTheTree)
{
    CreateTree();
    ASSERT_NE(nullptr, m_pCtrl->GetTreeDialog());
    Insert(u"Logos", u"Logo", 1);
    // Rows run in id order on one tree, so later members meet whatever earlier ones left behind,
    // and CreateTreeW is called a second time.
    for (const Member& member : kMembers) {
        SCOPED_TRACE(member.id);
        // The answer has to be queued beforehand, because the call is modal and returns only when
        // the dialog has ended.
        if (member.id == IArbolix::SearchDialog)
            qx::ui::ModalHost::Expect(2);
        std::deque<std::u16string> texts;
        Variant result;
        ASSERT_EQ(qx::S_OK, TryCall(member.id, Arguments(member.args, texts), &result));
        EXPECT_EQ(member.result, result.GetKind());
    }
    EXPECT_EQ(4, Call(IArbolix::GetVersion).GetLong());
    EXPECT_EQ(VarKind::Short, Call(IArbolix::GetVersion).GetKind());
}

TEST_F(ArbolixInterface, WrongArgumentsAreRefused)
{
    std::u16string text;
    EXPECT_EQ(qx::DISP_E_BADPARAMCOUNT, TryCall(IArbolix::GetItemText, {}));
    // A numeric string is not converted to the long the member takes, and in the next line a
    // string by value does not stand in for a BSTR*.
    EXPECT_EQ(qx::DISP_E_TYPEMISMATCH, TryCall(IArbolix::GetItemText, {Variant(u"1")}));
    EXPECT_EQ(qx::DISP_E_TYPEMISMATCH, TryCall(IArbolix::GetItemTextW, {int32_t{0}, Variant(u"x")}));
    // One past the last id, 30.
    EXPECT_EQ(qx::DISP_E_MEMBERNOTFOUND, TryCall(31, {}));
    EXPECT_EQ(qx::E_POINTER, TryCall(IArbolix::CreateTreeW, {Variant::Ref(&text), Variant::Ref(&text),
                                                              Variant::Ref(static_cast<std::u16string*>(nullptr))}));
}

TEST_F(ArbolixInterface, SearchChangesNothing)
{
    CreateTree();
    Insert(u"Logos", u"abc", 1);
    Call(IArbolix::Search, {Variant(u"abc")});
    EXPECT_EQ(std::vector<QString>{QStringLiteral("Logos")}, Categories());
    EXPECT_EQ(std::vector<QString>{QStringLiteral("abc")}, Items(0));
    // The text matches an item exactly, and still nothing gets selected or fired.
    EXPECT_TRUE(Widget().selectedItems().isEmpty());
    EXPECT_TRUE(m_pEvents->ids.empty());
}

TEST(ArbolixLibrary, CreatedByProgIdAndByClassId)
{
    RegisterArbolixControl();
    for (const char* name : {"Arbolix.ArbolixCtrl.1", "{FF1109C4-A815-44E4-A031-6FFEF4C01407}",
                             "arbolix.arbolixctrl.1"}) {
        SCOPED_TRACE(name);
        // Lives for one pass of the loop, so its object blocks unloading inside and is released
        // before the check after it.
        qx::DispatchDriver driver(name);
        ASSERT_TRUE(driver.IsValid());
        EXPECT_TRUE(driver.GetDispatch()->QueryInterface(CArbolixCtrl::GetInterfaceId()));
        EXPECT_EQ(4, driver.CallLong(IArbolix::GetVersion));
        EXPECT_FALSE(ArbolixCanUnloadNow());
    }
    EXPECT_TRUE(ArbolixCanUnloadNow());
    EXPECT_EQ(CArbolixCtrl::GetClassId(), ArbolixRegistry().Find("Arbolix.ArbolixCtrl.1")->clsid);
    const auto page = ArbolixRegistry().Find("Arbolix.ArbolixPropPage.1");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ("Arbolix Property Page", page->displayName);
    EXPECT_FALSE(ArbolixRegistry().CreateObject("Arbolix.ArbolixPropPage.1")) << "the page is no automation object";
    EXPECT_EQ("Arbolix Control", ArbolixRegistry().Find("{ff1109c4-a815-44e4-a031-6ffef4c01407}")->displayName);

    CArbolixPropPage page200;
    EXPECT_EQ(QStringLiteral("Allgemein"), page200.windowTitle());
}

}  // namespace
}  // namespace arbolix::test
