/*
 * Builds a control through the class registry and drives it by dispatch id, as an automation
 * client would, then reads the outcome from the Qt tree behind it. Construction registers the
 * library, installs the in-memory profile and connects the event recorder before the window is
 * shown. The calling helpers go through TryCall(), while the row readers go through Tree(), which
 * needs CreateTree() first.
 */
#include "tests/controls/treectrl/ArbolixFixture.h"

#include <QTreeWidget>
#include <QWidget>

#include "controls/treectrl/ArbolixLib.h"
#include "controls/treectrl/CArbolixApp.h"
#include "tests/support/ui/UiTestSupport.h"

namespace arbolix::test {

ArbolixTest::ArbolixTest()
{
    RegisterArbolixControl();
    // Set first, so the control is built with the test's profile already in place.
    CArbolixApp::Instance().SetProfile(&m_profile);
    qx::DispatchPtr object = qx::ClassRegistry::CreateAnywhere("Arbolix.ArbolixCtrl.1");
    m_pCtrl = qx::RefPtr<CArbolixCtrl>(dynamic_cast<CArbolixCtrl*>(object.Get()));
    m_pEvents = qx::MakeRef<EventRecorder>();
    m_pCtrl->GetEvents().Advise(qx::DispatchPtr(m_pEvents.Get()));
    QWidget* window = m_pCtrl->GetWidget();
    window->resize(400, 300);
    window->show();
    qx::test::ProcessEvents();
}

ArbolixTest::~ArbolixTest()
{
    m_pCtrl->GetEvents().UnadviseAll();
    // The library counts as unloadable only once its objects are gone, so the control is released
    // before the check. The profile pointer is cleared because m_profile is destroyed after this
    // body.
    m_pCtrl.Reset();
    CArbolixApp::Instance().SetProfile(nullptr);
    EXPECT_TRUE(ArbolixCanUnloadNow()) << "every object of the library released";
}

qx::HRESULT ArbolixTest::TryCall(qx::DispId id, std::vector<qx::Variant> args, qx::Variant* result)
{
    return m_pCtrl->Invoke(id, qx::DISPATCH_METHOD, args, result);
}

// A failure is not fatal: the test goes on with whatever the result holds, empty if nothing was
// written.
qx::Variant ArbolixTest::Call(qx::DispId id, std::vector<qx::Variant> args)
{
    qx::Variant result;
    EXPECT_EQ(qx::S_OK, TryCall(id, std::move(args), &result)) << "member " << id;
    return result;
}

void ArbolixTest::CreateTree()
{
    std::u16string modified = u"Geändert", vectors = u"Vektoren", time = u"Markierzeit";
    Call(IArbolix::CreateTreeW, {qx::Variant::Ref(&modified), qx::Variant::Ref(&vectors), qx::Variant::Ref(&time)});
    qx::test::ProcessEvents();
}

void ArbolixTest::Insert(const std::u16string& parent, const std::u16string& name, int32_t index,
                         const std::u16string& modTime, const std::u16string& vectors, const std::u16string& markTime,
                         int32_t type, bool updateParent)
{
    // Variant::Ref() needs writable strings that live through the call, hence the local copies of
    // the const arguments.
    std::u16string p = parent, n = name, m = modTime, v = vectors, t = markTime;
    Call(IArbolix::InsertItemW, {qx::Variant::Ref(&p), qx::Variant::Ref(&n), index, int32_t{0}, qx::Variant::Ref(&m),
                                 qx::Variant::Ref(&v), qx::Variant::Ref(&t), int32_t{updateParent ? 1 : 0},
                                 int32_t{0}, type});
}

CTreeDialog& ArbolixTest::Tree()
{
    EXPECT_NE(nullptr, m_pCtrl->GetTreeDialog());
    return *m_pCtrl->GetTreeDialog();
}

QTreeWidget& ArbolixTest::Widget()
{
    return Tree().GetTree();
}

std::vector<QString> ArbolixTest::Categories()
{
    std::vector<QString> texts;
    for (int i = 0; i < Widget().topLevelItemCount(); ++i)
        texts.push_back(Widget().topLevelItem(i)->text(0));
    return texts;
}

std::vector<QString> ArbolixTest::Items(int category)
{
    return Column(category, 0);
}

std::vector<QString> ArbolixTest::Column(int category, int column)
{
    std::vector<QString> texts;
    // Null for an index without a row; the loop then ends at once and the list is empty.
    QTreeWidgetItem* row = Widget().topLevelItem(category);
    for (int i = 0; row && i < row->childCount(); ++i)
        texts.push_back(row->child(i)->text(column));
    return texts;
}

QTreeWidgetItem* ArbolixTest::ItemNamed(const QString& text)
{
    // Searches categories as well as items, so a category with the same text can be the one
    // returned.
    const QList<QTreeWidgetItem*> found = Widget().findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.front();
}

std::u16string ArbolixTest::Text(qx::DispId id, std::vector<qx::Variant> args)
{
    return Call(id, std::move(args)).GetBStr();
}

}  // namespace arbolix::test
