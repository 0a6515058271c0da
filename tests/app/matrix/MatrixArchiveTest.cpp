/*
 * Checks that a matrix component survives its binary archive and paints the right pixels. The
 * archive tests store a matrix to bytes, alter or cut them, and load them again through a
 * process-wide text reader that the fixture sets and clears. The painting tests draw a small
 * matrix into an image under a fixed mapping and probe single layout points. Reader and editor
 * session are both global pointers to objects owned elsewhere, so each test that installs its own
 * must take it out again.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/CGraphComponentTextReader.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/IEditorSession.h"
#include "platform/sys/BinArchive.h"
#include "uikit/DeviceContext.h"
#include "uikit/Region.h"
#include "tests/app/matrix/MatrixTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::Xform;
using qx::test::MatrixRect;
using qx::test::SmallMatrix;
using CellList = CGraphMatrixComponent::CellList;

namespace {

std::vector<std::uint8_t> Store(const CGraphMatrixComponent& matrix)
{
    // Store and Load must use the same class table, since the record is read back as a Node and
    // its class has to be found again.
    qx::platform::BinArchive out(qx::test::MatrixClasses());
    out.WriteObject(&matrix);
    return out.GetBytes();
}

std::unique_ptr<CGraphMatrixComponent> Load(const std::vector<std::uint8_t>& bytes)
{
    qx::platform::BinArchive in(bytes, qx::test::MatrixClasses());
    // An ArchiveError from here passes to the caller; the truncation and damage tests rely on
    // that.
    auto node = in.ReadOwned<Node>();
    return std::unique_ptr<CGraphMatrixComponent>(dynamic_cast<CGraphMatrixComponent*>(node.release()));
}

// A rectangle with its statement written.
std::unique_ptr<CGraphRectComponent> WrittenRect(int left, int bottom, int right, int top)
{
    auto rect = MatrixRect(1, left, bottom, right, top);
    rect->UpdateTemplate();
    return rect;
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text)
{
    // The component's text lies as plain characters inside the binary record, so a byte search
    // finds it.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class MatrixArchive : public ::testing::Test {
protected:
    void SetUp() override { qx::editor::RegisterComponentTextReader(); }
    // The reader is global: without this a later test would inherit it. It also clears a local
    // reader left behind when an assertion ends a test early.
    void TearDown() override { qx::editor::SetComponentTextReader(nullptr); }
};

TEST_F(MatrixArchive, StoringAndLoadingKeepCellsAndContent)
{
    auto matrix = SmallMatrix();
    // One list per cell, 3 x 3. Cells count row by row from the top left, with y pointing up: 7 =
    // 2 * 3 + 1 is the middle cell of the bottom row, hence the low y values of its rectangle.
    std::vector<CellList> cells(9);
    cells[0].push_back(WrittenRect(10000, 130000, 30000, 150000));
    cells[7].push_back(WrittenRect(75000, 15000, 95000, 35000));
    matrix->TakeCellContents(std::move(cells));
    const std::vector<std::uint8_t> bytes = Store(*matrix);
    // No transform of its own: the text is written under the identity.
    EXPECT_TRUE(Contains(bytes, "TransMatrix(1.00000,0.00000,0.00000,1.00000,0.00000,0.00000)"));
    EXPECT_TRUE(Contains(bytes, "Matrix(3,3,"));
    // The schema word closes the record.
    ASSERT_GE(bytes.size(), 4u);
    // The word is 1 in four bytes, lowest byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{1, 0, 0, 0}));

    auto loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetCells().size(), 9u);
    ASSERT_EQ(loaded->GetCells()[0].size(), 1u);
    ASSERT_EQ(loaded->GetCells()[7].size(), 1u);
    // Storing leaves the source matrix its cells, so the loaded ones can be compared with them
    // directly.
    EXPECT_EQ(loaded->GetCells()[0][0]->GetBounds(), matrix->GetCells()[0][0]->GetBounds());
    EXPECT_EQ(loaded->GetCells()[7][0]->GetBounds(), matrix->GetCells()[7][0]->GetBounds());
    EXPECT_TRUE(loaded->GetMatrixProperties()->IsEqual(*matrix->GetMatrixProperties()));
    EXPECT_EQ(loaded->GetPoints(), matrix->GetPoints());
    // Afterwards the matrix's own template is its frame again.
    EXPECT_EQ(loaded->GetTemplateText(), loaded->Text().GetFrameText());

    // Any schema word is accepted.
    std::vector<std::uint8_t> other = bytes;
    // Only the last four bytes change, so cells and text before them must load as before.
    std::fill(other.end() - 4, other.end(), std::uint8_t{0xEE});
    auto again = Load(other);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCells()[7].size(), 1u);
}

// A reader that cannot read anything.
class FailingReader final : public IComponentTextReader {
public:
    // This is not an ArchiveError: loading has to absorb it and keep the matrix, rather than
    // refuse the record.
    bool ReadInto(CGraphTemplateComponent&, const std::string&) override { throw std::runtime_error("unreadable"); }
};

TEST_F(MatrixArchive, AnUnreadableTextLoadsAsEmptyCells)
{
    auto matrix = SmallMatrix();
    std::vector<CellList> cells(9);
    cells[2].push_back(MatrixRect(1, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    // Stored before the reader is swapped, so the record itself is sound and only the reading of
    // its text fails.
    const auto bytes = Store(*matrix);
    FailingReader failing;
    qx::editor::SetComponentTextReader(&failing);
    auto loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCells().size(), 9u);
    EXPECT_FALSE(loaded->AnyCellHasContent(false));
    // A hit test on cells left empty must still work and find nothing.
    EXPECT_EQ(loaded->HitTest({15000, 150000}), 0);
    // With no reader installed at all, loading must still give a matrix with its nine cells.
    qx::editor::SetComponentTextReader(nullptr);
    auto unread = Load(bytes);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->GetCells().size(), 9u);
}

TEST_F(MatrixArchive, TruncatedRecordsAreRefused)
{
    auto matrix = SmallMatrix();
    const auto bytes = Store(*matrix);
    // The last cut takes one byte off the schema word: its value is free, but all four bytes must
    // be there.
    for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Load(part), qx::platform::ArchiveError) << cut;
    }
}

TEST_F(MatrixArchive, DamagedRecordsLoadConsistentlyOrAreRefused)
{
    auto matrix = SmallMatrix();
    std::vector<CellList> cells(9);
    cells[4].push_back(WrittenRect(70000, 70000, 90000, 90000));
    matrix->TakeCellContents(std::move(cells));
    const auto bytes = Store(*matrix);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte in turn gets both values. As the top byte of a signed 32-bit number, 0xFF
        // makes it negative and 0x7F makes it huge: 9 would become 2130706441. Such a count must
        // not leave a cell list of another size. Exceptions other than ArchiveError fail the test.
        for (std::uint8_t value : {std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
            std::vector<std::uint8_t> damaged = bytes;
            damaged[i] = value;
            try {
                auto loaded = Load(damaged);
                if (loaded != nullptr) {
                    ASSERT_EQ(loaded->GetCells().size(), static_cast<std::size_t>(loaded->GetCellCount())) << i;
                }
            } catch (const qx::platform::ArchiveError&) {
            }
        }
    }
}

// ------------------------------------------------------------------ drawing

// A device that records its region fills and otherwise draws nothing.
class RecordingDevice final : public qx::ui::DeviceContext {
public:
    RecordingDevice() = default;
    bool FillRgn(const qx::ui::Region& region, const qx::ui::Brush&) override
    {
        // Only the bounding box is kept, enough to count the fills and measure their widths.
        boxes.push_back(region.GetBox());
        return true;
    }
    std::vector<qx::ui::Rect> boxes;
};

// The matrix painted into a white image, 1 pixel per 0.1 mm, y up.
class MatrixPaint : public ::testing::Test {
protected:
    // At 1000 units a pixel the image spans 220000 units each way, from x = -10000 and down from y
    // = 200000, which leaves a white border around the 190000 wide matrix.
    static constexpr int kSize = 220;

    QImage Paint(CGraphMatrixComponent& matrix, const char* name)
    {
        QImage image(kSize, kSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the device before the image is saved, so the painting is
            // finished by then.
            qx::ui::DeviceContext dc(image);
            dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
            dc.SetWindowOrg(-10000, 200000);
            // Window to viewport is 1000000000 to 1000000, so 1000 units make a pixel; the
            // negative height turns y upwards. The point (5000, 5000) lands on pixel (15, 195),
            // the same sum the pixel lookup below does.
            dc.SetWindowExt(1000000000, 1000000000);
            dc.SetViewportOrg(0, 0);
            dc.SetViewportExt(1000000, -1000000);
            matrix.Draw(dc);
        }
        image.save(QString::fromStdString((qx::test::GrabFolder() / name).string()));
        return image;
    }
    // The pixel of a layout point.
    static QRgb At(const QImage& image, int x, int y) { return image.pixel((x + 10000) / 1000, (200000 - y) / 1000); }

    // 2 x 2 cells of 8 mm, gaps 2 mm, margins 1 mm: 19 x 19 mm from (0, 0).
    static std::unique_ptr<CGraphMatrixComponent> TwoByTwo()
    {
        auto m = std::make_unique<CGraphMatrixComponent>();
        m->InitFromRectangle(0, 0, 190000, 190000);
        m->Geometry().SetColumnCount(2);
        m->Geometry().SetRowCount(2);
        CGraphMatrixProperties& s = *m->GetMatrixProperties();
        // Across: 1 + 8 + 1 + 8 + 1 = 19 mm, so the columns start at x = 10000 and 100000 and the
        // gap lies between 90000 and 100000. The probe points in the tests depend on these
        // numbers.
        s.fCellWidth = s.fCellHeight = 8.0f;
        s.fOffsetCellToCellX = s.fOffsetCellToCellY = 1.0f;
        s.fOffsetCellToFrameX = s.fOffsetCellToFrameY = 1.0f;
        m->Geometry().SetFrameRectangle(0, 0, 190000, 190000);
        m->RebuildTemplate();
        return m;
    }
};

TEST_F(MatrixPaint, FrameCellsAndTheActiveCell)
{
    auto m = TwoByTwo();
    m->SetActiveCell(3);
    const QImage image = Paint(*m, "matrix-active-cell.png");
    EXPECT_EQ(At(image, 5000, 5000), qRgb(230, 230, 230));      // margin
    EXPECT_EQ(At(image, 50000, 140000), qRgb(255, 255, 255));   // inside cell 0
    EXPECT_EQ(At(image, 10000, 140000), qRgb(0, 0, 0));         // cell 0's left outline
    EXPECT_EQ(At(image, 100000, 50000), qRgb(0, 0, 255));       // cell 3's left outline
    EXPECT_EQ(At(image, 95000, 50000), qRgb(230, 230, 230));    // the gap
}

TEST_F(MatrixPaint, SkippedAndOpenCells)
{
    auto m = TwoByTwo();
    // Flags are kept by marking position, not by cell index, so the index is translated first.
    m->GetMatrixProperties()->SetCellFlag(m->GetMarkingPosition(2), 0);
    m->SetActiveCell(1);
    m->RecomputeRegion(false);
    m->BeginCellEdit();
    const QImage image = Paint(*m, "matrix-open-cell.png");
    EXPECT_EQ(At(image, 10000, 50000), qRgb(255, 255, 255));    // cell 2's white outline
    // Cell 1 open: not filled, red outline of 5 pixels.
    EXPECT_EQ(At(image, 140000, 140000), qRgb(255, 255, 255));
    EXPECT_EQ(At(image, 100000, 140000), qRgb(255, 0, 0));
    // The outline is centred on the cell's edge at pixel 110, so five pixels reach from 108 to
    // 112. This probes the outermost one, which a thinner line would miss.
    EXPECT_EQ(At(image, 102000, 140000), qRgb(255, 0, 0));
    m->EndCellEdit();
}

TEST_F(MatrixPaint, TurnedMatrixHasNoFills)
{
    auto m = TwoByTwo();
    m->Rotate(300, {0, 0});
    const QImage image = Paint(*m, "matrix-turned.png");
    // The whole image is searched for the fill grey, since turning moves the margins away from the
    // points probed elsewhere.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_NE(image.pixel(x, y), qRgb(230, 230, 230)) << x << "," << y;
}

// An editor holding layer 2, hidden, in red, and layer 3 in red.
class LayerSession final : public IEditorSession {
public:
    LayerSession()
    {
        for (int number : {2, 3}) {
            auto layer = std::make_unique<CLayer>();
            layer->m_iNumber = number;
            layer->m_bVisible = number != 2;
            layer->m_uColour = qx::ui::RGB(255, 0, 0);
            layers.AddLayer(std::move(layer));
        }
    }
    bool IsDrawingSuspended() const override { return false; }
    CSysFontPool* GetFontPool() override { return nullptr; }
    // The session owns the list and the units it hands out, so it must outlive any drawing done
    // while it is installed.
    CLayerList* GetLayerList() override { return &layers; }
    const CUnitSettings& GetUnitSettings() const override { return units; }
    bool IsLayerTransparencyOn() const override { return false; }
    bool IsLiveTemplate() const override { return false; }
    bool IsNumberingShown() const override { return false; }
    void Repaint(CGraphTemplateComponent*) override {}
    bool MayRenewUids() const override { return false; }
    CLayerList layers;
    CUnitSettings units;
};

TEST_F(MatrixPaint, ContentOnHiddenLayersIsLeftOut)
{
    auto m = TwoByTwo();
    std::vector<CellList> cells(4);
    // One rectangle 2 mm inside cell 0 on the hidden layer, one inside cell 3 on a layer
    // without record, one inside cell 1 on the shown layer.
    auto hidden = MatrixRect(2, 30000, 130000, 70000, 170000);
    auto unknown = MatrixRect(9, 120000, 30000, 160000, 70000);
    auto shown = MatrixRect(3, 120000, 130000, 160000, 170000);
    for (auto* r : {hidden.get(), unknown.get(), shown.get()})
        r->UpdateTemplate();
    // The statements are written above, before these moves empty the three pointers.
    cells[0].push_back(std::move(hidden));
    cells[3].push_back(std::move(unknown));
    cells[1].push_back(std::move(shown));
    m->TakeCellContents(std::move(cells));
    LayerSession session;
    qx::editor::SetEditorSession(&session);
    const QImage image = Paint(*m, "matrix-layers.png");
    // The session is a local object; the global pointer must not outlast it.
    qx::editor::SetEditorSession(nullptr);
    const auto whiteAlong = [&](int x0, int x1, int y) {
        // Steps of 1000 units visit every pixel on the line, so a one-pixel outline cannot slip
        // through. From 25000 to 75000 the line crosses both upright sides of the hidden
        // rectangle, at 30000 and 70000, yet stays clear of cell 0's own outline.
        for (int x = x0; x <= x1; x += 1000)
            if (At(image, x, y) != qRgb(255, 255, 255))
                return false;
        return true;
    };
    EXPECT_TRUE(whiteAlong(25000, 75000, 150000));
    // A layer number without a record counts as shown, so its content is drawn.
    EXPECT_FALSE(whiteAlong(115000, 165000, 50000));
    EXPECT_FALSE(whiteAlong(115000, 165000, 150000));
}

TEST_F(MatrixPaint, LargeFramesAreFilledInTiles)
{
    CGraphMatrixComponent m;
    m.InitFromRectangle(0, 0, 1500000, 500000);
    m.RecomputeRegion(false);
    RecordingDevice dc;
    m.Painter().FillRotatedRect(dc, qx::ui::Brush{}, 0, 500000, 1500000, 500000, 0, false);
    // The width of 1500000 is split into tiles of at most 1000000: one full tile and a rest of
    // 500000.
    ASSERT_EQ(dc.boxes.size(), 2u);
    EXPECT_EQ(dc.boxes[0].Width(), 1000000);
    EXPECT_EQ(dc.boxes[1].Width(), 500000);
    dc.boxes.clear();
    // Drawn as a drag image, the matrix must make no region fill at all; the boxes are cleared
    // first so that only this drawing counts.
    m.Painter().SetDrawnAsDragImage(true);
    m.Draw(dc);
    EXPECT_TRUE(dc.boxes.empty());
}

}  // namespace
