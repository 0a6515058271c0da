// The remote executor's requests to the panel, sent through the message hub with the
// request record filled as the executor fills it.
#include <gtest/gtest.h>

#include "app/editorpanel/CEditorRequests.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CLayerList.h"
#include "app/shell/ShellMessages.h"
#include "core/persist/CPerDatabase.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using namespace qx::shell;

// A layer reply opens with the number of layers, then lists a layer's fields as name and value
// joined by colons. Color is followed by three values, and both script fields by a 0 and an empty
// field. The test compares the whole string, so a new field, another order or another default
// breaks it.
constexpr const char* kDefaultLayerReply =
    "1:Name:Default Layer:Repeat:1:Delay:0:StartScript:0::EndScript:0::VSeq:1:MSeq:1:Visible:1:Print:1:"
    "Transparency:100:Active:1:Locked:0:DefaultIndex:1:Color:0:0:0";

// The request record carries both question and answer: the order name goes in, and the names come
// back in m_strLayerName as a count followed by the names. Here 3 stands before Front, Back and
// Default Layer. The name Nowhere is answered with 1.
TEST_F(PanelTest, LayerNamesInMarkingOrder)
{
    Request().m_strOrderName = "L3";
    EXPECT_EQ(Send(WM_QX_GET_LAYER_NAMES), 0);
    EXPECT_EQ(Request().m_strLayerName, "3:Front:Back:Default Layer");
    Request().m_strOrderName = "Nowhere";
    EXPECT_EQ(Send(WM_QX_GET_LAYER_NAMES), 1);
}

// With the order open in the editor the reply is the one default layer, whereas an order outside
// the editor without Layer statements answers a plain 0.
TEST_F(PanelTest, LayersOfTheEditorsTemplate)
{
    Load("NoSet");
    Request().m_strOrderName = "NoSet";
    EXPECT_EQ(Send(WM_QX_GET_LAYERS), 0);
    EXPECT_EQ(Request().m_strLayers, kDefaultLayerReply);
}

// A panel never shown (the operator is on another page) still hears that its template
// changed: a remote text with two layers reaches the layers it answers for.
TEST_F(PanelTest, AHiddenPanelAnswersWithTheTemplatesNewLayers)
{
    TestPanel hidden(Services());
    Client().SetActualJobName("J3");
    hidden.ReloadTemplate();
    Request().m_strName = "J3";
    Request().m_strTemplateText = LayerText("Top", 1, 1) + "\n" + LayerText("Bottom", 2, 2) +
                                  "\nRect(uid=\"r\",0.000,0.000:1.000:1.000:0,2)\n";
    Request().m_bAppendText = 1;
    // The handler is called directly, because Send goes through the hub to the fixture's own panel
    // and would not reach this one.
    ASSERT_EQ(hidden.OnShellMessage(WM_QX_RELOAD_ORDER, 0, 0), 0);
    Request().m_strOrderName = "J3";
    ASSERT_EQ(hidden.OnShellMessage(WM_QX_GET_LAYERS, 0, 0), 0);
    // A search backwards from position 0 can match only at the start, so this checks that the
    // reply begins with a count of 2.
    EXPECT_EQ(Request().m_strLayers.rfind("2:Name:", 0), 0u) << Request().m_strLayers;
    EXPECT_NE(Request().m_strLayers.find(":Name:Top:"), std::string::npos) << Request().m_strLayers;
    EXPECT_NE(Request().m_strLayers.find(":Name:Bottom:"), std::string::npos) << Request().m_strLayers;
}

