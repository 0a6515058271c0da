#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/BinArchive.h"
#include "tests/platform/sys/ArchiveTestClasses.h"

using qx::platform::ArchiveError;
using qx::platform::ArchiveObject;
using qx::platform::BinArchive;
using qx::platform::ClassFactory;
using qx::test::ArchiveLeaf;
using qx::test::ArchiveNode;
using Bytes = std::vector<std::uint8_t>;

namespace {

class BinArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::test::RegisterArchiveTestClasses(m_factory);
        qx::test::g_liveArchiveObjects = 0;
    }
    void TearDown() override { EXPECT_EQ(qx::test::g_liveArchiveObjects, 0); }

    // Expects the load to raise the cause.
    template <class Load>
    void ExpectError(const Bytes& bytes, ArchiveError::Cause cause, Load load)
    {
        BinArchive in(bytes, m_factory);
        try {
            load(in);
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.GetCause(), cause) << e.what();
        }
    }

    ClassFactory m_factory;
};

TEST_F(BinArchiveTest, NumbersAreLittleEndian)
{
    BinArchive out(m_factory);
    out << std::uint32_t{0x01020304} << 1.0f << std::int16_t{-2} << true << 1.0 << std::int64_t{-1};
    const Bytes expected = {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0x01,
                            0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(out.GetBytes(), expected);
    BinArchive in(out.GetBytes(), m_factory);
    std::uint32_t u = 0;
    float f = 0;
    std::int16_t s = 0;
    bool b = false;
    double d = 0;
    std::int64_t l = 0;
    in >> u >> f >> s >> b >> d >> l;
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(s, -2);
    EXPECT_TRUE(b);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST_F(BinArchiveTest, StringsOfEveryPrefixLengthRoundTrip)
{
    struct Row {
        std::size_t length;
        Bytes prefix;
    };
    const Row rows[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        std::string text(row.length, 'x');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        BinArchive out(m_factory);
        out.WriteString(text);
        const Bytes& bytes = out.GetBytes();
        ASSERT_EQ(bytes.size(), row.prefix.size() + row.length);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(row.prefix.size())), row.prefix);
        BinArchive in(bytes, m_factory);
        EXPECT_EQ(in.ReadString(), text);
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
}

TEST_F(BinArchiveTest, WideStringsRoundTripAndReadAsUtf8)
{
    const std::u16string wide = u"Grüße \U0001F600";
    BinArchive out(m_factory);
    out.WriteWideString(wide);
    out.WriteWideString(wide);
    out.WriteString("ä");
    const Bytes& bytes = out.GetBytes();
    const Bytes head = {0xFF, 0xFE, 0xFF, 0x08, 'G', 0x00, 'r', 0x00, 0xFC, 0x00};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), head);
    BinArchive in(bytes, m_factory);
    EXPECT_EQ(in.ReadWideString(), wide);
    EXPECT_EQ(in.ReadString(), "Grüße \xF0\x9F\x98\x80");
    EXPECT_EQ(in.ReadWideString(), u"ä");
    // A long wide text takes the longer prefix after the marker.
    BinArchive longOut(m_factory);
    longOut.WriteWideString(std::u16string(300, u'é'));
    EXPECT_EQ(Bytes(longOut.GetBytes().begin(), longOut.GetBytes().begin() + 6),
              (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    BinArchive longIn(longOut.GetBytes(), m_factory);
    EXPECT_EQ(longIn.ReadWideString(), std::u16string(300, u'é'));
}

TEST_F(BinArchiveTest, ObjectsWriteTheirClassOnceAndReadBackShared)
{
    Bytes bytes;
    {
        ArchiveNode a;
        a.m_id = 7;
        a.m_name = "first";
        a.m_wide = u"wide";
        auto leaf = std::make_unique<ArchiveLeaf>();
        leaf->m_value = 2.5;
        a.m_pChild = std::move(leaf);
        ArchiveNode b;
        b.m_id = 8;
        b.m_pPeer = a.m_pChild.get();  // refers to a's child
        a.m_pPeer = &a;                // and to itself
        BinArchive out(m_factory);
        out.WriteObject(&a);
        out.WriteObject(&b);
        out.WriteObject(nullptr);
        bytes = out.GetBytes();
    }
    std::string text(bytes.begin(), bytes.end());
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("CNode"), 1u);
    EXPECT_EQ(count("CLeaf"), 1u);
    // New class: FFFF, schema 2, name length 5, "CNode".
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11), (Bytes{0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'N', 'o', 'd', 'e'}));

    BinArchive in(bytes, m_factory);
    std::unique_ptr<ArchiveNode> a = in.ReadOwned<ArchiveNode>();
    std::unique_ptr<ArchiveNode> b = in.ReadOwned<ArchiveNode>();
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_id, 7);
    EXPECT_EQ(a->m_name, "first");
    EXPECT_EQ(a->m_wide, u"wide");
    EXPECT_EQ(a->m_pPeer, a.get());
    auto* leaf = dynamic_cast<ArchiveLeaf*>(a->m_pChild.get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->m_value, 2.5);
    EXPECT_EQ(b->m_id, 8);
    EXPECT_EQ(b->m_pPeer, leaf);
    EXPECT_EQ(b->m_pChild, nullptr);
}

