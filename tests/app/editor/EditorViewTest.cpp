// What the layout shows beside the components: the cursors of the tools, the marking
// order drawn over the layout, a code's outline after a change inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "platform/diagram/EditSwitches.h"
#include "uikit/Cursors.h"
#include "tests/app/editor/ToolFixture.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::ui::ModalHost;
namespace view = qx::diagram::view;

namespace {

// The tool panel that also gives the layout's text, as the editor panel would.
class TextPanel : public qx::test::ToolPanel {
public:
    // Replaces whatever out held with the text the test set last, so a test can change the
    // selection between two paints by assigning text. The counter is mutable because the interface
    // method is const.
    void GetSelectionText(std::string& out) const override
    {
        ++textRequests;
        out = text;
    }
    std::string text;
    mutable int textRequests = 0;
};

class EditorView : public qx::test::ToolTest {
protected:
    // Pure jump-blue pixels inside the logical rectangle.
    int JumpPixels(const QImage& image, const IntRect& r) const
    {
        // A larger logical y lands further up on the device, so left and bottom give the upper
        // left device corner and right and top the lower right one. With the two y values swapped
        // the loop below would have nothing to run over and would return 0.
        const QPoint a = viewport->LPtoDP(IntPoint{r.left, r.bottom});
        const QPoint b = viewport->LPtoDP(IntPoint{r.right, r.top});
        int count = 0;
        // Both ends are inclusive and cut to the image, so a rectangle reaching past the edge
        // stays within what pixel() accepts, and one lying wholly outside counts 0. The mask drops
        // the alpha byte, which is 0xFF in an RGB32 image. QRgb keeps blue in its low byte, where
        // a COLORREF keeps red.
        for (int y = std::max(0, a.y()); y <= std::min(image.height() - 1, b.y()); ++y)
            for (int x = std::max(0, a.x()); x <= std::min(image.width() - 1, b.x()); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == 0x0000FF;  // COLORREF 0xFF0000
        return count;
    }
    QImage Paint() const
    {
        QImage image(600, 400, QImage::Format_RGB32);
        viewport->PaintAll(image);
        return image;
    }
    // Two squares of 10 mm, 30 mm apart: the gap between them holds only the jump.
    static constexpr const char* kTwoSquares = "Rect(0,0:10.000:10.000:0,0)\nRect(40,0:10.000:10.000:0,0)\n";
    // Taking 10000 units to the millimetre, this is 20 mm wide and so fits into the 30 mm gap with
    // room on both sides. That margin keeps the outlines of the squares out of the count.
    const IntRect kGap{150000, -50000, 350000, 150000};
};

// ---- cursors ---------------------------------------------------------------------------

TEST_F(EditorView, EachToolShowsItsCursor)
{
    // The commands go to one controller one after the other, so a row also tests leaving the tool
    // of the row before it. The last two rows depend on that order and must stay together.
    const std::pair<int, int> commands[] = {
        {CGraphController::kIdZoomTool, view::kCursorZoom},
        {CGraphController::kIdLogoTool, CGraphController::kCursorLogoTool},
        {CGraphController::kIdMeasureTool, CGraphController::kCursorMeasureTool},
        {CGraphController::kIdTextTool, qx::ui::kCursorCross},
        {CGraphController::kIdRectangleTool, qx::ui::kCursorCross},
        {CGraphController::kIdEllipseTool, qx::ui::kCursorCross},
        {CGraphController::kIdBarcodeTool, qx::ui::kCursorCross},
        {CGraphController::kIdIdMatrixTool, qx::ui::kCursorCross},
        {CGraphController::kIdMatrixTool, qx::ui::kCursorCross},
        {CGraphController::kIdPolylineTool, qx::ui::kCursorCross},
        {CGraphController::kIdSelectTool, qx::ui::kCursorArrow},
        // A tool chosen while measuring ends the measurement and shows its own cursor.
        {CGraphController::kIdMeasureTool, CGraphController::kCursorMeasureTool},
        {CGraphController::kIdLogoTool, CGraphController::kCursorLogoTool},
    };
    for (auto [command, cursor] : commands) {
        controller->OnCommand(command);
        EXPECT_EQ(controller->GetCursor(), cursor) << command;
    }
}

TEST_F(EditorView, ZoomingAndALogoClickWithoutALogoLoadTheirCursors)
{
    // A zoom rectangle, large or too small, leaves the zoom tool's own picture.
    for (IntPoint to : {IntPoint{200000, 100000}, IntPoint{1000, 1000}}) {
        // The command is sent again for the second rectangle because the first drag leaves the
        // controller in the zoom-ready state with the other cursor. The tool starts with
        // kCursorZoom and shows kCursorZoomTool after the drag, whether the rectangle was 200000
        // by 100000 or just 1000 by 1000.
        controller->OnCommand(CGraphController::kIdZoomTool);
        EXPECT_EQ(controller->GetCursor(), view::kCursorZoom);
        Drag({0, 0}, to);
        EXPECT_EQ(controller->State(), view::kStateZoomReady);
        EXPECT_EQ(controller->GetCursor(), CGraphController::kCursorZoomTool);
    }
    // No logo in the database: the message, then the selection tool with the arrow.
    controller->OnCommand(CGraphController::kIdLogoTool);
    // The answer must be queued before the mouse events, because the message opens while they are
    // handled and takes its answer from ModalHost.
    ModalHost::Expect(1);
    controller->OnLButtonDown({}, Device(0, 0));
    controller->OnLButtonUp({}, Device(0, 0));
    EXPECT_EQ(controller->State(), view::kStateSelect);
    EXPECT_EQ(controller->GetCursor(), qx::ui::kCursorArrow);
}

TEST_F(EditorView, TheWindowShowsTheEditorsCursorPictures)
{
    // The window gets the fixture's own viewport and controller. Commands below go straight to the
    // controller, and the test reads the cursor from the window's inner viewport widget, so the
    // whole way from tool to widget is covered.
    CGraphWnd wnd(*viewport, *controller);
    wnd.resize(600, 400);
    wnd.show();
    struct Case {
        int command;
        QPoint hotSpot;
    };
    const Case cases[] = {{CGraphController::kIdZoomTool, {11, 11}},
                          {CGraphController::kIdLogoTool, {10, 10}},
                          {CGraphController::kIdMeasureTool, {10, 10}}};
    // The three pictures side by side, four times enlarged, on a mid grey, for a look.
    QImage sheet(3 * 160, 160, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    int column = 0;
    for (const Case& c : cases) {
        controller->OnCommand(c.command);
        const QCursor shown = wnd.viewport()->cursor();
        {
            // The block ends the painter before the next round opens one on the same image, since
            // a paint device takes one active painter at a time. A 32 pixel picture drawn 128 wide
            // sits in a 160 wide tile with a margin of 16, so the third one starts at x = 2 * 160
            // + 16 = 336.
            QPainter painter(&sheet);
            painter.drawPixmap(QRect(column++ * 160 + 16, 16, 128, 128), shown.pixmap());
        }
        EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << c.command;
        EXPECT_EQ(shown.hotSpot(), c.hotSpot) << c.command;
        const QImage picture = shown.pixmap().toImage();
        // Fatal on purpose: the loops below read 32 by 32 pixels, and a smaller picture would be
        // read outside its bounds.
        ASSERT_EQ(picture.size(), QSize(32, 32)) << c.command;
        // Black strokes with a white edge on a transparent ground, hot spot inside.
        int black = 0, white = 0, clear = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // A comparison adds 0 or 1 to its counter. Half transparent pixels and greys fall
                // into none of the three, so the counters need not add up to 1024.
                const QRgb p = picture.pixel(x, y);
                clear += qAlpha(p) == 0;
                black += qAlpha(p) == 255 && (p & 0xFFFFFF) == 0;
                white += qAlpha(p) == 255 && (p & 0xFFFFFF) == 0xFFFFFF;
            }
        EXPECT_GT(black, 20) << c.command;
        EXPECT_GT(white, black) << c.command;
        // 512 is half of the 32 by 32 = 1024 pixels: more than half of the picture must let the
        // layout show through.
        EXPECT_GT(clear, 512) << c.command;
    }
    controller->OnCommand(CGraphController::kIdSelectTool);
    EXPECT_EQ(wnd.viewport()->cursor().shape(), Qt::ArrowCursor);
    // SaveGrab takes a widget, so the sheet is put into a label of exactly its size.
    QLabel pictures;
    pictures.setPixmap(QPixmap::fromImage(sheet));
    pictures.resize(sheet.size());
    qx::test::SaveGrab(pictures, "editor-cursors");
}

// ---- the marking order over the layout ----------------------------------------------------

TEST_F(EditorView, TheMarkingOrderIsDrawnOverTheLayoutOnlyWhileShown)
{
    TextPanel text;
    text.text = kTwoSquares;
    // The model keeps both squares through all the cases; just the panel, its text and the switch
    // vary. Blue pixels in the gap therefore come from the overlay and not from a changed layout.
    ASSERT_TRUE(model->LoadFromText(kTwoSquares, false));
    struct Case {
        const char* what;
        bool numbers;
        IEditorWindows* panel;
        std::string text;
        bool jumps;
    };
    // The second row has everything a jump needs: numbers on, a panel, a text that reads and two
    // objects to travel between. The other rows take away one of these and must paint no jump; a
    // null panel is a legal setting here.
    const Case cases[] = {
        {"numbers off", false, &text, kTwoSquares, false},
        {"numbers on", true, &text, kTwoSquares, true},
        {"no panel", true, nullptr, kTwoSquares, false},
        {"empty text", true, &text, "", false},
        {"text that does not read", true, &text, "Rect(0,0:", false},
        {"one square only", true, &text, "Rect(40,0:10.000:10.000:0,0)\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->SetPanel(c.panel);
        text.text = c.text;
        controller->Display().SetShowNumbers(c.numbers);
        const QImage image = Paint();
        EXPECT_EQ(JumpPixels(image, kGap) > 0, c.jumps);
    }
    controller->Display().SetShowNumbers(false);
}

TEST_F(EditorView, TheOverlayReadsItsTextOnlyWhenTheTextChanges)
{
    TextPanel text;
    text.text = kTwoSquares;
    // No components are loaded in this test. The overlay is built from the panel's text alone, so
    // the text is enough to trigger a build.
    controller->SetPanel(&text);
    controller->Display().SetShowNumbers(true);
    Paint();
    Paint();
    // Two paints with the same text share one build. A second build here would mean that the text
    // is read again at every repaint.
    EXPECT_EQ(viewport->GetOverlayBuildCount(), 1);
    EXPECT_GE(text.textRequests, 2);  // asked at every paint: the selection may change
    // The selection's text (the second square alone) is a new text.
    text.text = "Rect(40,0:10.000:10.000:0,0)\n";
    // The paint inside this line triggers the second build, so the counter may be read only after
    // it. A single square has no jump, hence 0 blue pixels although the overlay was built anew.
    EXPECT_EQ(JumpPixels(Paint(), kGap), 0);
    EXPECT_EQ(viewport->GetOverlayBuildCount(), 2);
    controller->Display().SetShowNumbers(false);
}

TEST_F(EditorView, ScreenshotOfTheMarkingOrder)
{
    TextPanel text;
    // The third square lies beside and above the line between the first two, so the picture shows
    // two jumps in different directions.
    text.text = std::string(kTwoSquares) + "Rect(20,30:10.000:10.000:0,0)\n";
    ASSERT_TRUE(model->LoadFromText(text.text, false));
    controller->SetPanel(&text);
    CGraphWnd wnd(*viewport, *controller);
    wnd.resize(600, 400);
    wnd.show();
    viewport->SetOrigin({-100000, 500000});
    controller->Display().SetShowNumbers(true);
    wnd.UpdateFromView();
    const QImage image = qx::test::SaveGrab(wnd, "editor-marking-order");
    // The grab covers the whole window, while the layout is drawn in the inner viewport. Its
    // position is added to each pixel so that frame and rulers around it are not counted.
    const QPoint offset = wnd.viewport()->pos();
    int jumps = 0;
    for (int y = 0; y < wnd.viewport()->height(); ++y)
        for (int x = 0; x < wnd.viewport()->width(); ++x)
            jumps += (image.pixel(QPoint(x, y) + offset) & 0xFFFFFF) == 0x0000FF;
    // A low bound instead of an exact count, which would change with the zoom or the width of the
    // line.
    EXPECT_GT(jumps, 50);
    controller->Display().SetShowNumbers(false);
}

// ---- a code's outline ----------------------------------------------------------------------

TEST_F(EditorView, ACodeChangedInsideItsRectangleTakesTheOutlineOfItsSymbol)
{
    // The mode has to be set before the creation call, which is given a rectangle but not the kind
    // of code to make.
    controller->Tools().SetToolMode(CGraphController::kToolIdMatrix);
    ASSERT_TRUE(controller->Tools().CreateBarcodeComponent(IntRect{0, 0, 100000, 100000}));
    auto* code = dynamic_cast<CGraphBarcodeComponent*>(model->GetNodes().front().get());
    ASSERT_NE(code, nullptr);
    viewport->Render();
    // Kept by value as the reference for both later checks: the bounds must still equal it after
    // the new text and exceed it after the announcement.
    const IntRect small = code->GetBounds();
    // A longer content makes a larger symbol; the statement is rewritten, the outline not.
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(std::make_unique<CDynamicFieldRef>());
    // Fifty digits, enough to need a larger symbol than the content the tool created.
    content.back()->SetField(CPrompt::MakeConstant("12345678901234567890123456789012345678901234567890"));
    content.back()->m_fHeight = 1.0f;
    content.back()->m_strFontName = CDatabaseClient::GetDefaultFontName();
    ASSERT_TRUE(code->SetBarcodeText(content, true, false));
    // SetBarcodeText alone must leave the rectangle as it was. This makes sure that the growth
    // measured below comes from the announcement and not from setting the text.
    ASSERT_EQ(code->GetBounds(), small);
    // This is the step that brings the outline in line with the symbol. Code that changes a
    // component's content directly has to announce it, or the bounds stay those of the old symbol.
    model->AnnounceUpdate(qx::diagram::UpdateKind::Properties, {code});
    const IntRect large = code->GetBounds();
    EXPECT_GT(large.right - large.left, small.right - small.left);
    // The symbol stays square while it grows. The check after it takes a point 1000 units inside
    // the far corner, which lies in the grown part, and expects it to be marked for repainting.
    EXPECT_EQ(large.right - large.left, large.bottom - large.top);
    // The grown part is repainted.
    EXPECT_TRUE(viewport->GetDirtyRegion().contains(viewport->LPtoDP(IntPoint{large.right - 1000, large.bottom - 1000})));
}

}  // namespace
