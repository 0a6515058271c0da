/*
 * Runs the editor's undoable commands against a model: order, group, insert, layer and property
 * changes. A test builds nodes with the fixtures, sets up a command and hands it to the model's
 * Do, which takes ownership and gives null on success. It then steps through the history and
 * compares nodes, texts or layers with the state before. A refused command makes Do return
 * non-null, shows a message box and leaves the model as it was. Such a box needs an answer queued
 * in ModalHost beforehand, and the fixture clears that shared queue for each test.
 */
#include <gtest/gtest.h>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"

#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editor/CGraphEditorCommands.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"

using qx::diagram::GroupNode;
using qx::diagram::Node;
using qx::test::Layer;
using qx::test::Rect;
using qx::ui::ModalHost;
using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;

namespace {

std::unique_ptr<CDynamicFieldRef> Run(std::unique_ptr<PDynamic> field)
{
    auto run = std::make_unique<CDynamicFieldRef>();
    run->m_strFontName = "STAND-1L";
    run->m_fHeight = 2.0f;
    run->m_strAlignment = "Left";
    run->SetField(std::move(field));
    return run;
}

// The dates used under one name differ in the first format item, 1 or 2, which is enough for their
// texts to differ; that makes a replaced field visible in the tests.
std::unique_ptr<PDynamic> Date(const char* name, int first)
{
    auto date = std::make_unique<CDate>();
    int items[] = {first, 1};
    date->SetFormat(items, 2, {});
    date->SetType('D');
    date->SetName(name);
    return date;
}

std::unique_ptr<PDynamic> Serial(const char* name)
{
    auto serial = std::make_unique<CSerial>();
    serial->SetParameters("1", "99", 1, 2, 2, true, '0', '9', true);
    serial->SetType('S');
    serial->SetName(name);
    return serial;
}

std::unique_ptr<PDynamic> Prompt(const char* name)
{
    std::unique_ptr<PDynamic> prompt = CPrompt::MakeConstant("AB");
    prompt->SetType('P');
    prompt->SetName(name);
    return prompt;
}

std::unique_ptr<CGraphTextFieldComponent> TextWith(std::unique_ptr<PDynamic> field)
{
    auto text = std::make_unique<CGraphTextFieldComponent>();
    Runs runs;
    runs.push_back(Run(std::move(field)));
    text->SetCharacterData(runs, true, false);
    return text;
}

class Commands : public qx::test::EditorModel {
protected:
    void SetUp() override
    {
        ModalHost::Reset();
        EditorModel::SetUp();
    }
    // Gives the components' numbers in the model's node order, so 1, 2, 3 means that numbering and
    // order agree. The cast to a reference throws std::bad_cast if a node is no template
    // component.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (const auto& n : model->GetNodes())
            order.push_back(dynamic_cast<CGraphTemplateComponent&>(*n).GetNumber());
        return order;
    }
};

TEST_F(Commands, OrderStepMovesAndRenumbersAndTakesBackOnlyWhatItMoved)
{
    auto nodes = AddRects({0, 0, 0});
    std::vector<Node*> selection{nodes[0]};
    auto first = std::make_unique<CGraphOrderUpDownCommand>(*model);
    EXPECT_EQ(first->GetType(), 10);
    EXPECT_EQ(first->GetDescription(), "OrderUpDown Command");
    EXPECT_EQ(first->Clone(), nullptr);
    first->SetSelection(&selection);
    ASSERT_EQ(model->Do(std::move(first)), nullptr);
    EXPECT_EQ(Nodes(), nodes);  // the first one forward: nothing moves
    // Undo succeeds although nothing moved, so the command did enter the history; its undo must
    // know that there is nothing to move back.
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Nodes(), nodes);  // and its undo moves nothing either

    selection = {nodes[1]};
    auto middle = std::make_unique<CGraphOrderUpDownCommand>(*model);
    middle->SetSelection(&selection);
    ASSERT_EQ(model->Do(std::move(middle)), nullptr);
    // Node 1 changes places with its forward neighbour, and the numbers follow the new order: the
    // moved node goes from 2 to 1, and undo gives it 2 again.
    EXPECT_EQ(Nodes(), (std::vector<Node*>{nodes[1], nodes[0], nodes[2]}));
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*nodes[1]).GetNumber(), 1);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*nodes[1]).GetNumber(), 2);

    selection = {nodes[2]};
    auto last = std::make_unique<CGraphOrderUpDownCommand>(*model);
    last->SetSelection(&selection);
    // Direction 0 is tried on the last node; whatever the step does there, undo has to lead back
    // to the starting order.
    last->SetDirection(0);
    ASSERT_EQ(model->Do(std::move(last)), nullptr);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Nodes(), nodes);
}