// A node with a leaf child and a peer: the data every cut below is taken from.
Bytes SampleObjects(const ClassFactory& factory)
{
    ArchiveNode a;
    a.m_id = 1;
    a.m_name = std::string(300, 'n');
    a.m_wide = u"wide text";
    a.m_pChild = std::make_unique<ArchiveLeaf>();
    ArchiveNode b;
    b.m_pPeer = a.m_pChild.get();
    b.m_pChild = std::make_unique<ArchiveLeaf>();
    BinArchive out(factory);
    out.WriteObject(&a);
    out.WriteObject(&b);
    return out.GetBytes();
}

TEST_F(BinArchiveTest, DataCutAtEveryByteRaisesAndLeaksNothing)
{
    const Bytes bytes = SampleObjects(m_factory);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        std::unique_ptr<ArchiveNode> a;
        std::unique_ptr<ArchiveNode> b;
        {
            BinArchive in(part, m_factory);
            try {
                a = in.ReadOwned<ArchiveNode>();
                b = in.ReadOwned<ArchiveNode>();
                ADD_FAILURE() << "no error";
            } catch (const ArchiveError& e) {
                EXPECT_EQ(e.GetCause(), ArchiveError::Cause::EndOfFile) << e.what();
            }
        }
        a.reset();
        b.reset();
        EXPECT_EQ(qx::test::g_liveArchiveObjects, 0);
    }
}

TEST_F(BinArchiveTest, WrongUseAndHostileDataRaise)
{
    using Cause = ArchiveError::Cause;
    const Bytes sample = SampleObjects(m_factory);
    auto readObject = [](BinArchive& in) { in.ReadObject(); };
    // A class nobody registered, by the same bytes.
    ClassFactory empty;
    {
        BinArchive in(sample, empty);
        EXPECT_THROW(in.ReadObject(), ArchiveError);
    }
    ExpectError({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'C', 'B', 'a', 'd'}, Cause::BadClass, readObject);
    ExpectError({0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}, Cause::BadClass, readObject);  // name of 64 bytes
    // CNode with schema 3 (only 2 registered; not versionable).
    ExpectError({0xFF, 0xFF, 0x03, 0x00, 0x05, 0x00, 'C', 'N', 'o', 'd', 'e'}, Cause::BadSchema, readObject);
    // References to what was never read, and a class index used as an object and back.
    ExpectError({0x05, 0x00}, Cause::BadIndex, readObject);
    ExpectError({0x01, 0x80}, Cause::BadIndex, readObject);
    ExpectError({0x7F, 0xFF, 0x01, 0x00, 0x00, 0x80}, Cause::BadIndex, readObject);
    ExpectError({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'L', 'e', 'a', 'f', 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00},
                Cause::BadIndex, [](BinArchive& in) {
                    in.ReadObject();
                    in.ReadObject();
                });
    // A leaf where a node is expected: the archive keeps and deletes it.
    ExpectError({0xFF, 0xFF, 0x07, 0x00, 0x05, 0x00, 'C', 'L', 'e', 'a', 'f', 0, 0, 0, 0, 0, 0, 0, 0}, Cause::BadClass,
                [](BinArchive& in) { in.ReadOwned<ArchiveNode>(); });
    // Lengths and counts beyond the data raise before anything is allocated.
    ExpectError({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, Cause::EndOfFile, [](BinArchive& in) { in.ReadString(); });
    ExpectError({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, Cause::EndOfFile,
                [](BinArchive& in) { in.ReadWideString(); });
    ExpectError({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                Cause::EndOfFile, [](BinArchive& in) { in.ReadString(); });
    ExpectError({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 1, 2, 3}, Cause::EndOfFile,
                [](BinArchive& in) { in.ReadCount(1); });
    // Modes.
    ExpectError({0x01}, Cause::ReadOnly, [](BinArchive& in) { in << std::uint8_t{1}; });
    ExpectError({0x01}, Cause::ReadOnly, [](BinArchive& in) { in.WriteObject(nullptr); });
    BinArchive out(m_factory);
    std::uint8_t byte = 0;
    try {
        out >> byte;
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.GetCause(), Cause::WriteOnly);
    }
    ArchiveNode unknown;
    BinArchive storeEmpty(empty);
    try {
        storeEmpty.WriteObject(&unknown);
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.GetCause(), Cause::BadClass);
        EXPECT_STREQ(e.what(), "archive error 6: class not registered or not expected at byte 0: CNode");
    }
}

TEST_F(BinArchiveTest, DataThatMakesAnObjectOwnItselfOrItsContainerRaises)
{
    // CNode 7, "", "", child: a reference to itself (index 2).
    const Bytes self = {0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'N', 'o', 'd', 'e', 7, 0, 0, 0, 0, 0, 0x02, 0x00};
    ExpectError(self, ArchiveError::Cause::BadIndex, [](BinArchive& in) { in.ReadObject(); });
    // Outer node's child is an inner node whose child is the outer one.
    const Bytes loop = {0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'N', 'o', 'd', 'e', 1, 0, 0, 0, 0, 0,
                        0x01, 0x80, 2, 0, 0, 0, 0, 0, 0x02, 0x00};
    ExpectError(loop, ArchiveError::Cause::BadIndex, [](BinArchive& in) { in.ReadObject(); });
}

TEST_F(BinArchiveTest, BackReferenceReachesATakenObjectOnlyWhileItLives)
{
    // CNode 1 with a leaf child (index 4); then CNode 2 whose peer refers back to the leaf.
    const Bytes bytes = {0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'N', 'o', 'd', 'e', 1, 0, 0, 0, 0, 0,
                         0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'L', 'e', 'a', 'f', 0, 0, 0, 0, 0, 0, 0, 0,
                         0x00, 0x00, 0x01, 0x80, 2, 0, 0, 0, 0, 0, 0x00, 0x00, 0x04, 0x00};
    for (bool keepFirst : {true, false}) {
        SCOPED_TRACE(keepFirst);
        BinArchive in(bytes, m_factory);
        std::unique_ptr<ArchiveNode> first = in.ReadOwned<ArchiveNode>();
        ASSERT_TRUE(first && first->m_pChild);
        ArchiveObject* leaf = first->m_pChild.get();
        if (keepFirst) {
            std::unique_ptr<ArchiveNode> second = in.ReadOwned<ArchiveNode>();
            EXPECT_EQ(second->m_pPeer, leaf);
            continue;
        }
        first.reset();  // its owner deletes the leaf the archive handed out
        try {
            in.ReadOwned<ArchiveNode>();
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.GetCause(), ArchiveError::Cause::BadIndex) << e.what();
        }
    }
    // Objects taken outlive their archive: deleting them later leaves it alone.
    std::unique_ptr<ArchiveNode> kept;
    {
        BinArchive in(bytes, m_factory);
        kept = in.ReadOwned<ArchiveNode>();
    }
    kept.reset();
}

