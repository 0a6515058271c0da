/*
 * Tests the editor's model: loading texts, layers and stacking order, hit tests, property
 * summaries, commands and their history. Most tests use a scripted reader, where a table entry
 * stands for a parsed text, so they check what the model does with a result and not the parsing.
 * The tests at the end run the editor's own reader and a test database. A component's z index is
 * its place in the model's node list, which is why many checks compare that list. The model also
 * registers itself in the services and as the editor session, so it has to be destroyed for these
 * to become empty again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/AppServices.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/EditorTree.h"
#include "app/editorbase/IEditorSession.h"
#include "app/ui/UiHooks.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/model/CHead.h"
#include "platform/diagram/KitCommands.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"

using qx::diagram::GroupNode;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::test::Layer;
using qx::test::Rect;
using qx::ui::ModalHost;

namespace {

class Model : public qx::test::EditorModel {
protected:
    void SetUp() override
    {
        // Reset comes first because some tests expect exactly one entry in the message log;
        // entries left by an earlier test would spoil the count.
        ModalHost::Reset();
        EditorModel::SetUp();
    }
    // A group of rectangles on the layers given, appended to the model.
    Node* AddGroup(const std::vector<int>& layers, int y = 50000)
    {
        // The rectangles are 10000 wide with a gap of 10000, so two layers give a group from x = 0
        // to 30000. The default height of 50000 keeps it clear of the row made by AddRects, which
        // lies between 0 and 10000; passing y = 0 puts it on top of that row.
        auto group = std::make_unique<GroupNode>();
        group->SetName("Group");
        int x = 0;
        for (int layer : layers) {
            group->InsertChild(Rect(layer, x, y, x + 10000, y + 10000));
            x += 20000;
        }
        // The region is brought up to date after the last child and before the model takes the
        // group over, so that bounds and hit tests see all the children.
        group->UpdateRegion();
        return model->Append(std::move(group));
    }
    void UseLayers(const std::vector<std::pair<int, int>>& idAndVSeq)
    {
        // None of these layers is marked active, and setting the list does not touch the
        // components already in the model.
        auto list = std::make_unique<CLayerList>();
        for (auto [id, vseq] : idAndVSeq)
            list->AddLayer(Layer(id, vseq));
        model->SetLayerList(std::move(list));
    }
};

TEST_F(Model, RegistersItselfAsSessionAndGraphModelWhileItLives)
{
    EXPECT_EQ(qx::editor::GetEditorSession(), model.get());
    ASSERT_TRUE(services.Hooks().graphModel);
    EXPECT_EQ(qx::GetGraphModel(services.Hooks()), model.get());
    EXPECT_TRUE(services.Hooks().recheckComponents);
    // Destroying the model must withdraw all three registrations. Otherwise the services, which
    // outlive it here, would keep calling into a deleted object.
    model.reset();
    EXPECT_EQ(qx::editor::GetEditorSession(), nullptr);
    EXPECT_EQ(qx::GetGraphModel(services.Hooks()), nullptr);
    EXPECT_FALSE(services.Hooks().recheckComponents);
}

// The program page switches the unit through the hook the database client knows.
TEST_F(Model, UnitSwitchReachesTheUnitSettingsAtOnce)
{
    qx::IGraphModel* hooked = qx::GetGraphModel(services.Hooks());
    ASSERT_NE(hooked, nullptr);
    // Goes through the interface found in the hooks, while the checks read the model's own
    // settings, so both must be the same object. Unit 1 has the factor 25.4, the millimetres in an
    // inch.
    hooked->SetUnit(1);
    EXPECT_EQ(model->GetUnitSettings().m_iUnit, 1);
    EXPECT_DOUBLE_EQ(model->GetUnitSettings().GetUnitFactor(), 25.4);
    hooked->SetUnit(0);
    EXPECT_EQ(model->GetUnitSettings().m_iUnit, 0);
}

TEST_F(Model, LoadingATextWithoutLayersPutsEverythingOnTheDefaultLayer)
{
    // The result names layers 7, 3 and 4 but leaves bFoundLayer unset and brings no layer list.
    // The model must then create the default layer and move the components to id 0, including
    // those inside the group, or they would refer to layers that do not exist.
    texts["A"] = [](TemplateReadResult& r, CSysFontPool*) {
        r.components.push_back(Rect(7, 0, 0, 1000, 1000));
        auto group = std::make_unique<GroupNode>();
        group->InsertChild(Rect(3, 0, 0, 1000, 1000));
        group->InsertChild(Rect(4, 0, 0, 1000, 1000));
        r.components.push_back(std::move(group));
    };
    ASSERT_TRUE(model->LoadFromText("A", false));
    ASSERT_EQ(model->GetLayerList()->GetCount(), 1);
    CLayer* layer = model->GetLayerList()->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_strName, "Default Layer");
    EXPECT_EQ(model->GetLayerList()->GetActiveLayer(), layer);
    // This list goes into groups: three leaves come from two top-level nodes, as the last check of
    // the test shows.
    auto leaves = model->GetTemplateComponents();
    ASSERT_EQ(leaves->size(), 3u);
    for (CGraphTemplateComponent* c : *leaves)
        EXPECT_EQ(c->GetLayerId(), 0);
    EXPECT_EQ(model->GetNodes().size(), 2u);
}

TEST_F(Model, EmptyTextGivesTheDefaultLayerAndNoComponents)
{
    // Components and two layers are put in first, so the test shows that loading clears them and
    // does not merely find an empty model.
    AddRects({0, 0});
    UseLayers({{1, 1}, {2, 2}});
    EXPECT_TRUE(model->LoadFromText("", false));
    EXPECT_TRUE(model->GetNodes().empty());
    ASSERT_EQ(model->GetLayerList()->GetCount(), 1);
    EXPECT_NE(model->GetLayerList()->GetLayer(0), nullptr);
}

TEST_F(Model, TextThatDoesNotParseKeepsComponentsAndLayers)
{
    auto before = AddRects({1, 2});
    UseLayers({{1, 1}, {2, 2}});
    CLayerList* layers = model->GetLayerList();
    // This text is not in the table, so the reader refuses it. The old content must survive until
    // a new text has been read completely.
    EXPECT_FALSE(model->LoadFromText("broken", false));
    EXPECT_EQ(Nodes(), before);
    // Compares the pointer, not the content: the list must not even be exchanged for an equal one,
    // since others may hold on to it.
    EXPECT_EQ(model->GetLayerList(), layers);
    EXPECT_EQ(layers->GetCount(), 2);
}

TEST_F(Model, TemplateFromAnotherProgramIsShownWithTheMessageAndLoaded)
{
    texts["Z"] = [](TemplateReadResult& r, CSysFontPool*) {
        // The flag alone causes the message. It is a notice and not a refusal: the load still
        // succeeds and brings the component in.
        r.bNotEditable = true;
        r.components.push_back(Rect(0, 0, 0, 1000, 1000));
    };
    // Queued before loading, because the message opens inside LoadFromText.
    ModalHost::Expect(qx::ui::IDOK);
    ASSERT_TRUE(model->LoadFromText("Z", false));
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text,
              "Dieses Objekt kann nicht bearbeitet werden.\nEs wurde von einer externen Anwendung erzeugt.");
    EXPECT_EQ(model->GetNodes().size(), 1u);
}

TEST_F(Model, LayersWithoutAnActiveOneGetTheSmallestIdActiveAndStackByVisibleSequence)
{
    texts["L"] = [](TemplateReadResult& r, CSysFontPool*) {
        r.bFoundLayer = true;
        r.layers = std::make_unique<CLayerList>();
        // Layer takes the id first and the visible sequence second. Layer 2 has the smallest id
        // but the highest sequence, so the test can tell the two rules apart: the id decides which
        // layer becomes active, the sequence how the components stack.
        r.layers->AddLayer(Layer(5, 1));
        r.layers->AddLayer(Layer(2, 3));
        r.layers->AddLayer(Layer(9, 2));
        // The layers are mixed on purpose. Sorting by sequence gives 5, 5, 9, 2, 2, so layer 5
        // takes the indexes 0 and 1, layer 9 index 2 and layer 2 the indexes 3 and 4.
        for (int layer : {2, 5, 9, 2, 5})
            r.components.push_back(Rect(layer, 0, 0, 1000, 1000));
    };
    ASSERT_TRUE(model->LoadFromText("L", false));
    EXPECT_EQ(model->GetLayerList()->GetActiveLayer(), model->GetLayerList()->GetLayer(2));
    std::vector<int> layersInOrder;
    for (const auto& node : model->GetNodes())
        layersInOrder.push_back(dynamic_cast<CGraphTemplateComponent&>(*node).GetLayerId());
    // Layer 5 (sequence 1) holds the smallest indexes, then 9, then 2.
    EXPECT_EQ(layersInOrder, (std::vector<int>{5, 5, 9, 2, 2}));
    EXPECT_EQ(model->GetMinZIndexOfLayer(5), 0);
    EXPECT_EQ(model->GetMaxZIndexOfLayer(2), 4);
    // A layer without components answers -1, which is no valid index; callers must check for it
    // before using the result as a position.
    EXPECT_EQ(model->GetMaxZIndexOfLayer(77), -1);
}

TEST_F(Model, MoveToZIndexShiftsTheOthersAndBack)
{
    auto nodes = AddRects({0, 0, 0, 0, 0, 0, 0});
    // The target is the index the node has after the move. Going from 5 to 2 pushes the old nodes
    // 2, 3 and 4 up by one; going from 2 back to 5 pulls them down again, which restores the
    // original order exactly.
    model->MoveToZIndex(nodes[5], 2);
    EXPECT_EQ(Nodes(), (std::vector<Node*>{nodes[0], nodes[1], nodes[5], nodes[2], nodes[3], nodes[4], nodes[6]}));
    model->MoveToZIndex(nodes[5], 5);
    EXPECT_EQ(Nodes(), nodes);
}

TEST_F(Model, TemplateComponentsOfContainers)
{
    auto leafOnly = Rect(0, 0, 0, 10, 10);
    // Three outcomes must be kept apart: null for a node that is no container, an empty list for a
    // group without template components, and null again for a model without nodes. A caller has to
    // test the pointer before it looks at the size.
    EXPECT_EQ(model->GetTemplateComponents(leafOnly.get()), nullptr);
    GroupNode kitOnly;
    kitOnly.InsertChild(std::make_unique<qx::diagram::PointNode>(std::vector<qx::diagram::IntPoint>{{0, 0}, {5, 5}}));
    auto none = model->GetTemplateComponents(&kitOnly);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(model->GetTemplateComponents(), nullptr);  // empty model
}

TEST_F(Model, RectangleQueryGivesAGroupsLeaves)
{
    AddRects({0});
    Node* group = AddGroup({0, 0});
    std::vector<Node*> found;
    // The rectangle covers both the single component and the group. The result of 3 counts the
    // component and the two children; the group itself is not in the list.
    EXPECT_EQ(model->FindComponentsInRect(found, -100000, -100000, 100000, 100000), 3);
    EXPECT_EQ(found[1], group->GetChildren()[0].get());
    EXPECT_EQ(found[2], group->GetChildren()[1].get());
}

TEST_F(Model, PointQueryLeavesOutExcludedComponentsAndGroupsHoldingOne)
{
    auto nodes = AddRects({0});
    // With y = 0 the group's first child covers the single rectangle exactly, so one point hits
    // both. The second child starts at x = 20000 and is not under the point.
    Node* group = AddGroup({0, 0}, 0);  // overlaps the rectangle at (5000, 5000)
    std::vector<Node*> found;
    // On the rectangles' top edge (an unfilled shape is hit on its outline).
    EXPECT_EQ(model->FindComponentsAt(found, 5000, 10000, 10), 2);
    // Excludes the child that is not under the point. The group still drops out as a whole,
    // because holding one excluded component is enough.
    model->SetHitTestExcluded({group->GetChildren()[1].get()}, true);
    EXPECT_EQ(model->FindComponentsAt(found, 5000, 10000, 10), 1);
    EXPECT_EQ(found[0], nodes[0]);
    // Exclusions add up: this call names just the single rectangle, yet the group stays out as
    // well, and the result falls to 0.
    model->SetHitTestExcluded({nodes[0]}, true);
    EXPECT_EQ(model->FindComponentsAt(found, 5000, 10000, 10), 0);
}

// A frame drawn over a label's parts must not take the clicks meant for them: an unfilled
// rectangle, ellipse or polyline is hit on its line (within the tolerance), a filled one
// anywhere inside.
TEST_F(Model, AnUnfilledShapeIsHitOnItsOutlineOnly)
{
    auto filled = Rect(0, 300000, 0, 400000, 100000);
    // The one shape here with filling on, and so the one that a point in its middle may hit.
    filled->GetFill()->SetInt(CGraphFillProperties::kFillingOn, 1);
    Node* solid = model->Append(std::move(filled));
    Node* frame = model->Append(Rect(0, 0, 0, 200000, 100000));
    auto ellipse = std::make_unique<CGraphEllipseComponent>();
    // The four points are the corners of the box around the ellipse. With x from 0 to 200000 and y
    // from 200000 to 400000 it is a circle around (100000, 300000) with radius 100000. The point
    // (10000, 210000) lies in the box but about 127000 from the centre, and so outside.
    ellipse->ResetPoints(4);
    for (qx::diagram::IntPoint p : {qx::diagram::IntPoint{0, 200000}, qx::diagram::IntPoint{0, 400000},
                                    qx::diagram::IntPoint{200000, 400000}, qx::diagram::IntPoint{200000, 200000}})
        ellipse->AddPoint(p);
    ellipse->UpdateTemplate();
    Node* ring = model->Append(std::move(ellipse));
    auto arc = std::make_unique<CGraphEllipseComponent>();
    arc->ResetPoints(4);
    for (qx::diagram::IntPoint p : {qx::diagram::IntPoint{500000, 200000}, qx::diagram::IntPoint{500000, 400000},
                                    qx::diagram::IntPoint{700000, 400000}, qx::diagram::IntPoint{700000, 200000}})
        arc->AddPoint(p);
    // An arc from 30 to 150 degrees, closed by a straight chord. Around (600000, 300000) with
    // radius 100000 both ends lie at y = 300000 + 100000 * sin 30 = 350000, where the chord runs,
    // and the top of the arc is at 400000. That gives the four chord cases: 350000 and 400000 hit,
    // 380000 lies between them, and 250000 is on the part that is cut off.
    arc->SetArc(30, 150, CGraphEllipseComponent::kChordKind);
    arc->UpdateTemplate();
    Node* chord = model->Append(std::move(arc));
    auto polyline = std::make_unique<CGraphPolygonComponent>();
    // Three points joined by two lines, with no line back to the start. The point (370000, 230000)
    // lies inside the triangle that closing it would make, so a hit there would mean the shape is
    // treated as closed or filled.
    polyline->SetPoints({{300000, 200000}, {400000, 200000}, {400000, 300000}});
    Node* corner = model->Append(std::move(polyline));
    struct Case {
        const char* what;
        int x, y;
        Node* hit;  // null: none
    } cases[] = {
        {"inside the frame", 100000, 50000, nullptr},
        {"on the frame's left line", 5, 50000, frame},
        {"on its top line, within the tolerance", 100000, 100008, frame},
        {"inside the filled rectangle", 350000, 50000, solid},
        {"inside the ellipse", 100000, 300000, nullptr},
        {"on the ellipse", 100000, 400000, ring},
        {"on the ellipse's right side", 200000, 300000, ring},
        {"in the ellipse's box outside it", 10000, 210000, nullptr},
        {"beside the open polyline's corner", 370000, 230000, nullptr},
        {"on the polyline", 400000, 250000, corner},
        {"on a chord's line", 600000, 350000, chord},
        {"on its arc", 600000, 400000, chord},
        {"inside the chord", 600000, 380000, nullptr},
        {"where the whole ellipse would be", 600000, 250000, nullptr},
    };
    for (const Case& c : cases) {
        // Tolerance is 10 units: y = 100008 is 8 beyond the frame's top line and still hits. The
        // list is new for each case, so it holds the result of one query.
        std::vector<Node*> found;
        model->FindComponentsAt(found, c.x, c.y, 10);
        EXPECT_EQ(found, c.hit ? std::vector<Node*>{c.hit} : std::vector<Node*>{}) << c.what;
    }
}

TEST_F(Model, ComponentsOfLayerByRule)
{
    // Layer 42, used below, is missing here on purpose: its component belongs to a layer without a
    // record.
    UseLayers({{0, 1}, {1, 2}, {2, 3}});
    Node* onOne = AddRects({1})[0];
    Node* noRecord = AddRects({42})[0];
    Node* groupOnOne = AddGroup({1, 1});
    Node* groupMixed = AddGroup({1, 2});
    // The flag matters for groups. Without it a group counts when its children are all on the
    // layer; with it one child is enough, so the mixed group appears under 1 and under 2. Layer -2
    // gives the whole list. Layer -1 gives the component without a layer record and, with the
    // flag, the mixed group too. Layer 0 stays empty: a component on an unknown layer is not
    // counted as being on layer 0.
    struct Case {
        int layer;
        bool anyChild;
        std::vector<Node*> expected;
    } cases[] = {
        {-2, false, {onOne, noRecord, groupOnOne, groupMixed}},
        {1, false, {onOne, groupOnOne}},
        {1, true, {onOne, groupOnOne, groupMixed}},
        {2, true, {groupMixed}},
        {2, false, {}},
        {-1, true, {noRecord, groupMixed}},
        {-1, false, {noRecord}},
        {0, true, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(model->GetComponentsOfLayer(k.layer, k.anyChild), k.expected) << k.layer << " " << k.anyChild;
}

TEST_F(Model, UngroupRenumbersByLayers)
{
    UseLayers({{1, 1}, {2, 2}});
    Node* top = AddRects({2})[0];
    Node* group = AddGroup({1, 2});
    // The children are noted before the call, since the group is gone afterwards. The same
    // pointers are expected in the model, so ungrouping must move the children and not copy them.
    Node* first = group->GetChildren()[0].get();
    Node* second = group->GetChildren()[1].get();
    ASSERT_NE(model->Ungroup(group), nullptr);
    // Before the call, top is at index 0 and the group above it. Layer 1 has the lower sequence,
    // so its child must go below top, although it came from the group above. On layer 2 the older
    // component stays below the newly freed one.
    EXPECT_EQ(Nodes(), (std::vector<Node*>{first, top, second}));
}

TEST_F(Model, BarcodeOffQuarterTurnsScalesUniformly)
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->SetPoints({{0, 0}, {0, 10000}, {20000, 10000}, {20000, 0}});
    // The angle is in tenths of a degree, so this is a turn by 45 degrees.
    code->Rotate(450, {0, 0});
    Node* added = model->Append(std::move(code));
    // Both factors are passed by reference and may come back changed. The larger magnitude wins
    // and each keeps its own sign: 2 and -3 become 3 and -3, so the code is still mirrored in y. A
    // tilted code scaled unevenly would lose its right angles.
    double sx = 2, sy = -3;
    model->ScaleComponent(added, sx, sy, 8, nullptr);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, -3);
    // At a quarter turn the factors stay.
    auto straight = std::make_unique<CGraphBarcodeComponent>();
    straight->SetPoints({{0, 0}, {0, 10000}, {20000, 10000}, {20000, 0}});
    Node* other = model->Append(std::move(straight));
    sx = 2, sy = -3;
    model->ScaleComponent(other, sx, sy, 8, nullptr);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, -3);
}

TEST_F(Model, ScalingAGroupKeepsItInsideTheLimit)
{
    Node* group = AddGroup({0, 0}, 0);  // (0,0)..(30000,10000)
    const IntRect limit{0, -100000, 45000, 100000};
    // The group is 30000 wide and starts at the left limit, so it may grow to 45000 / 30000 = 1.5
    // times its width. In height 2 * 10000 = 20000 fits, so sy stays 2; the factors are cut one by
    // one and not together.
    double sx = 2, sy = 2;
    model->ScaleComponent(group, sx, sy, 6, &limit);
    EXPECT_NEAR(sx, 1.5, 1e-6);
    EXPECT_NEAR(sy, 2, 1e-6);
    EXPECT_LE(group->GetBounds().right, limit.right);
}

TEST_F(Model, ShiftParameterIndexesReachesComponentsAndPropertyCommands)
{
    auto nodes = AddRects({0, 0, 0});
    auto& a = dynamic_cast<CGraphTemplateComponent&>(*nodes[0]);
    auto& b = dynamic_cast<CGraphTemplateComponent&>(*nodes[1]);
    a.SetParameterIndex(3, 0);
    b.SetParameterIndex(2, 5);
    // Shared between the test and the command, so the test can see whether the shift reaches
    // values stored in the history as well.
    auto property = std::make_shared<CGraphTwoIntProperty>(CGraphTwoIntProperty::kParameterId, 4, 0);
    auto command = std::make_unique<qx::diagram::PropertyCmd>(*model, property, 0xFFFFFFFF);
    command->AddNode(nodes[2]);
    // Do hands a refused command back; null means that it ran and is now in the history.
    ASSERT_EQ(model->Do(std::move(command)), nullptr);

    // Raises indexes above 2 by 1: a goes from 3 to 4, the second index of b from 5 to 6 and the
    // stored property from 4 to 5. The first index of b is exactly 2 and stays, because the
    // threshold itself is not included.
    model->ShiftParameterIndexes({false, 2, 1});
    EXPECT_EQ(a.GetParameterIndex(), 4);
    EXPECT_EQ(b.GetParameterIndex(), 2);
    EXPECT_EQ(b.GetSecondParameterIndex(), 6);
    EXPECT_EQ(property->GetInt(), 5);
    // Undo then redo brings the shifted value back, not the old one.
    ASSERT_TRUE(model->GetHistory().Undo());
    ASSERT_TRUE(model->GetHistory().Redo());
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*nodes[2]).GetParameterIndex(), 5);

    // With the reset flag the other two numbers do not matter: the first index becomes 1 and the
    // second 0, whatever they were.
    model->ShiftParameterIndexes({true, 0, 0});
    EXPECT_EQ(a.GetParameterIndex(), 1);
    EXPECT_EQ(b.GetSecondParameterIndex(), 0);
}

TEST(ShiftParameterValues, Table)
{
    struct Case {
        bool reset;
        // An index moves when it is greater than the threshold, and the two are judged separately.
        // In the row 1, 5 with threshold 2 and amount 2 just the second moves, to 7, and the
        // result is still true. In the row 2, 0 nothing is above 2, so the result is false. The
        // amount may be negative: 9, 9 becomes 8, 8.
        int index, second, threshold, amount;
        bool result;
        int newIndex, newSecond;
    } cases[] = {
        {true, 7, 3, 0, 0, true, 1, 0},     {false, 3, 0, 2, 1, true, 4, 0},  {false, 2, 0, 2, 1, false, 2, 0},
        {false, 1, 5, 2, 2, true, 1, 7},    {false, 9, 9, 2, -1, true, 8, 8},
    };
    for (const Case& k : cases) {
        CGraphTwoIntProperty p(CGraphTwoIntProperty::kParameterId, k.index, k.second);
        EXPECT_EQ(qx::editor::ShiftParameterValues(&p, k.reset, k.threshold, k.amount), k.result);
        EXPECT_EQ(p.GetInt(), k.newIndex);
        EXPECT_EQ(p.GetSecond(), k.newSecond);
    }
    // No property is an allowed argument and counts as nothing changed.
    EXPECT_FALSE(qx::editor::ShiftParameterValues(nullptr, true, 0, 0));
}

TEST_F(Model, FillAndParameterSummaries)
{
    auto nodes = AddRects({0, 0});
    // Returns the fill property of a component and adds one where it is missing. It is looked up
    // again after adding, so the pointer is to the object in the component's own collection, and
    // the settings below reach the model.
    auto fillOf = [&](int i) {
        auto* c = dynamic_cast<CGraphTemplateComponent*>(nodes[i]);
        auto* fill = dynamic_cast<CGraphFillProperties*>(c->GetProperties().Find(CGraphFillProperties::kPropertyId));
        if (fill == nullptr) {
            c->GetProperties().Add(std::make_shared<CGraphFillProperties>());
            fill = dynamic_cast<CGraphFillProperties*>(c->GetProperties().Find(CGraphFillProperties::kPropertyId));
        }
        return fill;
    };
    fillOf(0)->SetFloat(CGraphFillProperties::kLineDistance, 1000);
    fillOf(1)->SetFloat(CGraphFillProperties::kLineDistance, 500);
    fillOf(0)->SetInt(CGraphFillProperties::kFillPasses, 1);
    fillOf(1)->SetInt(CGraphFillProperties::kFillPasses, 2);
    fillOf(0)->SetInt(CGraphFillProperties::kFillingOn, 1);
    fillOf(1)->SetInt(CGraphFillProperties::kFillingOn, 0);
    fillOf(0)->SetFloat(CGraphFillProperties::kAngleOffset, 7);
    fillOf(1)->SetFloat(CGraphFillProperties::kAngleOffset, 7);
    CGraphFillProperties record;
    int flag = 0;
    // How two values merge depends on the setting. Line distances of 1000 and 500 differ and give
    // the mark -1; equal angle offsets of 7 stay 7. Pass counts of 1 and 2 give 1, without a mark.
    // Filling counts as on only if it is on for both components.
    model->CollectFillSettings(record, nodes, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(record.GetFloatValue(CGraphFillProperties::kLineDistance), -1.0f);
    EXPECT_EQ(record.GetFloatValue(CGraphFillProperties::kAngleOffset), 7.0f);
    EXPECT_EQ(record.GetIntValue(CGraphFillProperties::kFillPasses), 1);
    EXPECT_EQ(record.GetIntValue(CGraphFillProperties::kFillingOn), 0);
    fillOf(1)->SetInt(CGraphFillProperties::kFillingOn, 1);
    // The record of the first call is used again, so the summary must overwrite the old 0 and not
    // combine with it.
    model->CollectFillSettings(record, nodes, flag);
    EXPECT_EQ(record.GetIntValue(CGraphFillProperties::kFillingOn), 1);

    dynamic_cast<CGraphTemplateComponent*>(nodes[0])->SetParameterIndex(2, 0);
    dynamic_cast<CGraphTemplateComponent*>(nodes[1])->SetParameterIndex(3, 0);
    CGraphTwoIntProperty index(CGraphTwoIntProperty::kParameterId, 0, 0);
    model->CollectParameterIndex(index, nodes, flag);
    // For the parameter index -1 also means that the components differ, here 2 and 3. The overload
    // for a single node gives its index as it is.
    EXPECT_EQ(index.GetInt(), -1);
    model->CollectParameterIndex(index, nodes[1], flag);
    EXPECT_EQ(index.GetInt(), 3);
}

TEST_F(Model, FillableOnlyFromAShapeOn)
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->SetPoints({{0, 0}, {0, 10000}, {20000, 10000}, {20000, 0}});
    Node* barcode = model->Append(std::move(code));
    // The start values are the opposite of what is expected, so the test fails if the call leaves
    // either of them unwritten.
    bool allValid = false, fillable = true;
    model->CheckFillable(std::vector<Node*>{barcode}, allValid, fillable, false);
    EXPECT_TRUE(allValid);
    EXPECT_FALSE(fillable);
    Node* shape = AddRects({0})[0];
    // One fillable shape in the selection is enough; the barcode beside it does not turn the
    // answer back to false.
    model->CheckFillable(std::vector<Node*>{barcode, shape}, allValid, fillable, false);
    EXPECT_TRUE(fillable);
    // Same selection as in the first call, but with the last argument true, under which a barcode
    // is no longer valid.
    model->CheckFillable(std::vector<Node*>{barcode}, allValid, fillable, true);
    EXPECT_FALSE(allValid);  // a code never stretches strictly
}

TEST_F(Model, CellHistorySwitchesAndEmpties)
{
    model->BeginTemporaryHistory();
    EXPECT_TRUE(model->IsTemporaryHistory());
    // Compares addresses: without an argument GetHistory gives the history in use, which is number
    // 1 while the temporary one is on and number 0 otherwise. References kept across the switch
    // therefore point to the other history.
    EXPECT_EQ(&model->GetHistory(), &model->GetHistory(1));
    auto nodes = AddRects({0});
    auto move = std::make_unique<qx::diagram::MoveCmd>(*model, 10, 10);
    move->AddNode(nodes[0]);
    model->Do(std::move(move));
    EXPECT_TRUE(model->GetHistory(1).CanUndo());
    // Ending does two things, both checked below: history 1 is emptied and history 0 becomes the
    // one in use again.
    model->EndTemporaryHistory();
    EXPECT_FALSE(model->IsTemporaryHistory());
    EXPECT_FALSE(model->GetHistory(1).CanUndo());
    EXPECT_EQ(&model->GetHistory(), &model->GetHistory(0));
}

TEST(ShiftIndexProperty, OutlineAndFillIndexes)
{
    // The position is exclusive, as the row with index 1 and position 1 shows. The second index
    // follows the same comparison, so a 0 stays 0 for any position from 0 up and keeps its
    // meaning. The reset row ignores position and delta and gives 1 and 0.
    struct Case {
        int index, second;
        bool reset;
        int position, delta;
        bool moved;
        int newIndex, newSecond;
    } cases[] = {
        {3, 0, false, 1, 1, true, 4, 0},   // the fill "as the outline" stays 0
        {1, 0, false, 1, 1, false, 1, 0},  // nothing above the position
        {5, 2, false, 1, 1, true, 6, 3},   // both above
        {4, 9, true, 0, 0, true, 1, 0},    // reset
    };
    for (const Case& c : cases) {
        CGraphTwoIntProperty p(CGraphTwoIntProperty::kParameterId, c.index, c.second);
        // A static function, so the table needs no model.
        EXPECT_EQ(CGraphModel::ShiftIndexProperty(&p, c.reset, c.position, c.delta), c.moved) << c.index;
        EXPECT_EQ(p.GetInt(), c.newIndex) << c.index;
        EXPECT_EQ(p.GetSecond(), c.newSecond) << c.index;
    }
    EXPECT_FALSE(CGraphModel::ShiftIndexProperty(nullptr, true, 0, 0));
}

// A command that runs or is refused without touching the document.
class FixedCommand : public qx::diagram::Command {
public:
    FixedCommand(qx::diagram::Document& document, bool runs) : Command(document, 10), m_bRuns(runs) {}
    // False stands for a refused command. Neither outcome changes a node, so a notice seen by the
    // test cannot come from the command's own work.
    bool Execute() override { return m_bRuns; }
    bool Revert() override { return true; }

private:
    bool m_bRuns;
};

TEST_F(Model, ShownNumbersBringOneUpdateOfAllComponentsAfterEveryCommand)
{
    const std::vector<Node*> all = AddRects({0, 0, 0});
    std::vector<qx::diagram::UpdateNotice> notices;
    // Registered after the rectangles were added, so their notices are not collected.
    const int observer = model->AddObserver([&](const qx::diagram::UpdateNotice& n) { notices.push_back(n); });
    struct Case {
        bool shown;
        bool runs;
        int result;
        std::size_t updates;
    } cases[] = {{true, false, 0, 1}, {true, true, 1, 1}, {false, false, 0, 0}, {false, true, 1, 0}};
    for (const Case& c : cases) {
        notices.clear();
        // The list is cleared before the switch and not after it, so the counts also prove that
        // switching the numbers on or off sends no notice by itself.
        model->SetNumberingShown(c.shown);
        std::unique_ptr<qx::diagram::Command> refused;
        // A refused command is handed back through the second argument; one that ran stays with
        // the model and leaves the pointer null.
        EXPECT_EQ(model->ExecuteCommand(std::make_unique<FixedCommand>(*model, c.runs), &refused), c.result);
        EXPECT_EQ(refused != nullptr, !c.runs);
        EXPECT_EQ(notices.size(), c.updates) << c.shown << c.runs;
        // Guards the access to the first notice, since the size check above does not end the test
        // when it fails.
        if (c.updates == 1 && notices.size() == 1) {
            EXPECT_EQ(notices[0].kind, qx::diagram::UpdateKind::Changed);
            EXPECT_EQ(notices[0].nodes, all);
        }
    }
    // The refused command is deleted when the caller does not take it back.
    model->SetNumberingShown(true);
    notices.clear();
    EXPECT_EQ(model->ExecuteCommand(std::make_unique<FixedCommand>(*model, false)), 0);
    EXPECT_EQ(notices.size(), 1u);
    // The observer writes to a local vector, while the model lives in the fixture and outlasts the
    // test body. It has to be removed before the vector goes.
    model->RemoveObserver(observer);
}

TEST_F(Model, TemporaryHistoryLeavesTheOrdinaryOneAsItWas)
{
    auto nodes = AddRects({0});
    // Moves the one component sideways as an undoable command, which goes into whichever history
    // is in use at that moment.
    auto move = [&](int dx) {
        auto command = std::make_unique<qx::diagram::MoveCmd>(*model, dx, 0);
        command->AddNode(nodes[0]);
        return model->ExecuteCommand(std::move(command));
    };
    ASSERT_EQ(move(10), 1);
    // Notes the commands by address. Equal lists at the end then mean the very same commands in
    // the same order, not just as many of them.
    std::vector<const qx::diagram::Command*> before;
    for (const auto& c : model->GetHistory().GetUndoList())
        before.push_back(c.get());

    model->BeginTemporaryHistory();
    EXPECT_TRUE(model->IsTemporaryHistory());
    ASSERT_EQ(move(20), 1);
    ASSERT_EQ(move(30), 1);
    // Two and not three: the move made before the switch stays in the ordinary history and cannot
    // be undone from here.
    EXPECT_EQ(model->GetHistory().GetUndoList().size(), 2u);
    ASSERT_TRUE(model->GetHistory().Undo());  // something to redo in the temporary one
    model->EndTemporaryHistory();

    EXPECT_FALSE(model->IsTemporaryHistory());
    std::vector<const qx::diagram::Command*> after;
    for (const auto& c : model->GetHistory().GetUndoList())
        after.push_back(c.get());
    EXPECT_EQ(after, before);
    // The redo step left in the temporary history must not show up in the ordinary one, and the
    // lines after this check that the temporary one is empty in both directions.
    EXPECT_FALSE(model->GetHistory().CanRedo());
    EXPECT_FALSE(model->GetHistory(1).CanUndo());
    EXPECT_FALSE(model->GetHistory(1).CanRedo());
}

TEST_F(Model, ResetRemovesTheComponentsAndKeepsPageAndLayers)
{
    UseLayers({{1, 1}, {2, 2}});
    auto nodes = AddRects({1, 2});
    model->SetPage({-100, 100}, {200, -200});
    auto move = std::make_unique<qx::diagram::MoveCmd>(*model, 5, 5);
    move->AddNode(nodes[0]);
    // Puts a command into the history that refers to a component. The reset must drop it, or a
    // later undo would work on a deleted node.
    ASSERT_EQ(model->ExecuteCommand(std::move(move)), 1);
    std::vector<qx::diagram::UpdateKind> kinds;
    // Registered after the setup, so the list must hold the one Reset notice and nothing about the
    // single components.
    const int observer = model->AddObserver([&](const qx::diagram::UpdateNotice& n) { kinds.push_back(n.kind); });

    qx::diagram::Document& document = *model;
    document.Reset();
    EXPECT_TRUE(model->GetNodes().empty());
    EXPECT_EQ(model->GetPageOrigin(), (qx::diagram::IntPoint{-100, 100}));
    EXPECT_EQ(model->GetPageSize(), (qx::diagram::IntPoint{200, -200}));
    EXPECT_EQ(model->GetLayerList()->GetCount(), 2);
    EXPECT_EQ(kinds, std::vector<qx::diagram::UpdateKind>{qx::diagram::UpdateKind::Reset});
    // The move pointed at a component that is gone: there is nothing left to undo.
    EXPECT_FALSE(model->GetHistory().CanUndo());
    EXPECT_FALSE(model->GetHistory().Undo());
    model->RemoveObserver(observer);
}

TEST_F(Model, LiveTemplatesFlagIsWhatComponentsSee)
{
    EXPECT_FALSE(model->IsLiveTemplates());
    model->SetLiveTemplates(true);
    EXPECT_TRUE(model->IsLiveTemplates());
    // The model and the session interface name the flag differently, but the session is the model
    // itself, so both must give the same answer.
    EXPECT_TRUE(qx::editor::GetEditorSession()->IsLiveTemplate());
    model->SetLiveTemplates(false);
    EXPECT_FALSE(qx::editor::GetEditorSession()->IsLiveTemplate());
}

TEST_F(Model, TransparentLayerAndBounds)
{
    UseLayers({{1, 1}});
    EXPECT_FALSE(model->HasTransparentLayer());
    // GetLayer looks up by layer id and not by place: the list has a single layer, and it is found
    // under 1. One layer with reduced opacity is enough for the answer.
    model->GetLayerList()->GetLayer(1)->SetOpacity(50);
    EXPECT_TRUE(model->HasTransparentLayer());
    // A model without nodes has a rectangle of zeros as its bounds. The two rectangles added next
    // lie at x 0 to 10000 and 20000 to 30000, which gives a width of 30000.
    EXPECT_EQ(model->GetBounds(), (IntRect{0, 0, 0, 0}));
    AddRects({1, 1});
    EXPECT_EQ(model->GetBounds(), (IntRect{0, 0, 30000, 10000}));
}

}  // namespace

namespace {

// The editor's own reader on real template text.
class ModelReading : public qx::test::EditorDatabase {
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        ModalHost::Reset();
        // Built after the base class has set up, since the model is given the services prepared
        // there.
        model = std::make_unique<CGraphModel>(services);
    }
    void TearDown() override
    {
        // The model goes before the base class takes the database down, because its font pool
        // refers to that database.
        model.reset();
        EditorDatabase::TearDown();
    }
    std::unique_ptr<CGraphModel> model;
};

TEST_F(ModelReading, TextWithoutLayersAndErrors)
{
    ASSERT_TRUE(model->LoadFromText("Rect(0,0:1:1,0)\nRect(0,0:2:2,0)\n", false));
    ASSERT_EQ(model->GetNodes().size(), 2u);
    ASSERT_EQ(model->GetLayerList()->GetCount(), 1);
    EXPECT_EQ(model->GetLayerList()->GetLayer(0)->m_strName, "Default Layer");
    for (const auto& node : model->GetNodes())
        EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*node).GetLayerId(), 0);

    // Kept to prove that the failed load below leaves the same object in place, and not an equal
    // one read again. The text it tries breaks off in the middle of a statement.
    Node* first = model->GetNodes()[0].get();
    EXPECT_FALSE(model->LoadFromText("Rect(0,0:1", false));
    ASSERT_EQ(model->GetNodes().size(), 2u);
    EXPECT_EQ(model->GetNodes()[0].get(), first);
    EXPECT_EQ(model->GetLayerList()->GetCount(), 1);
}

TEST_F(ModelReading, LayersOfTheTextAndTheExternalMark)
{
    // Two layer statements with a rectangle after each. Both layers must arrive along with the
    // components, and one must be active after loading.
    ASSERT_TRUE(model->LoadFromText("Layer(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,2,2,255,4,\"a\")\nRect(0,0:1:1,0)\n"
                                    "Layer(\"B\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,1,255,3,\"b\")\nRect(0,0:1:1,0)\n",
                                    false));
    EXPECT_EQ(model->GetLayerList()->GetCount(), 2);
    EXPECT_EQ(model->GetNodes().size(), 2u);
    EXPECT_NE(model->GetLayerList()->GetActiveLayer(), nullptr);

    ModalHost::Expect(qx::ui::IDOK);
    // With the real reader this statement is what marks the text as coming from elsewhere. As in
    // the scripted test the message appears and the rectangle is still loaded.
    ASSERT_TRUE(model->LoadFromText("ZOFFSET(1)\nRect(0,0:1:1,0)\n", false));
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text,
              "Dieses Objekt kann nicht bearbeitet werden.\nEs wurde von einer externen Anwendung erzeugt.");
    EXPECT_EQ(model->GetNodes().size(), 1u);
}

TEST_F(ModelReading, FontsSharedByBothTemplatesSurviveTheReload)
{
    CSysFontPool* pool = model->GetFontPool();
    ASSERT_NE(pool, nullptr);
    for (const char* name : {"A", "B"}) {
        // The fonts are made by hand, marked as loaded and given metrics, so the FONT statements
        // find them in the pool under their names and no font data is needed.
        auto font = std::make_unique<CCFont>(nullptr);
        font->SetLoaded(true);
        font->SetMetrics(1000, 0, 1000);
        pool->Add(name, std::move(font));
    }
    ASSERT_TRUE(model->LoadFromText("FONT(\"A\")\nFONT(\"B\")\nRect(0,0:1:1,0)\n", false));
    CCFont* a = pool->Find("A");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(pool->Find("B"), nullptr);
    // The second text names just A. The pool must keep the same A object, so pointers to it stay
    // valid across the reload, and drop B, which is no longer used.
    ASSERT_TRUE(model->LoadFromText("FONT(\"A\")\nRect(0,0:1:1,0)\n", false));
    EXPECT_EQ(pool->Find("A"), a);
    EXPECT_EQ(pool->Find("B"), nullptr);
}

TEST_F(ModelReading, ActualJobsParameterSetOrNothingAtAMissingStep)
{
    EXPECT_EQ(CGraphModel::GetActualOrderParameterSet(), nullptr);  // the job names a set not there
    CParameterSet* set = AddParameterSet(2, nullptr);
    EXPECT_EQ(CGraphModel::GetActualOrderParameterSet(), set);
    // The lookup runs from the client's database to the actual job and from there to the parameter
    // set the job names. The test breaks one step at a time: first the set, here the job, then the
    // database. A broken step gives null and no substitute.
    client->SetActualJobName("Other");
    EXPECT_EQ(CGraphModel::GetActualOrderParameterSet(), nullptr);
    client->SetActualJobName("Job");
    client->SetDatabase(nullptr);
    EXPECT_EQ(CGraphModel::GetActualOrderParameterSet(), nullptr);
}

TEST_F(ModelReading, DefaultHeadOnlyWhenTheEntryIsAHead)
{
    EXPECT_EQ(model->GetDefaultHead(), nullptr);
    auto* head = new CHead(&db);
    ASSERT_TRUE(db.InsertEntry(head, "Heads", "H1"));
    // An entry of another type under the same list. The default can name it, so the model must
    // check the type of what it finds and give null instead of treating it as a head.
    ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Heads", "H2"));
    ASSERT_TRUE(client->SetDefault("Head", "H1", false));
    EXPECT_EQ(model->GetDefaultHead(), head);
    ASSERT_TRUE(client->SetDefault("Head", "H2", false));
    EXPECT_EQ(model->GetDefaultHead(), nullptr);
    ASSERT_TRUE(client->SetDefault("Head", "H1", false));
    client->SetDatabase(nullptr);
    EXPECT_EQ(model->GetDefaultHead(), nullptr);
}

TEST_F(ModelReading, FontPoolTakesTheDatabaseOnlyOnceItExists)
{
    CPerDatabase other;
    // The call is dropped without being remembered: the pool made by the next line starts with the
    // fixture's database and not with this one. From then on a call does reach the pool.
    model->SetFontPoolDatabase(&other);  // no pool yet: nothing to hand it to
    CSysFontPool* pool = model->GetFontPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetDatabase(), &db);
    model->SetFontPoolDatabase(&other);
    EXPECT_EQ(pool->GetDatabase(), &other);
}

TEST_F(ModelReading, NewModelTakesTheUnitFromTheProfile)
{
    model.reset();
    // Written before the new model is built, because the unit is read from the profile on
    // construction; a model that already exists is not expected to notice.
    profile.WriteProfileInt("Unit", "Unit", 1);
    model = std::make_unique<CGraphModel>(services);
    EXPECT_EQ(model->GetUnitSettings().m_iUnit, 1);
    EXPECT_EQ(model->GetUnitSettings().m_fGridSpacingX, 2.0f);
    EXPECT_EQ(model->GetUnitSettings().m_fGridSpacingY, 2.0f);
    EXPECT_FALSE(model->IsNumberingShown());
    EXPECT_FALSE(model->IsTemporaryHistory());
    // A new model starts with no layer at all. The default layer comes with loading, so code that
    // runs before the first load must cope with an empty list.
    EXPECT_EQ(model->GetLayerList()->GetCount(), 0);
}

}  // namespace