// Layer names are compared with their case: "front" is answered with 54 and leaves the stored text
// as it was, while "Front" sets the repeat to 4, which the next layer reply shows.
TEST_F(PanelTest, ALayerIsFoundByItsExactName)
{
    Request().m_strOrderName = "L3";
    Request().m_strLayerName = "front";
    Request().m_nLayerValue = 4;
    const std::string before = LocalText("L3");
    EXPECT_EQ(Send(WM_QX_SET_LAYER_REPEAT), 54);
    EXPECT_EQ(LocalText("L3"), before);
    Request().m_strLayerName = "Front";
    EXPECT_EQ(Send(WM_QX_SET_LAYER_REPEAT), 0);
    EXPECT_NE(LocalText("L3"), before);
    Request().m_strOrderName = "L3";
    EXPECT_EQ(Send(WM_QX_GET_LAYERS), 0);
    EXPECT_NE(Request().m_strLayers.find(":Name:Front:Repeat:4:"), std::string::npos) << Request().m_strLayers;
}

// A template outside the editor without Layer statements has no layers; a setter gives it
// the default layer and rewrites only that template, with its own components.
TEST_F(PanelTest, ASetterGivesATemplateWithoutLayersTheDefaultLayer)
{
    Load("J3");
    // J3 stays open in the editor while the requests below name Plain. Its text and component
    // count are kept to show that a change to the other template does not leak into the editor's
    // model.
    const std::string editorText = LocalText("J3");
    const std::size_t editorComponents = panel->GetModel().GetNodes().size();
    Request().m_strOrderName = "Plain";
    EXPECT_EQ(Send(WM_QX_GET_LAYERS), 0);
    EXPECT_EQ(Request().m_strLayers, "0");

    Request().m_strLayerName = "Default Layer";
    Request().m_nLayerValue = 3;
    EXPECT_EQ(Send(WM_QX_SET_LAYER_REPEAT), 0);
    EXPECT_NE(LocalText("Plain").find("Layer(\"Default Layer\""), std::string::npos) << LocalText("Plain");
    EXPECT_NE(LocalText("Plain").find("uid=\"r1\""), std::string::npos) << "its own component";
    // The setter has to write the new text to the local database and to the server alike, or the
    // two copies would differ.
    EXPECT_EQ(ServerText("Plain"), LocalText("Plain"));
    EXPECT_EQ(LocalText("J3"), editorText);
    EXPECT_EQ(panel->GetModel().GetNodes().size(), editorComponents);

    // A template without any text (an import that read nothing) is valid as well.
    Request().m_strOrderName = "Empty";
    EXPECT_EQ(Send(WM_QX_GET_LAYERS), 0);
    EXPECT_EQ(Request().m_strLayers, "0");
    EXPECT_EQ(Send(WM_QX_GET_LAYER_NAMES), 0);
    EXPECT_EQ(Request().m_strLayerName, "0");
    Request().m_strLayerName = "Default Layer";
    Request().m_nLayerValue = 2;
    EXPECT_EQ(Send(WM_QX_SET_LAYER_REPEAT), 0);
    EXPECT_NE(LocalText("Empty").find("Layer(\"Default Layer\""), std::string::npos) << LocalText("Empty");
}

// With storing off, a remote change reaches the editor's model but not the stored text. The next
// change made with storing on is written out again.
TEST_F(PanelTest, LockingTheEditorsLayerWithStoringOff)
{
    Load("NoSet");
    const std::string before = LocalText("NoSet");
    panel->GetRequests().SetStoreAfterRemoteChange(false);
    Request().m_strOrderName = "NoSet";
    Request().m_strLayerName = "Default Layer";
    Request().m_bLayerLocked = 1;
    EXPECT_EQ(Send(WM_QX_SET_LAYER_LOCKED), 0);
    // The pointer is read again after the second request, so that request must change this layer
    // in place; rebuilding the layer list would leave the pointer dangling.
    CLayer* layer = panel->GetModel().GetLayerList()->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    // The request says locked and the layer keeps the opposite, so a 1 in the record turns into
    // false here.
    EXPECT_FALSE(layer->m_bUnlocked);
    EXPECT_EQ(LocalText("NoSet"), before);

    panel->GetRequests().SetStoreAfterRemoteChange(true);
    Request().m_bLayerLocked = 0;
    Request().m_bLayerPrint = 0;
    EXPECT_EQ(Send(WM_QX_SET_LAYER_PRINT), 0);
    EXPECT_FALSE(layer->m_bPrint);
    EXPECT_NE(LocalText("NoSet"), before) << "stored";
}

