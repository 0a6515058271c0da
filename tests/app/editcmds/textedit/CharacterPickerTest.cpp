// The character table and the picker on fonts made in the test.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/CTextBufferSurface.h"
#include "app/editcmds/textedit/CGraphCharTable.h"
#include "app/editcmds/textedit/CGraphInsertCharacterDlg.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/persist/Utf.h"
#include "uikit/ModalHost.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// A font of `count` glyphs from code 33 on; the codes in zeroWidth have no advance.
std::unique_ptr<CCFont> MakeFont(int count, std::vector<int> zeroWidth = {})
{
    // The font holds consecutive codes, so entry i has code 33 + i unless a glyph without advance
    // precedes it in the table.
    auto font = std::make_unique<CCFont>();
    font->SetMetrics(1000, 800, 600);
    for (int i = 0; i < count; ++i) {
        const int code = 33 + i;
        const bool zero = std::find(zeroWidth.begin(), zeroWidth.end(), code) != zeroWidth.end();
        // A glyph without advance still gets its outline; the missing width is the only thing that
        // sets it apart.
        font->SetElement(code, qx::test::TickGlyph(code), zero ? 0 : 600);
    }
    font->SetLoaded(true);
    return font;
}

QString KeyLabel(const CGraphInsertCharacterDlg& picker)
{
    return qx::test::FindControl<QLabel>(&picker, CGraphInsertCharacterDlg::IDC_KEY_LABEL)->text();
}

// Presses the mouse on the table's cell of that index (a press sends the parent the point).
void PressCell(CGraphInsertCharacterDlg& picker, int index)
{
    // The index counts cells on the current page; at() throws if the page has fewer.
    const auto& cell = picker.GetTable().GetCells().at(static_cast<std::size_t>(index));
    const QPoint point = cell.rect.center();
    ASSERT_TRUE(picker.GetTable().HitTest(point.x(), point.y()));
    // Cell rectangles are relative to the table, but the picker expects a point in its own
    // coordinates, so the table's position is added.
    picker.OnTableMouse(0, point + picker.GetTable().GetPosition());
}

}  // namespace

