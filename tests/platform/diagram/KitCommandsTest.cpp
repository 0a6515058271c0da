/*
 * Runs each editing command of the diagram kit against a small document and compares byte
 * snapshots of the serialized document. Execute must change the bytes, Revert must bring back the
 * old ones, and a second Execute must give the first result again. Further tests check
 * descriptions and type numbers, the refusal to dissolve a renamed group, the way through the
 * document's history, and the notice that nodes get of property changes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/diagram/KitCommands.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

using namespace qx::diagram;
using qx::test::Rect;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Serializes the whole document into memory. Equal bytes serve as equality of documents, so a
// difference in anything that is serialized fails a comparison.
Bytes Archive(Document& doc)
{
    qx::platform::BinArchive out(qx::test::DiagramFactory());
    doc.Serialize(out);
    return out.GetBytes();
}

// A document of three rectangles (one with a transform and a property), a group of two
// more, and a node above it all.
struct Scene {
    Document doc;
    // These pointers are borrowed: the document owns the nodes, and each Scene has its own
    // document.
    std::vector<Node*> rects;
    Node* group = nullptr;
    Node* top = nullptr;
    Scene()
    {
        // The rectangles span x 0 to 50, 100 to 150 and 200 to 250, all from y 0 to 40.
        for (int i = 0; i < 3; ++i)
            rects.push_back(doc.Append(Rect(i * 100, 0, i * 100 + 50, 40)));
        rects[1]->MoveBy(3, 4);
        rects[1]->GetProperties().Set(std::make_shared<IntProperty>(kPropColour, 9));
        Node* g1 = doc.Append(Rect(0, 200, 10, 210));
        Node* g2 = doc.Append(Rect(20, 200, 30, 210));
        group = doc.Group({g1, g2});
        // Angles are in tenths of a degree, so this is 45 degrees about the centre of the two
        // members, which together span 0,200 to 30,210.
        group->Rotate(450, {15, 205});
        top = doc.Append(Rect(500, 500, 510, 510));
    }
};

TEST(KitCommands, RevertRestoresTheExactDocumentAndExecuteAgainTheExactResult)
{
    using Make = std::function<std::unique_ptr<Command>(Scene&)>;
    // Rows hold a maker and not a command, because a command is bound to a document and each row
    // gets a fresh Scene.
    struct Row {
        const char* name;
        Make make;
    };
    const Row rows[] = {
        {"move", [](Scene& s) {
             auto c = std::make_unique<MoveCmd>(s.doc, 10.5, -3);
             c->AddNodes({s.rects[0], s.rects[1], s.group});
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"rotate", [](Scene& s) {
             auto c = std::make_unique<RotateCmd>(s.doc, 900, PointF{25, 20});
             c->AddNodes({s.rects[1], s.group});
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"scale", [](Scene& s) {
             auto c = std::make_unique<ScaleCmd>(s.doc, 1.5, 0.5, 0);
             c->AddNodes({s.rects[0], s.rects[2]});
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"insert", [](Scene& s) {
             auto c = std::make_unique<InsertCmd>(s.doc);
             // One node is given a place and the other none, so both forms of AddNew are undone
             // and redone.
             c->AddNew(Rect(1, 1, 2, 2), NodePlace{nullptr, 1});
             c->AddNew(Rect(3, 3, 4, 4));
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"delete", [](Scene& s) {
             auto c = std::make_unique<DeleteCmd>(s.doc);
             // The nodes are given out of document order and one of them sits inside the group, so
             // Revert has to restore positions on two levels.
             c->AddNodes({s.top, s.rects[0], s.group->GetChildren()[1].get(), s.rects[2]});
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"group", [](Scene& s) {
             auto c = std::make_unique<GroupCmd>(s.doc);
             // The last node comes first and rects[1] is left out between the others, so Revert
             // must put the members back into separate places.
             c->AddNodes({s.top, s.rects[0], s.rects[2]});
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"ungroup", [](Scene& s) {
             auto c = std::make_unique<UngroupCmd>(s.doc);
             // A plain rectangle is mixed in with the group; the command must still succeed and be
             // revertible.
             c->AddNodes({s.group, s.rects[0]});
             return std::unique_ptr<Command>(std::move(c));
         }},
        {"property", [](Scene& s) {
             auto set = std::make_shared<qx::test::TestSet>(65600);
             set->m_int = 5;
             set->m_float = 9.5f;
             // rects[0] gets a set of its own beforehand while rects[2] has none, so the command
             // meets a node with the property and one without it.
             s.rects[0]->GetProperties().Set(std::make_shared<qx::test::TestSet>(65600));
             auto c = std::make_unique<PropertyCmd>(s.doc, set, 1);
             c->AddNodes({s.rects[0], s.rects[2]});
             return std::unique_ptr<Command>(std::move(c));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        std::unique_ptr<Command> command = row.make(scene);
        // The snapshot comes after the maker has run, because the property maker itself changes
        // the document. Taken earlier, it would not match after Revert.
        const Bytes before = Archive(scene.doc);
        ASSERT_TRUE(command->Execute());
        const Bytes after = Archive(scene.doc);
        EXPECT_NE(after, before);
        ASSERT_TRUE(command->Revert());
        EXPECT_EQ(Archive(scene.doc), before);
        // The second round shows that Revert leaves the command able to run again, as a redo
        // needs.
        ASSERT_TRUE(command->Execute());
        EXPECT_EQ(Archive(scene.doc), after);
        ASSERT_TRUE(command->Revert());
        EXPECT_EQ(Archive(scene.doc), before);
    }
}

TEST(KitCommands, DescriptionsAndTypeNumbers)
{
    Scene s;
    GroupCmd group(s.doc);
    // None of the commands in this test is executed: the counts in the descriptions come from what
    // was added to them.
    group.AddNodes({s.rects[0], s.rects[1], s.rects[2]});
    EXPECT_EQ(group.GetDescription(), "Group Command: 3 components");
    EXPECT_EQ(group.GetType(), 16);
    UngroupCmd ungroup(s.doc);
    ungroup.AddNodes({s.group, s.top});
    EXPECT_EQ(ungroup.GetDescription(), "Ungroup Command: 2 groups");
    EXPECT_EQ(ungroup.GetType(), 17);
    InsertCmd insert(s.doc);
    insert.AddNew(Rect(0, 0, 1, 1));
    insert.AddNew(Rect(0, 0, 1, 1));
    EXPECT_EQ(insert.GetDescription(), "Insert Command: 2 components");
    EXPECT_EQ(insert.GetType(), 14);
    // The number in the description is the id of the set passed in, here 65600.
    PropertyCmd property(s.doc, std::make_shared<qx::test::TestSet>(65600), 1);
    EXPECT_EQ(property.GetDescription(), "Property command -> property type = 65600");
    EXPECT_EQ(property.GetType(), 7);
    EXPECT_EQ(property.GetUpdateCode(), 2);
    EXPECT_EQ(ScaleCmd(s.doc, 1, 1).GetType(), 3);
}

TEST(KitCommands, RenamedGroupIsNotUngrouped)
{
    Scene s;
    // A new group carries the name "Group". With another name the group is left as it is.
    s.group->SetName("Gruppe");
    UngroupCmd ungroup(s.doc);
    ungroup.AddNode(s.group);
    const Bytes before = Archive(s.doc);
    // Leaving the group alone is not a failure: Execute still returns true, and the bytes stay the
    // same.
    ASSERT_TRUE(ungroup.Execute());
    EXPECT_EQ(Archive(s.doc), before);
    EXPECT_EQ(s.group->GetChildren().size(), 2u);
}

TEST(KitCommands, ThroughTheHistory)
{
    Scene s;
    const Bytes before = Archive(s.doc);
    auto move = std::make_unique<MoveCmd>(s.doc, 5, 5);
    move->AddNode(s.top);
    // Null means the history kept the command; a command that fails is handed back instead.
    EXPECT_EQ(s.doc.GetHistory().Do(std::move(move)), nullptr);
    auto del = std::make_unique<DeleteCmd>(s.doc);
    del->AddNode(s.top);
    EXPECT_EQ(s.doc.GetHistory().Do(std::move(del)), nullptr);
    // Three rectangles, the group and the top node make 5 nodes at the top level; the delete
    // leaves 4.
    EXPECT_EQ(s.doc.GetNodes().size(), 4u);
    EXPECT_TRUE(s.doc.GetHistory().Undo());
    // Undo runs backwards, so the first call restored the deleted node and this one moves it back.
    // The move can only be reverted once the node is in the document again.
    EXPECT_TRUE(s.doc.GetHistory().Undo());
    EXPECT_EQ(Archive(s.doc), before);
    EXPECT_TRUE(s.doc.GetHistory().Redo());
    EXPECT_TRUE(s.doc.GetHistory().Redo());
    EXPECT_EQ(s.doc.GetNodes().size(), 4u);
}

}  // namespace

namespace {
// A node that records the property ids it was told about.
class ListeningNode : public PointNode {
public:
    ListeningNode() : PointNode({{0, 0}, {10, 10}}) {}
    // Ids are appended and never merged, so the vector shows how often the node was told as well
    // as of what.
    void OnPropertyChanged(std::uint32_t id) override { heard.push_back(id); }
    std::vector<std::uint32_t> heard;
};
}  // namespace

// Nodes whose look follows their properties hear of every change a property command
// makes: when applied, undone and redone.
TEST(KitCommands, PropertyCommandTellsTheNodesOfTheChange)
{
    Document doc;
    // The cast holds because the node appended is the ListeningNode made in the same expression.
    // The document owns it from here on.
    auto* a = static_cast<ListeningNode*>(doc.Append(std::make_unique<ListeningNode>()));
    auto* b = static_cast<ListeningNode*>(doc.Append(std::make_unique<ListeningNode>()));
    // Neither node has this property at the start, so the revert must also report the way back to
    // having none.
    PropertyCmd cmd(doc, std::make_shared<IntProperty>(kPropColour, 5), 1);
    cmd.AddNodes({a, b});
    ASSERT_TRUE(cmd.Execute());
    ASSERT_TRUE(cmd.Revert());
    ASSERT_TRUE(cmd.Execute());
    // One entry each for Execute, Revert and the second Execute.
    const std::vector<std::uint32_t> thrice(3, kPropColour);
    EXPECT_EQ(a->heard, thrice);
    EXPECT_EQ(b->heard, thrice);
}