TEST_F(BinArchiveTest, ObjectsNestedTooDeepRaise)
{
    // Each node's child is the next node: deeper than the archive allows.
    BinArchive out(m_factory);
    ArchiveNode root;
    ArchiveNode* last = &root;
    for (int i = 0; i < BinArchive::kMaxDepth + 5; ++i) {
        auto child = std::make_unique<ArchiveNode>();
        ArchiveNode* next = child.get();
        last->m_pChild = std::move(child);
        last = next;
    }
    out.WriteObject(&root);
    Bytes bytes = out.GetBytes();
    root.m_pChild.reset();
    ExpectError(bytes, ArchiveError::Cause::Generic, [](BinArchive& in) { in.ReadObject(); });
}

TEST_F(BinArchiveTest, VersionableClassSeesTheSchemaInTheData)
{
    std::uint16_t seen = 0;
    ClassFactory factory;
    class Probe : public ArchiveObject {
    public:
        explicit Probe(std::uint16_t* seen) : m_pSeen(seen) {}
        std::string_view GetArchiveClassName() const override { return "CProbe"; }
        void Serialize(BinArchive& ar) override { *m_pSeen = ar.GetObjectSchema(); }
        std::uint16_t* m_pSeen;
    };
    factory.Register("CProbe", 4, [&] { return std::make_unique<Probe>(&seen); }, true);
    const Bytes bytes = {0xFF, 0xFF, 0x09, 0x00, 0x06, 0x00, 'C', 'P', 'r', 'o', 'b', 'e'};
    BinArchive in(bytes, factory);
    std::unique_ptr<Probe> probe = in.ReadOwned<Probe>();
    EXPECT_EQ(seen, 9);
    EXPECT_THROW(in.Adopt(probe.get()), ArchiveError);  // taken already
}

TEST_F(BinArchiveTest, CountsUseTheShortFormBelowFFFF)
{
    BinArchive out(m_factory);
    out.WriteCount(3);
    out.WriteCount(0xFFFF);
    EXPECT_EQ(out.GetBytes(), (Bytes{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    BinArchive in(out.GetBytes(), m_factory);
    EXPECT_EQ(in.ReadCount(0), 3u);
    EXPECT_EQ(in.ReadCount(0), 0xFFFFu);
}

}  // namespace
