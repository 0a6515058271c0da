/*
 * These tests cover the layer list and its records: numbering, the marking and visible sequences,
 * filtering of components, the active layer, removal and the statement text of a layer. The list
 * takes ownership of layers built by a small helper, and the tests then change records through the
 * pointers that GetLayer returns. Where the list would ask the user, answers are queued in
 * ModalHost beforehand and its log is read afterwards. Removal also goes through a recording
 * controller, which supplies the affected components and notes which ones it is told to delete.
 */
#include <gtest/gtest.h>

#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/ui/controls/CUniComboBox.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"

using qx::ui::ModalHost;

namespace {

// A number of -1 leaves the choice to the list when the layer is added; other numbers used here
// are kept as given.
std::unique_ptr<CLayer> Layer(int id, int mseq = 0, int vseq = 0, const char* name = "L")
{
    auto layer = std::make_unique<CLayer>();
    layer->m_iNumber = id;
    layer->m_iMSeq = mseq;
    layer->m_iVSeq = vseq;
    layer->m_strName = name;
    return layer;
}

// Three layers 0, 1, 2 with MSeq and VSeq 1, 2, 3.
void AddThree(CLayerList& list)
{
    for (int i = 0; i < 3; ++i)
        list.AddLayer(Layer(i, i + 1, i + 1, ("L" + std::to_string(i)).c_str()));
}

// Returns the places in the order of GetIds, not in sequence order, so each position in the result
// stands for one layer.
std::vector<int> Sequences(const CLayerList& list, bool marking)
{
    std::vector<int> out;
    for (int id : list.GetIds())
        out.push_back(marking ? list.GetLayer(id)->m_iMSeq : list.GetLayer(id)->m_iVSeq);
    return out;
}

// ModalHost keeps its queued answers and its log in static state. Resetting on both sides keeps
// one test's dialogs out of the next.
class LayerDialogs : public ::testing::Test {
protected:
    void SetUp() override { ModalHost::Reset(); }
    void TearDown() override { ModalHost::Reset(); }
};

}  // namespace

TEST(LayerList, NumbersAndDefaultLayer)
{
    CLayerList list;
    // An empty list hands out 0 first. After an explicit 7 the next free number is 8, so the gap
    // from 1 to 6 isn't filled. A null layer gives -1 and isn't counted.
    EXPECT_EQ(list.AddLayer(Layer(-1)), 0);
    EXPECT_EQ(list.AddLayer(Layer(7)), 7);
    EXPECT_EQ(list.GetNextFreeId(), 8);
    EXPECT_EQ(list.AddLayer(Layer(-1)), 8);
    EXPECT_EQ(list.AddLayer(nullptr), -1);
    EXPECT_EQ(list.GetCount(), 3);

    CLayerList fresh;
    EXPECT_EQ(fresh.AddDefaultLayer(), 0);
    const CLayer* layer = fresh.GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_strName, "Default Layer");
    EXPECT_TRUE(layer->m_bActive && layer->m_bVisible && layer->m_bPrint && layer->m_bUnlocked);
    EXPECT_EQ(layer->m_iVSeq, 1);
    EXPECT_EQ(layer->m_iMSeq, 1);
    EXPECT_EQ(fresh.GetActiveLayer(), layer);

    // After Clear the number 0 is free again and the list can be filled anew.
    fresh.Clear(true);
    EXPECT_EQ(fresh.GetCount(), 0);
    EXPECT_EQ(fresh.AddLayer(Layer(0)), 0);
}

TEST(LayerList, MovingInASequenceShiftsTheOthers)
{
    // Places run from 1 to the layer count. Moving layer 2 from place 3 to 1 pushes layers 0 and 1
    // to 2 and 3, hence {2, 3, 1}. Places 0 and 4 are refused, and so is the place the layer
    // already holds; the order then stays as it was.
    struct Case {
        int layer;
        int to;
        bool done;
        std::vector<int> after;  // by id
    } cases[] = {
        {2, 1, true, {2, 3, 1}}, {0, 3, true, {3, 1, 2}}, {1, 0, false, {1, 2, 3}},
        {1, 4, false, {1, 2, 3}}, {1, 2, false, {1, 2, 3}},
    };
    for (bool marking : {true, false}) {
        for (const Case& c : cases) {
            // A fresh list for each case, because a successful move would change the starting
            // order of the next one.
            CLayerList list;
            AddThree(list);
            CLayer* layer = list.GetLayer(c.layer);
            const bool done = marking ? list.SetMarkingSequence(layer, c.to) : list.SetVisibleSequence(layer, c.to);
            EXPECT_EQ(done, c.done) << c.layer << "->" << c.to;
            EXPECT_EQ(Sequences(list, marking), c.after) << c.layer << "->" << c.to;
        }
    }
}