TEST(CharacterTable, PagesOf240Entries)
{
    struct Case {
        int entries;
        int pages;
        int cellsOnLastPage;
    };
    // 500 entries fill 240 + 240 + 20, 240 fill exactly one page, and 241 push a single cell onto
    // a second. An empty font has no pages.
    for (const Case c : {Case{500, 3, 20}, Case{240, 1, 240}, Case{241, 2, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.entries);
        auto font = MakeFont(c.entries);
        CGraphCharTable table;
        table.SetFont(font.get());
        table.Reset();
        EXPECT_EQ(table.GetPageCount(), c.pages);
        if (c.pages > 0) {
            EXPECT_EQ(table.GoToPage(c.pages), c.pages);
            EXPECT_EQ(table.GetCells().size(), static_cast<std::size_t>(c.cellsOnLastPage));
        }
        // Going past the end stops at the last page. With no pages at all the answer is still 1,
        // not 0.
        EXPECT_EQ(table.GoToPage(c.pages + 1), std::max(1, c.pages));
    }
}

TEST(CharacterTable, ZeroAdvanceTakesNoCell)
{
    // Codes 33 to 42 with 35 lacking an advance: nine cells remain.
    auto font = MakeFont(10, {35});
    CGraphCharTable table;
    table.SetFont(font.get());
    table.Reset();
    ASSERT_EQ(table.GetCells().size(), 9u);
    EXPECT_EQ(table.GetCells()[1].code, 34);
    EXPECT_EQ(table.GetCells()[2].code, 36);
    // Code 36 moves up into the third column, so the skipped glyph leaves no gap in the grid.
    EXPECT_EQ(table.GetCells()[2].rect.left(), 2 * CGraphCharTable::kCellWidth);
    // The magnifier follows a new cell only.
    EXPECT_TRUE(table.HitTest(45, 10));
    // The point (45, 10) falls in the third cell, whose code is 36 because 35 was skipped.
    EXPECT_EQ(table.GetCode(), 36);
    EXPECT_FALSE(table.GetZoomRect().isEmpty());
    // This point lies beyond the nine filled cells, so there is nothing to hit.
    EXPECT_FALSE(table.HitTest(300, 200));
}

TEST(CharacterPicker, PagingKeyLabelAndInsert)
{
    qx::ui::ModalHost::Reset();
    auto font = MakeFont(500);
    CGraphInsertCharacterDlg picker;
    // Answers to one name only, so a wrong name would give no font and no pages.
    picker.SetFontLookup([&](const std::string& name) { return name == "TICK" ? font.get() : nullptr; });
    picker.SetFontNames({"TICK"});
    // No font is named for the text. The three pages found below show that the picker then uses
    // the listed font.
    picker.SelectTextFont("");
    picker.show();
    picker.Refresh();
    EXPECT_EQ(picker.GetPageCount(), 3);
    QScrollBar* bar = picker.GetPageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(qx::test::FindControl<QLabel>(&picker, CGraphInsertCharacterDlg::IDC_PAGE_LABEL)->text(),
              "Seite 1 von 3");

    picker.OnHScroll(7, 0);  // rightmost
    EXPECT_EQ(picker.GetPage(), 3);
    // The picker and its table each hold a page number, and a scroll must move both.
    EXPECT_EQ(picker.GetTable().GetPage(), 3);
    EXPECT_EQ(picker.GetTable().GetCells().size(), 20u);
    EXPECT_EQ(qx::test::FindControl<QLabel>(&picker, CGraphInsertCharacterDlg::IDC_PAGE_LABEL)->text(),
              "Seite 3 von 3");
    // The whole grid is drawn although only 20 entries exist: a line at the last row.
    const QImage page = picker.GetTable().GetPageImage();
    // A dark pixel at x = 19 is a grid line, while x = 25 in the same row lies inside an empty
    // cell and stays white.
    EXPECT_NE(qx::test::PixelAt(page, 19, 240), (qx::test::Rgb{255, 255, 255}));
    EXPECT_EQ(qx::test::PixelAt(page, 25, 240), (qx::test::Rgb{255, 255, 255}));
    // Code 6 is the counterpart of 7 and returns from page 3 to the first.
    picker.OnHScroll(6, 0);
    EXPECT_EQ(picker.GetPage(), 1);

    // Code 65 ('A', entry 32 of page 1) shows its Alt combination; the button inserts.
    PressCell(picker, 65 - 33);
    // The code is padded to four digits, and the trailing blanks are part of the label's text.
    EXPECT_EQ(KeyLabel(picker), "Alt+0065     ");
    EXPECT_TRUE(qx::test::FindControl(&picker, CGraphInsertCharacterDlg::IDC_INSERT)->isEnabled());

    qx::components::CTextBufferSurface surface;
    CGraphTextEditCtrl ctrl(surface);
    std::vector<std::unique_ptr<CDynamicFieldRef>> list;
    // One run with the constant text "xyz", so that inserting in its middle has to split it.
    auto run = std::make_unique<CDynamicFieldRef>();
    run->SetField(CPrompt::MakeConstant("xyz"));
    list.push_back(std::move(run));
    ctrl.SetElements(list);
    ctrl.Rebuild();
    // Makes the font known to the edit control under the name the picker will put on the inserted
    // character.
    ctrl.AddDatabaseFont("TICK");
    picker.SetEditControl(&ctrl);
    // Selects the y, which the insertion replaces: "xyz" becomes "xAz".
    surface.SetSel(1, 2);
    picker.InsertSelectedCharacter();
    EXPECT_EQ(surface.GetText(), u"xAz");
    // The surface holds the visible text and the element list its structure; after an edit both
    // must give the same string.
    EXPECT_EQ(ctrl.GetElementList().Compose(), surface.GetText());
    // The single run is now x, A and z. Only the middle one takes the picker's font, marked as not
    // being a system font.
    ASSERT_EQ(ctrl.GetElements().size(), 3u);
    EXPECT_EQ(ctrl.GetElements()[1]->m_strFontName, "TICK");
    EXPECT_EQ(ctrl.GetElements()[1]->m_bSystemFont, 0);
    picker.hide();
}

TEST(CharacterPicker, OnePageHidesTheBarAndGrab)
{
    qx::ui::ModalHost::Reset();
    // Exactly one full page, the largest font that needs no scroll bar.
    auto font = MakeFont(240);
    CGraphInsertCharacterDlg picker;
    picker.SetFontLookup([&](const std::string&) { return font.get(); });
    picker.SetFontNames({"TICK", "OTHER"});
    picker.SelectTextFont("TICK");
    picker.show();
    picker.Refresh();
    EXPECT_EQ(picker.GetPageCount(), 1);
    EXPECT_FALSE(picker.GetPageBar()->isVisible());
    // A press outside every cell leaves the label.
    picker.OnTableMouse(0, QPoint(5, 5));
    // No character has been chosen, so the label is still empty and the insert button stays
    // disabled.
    EXPECT_EQ(KeyLabel(picker), "");
    EXPECT_FALSE(qx::test::FindControl(&picker, CGraphInsertCharacterDlg::IDC_INSERT)->isEnabled());
    qx::test::ProcessEvents(20);
    const QImage grab = qx::test::SaveGrab(picker, "insert_character_picker");
    const QPoint table = picker.GetTable().geometry().topLeft();
    // The grab covers the whole picker, so the table's corner is added to reach a grid line inside
    // it.
    EXPECT_NE(qx::test::PixelAt(grab, table.x() + 19, table.y() + 12), (qx::test::Rgb{255, 255, 255}));
    EXPECT_EQ(qx::test::ClippedTexts(picker), "");
    picker.hide();
}

TEST(CharacterPicker, DoubleClickInTheLastColumnAndRowInserts)
{
    qx::ui::ModalHost::Reset();
    auto font = MakeFont(240);
    CGraphInsertCharacterDlg picker;
    picker.SetFontLookup([&](const std::string&) { return font.get(); });
    picker.SetFontNames({"TICK"});
    picker.SelectTextFont("");
    picker.Refresh();
    qx::components::CTextBufferSurface surface;
    CGraphTextEditCtrl ctrl(surface);
    ctrl.Rebuild();
    picker.SetEditControl(&ctrl);
    // Index 23 is the end of the first row and 239 the last cell of the page, the places where an
    // edge error in the hit test would show.
    for (int index : {CGraphCharTable::kColumns - 1, CGraphCharTable::kPageEntries - 1}) {
        const auto& cell = picker.GetTable().GetCells().at(static_cast<std::size_t>(index));
        ASSERT_TRUE(picker.GetTable().HitTest(cell.rect.center().x(), cell.rect.center().y()));
        // Code 2 is the double click: it inserts at once, without the insert button.
        picker.OnTableMouse(2, cell.rect.center() + picker.GetTable().GetPosition());
    }
    // The codes are 33 + 23 = 56 and 33 + 239 = 272. The second does not fit in one byte, so the
    // code must be kept whole on its way into the text.
    EXPECT_EQ(surface.GetText(), (std::u16string{char16_t(33 + 23), char16_t(33 + 239)}));
    EXPECT_EQ(ctrl.GetElementList().Compose(), surface.GetText());
}
