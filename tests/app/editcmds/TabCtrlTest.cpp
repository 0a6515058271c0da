/*
 * Checks how the tab control paints its tabs and the strip beside them. One test calls DrawItem
 * directly with a recording device context and compares the text calls; the other shows the
 * control, grabs its image and counts pixels. Both fill the control through Tabs, so the valid
 * indices are 0 to 2.
 */
#include <gtest/gtest.h>

#include "app/editcmds/CGraphTabCtrl.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

// Notes the text calls with their rectangle and format.
class FormatRecorder final : public RecordingDeviceContext {
public:
    int DrawText(std::string_view text, qx::ui::Rect& r, unsigned format) override
    {
        // Noted before the base class gets r by reference, so the entry holds the rectangle as
        // DrawItem passed it.
        texts.push_back(std::string(text) + "@" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom) + " fmt=" + std::to_string(format));
        return RecordingDeviceContext::DrawText(text, r, format);
    }
    std::vector<std::string> texts;
};

CGraphTabCtrl& Tabs(CGraphTabCtrl& tabs)
{
    for (const char* text : {"Zellen", "Rahmen", "Gruppen"})
        tabs.addTab(text);
    return tabs;
}

TEST(TabCtrlTest, TheSelectedTabIsCentredInItsWholeRectangleTheOthersSitAtTheBottom)
{
    CGraphTabCtrl tabs;
    Tabs(tabs);
    struct Row {
        int index;
        bool selected;
        std::vector<std::string> calls;
    } rows[] = {
        // single line (32), centred (1), and vertically centred (4) or at the bottom (8)
        {0, true, {"Zellen@10,20,60,40 fmt=37"}},
        {1, false, {"Rahmen@10,22,60,40 fmt=41"}},
        {-1, true, {}},
        {3, false, {}},  // past the last tab: nothing to read
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        FormatRecorder dc;
        tabs.DrawItem(dc, row.index, qx::ui::Rect{10, 20, 60, 40}, row.selected);
        EXPECT_EQ(dc.texts, row.calls);
        // An index without a tab must leave no call of any kind, not just no text.
        if (row.calls.empty())
            EXPECT_TRUE(dc.calls.empty());
        else
            EXPECT_EQ(dc.GetBkMode(), qx::ui::OPAQUE);  // the context's state is given back
    }
}

TEST(TabCtrlTest, TheStripRightOfTheLastTabIsTheFillColour)
{
    CGraphTabCtrl tabs;
    Tabs(tabs);
    tabs.resize(400, 24);
    tabs.show();
    ProcessEvents();
    const QImage image = SaveGrab(tabs, "tab_strip");
    const QRect last = tabs.tabRect(tabs.count() - 1);
    // Keeps the strip at least 8 pixels wide, so the count below cannot pass on an empty
    // rectangle.
    ASSERT_LT(last.right() + 10, image.width());
    // With last.right() at 100 and an image 400 wide, this covers columns 102 to 398.
    const QRect beyond(last.right() + 2, 0, image.width() - last.right() - 3, image.height());
    EXPECT_EQ(CountPixels(image, beyond, Rgb{234, 234, 234}), beyond.width() * beyond.height());
    tabs.hide();
}

}  // namespace
}  // namespace qx::test