TEST(LayerList, IdsInSequenceFallBackToIdOrder)
{
    CLayerList list;
    list.AddLayer(Layer(4, 2));
    list.AddLayer(Layer(1, 3));
    list.AddLayer(Layer(9, 1));
    EXPECT_EQ(list.GetIdsInSequence(CLayerList::kMarkingSequence), (std::vector<int>{9, 4, 1}));
    // Two layers now share place 1 and none holds 3, so the places no longer form a full sequence
    // and the ids come back in ascending order.
    list.GetLayer(1)->m_iMSeq = 1;  // 1, 1, 2: not 1..3
    EXPECT_EQ(list.GetIdsInSequence(CLayerList::kMarkingSequence), (std::vector<int>{1, 4, 9}));
    EXPECT_EQ(list.FindIdBySequence(1, 3), -1);
}

TEST(LayerList, CloneCopiesEveryRecord)
{
    CLayerList list;
    AddThree(list);
    // Only the alpha is set here. Clone works out the opacity from it, rounded up: 128 of 255 is
    // 50.2 percent and becomes 51.
    list.GetLayer(1)->m_iAlpha = 128;
    auto copy = list.Clone();
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->GetNextFreeId(), 3);
    // The copy holds records of its own, so later edits to one list don't reach the other.
    EXPECT_NE(copy->GetLayer(1), list.GetLayer(1));
    EXPECT_EQ(copy->GetLayer(1)->m_iOpacity, 51);
    EXPECT_EQ(copy->GetLayer(2)->m_strName, "L2");
}

TEST(LayerList, FilterMasks)
{
    CLayer layer;
    // The mask picks which states filter a layer out: 1 for locked, 2 for m_bPrint off, 4 for
    // invisible. A missing layer is never filtered, and a new layer passes all three.
    EXPECT_FALSE(CLayerList::IsLayerFiltered(nullptr, 7));
    EXPECT_FALSE(CLayerList::IsLayerFiltered(&layer, 7));
    layer.m_bUnlocked = false;
    EXPECT_TRUE(CLayerList::IsLayerFiltered(&layer, 1));
    // The mask 6 is 2 + 4 and doesn't ask about the lock, so a layer that is only locked passes.
    EXPECT_FALSE(CLayerList::IsLayerFiltered(&layer, 6));
    layer.m_bUnlocked = true;
    layer.m_bVisible = false;
    EXPECT_TRUE(CLayerList::IsLayerFiltered(&layer, 5));
    EXPECT_FALSE(CLayerList::IsLayerFiltered(&layer, 3));
    layer.m_bVisible = true;
    layer.m_bPrint = false;
    EXPECT_TRUE(CLayerList::IsLayerFiltered(&layer, 2));
}

namespace {

// A component that reports itself as a matrix, needed because the filter treats such components
// differently.
class MatrixLike final : public CGraphTemplateComponent {
public:
    bool IsMatrix() const override { return true; }
};

}  // namespace

TEST(LayerList, ComponentsFilteredByTheirLayer)
{
    CLayerList list;
    AddThree(list);
    list.GetLayer(1)->m_bUnlocked = false;
    list.GetLayer(2)->m_bVisible = false;

    auto group = std::make_unique<qx::diagram::GroupNode>();
    auto onOpen = std::make_unique<CGraphTemplateComponent>();
    onOpen->SetLayerId(0, false);
    auto onLocked = std::make_unique<CGraphTemplateComponent>();
    onLocked->SetLayerId(1, false);
    group->InsertChild(std::move(onOpen));
    group->InsertChild(std::move(onLocked));
    CGraphTemplateComponent hidden;
    hidden.SetLayerId(2, false);
    MatrixLike matrix;
    matrix.SetLayerId(1, false);

    // A group is filtered as soon as one member is: the member on locked layer 1 is enough for
    // mask 1. Neither member is on an invisible layer, so mask 4 lets the group through.
    EXPECT_TRUE(list.IsComponentFiltered(group.get(), 1));
    EXPECT_FALSE(list.IsComponentFiltered(group.get(), 4));
    EXPECT_TRUE(list.IsComponentFiltered(&hidden, 5));
    EXPECT_FALSE(list.IsComponentFiltered(&hidden, 1));
    // The matrix sits on the locked layer too, yet passes even with all three bits set.
    EXPECT_FALSE(list.IsComponentFiltered(&matrix, 7));

    std::vector<qx::diagram::Node*> nodes{group.get(), &hidden, &matrix};
    // The vector is shortened in place. The whole group leaves it, including its member on the
    // open layer, but the nodes themselves remain with their owners.
    list.RemoveFilteredComponents(&nodes, 5);
    EXPECT_EQ(nodes, (std::vector<qx::diagram::Node*>{&matrix}));
}