// The command edits the caller's target list through a pointer, so that list must live as long as
// Do, Undo and Redo may run. Grouped nodes leave it and the group goes to its end. Undo puts the
// members at the end as well, so the list then reads 2, 0, 1 and not the first order 0, 1, 2.
TEST_F(Commands, GroupReusesItsGroupAndKeepsTheTargetList)
{
    auto nodes = AddRects({0, 0, 0});
    std::vector<Node*> target = nodes;
    auto command = std::make_unique<CGraphGroupCommand>(*model);
    auto* raw = command.get();
    EXPECT_EQ(raw->GetType(), 16);
    raw->AddNodes({nodes[0], nodes[1]});
    raw->SetTargetList(&target);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    Node* group = raw->GetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(target, (std::vector<Node*>{nodes[2], group}));
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(target, (std::vector<Node*>{nodes[2], nodes[0], nodes[1]}));
    EXPECT_EQ(model->GetNodes().size(), 3u);
    ASSERT_TRUE(model->GetHistory().Redo());
    // Redo brings back the same group object and not a new one, so pointers to it taken before the
    // undo are good again.
    EXPECT_EQ(raw->GetGroup(), group);
    EXPECT_EQ(target, (std::vector<Node*>{nodes[2], group}));
    auto copy = raw->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), 16);
    EXPECT_EQ(copy->GetNodes(), raw->GetNodes());
}

TEST_F(Commands, InsertedDateReplacesTheTemplatesDateAndUndoRestoresIt)
{
    auto* existing = static_cast<CGraphTextFieldComponent*>(model->Append(TextWith(Date("D1", 1))));
    // Kept as an address to compare with and not read through after Do, since the insert puts
    // another field object in its place.
    const PDynamic* before = existing->GetItems()[0]->GetField();
    const std::string textBefore = existing->GetTemplateText();

    auto command = std::make_unique<CGraphInsertCommand>(*model);
    EXPECT_EQ(command->GetType(), 14);
    command->SetTopLevel(true);
    command->AddNew(TextWith(Date("D1", 2)));
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(model->GetNodes().size(), 2u);
    EXPECT_NE(existing->GetItems()[0]->GetField(), before);
    EXPECT_NE(existing->GetTemplateText(), textBefore);

    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(model->GetNodes().size(), 1u);
    // Undo is judged by the text, since the restored field may be another object than the one
    // first held.
    EXPECT_EQ(existing->GetTemplateText(), textBefore);
}

TEST_F(Commands, InsertedDateReachesACodeAndUndoRestoresIt)
{
    // A BC128 code showing date "D1"; a text with another "D1" is inserted.
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetSymbology()->SetCodeType(7);
    Runs runs;
    // Inside a test body a plain Run would name the member of testing::Test, which hides the
    // helper above, hence the leading ::. TextWith is a free function and needs none.
    runs.push_back(::Run(Date("D1", 1)));
    code->SetBarcodeText(runs, true, false);
    auto* existing = static_cast<CGraphBarcodeComponent*>(model->Append(std::move(code)));
    const PDynamic* before = existing->GetDynamicElements()[0]->GetField();
    const std::string textBefore = existing->GetTemplateText();

    auto command = std::make_unique<CGraphInsertCommand>(*model);
    command->SetTopLevel(true);
    command->AddNew(TextWith(Date("D1", 2)));
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_NE(existing->GetDynamicElements()[0]->GetField(), before);
    EXPECT_NE(existing->GetTemplateText(), textBefore);

    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(existing->GetTemplateText(), textBefore);
}