TEST_F(PanelTest, IndexLevelNeedsTheOrdersParameterSet)
{
    Request().m_strOrderName = "NoSet";
    Request().m_strLayerName = "Default Layer";
    Request().m_nLayerValue = 2;
    const std::string before = LocalText("NoSet");
    EXPECT_EQ(Send(WM_QX_SET_INDEX_LEVEL_FOR_LAYER), 5);
    EXPECT_EQ(LocalText("NoSet"), before);

    // Only the order name is changed. Layer name and value stay in the record from the refused
    // request, so the value 2 appears in the text of L3 as Parameter(2).
    Request().m_strOrderName = "L3";
    EXPECT_EQ(Send(WM_QX_SET_INDEX_LEVEL_FOR_LAYER), 0);
    EXPECT_NE(LocalText("L3").find("Parameter(2)"), std::string::npos) << LocalText("L3");
}

// Text without its closing bracket is answered with 22, and the model keeps the component it had.
// Valid text is added to what is there rather than replacing it, so one component becomes two, the
// new one is selected and the result is stored.
TEST_F(PanelTest, TextThatDoesNotParse)
{
    Load("J3");
    Request().m_strTemplateText = "Rect(1,2";
    EXPECT_EQ(Send(WM_QX_LOAD_TEMPLATE_TEXT), 22);
    EXPECT_EQ(panel->GetModel().GetNodes().size(), 1u);

    Request().m_strTemplateText = "Rect(uid=\"new\",0.000,0.000:1.000:1.000:0,0)";
    EXPECT_EQ(Send(WM_QX_LOAD_TEMPLATE_TEXT), 0);
    EXPECT_EQ(panel->GetModel().GetNodes().size(), 2u);
    EXPECT_EQ(panel->GetController()->GetView().GetSelection().size(), 1u) << "the added component selected";
    EXPECT_NE(LocalText("J3").find("uid=\"new\""), std::string::npos);
}

TEST_F(PanelTest, SingleComponentRequestsNeedExactlyOne)
{
    Load("J3");
    // J3 brings one component and this rectangle makes it two, which gives the loop its case of
    // too many selected.
    panel->GetModel().Append(std::make_unique<CGraphRectComponent>());
    for (unsigned msg : {WM_QX_SET_COMP_POSITION, WM_QX_SET_COMP_SIZE, WM_QX_SET_COMP_ROTATION}) {
        SCOPED_TRACE(msg);
        // The selection is cleared at the start of each round, since the round before left both
        // components selected. None and two get the same answer, 35.
        panel->GetController()->SelectComponents({});
        EXPECT_EQ(Send(msg), 35) << "none";
        std::vector<qx::diagram::Node*> two;
        for (const auto& node : panel->GetModel().GetNodes())
            two.push_back(node.get());
        panel->GetController()->SelectComponents(two);
        EXPECT_EQ(Send(msg), 35) << "two";
    }
}

