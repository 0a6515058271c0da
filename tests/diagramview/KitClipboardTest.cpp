/*
 * Drives copy, cut, paste and drag through the interaction of a 600 × 400 canvas and compares the
 * document's nodes before and after. The clipboard is the path between the steps: a copy puts
 * bytes there under kKitMimeType, and ReadClipboard or the paste command builds new nodes from
 * them. Damaged bytes make ReadClipboard throw, while paste and drop answer false and leave the
 * document as it was. The clipboard is shared by the whole process, so the fixture empties it
 * before each test.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/diagram/ComponentArchive.h"
#include "diagramview/KitClipboard.h"
#include "platform/sys/ArchiveError.h"
#include "platform/sys/BinArchive.h"
#include "tests/diagramview/ViewTestSupport.h"

using namespace qx::diagram;
using namespace qx::diagram::view;
using qx::platform::ArchiveError;
using qx::test::CanvasSetup;
using qx::test::Px;

namespace {

class KitClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Make();
        QGuiApplication::clipboard()->clear();
    }
    CanvasSetup s;
};

void SetClipboardBytes(const QByteArray& bytes)
{
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(kKitMimeType, bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
}

TEST_F(KitClipboardTest, CopyPutsTheKitFormatAndReadClipboardGivesEqualNodes)
{
    Node* a = s.AddSquare({0, 0}, 40);
    Node* b = s.AddSquare({Px(100), Px(50)}, 20);
    b->SetName("zweiter");
    s.interaction->Select({a, b});
    ASSERT_TRUE(s.interaction->OnCommand(kIdCopy));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(kKitMimeType));
    EXPECT_FALSE(data->hasImage());  // no picture
    EXPECT_TRUE(s.interaction->HoldsOwnData());

    ClipboardContent content;
    ASSERT_TRUE(s.interaction->ReadClipboard(content));
    ASSERT_EQ(content.nodes.size(), 2u);
    EXPECT_EQ(content.nodes[0]->GetBounds(), a->GetBounds());
    EXPECT_EQ(content.nodes[1]->GetBounds(), b->GetBounds());
    EXPECT_EQ(content.nodes[1]->GetName(), "zweiter");
    // The cast to a reference throws if the node came back as another class, so this checks the
    // class as well as the corner points.
    EXPECT_EQ(dynamic_cast<const qx::test::RectNode&>(*content.nodes[0]).GetPoints(),
              dynamic_cast<const qx::test::RectNode&>(*a).GetPoints());

    // Paste lands one grid step off, a second paste one more.
    s.view->SetGridSpacing(20000, 20000);
    ASSERT_TRUE(s.interaction->OnCommand(kIdCopy));
    ASSERT_TRUE(s.interaction->OnCommand(kIdPaste));
    ASSERT_EQ(s.document.GetNodes().size(), 4u);
    // The square's left side is at -Px(20) = -52917, so the first paste puts it at -32917 and the
    // second at -12917. Each paste appends two nodes: indexes 2 and 3, then 4 and 5.
    EXPECT_EQ(s.document.GetNodes()[2]->GetBounds().left, a->GetBounds().left + 20000);
    EXPECT_EQ(s.document.GetNodes()[2]->GetBounds().top, a->GetBounds().top + 20000);
    ASSERT_TRUE(s.interaction->OnCommand(kIdPaste));
    EXPECT_EQ(s.document.GetNodes()[4]->GetBounds().left, a->GetBounds().left + 40000);
}

TEST_F(KitClipboardTest, TextAloneIsHandedOnAndOwnDataIsRecognised)
{
    s.interaction->Select({s.AddSquare({0, 0}, 40)});
    s.interaction->OnCommand(kIdCopy);
    EXPECT_TRUE(s.interaction->HoldsOwnData());
    // setText replaces the whole clipboard content, so the kit format of the copy above is gone
    // too.
    QGuiApplication::clipboard()->setText("Seriennummer 4711");
    EXPECT_FALSE(s.interaction->HoldsOwnData());
    ClipboardContent content;
    ASSERT_TRUE(s.interaction->ReadClipboard(content));
    EXPECT_TRUE(content.nodes.empty());
    ASSERT_TRUE(content.text.has_value());
    EXPECT_EQ(*content.text, "Seriennummer 4711");
    // Without a text component of the editor nothing is pasted.
    EXPECT_FALSE(s.interaction->OnCommand(kIdPaste));
    EXPECT_EQ(s.document.GetNodes().size(), 1u);
}

TEST_F(KitClipboardTest, ForeignBytesRaiseInsideReadClipboardAndPasteNothing)
{
    s.interaction->Select({s.AddSquare({0, 0}, 40)});
    s.interaction->OnCommand(kIdCopy);
    QByteArray good = QGuiApplication::clipboard()->mimeData()->data(kKitMimeType);
    QByteArray unknownClass = good;
    // Both names have ten letters, so the size of the data and the place of what follows stay the
    // same; only the class is unknown to the factory.
    unknownClass.replace("QxTestRect", "QxEvilRect");
    QByteArray hugeCount = good;
    // Bytes 4 to 7 are the node count, which follows the 32-bit count of connection targets. With
    // the low byte first they now read 0x7FFFFFFF, that is 2147483647 nodes in a few bytes of
    // data.
    hugeCount[4] = char(0xFF);
    hugeCount[5] = char(0xFF);
    hugeCount[6] = char(0xFF);
    hugeCount[7] = char(0x7F);
    static const char kGarbage[] = "\x01\x00\x00\x00\xff\xff\xff\xff junk";
    // A connection target (read and dropped) that a node after it refers back to.
    qx::platform::BinArchive refer(qx::test::ViewFactory());
    refer << std::uint32_t(1);
    WriteComponent(refer, *s.document.GetNodes()[0]);
    refer << std::uint32_t(1);
    // Writing the same node a second time is what makes the archive refer back to the first one.
    WriteComponent(refer, *s.document.GetNodes()[0]);
    const QByteArray backToDropped(reinterpret_cast<const char*>(refer.GetBytes().data()),
                                   qsizetype(refer.GetBytes().size()));
    // The garbage row passes its length because its bytes contain zeros, and takes one off sizeof
    // to leave out the literal's closing zero.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"garbage", QByteArray(kGarbage, sizeof kGarbage - 1)},
        {"truncated", good.left(good.size() - 5)},
        {"unknown class", unknownClass},
        {"huge count", hugeCount},
        {"empty", QByteArray()},
        {"back-reference to a dropped node", backToDropped},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetClipboardBytes(row.bytes);
        ClipboardContent content;
        EXPECT_THROW(s.interaction->ReadClipboard(content), ArchiveError);
        // Paste meets the same bytes, but no exception leaves the command: it answers false and
        // the one square stays alone.
        EXPECT_FALSE(s.interaction->OnCommand(kIdPaste));
        EXPECT_EQ(s.document.GetNodes().size(), 1u);
    }
}

TEST_F(KitClipboardTest, CutRemovesAndPastesAtTheOrigin)
{
    Node* node = s.AddSquare({Px(100), Px(100)}, 40);
    s.interaction->Select({node});
    ASSERT_TRUE(s.interaction->OnCommand(kIdCut));
    EXPECT_TRUE(s.document.GetNodes().empty());
    ASSERT_TRUE(s.interaction->OnCommand(kIdPaste));
    ASSERT_EQ(s.document.GetNodes().size(), 1u);
    // Left and top were 264583 - 52917 = 211666 before the cut; the paste moves that corner to 0
    // instead of back to its old place.
    IntRect b = s.document.GetNodes()[0]->GetBounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
}

TEST_F(KitClipboardTest, DragDataCarriesTheOriginAndDropsAtThePoint)
{
    Node* node = s.AddSquare({0, 0}, 40);
    s.interaction->Select({node});
    IntPoint origin{Px(5), Px(5)};
    std::unique_ptr<QMimeData> data = s.interaction->MakeDragData(origin);
    KitData read = ReadKitData(data->data(kKitMimeType), true, qx::test::ViewFactory());
    ASSERT_TRUE(read.dragOrigin.has_value());
    EXPECT_EQ(*read.dragOrigin, origin);
    ASSERT_EQ(read.nodes.size(), 1u);

    QPoint at = s.Dp({Px(105), Px(5)});
    ASSERT_TRUE(s.interaction->Drop(*data, at));
    ASSERT_EQ(s.document.GetNodes().size(), 2u);
    IntRect dropped = s.document.GetNodes()[1]->GetBounds();
    // The drop point was rounded to whole pixels, so the expected shift is taken from that pixel
    // mapped back, not from Px(105).
    IntPoint atLogical = s.view->DPtoLP(at);
    EXPECT_EQ(dropped.left - node->GetBounds().left, atLogical.x - origin.x);

    QMimeData foreign;
    // The length is given because a zero would end the literal. Two bytes are too short for even
    // one 32-bit count.
    foreign.setData(kKitMimeType, QByteArray("\x00\x00", 2));
    EXPECT_FALSE(s.interaction->Drop(foreign, at));
    QMimeData text;
    text.setText("x");
    EXPECT_FALSE(s.interaction->Drop(text, at));
    EXPECT_EQ(s.document.GetNodes().size(), 2u);
}

}  // namespace
