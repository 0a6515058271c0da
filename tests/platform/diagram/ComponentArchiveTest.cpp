/*
 * Writes diagram nodes to a binary archive, reads them back and compares the nodes and their
 * bytes. Write puts all its nodes into one archive, so class names are shared between them, and
 * reading has to go through one archive in the same order. The later tests feed in cut, foreign or
 * refused data and expect ArchiveError from ReadComponent each time. Which classes can be read
 * depends on the factory given to the archive, and some tests vary that on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/diagram/ComponentArchive.h"
#include "platform/diagram/Property.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

using namespace qx::diagram;
using qx::platform::ArchiveError;
using qx::platform::BinArchive;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The node carries points, a combined transform, a simple property, a set with three values and a
// name, so a round trip covers each of these.
std::unique_ptr<PointNode> Sample()
{
    auto node = std::make_unique<PointNode>(std::vector<IntPoint>{{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    node->SetTransform(Xform::Rotation(300).Then(Xform::Translation(7, 9)));
    node->GetProperties().Set(std::make_shared<IntProperty>(kPropColour, 0x123456));
    auto set = std::make_shared<qx::test::TestSet>(65600);
    set->m_int = 3;
    set->m_float = 0.5f;
    set->m_text = "proj";
    node->GetProperties().Set(set);
    node->SetName("Rechteck");
    return node;
}

Bytes Write(const std::vector<const Node*>& nodes)
{
    BinArchive out(qx::test::DiagramFactory());
    for (const Node* node : nodes)
        WriteComponent(out, *node);
    return out.GetBytes();
}

bool Contains(const Bytes& bytes, const Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(ComponentArchive, RoundTripGivesTheSameNodeAndBytes)
{
    auto node = Sample();
    const Bytes bytes = Write({node.get()});
    BinArchive in(bytes, qx::test::DiagramFactory());
    std::unique_ptr<Node> back = ReadComponent(in);
    // Nothing may be left over: a reader that stopped early could still yield an equal node.
    EXPECT_EQ(in.GetRemaining(), 0u);
    auto* point = dynamic_cast<PointNode*>(back.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetId(), node->GetId());
    EXPECT_EQ(point->GetPoints(), node->GetPoints());
    EXPECT_EQ(point->GetLocalXform(), node->GetLocalXform());
    EXPECT_TRUE(point->GetProperties().IsEqual(node->GetProperties()));
    EXPECT_EQ(point->GetName(), "Rechteck");
    EXPECT_EQ(point->GetRegion().polygons, node->GetRegion().polygons);
    // Writing the copy again also catches differences in stored fields that the comparisons above
    // do not look at.
    EXPECT_EQ(Write({back.get()}), bytes);
    // Each property record starts with the words 1 and its id.
    EXPECT_TRUE(Contains(bytes, {1, 0, 0, 0, 0x40, 0x00, 0x01, 0x00}));  // 65600
    // Words are stored low byte first: 65600 is 0x00010040 and gives 40 00 01 00, 370 is 0x0172
    // and gives 72 01 00 00.
    EXPECT_TRUE(Contains(bytes, {1, 0, 0, 0, 0x72, 0x01, 0x00, 0x00}));  // 370
}

TEST(ComponentArchive, IdsMadeAfterALoadStayApartFromTheIdsRead)
{
    auto node = Sample();
    Bytes bytes = Write({node.get()});
    // FFFF, schema, name length, "CODPointComponent", then the id.
    const std::size_t at = 2 + 2 + 2 + 17;
    // Far above the ids handed out so far, so the check at the end holds only if reading moves the
    // id counter past it.
    const std::uint32_t high = 50000000;
    // Offset 23 is not aligned for a 32-bit value, hence memcpy. It copies the bytes in the
    // machine's order, which must match the low byte first order of the archive.
    std::memcpy(&bytes[at], &high, 4);
    BinArchive in(bytes, qx::test::DiagramFactory());
    auto back = ReadComponent(in);
    EXPECT_EQ(back->GetId(), high);
    EXPECT_GT(PointNode().GetId(), high);
}

TEST(ComponentArchive, SecondNodeOfAClassWritesNoClassName)
{
    auto a = Sample();
    auto b = Sample();
    const Bytes bytes = Write({a.get(), b.get()});
    std::string text(bytes.begin(), bytes.end());
    // The first and the last match share a position only if the name does not occur twice.
    EXPECT_EQ(text.find("CODPointComponent"), text.rfind("CODPointComponent"));
    EXPECT_EQ(text.find("CTestSet"), text.rfind("CTestSet"));
    BinArchive in(bytes, qx::test::DiagramFactory());
    auto first = ReadComponent(in);
    // The second node has no class name of its own in the data, so it can only be read after the
    // first and from the same archive.
    auto second = ReadComponent(in);
    EXPECT_TRUE(dynamic_cast<PointNode*>(second.get()) != nullptr);
}

TEST(ComponentArchive, GroupsKeepTheirMembersTransforms)
{
    auto group = std::make_unique<GroupNode>();
    // The group now owns the node; the raw pointer is good for as long as the group lives.
    Node* child = group->InsertChild(Sample());
    child->SetTransform(Xform::Translation(1, 2));
    group->InsertChild(std::make_unique<PointNode>(std::vector<IntPoint>{{5, 5}, {6, 6}}));
    group->SetTransform(Xform::Scaling(2, 2));
    group->UpdateRegion();
    const Bytes bytes = Write({group.get()});
    BinArchive in(bytes, qx::test::DiagramFactory());
    auto back = ReadComponent(in);
    ASSERT_EQ(back->GetChildren().size(), 2u);
    EXPECT_EQ(back->GetChildren()[0]->GetTransform(), child->GetTransform());
    // A node without a transform must come back without one, not with an identity transform.
    EXPECT_FALSE(back->GetChildren()[1]->GetTransform().has_value());
    EXPECT_EQ(back->GetBounds(), group->GetBounds());
    EXPECT_EQ(Write({back.get()}), bytes);
}

TEST(ComponentArchive, DamagedOrForeignDataRaisesAndDeletesWhatWasMade)
{
    auto node = Sample();
    const Bytes bytes = Write({node.get()});
    // Tries each shorter length from 0 to one byte less than the whole, so the data ends at each
    // possible point once.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        BinArchive in(part, qx::test::DiagramFactory());
        EXPECT_THROW(ReadComponent(in), ArchiveError);
    }
    // This factory knows the diagram classes but not CTestSet, so reading fails at the property
    // set inside a known node.
    qx::platform::ClassFactory withoutSet;
    RegisterDiagramClasses(withoutSet);
    {
        BinArchive in(bytes, withoutSet);
        EXPECT_THROW(ReadComponent(in), ArchiveError);
    }
    const Bytes foreign = {0x00, 0x00, 1, 2, 3};  // a null object
    BinArchive in(foreign, qx::test::DiagramFactory());
    EXPECT_THROW(ReadComponent(in), ArchiveError);
    // A property where a node belongs.
    BinArchive out(qx::test::DiagramFactory());
    IntProperty p(1, 2);
    // The object itself is intact and its class is known, so only the check that it is a node can
    // refuse it.
    out.WriteObject(&p);
    BinArchive wrong(out.GetBytes(), qx::test::DiagramFactory());
    EXPECT_THROW(ReadComponent(wrong), ArchiveError);
}

// A set that cannot take what it reads: a property conversion error, or an exception of no
// standard type (as the template text reader's).
class RefusingSet : public qx::test::TestSet {
public:
    using TestSet::TestSet;
    // Static because the archive creates the object while reading, so the test cannot set a member
    // on it beforehand.
    static inline bool s_standard = true;
    std::string_view GetArchiveClassName() const override { return "CRefusingSet"; }
    std::unique_ptr<Property> Clone() const override { return std::make_unique<RefusingSet>(GetId()); }
    void Serialize(BinArchive& ar) override
    {
        // The base reads its values first, so the failure comes after a complete read and not from
        // missing data. Storing does not throw, which lets the test produce the archive.
        TestSet::Serialize(ar);
        struct Foreign {};
        if (ar.IsLoading()) {
            if (s_standard)
                throw PropertyConversionError(GetId());
            // Foreign has no base class, so a handler for std::exception would not catch it;
            // ReadComponent must still turn it into ArchiveError.
            throw Foreign{};
        }
    }
};

TEST(ComponentArchive, AComponentThatCannotTakeWhatItReadsIsDamagedData)
{
    qx::platform::ClassFactory factory;
    RegisterDiagramClasses(factory);
    // Without this the unknown class name would raise ArchiveError by itself, and the test would
    // pass without reaching Serialize.
    factory.Register<RefusingSet>("CRefusingSet", 1);
    for (const bool standard : {true, false}) {
        SCOPED_TRACE(standard);
        auto node = qx::test::Rect(0, 0, 10, 10);
        node->GetProperties().Set(std::make_shared<RefusingSet>(65600));
        BinArchive out(factory);
        WriteComponent(out, *node);
        RefusingSet::s_standard = standard;
        BinArchive in(out.GetBytes(), factory);
        EXPECT_THROW(ReadComponent(in), ArchiveError);
    }
}

}  // namespace