TEST_F(PanelTest, MovingAndRotatingTheSelectedComponent)
{
    Load("Plain");
    auto* rect = panel->GetModel().GetNodes().front().get();
    panel->GetController()->SelectComponents({rect});
    const auto bounds = rect->GetBounds();
    // The position is that of the left and top edges, in the units GetBounds uses, so a left edge
    // asked for 50000 further on must read back as exactly that.
    Request().m_nPosX = bounds.left + 50000;
    Request().m_nPosY = bounds.top;
    EXPECT_EQ(Send(WM_QX_SET_COMP_POSITION), 0);
    EXPECT_EQ(rect->GetBounds().left, bounds.left + 50000);
    EXPECT_NE(LocalText("Plain"), "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n") << "stored";

    // The calls recorded for the move are dropped, so that the checks below see only what the
    // rotation requests store. Asking for the rotation the component already has succeeds without
    // writing; 900 is a real change and is written.
    fileControl->Clear();
    EXPECT_EQ(Send(WM_QX_SET_COMP_ROTATION, 0), 0);
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty()) << "the current rotation: nothing stored";
    EXPECT_EQ(Send(WM_QX_SET_COMP_ROTATION, 900), 0);
    qx::diagram::IntRect props;
    int rotation = 0;
    EXPECT_EQ(panel->GetRequests().GetSelectedComponentProps(props, rotation), 0);
    EXPECT_EQ(rotation, 900);
    EXPECT_FALSE(fileControl->Calls("InsertDbObjectW").empty());
}

// The width decides for this code type: a code of 20000 by 20000 asked to become 10000 by 20000
// ends as 10000 by 10000, and the requested height is ignored.
TEST_F(PanelTest, ASquareCodeKeepsItsWidthAsHeight)
{
    Load("");
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetSymbology()->SetCodeType(20);
    code->SetPoints({{0, 0}, {20000, 20000}});
    auto* node = panel->GetModel().Append(std::move(code));
    panel->GetController()->SelectComponents({node});
    Request().m_nWidth = 10000;
    Request().m_nHeight = 20000;
    Send(WM_QX_SET_COMP_SIZE);
    const auto bounds = node->GetBounds();
    EXPECT_EQ(bounds.right - bounds.left, 10000);
    EXPECT_EQ(bounds.bottom - bounds.top, 10000);
}

// One request does the whole job: the new name becomes the actual job, the order gets its entry
// and a text with a TemplateParam statement in the local database, the server receives the same
// text, and the panel's flag for a created template is set.
TEST_F(PanelTest, CreatingATemplateMakesItActualAndStoresIt)
{
    Request().m_strName = "NewJob";
    Request().m_strParameterSetName = "P1";
    Request().m_strConfigName = "C1";
    Request().m_bFlag0 = 0;
    EXPECT_EQ(Send(WM_QX_CREATE_TEMPLATE), 0);
    EXPECT_EQ(Client().GetActualJobName(), "NewJob");
    EXPECT_NE(local.GetEntry("Order", "NewJob"), nullptr);
    EXPECT_NE(LocalText("NewJob").find("TemplateParam("), std::string::npos) << LocalText("NewJob");
    EXPECT_EQ(ServerText("NewJob"), LocalText("NewJob"));
    EXPECT_TRUE(panel->GetDirtyFlags().Test(CLayoutEditGraphDialog::kFlagTemplateCreated));
}