TEST_F(LayerDialogs, LockedLayerCannotBecomeActive)
{
    CLayerList list;
    list.AddDefaultLayer();
    list.AddLayer(Layer(1));
    list.GetLayer(1)->m_bUnlocked = false;
    // The answer has to be queued before the call that opens the message box.
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(list.SetActiveLayerById(1));
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Locked layer can not be active.");
    EXPECT_EQ(list.GetActiveLayer(), list.GetLayer(0));

    list.GetLayer(1)->m_bUnlocked = true;
    EXPECT_TRUE(list.SetActiveLayerById(1));
    // Activating a layer takes the active flag from the previous one, so the two never hold it
    // together here.
    EXPECT_FALSE(list.GetLayer(0)->m_bActive);
    EXPECT_FALSE(list.SetActiveLayerById(1));  // already active
    EXPECT_FALSE(list.SetActiveLayerById(5));
}

TEST_F(LayerDialogs, RemoveLayerAsksTwiceAndDeletesThroughTheController)
{
    qx::test::RecordingLayerComponents controller;
    CGraphTemplateComponent a;
    CGraphTemplateComponent b;
    controller.components = {&a, &b};
    auto three = [] {
        auto list = std::make_unique<CLayerList>();
        AddThree(*list);
        list->GetLayer(1)->m_strName = "L1";
        return list;
    };

    auto list = three();
    // A No to the first question ends the removal, so one answer suffices and the second box never
    // appears.
    ModalHost::Expect(qx::ui::IDNO);
    EXPECT_EQ(list->RemoveLayer(1, &controller, false), 0);
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Wollen Sie Layer L1 wirlich löschen?");
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_TRUE(controller.deleted.empty());

    ModalHost::Reset();
    // Yes to the layer but No to its components must also leave everything in place, with no
    // component deleted beforehand.
    ModalHost::Expect(qx::ui::IDYES);
    ModalHost::Expect(qx::ui::IDNO);
    EXPECT_EQ(list->RemoveLayer(1, &controller, false), 0);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_TRUE(controller.deleted.empty());

    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDYES);
    ModalHost::Expect(qx::ui::IDYES);
    // The result is 2 here, where components went with the layer, and 1 further down, where there
    // were none. It is 0 whenever the removal doesn't take place.
    EXPECT_EQ(list->RemoveLayer(1, &controller, false), 2);
    ASSERT_EQ(ModalHost::Log().size(), 2u);
    EXPECT_EQ(ModalHost::Log()[1].text,
              "This layer contains 2 objects, all of them will be removed as well. Continue anyway?");
    EXPECT_EQ(controller.deleted, controller.components);
    EXPECT_EQ(list->GetLayer(1), nullptr);
    // The remaining layers held places 1 and 3; the gap is closed in both sequences, which keeps
    // them running from 1 without holes.
    EXPECT_EQ(Sequences(*list, true), (std::vector<int>{1, 2}));
    EXPECT_EQ(Sequences(*list, false), (std::vector<int>{1, 2}));

    ModalHost::Reset();
    controller.components.clear();
    list = three();
    // The last argument suppresses the questions, so no answers are queued and the log must stay
    // empty.
    EXPECT_EQ(list->RemoveLayer(0, &controller, true), 1);
    EXPECT_TRUE(ModalHost::Log().empty());
    // Layer 0 is already gone, and the next call has no controller: both return 0.
    EXPECT_EQ(list->RemoveLayer(0, &controller, true), 0);
    EXPECT_EQ(list->RemoveLayer(1, nullptr, true), 0);
}

TEST(LayerList, FillsAListControlSorted)
{
    CLayerList list;
    list.AddLayer(Layer(3, 1, 1, "beta"));
    list.AddLayer(Layer(5, 2, 2, "Alpha"));
    CUniComboBox box;
    // This old row must disappear, which shows that filling replaces the contents instead of
    // adding to them.
    box.InsertText("old", -1);
    list.FillListControl(&box);
    ASSERT_EQ(box.count(), 2);
    std::string text;
    box.GetItemText(text, 0);
    EXPECT_EQ(text, "Alpha");
    // The item pointer isn't an address: it carries the layer number as an integer and must be
    // cast back, never dereferenced. The rows are sorted by name, so layer 5 comes before layer 3.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(box.GetItemPtr(0)), 5);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(box.GetItemPtr(1)), 3);
    list.FillListControl(nullptr);
}