TEST_F(Commands, InsertWithAConflictingFieldIsRefusedAndLeavesTheModel)
{
    // This prompt and the serial number inserted below share the name "N" but differ in kind, so
    // the new field cannot be carried into the existing text.
    auto* existing = static_cast<CGraphTextFieldComponent*>(model->Append(TextWith(Prompt("N"))));
    const std::string textBefore = existing->GetTemplateText();
    auto command = std::make_unique<CGraphInsertCommand>(*model);
    command->SetTopLevel(true);
    command->AddNew(TextWith(Serial("N")));
    ModalHost::Expect(qx::ui::IDOK);
    auto failed = model->Do(std::move(command));
    EXPECT_NE(failed, nullptr);
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Die Änderung kann nicht für alle Komponenten übernommen werden!");
    EXPECT_EQ(model->GetNodes().size(), 1u);
    EXPECT_EQ(existing->GetTemplateText(), textBefore);
    // The refused command leaves no step in the history, and Append made none either, so there is
    // nothing to undo.
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

TEST_F(Commands, LayerCommandSwapsListsAndRenumbers)
{
    auto nodes = AddRects({1, 2});
    // The second number of a Layer is its place in the sequence. Layers 1 and 2 have the places 1
    // and 2 in this list and 2 and 1 in the other, so the node on layer 2 moves to the front.
    auto before = std::make_unique<CLayerList>();
    before->AddLayer(Layer(1, 1));
    before->AddLayer(Layer(2, 2));
    model->SetLayerList(before->Clone());
    auto after = std::make_unique<CLayerList>();
    after->AddLayer(Layer(1, 2));
    after->AddLayer(Layer(2, 1));

    auto command = std::make_unique<CGraphLayerCommand>(*model);
    EXPECT_EQ(command->GetType(), 1025);
    EXPECT_EQ(command->GetDescription(), "Layer Command");
    command->SetAfterList(std::move(after));
    command->SetBeforeList(std::move(before));
    auto copy = command->Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(model->GetLayerList()->GetLayer(2)->m_iVSeq, 1);
    EXPECT_EQ(Nodes(), (std::vector<Node*>{nodes[1], nodes[0]}));
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(model->GetLayerList()->GetLayer(2)->m_iVSeq, 2);
    EXPECT_EQ(Nodes(), nodes);
}

// Four different former layers, two of them inside a group, show that undo keeps one value per
// component; a single remembered layer could not bring back 1, 2, 3, 4.
TEST_F(Commands, SetLayerUndoRestoresEveryFormerLayer)
{
    auto nodes = AddRects({1, 2});
    auto group = std::make_unique<GroupNode>();
    group->InsertChild(Rect(3, 0, 0, 10, 10));
    group->InsertChild(Rect(4, 0, 0, 10, 10));
    Node* g = model->Append(std::move(group));
    auto command = std::make_unique<CSetLayerCommand>(*model, std::vector<Node*>{nodes[0], nodes[1], g}, 7, true);
    EXPECT_EQ(command->GetDescription(), "SetLayer Command");
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    // Reads the leaves afresh at each call: three top-level nodes give four ids, as the group is
    // replaced by its two members.
    auto layers = [&] {
        std::vector<int> ids;
        const auto leaves = model->GetTemplateComponents();
        for (CGraphTemplateComponent* c : *leaves)
            ids.push_back(c->GetLayerId());
        return ids;
    };
    EXPECT_EQ(layers(), (std::vector<int>{7, 7, 7, 7}));
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(layers(), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace

namespace {

TEST_F(Commands, PropertyCommandExpandsGroupsAndKeepsToTheCell)
{
    auto group = std::make_unique<GroupNode>();
    group->InsertChild(Rect(0, 0, 0, 10000, 10000));
    group->InsertChild(Rect(0, 20000, 0, 30000, 10000));
    Node* g = model->Append(std::move(group));
    auto property = std::make_shared<CGraphTwoIntProperty>(CGraphTwoIntProperty::kParameterId, 3, 0);
    auto command = std::make_unique<CGraphPropertyCommand>(*model, property);
    command->SetExpandGroups(true);
    command->AddComponents({g});
    // The group stays the command's component; the members are what changes.
    EXPECT_EQ(command->GetNodes(), std::vector<Node*>{g});
    EXPECT_EQ(command->GetType(), 7);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    for (const auto& member : g->GetChildren())
        EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*member).GetParameterIndex(), 3);

    // In a cell too small for the components the change is taken back.
    auto radius = std::make_shared<qx::diagram::IntProperty>(CGraphRectComponent::kRadiusProperty, 2);
    auto inCell = std::make_unique<CGraphPropertyCommand>(*model, radius);
    inCell->SetExpandGroups(true);
    inCell->AddComponents({g});
    // The cell is 15000 wide, but the second member reaches from 20000 to 30000, so the change is
    // refused. The first member would fit and still ends with radius 0: one member outside the
    // cell is enough to stop the change for the others.
    inCell->SetRect(0, 0, 15000, 10000);
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_NE(model->Do(std::move(inCell)), nullptr);
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Changes can not be applied because of limited cell size.");
    EXPECT_EQ(dynamic_cast<CGraphRectComponent&>(*g->GetChildren()[0]).GetRadius(), 0);
}

}  // namespace

namespace {

TEST_F(Commands, SetLayerOnAMatrixGivesBackItsLayerAndCells)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    // One row and two columns give two cells, matching the two lists below: one rectangle in the
    // first cell, nothing in the second.
    matrix->GetMatrixProperties()->ResizeRows(1);
    matrix->GetMatrixProperties()->ResizeColumns(2);
    auto cell = Rect(2, 0, 0, 10, 10);
    matrix->SetAllCellContents({{cell.get()}, {}});
    matrix->SetLayerId(2, false);
    Node* m = model->Append(std::move(matrix));
    auto command = std::make_unique<CSetLayerCommand>(*model, m, 5, false);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    auto& after = dynamic_cast<CGraphMatrixComponent&>(*m);
    EXPECT_EQ(after.GetLayerId(), 5);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(after.GetLayerId(), 2);
    // These two checks stop the test on failure, since the lines after them index cell 0 and its
    // first element.
    ASSERT_FALSE(after.GetCells().empty());
    ASSERT_EQ(after.GetCells()[0].size(), 1u);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*after.GetCells()[0][0]).GetLayerId(), 2);
}

}  // namespace