TEST_F(PanelTest, ReloadingAnOrderWritesItsText)
{
    Load("J3");
    const std::string text = "Rect(uid=\"x\",0.000,0.000:1.000:1.000:0,0)";
    Request().m_strName = "J1";
    Request().m_strTemplateText = text;
    Request().m_bAppendText = 0;
    EXPECT_EQ(Send(WM_QX_RELOAD_ORDER), 0);
    // The order's text equals the request's text character for character; it is not written anew
    // from a model, which could format it differently.
    EXPECT_EQ(LocalText("J1"), text);
    EXPECT_EQ(panel->GetModel().GetNodes().size(), 1u) << "another job: the editor keeps its own";
    Request().m_strName = "Missing";
    EXPECT_EQ(Send(WM_QX_RELOAD_ORDER), 1);
    Request().m_strName = "J3";
    // J3 is the job in the editor, so its text has to be parsed to be appended, and broken text
    // gets the same 22 as a load request. An order that is not found gets 1.
    Request().m_bAppendText = 1;
    Request().m_strTemplateText = "Rect(1,2";
    EXPECT_EQ(Send(WM_QX_RELOAD_ORDER), 22);
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

using namespace qx::shell;

TEST_F(PanelTest, CentringTheSelectionStoresIt)
{
    Load("Plain");
    const std::string before = LocalText("Plain");
    EXPECT_EQ(Send(WM_QX_CENTER_XY), 0) << "nothing selected: nothing happens";
    EXPECT_EQ(LocalText("Plain"), before);
    auto* rect = panel->GetModel().GetNodes().front().get();
    panel->GetController()->SelectComponents({rect});
    Request().m_fCenterX = 200000.0f;
    Request().m_fCenterY = -100000.0f;
    EXPECT_EQ(Send(WM_QX_CENTER_XY), 0);
    const auto bounds = rect->GetBounds();
    // The request names the middle of the component, not a corner, so the mean of opposite edges
    // is compared. The tolerance of 1 leaves room for rounding when the centre falls between two
    // whole coordinates.
    EXPECT_NEAR((bounds.left + bounds.right) / 2.0, 200000.0, 1.0);
    EXPECT_NEAR((bounds.top + bounds.bottom) / 2.0, -100000.0, 1.0);
    EXPECT_NE(LocalText("Plain"), before);
}

// For the order open in the editor the index goes into the component of the model as well as into
// the stored text. Both are checked, because a change to the text alone would be lost when the
// editor next stores its model.
TEST_F(PanelTest, IndexLevelOfTheEditorsLayer)
{
    Load("L3");
    Request().m_strOrderName = "L3";
    Request().m_strLayerName = "Default Layer";
    Request().m_nLayerValue = 2;
    EXPECT_EQ(Send(WM_QX_SET_INDEX_LEVEL_FOR_LAYER), 0);
    auto* component = dynamic_cast<CGraphTemplateComponent*>(panel->GetModel().GetNodes().front().get());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetParameterIndex(), 2);
    EXPECT_NE(LocalText("L3").find("Parameter(2)"), std::string::npos) << "stored";
}

// The main window keeps the editor hidden until its tab is chosen; made ready all the same, it
// follows the remote commands: a new text of the actual job is what the layer requests see.
TEST_F(PanelTest, AHiddenPanelFollowsTheActualJobsNewText)
{
    // The old registration is given back before its panel is replaced, because target holds a
    // single one and is overwritten below.
    qx::ui::MessageHub::Instance().Unregister(target);
    panel = std::make_unique<TestPanel>(Services());
    panel->resize(1024, 768);
    // This does the panel's set-up without showing it, which the check of isVisible below
    // confirms.
    panel->EnsureInitialised();
    target = qx::ui::MessageHub::Instance().Register(
        [this](unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) { return panel->OnShellMessage(msg, wParam, lParam); });
    ASSERT_FALSE(panel->isVisible());

    Request().m_strName = "Plain";
    EXPECT_EQ(Send(WM_QX_SET_ACTUAL_TEMPLATE), 0);
    Request().m_strTemplateText =
        LayerText("Top", 1, 1, true) + "\n" + LayerText("Bottom", 2, 2) + "\nRect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    // Without appending, the text replaces that of Plain, so the names that come back are exactly
    // Top and Bottom.
    Request().m_bAppendText = 0;
    EXPECT_EQ(Send(WM_QX_RELOAD_ORDER), 0);
    Request().m_strOrderName = "Plain";
    EXPECT_EQ(Send(WM_QX_GET_LAYER_NAMES), 0);
    EXPECT_EQ(Request().m_strLayerName, "2:Top:Bottom");
    ASSERT_NE(panel->GetModel().GetLayerList(), nullptr);
    EXPECT_EQ(panel->GetModel().GetLayerList()->GetCount(), 2) << "the editor holds the new text";
    // Shown later, it is not made a second time.
    panel->show();
    ProcessEvents();
    EXPECT_EQ(panel->GetModel().GetLayerList()->GetCount(), 2);
}

}  // namespace
}  // namespace qx::test