TEST(LayerRecord, StatementText)
{
    CLayerList list;
    list.AddDefaultLayer();
    CLayer* layer = list.GetLayer(0);
    const std::string text = layer->GetTemplateText();
    // The fourth switch is the lock, the inverse of m_bUnlocked, so it is OFF for an open layer.
    // The head stops after the uid's leading "a"; the other 36 characters are generated and
    // appended below.
    const std::string head = "Layer(\"Default Layer\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"a";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_EQ(layer->m_strUuid.size(), 37u);
    EXPECT_EQ(text, head + layer->m_strUuid.substr(1) + "\")");
    EXPECT_EQ(layer->GetTemplateText(), text);  // the uid is kept

    // The script loses its outer blanks and has its quotes doubled. The colour is written in
    // decimal, so 0x00FF0000 appears as 16711680.
    layer->m_strStartScript = " say \"x\" ";
    layer->m_strName = "a\"b";
    layer->m_bUnlocked = false;
    layer->m_uColour = 0x00FF0000;
    const std::string changed = layer->GetTemplateText();
    EXPECT_NE(changed.find("Layer(\"a\"\"b\",ON,ON,ON,ON,"), std::string::npos) << changed;
    EXPECT_NE(changed.find(",\"say \"\"x\"\"\",\"\",0,1,16711680,255,0,"), std::string::npos) << changed;
}

TEST(LayerRecord, OpacityAndAlpha)
{
    // Percent to alpha cuts off: 99 gives 252.45 and so 252, 50 gives 127.5 and so 127. The way
    // back in Clone rounds up, 252 being 98.8 percent, which restores the original 99.
    struct Case {
        int percent;
        int alpha;
    } cases[] = {{100, 255}, {99, 252}, {50, 127}, {0, 0}};
    for (const Case& c : cases) {
        CLayer layer;
        layer.SetOpacity(c.percent);
        EXPECT_EQ(layer.m_iAlpha, c.alpha) << c.percent;
        EXPECT_EQ(layer.Clone()->m_iOpacity, c.percent) << c.percent;
    }
}

TEST(LayerRecord, CloneRecomputesOpacityAndTrimsBothRecords)
{
    CLayer layer;
    layer.m_iAlpha = 178;
    // Deliberately at odds with the alpha: 178 of 255 is 69.8 percent, so Clone must replace the
    // 10 by 70.
    layer.m_iOpacity = 10;
    layer.m_strStartScript = "  s  ";
    layer.m_strEndScript = "\te\n";
    layer.m_strUuid = "a-kept";
    const std::unique_ptr<CLayer> copy = layer.Clone();
    EXPECT_EQ(copy->m_iOpacity, 70);
    // Clone also changes its source: opacity and trimmed scripts are written back to the original.
    // The uid is shared by both records, not renewed.
    EXPECT_EQ(layer.m_iOpacity, 70);
    for (const CLayer* record : {&layer, copy.get()}) {
        EXPECT_EQ(record->m_strStartScript, "s");
        EXPECT_EQ(record->m_strEndScript, "e");
        EXPECT_EQ(record->m_strUuid, "a-kept");
    }
}

TEST(LayerRecord, NewLayerStatementAndQuotesInEveryText)
{
    CLayer layer;
    layer.m_strName = "L1";
    layer.m_iNumber = 0;
    layer.m_iMSeq = 1;
    layer.m_iVSeq = 1;
    const std::string text = layer.GetTemplateText();
    // Unlike the default layer, a new one isn't active, so the third switch is OFF.
    const std::string head = "Layer(\"L1\",ON,ON,OFF,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"a";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    ASSERT_EQ(layer.m_strUuid.size(), 37u);
    EXPECT_EQ(text, head + layer.m_strUuid.substr(1) + "\")");

    layer.m_strName = "L\"1";
    layer.m_strStartScript = "a\"b";
    const std::string quoted = layer.GetTemplateText();
    EXPECT_EQ(quoted.rfind("Layer(\"L\"\"1\",", 0), 0u) << quoted;
    EXPECT_NE(quoted.find(",\"a\"\"b\",\"\","), std::string::npos) << quoted;
}
