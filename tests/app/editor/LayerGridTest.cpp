/*
 * Drives the layer name dialog and the layer grid through their real controls and checks what a
 * caller gets back. The modal dialog test queues an answer in ModalHost before DoModal; its
 * callback then fills in and clicks the shown dialog from inside the modal loop. The grid tests
 * share a fixture with eight filled rows and an end-edit handler that collects notices. An edit
 * ends in such a notice and leaves the cell alone, so the receiver has to write the new text
 * itself. The drawing checks grab the grid and count pixels in single cells.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "app/editor/CLayerListCtrl.h"
#include "app/editor/CNewLayerDlg.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

TEST(NewLayerDlg, RefusesEmptyLongAndColonNamesAndStaysOpen)
{
    struct Case {
        std::string name;
        std::string message;  // empty: accepted
    };
    // The limit counts UTF-8 bytes, not characters: 29 pass and 30 are refused. So 28 letters and
    // one two-byte umlaut are too long with 29 characters, while 21 letters and four umlauts make
    // 21 + 8 = 29 bytes and pass. A single blank counts as a name and is not trimmed away.
    const Case cases[] = {
        {std::string(29, 'n'), ""},
        {std::string(21, 'n') + "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", ""},  // 29 bytes, 25 characters
        {" ", ""},
        {std::string(30, 'n'), "Der eingegebene Name ist zu lang!"},
        {std::string(28, 'n') + "\xC3\xA4", "Der eingegebene Name ist zu lang!"},  // 30 bytes
        {"Ebene:2", "Der Name darf keinen Doppelpunkt enthalten!"},
        {"", "Bitte geben Sie mindestens ein Zeichen ein!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNewLayerDlg dialog;
        // Clears the log and leftover answers of the case before, so the last log entry read below
        // belongs to this one.
        ModalHost::Reset();
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(shown.windowTitle().toStdString(), "Layer hinzufügen");
                                          auto* edit = qx::test::FindControl<CGraphEditCtrl>(&shown, CNewLayerDlg::IDC_NAME);
                                          ASSERT_NE(edit, nullptr);
                                          edit->SetTextUtf8(c.name, false);
                                          // A refused name opens a message box from inside the
                                          // click on OK. Its answer must therefore be queued here,
                                          // before the click; an accepted name must not queue one,
                                          // since nothing would use it up.
                                          if (!c.message.empty())
                                              ModalHost::Expect(qx::ui::IDOK);
                                          qx::test::FindControl<QAbstractButton>(&shown, CNewLayerDlg::IDC_OK)->click();
                                          if (!c.message.empty()) {
                                              // A refusal leaves the dialog open with the modal
                                              // loop still running. The click on Cancel is what
                                              // lets DoModal return, and it explains the IDCANCEL
                                              // expected further down.
                                              EXPECT_TRUE(shown.isVisible());
                                              qx::test::FindControl<QAbstractButton>(&shown, CNewLayerDlg::IDC_CANCEL)->click();
                                          }
                                      }});
        const int result = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(result, qx::ui::IDOK);
            EXPECT_EQ(dialog.m_strName, c.name);
        } else {
            EXPECT_EQ(result, qx::ui::IDCANCEL);
            ASSERT_FALSE(ModalHost::Log().empty());
            EXPECT_EQ(ModalHost::Log().back().text, c.message);
        }
    }
}

TEST(NewLayerDlg, RenamingShowsTheCallersCaptionAndTheOldName)
{
    CNewLayerDlg dialog;
    // Caption and name are set before the dialog is shown and are expected in its title and edit
    // field afterwards.
    dialog.m_strCaption = u"Layer umbenennen";
    dialog.m_strName = "Beschriftung";
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Layer umbenennen");
    auto* edit = qx::test::FindControl<CGraphEditCtrl>(&dialog, CNewLayerDlg::IDC_NAME);
    ASSERT_NE(edit, nullptr);
    std::string shown;
    edit->GetTextUtf8(shown, false);
    EXPECT_EQ(shown, "Beschriftung");
    qx::test::SaveGrab(dialog, "editor-new-layer-dialog");
    EXPECT_EQ("", qx::test::ClippedTexts(dialog));
}

class LayerGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalHost::Reset();
        // 120 pixels are too low for eight rows, which gives the vertical scroll bar a range. The
        // test that ends an edit by scrolling depends on it.
        grid.resize(360, 120);
        for (const char16_t* title : {u"Name", u"Sichtbar", u"Index"}) {
            qx::appui::LvColumnW column;
            column.mask = qx::appui::LVCF_TEXT | qx::appui::LVCF_WIDTH;
            column.text = title;
            column.cx = 110;
            grid.InsertColumn(grid.columnCount(), column);
        }
        // Row i is named after i + 1, has the layer id 100 + i, is checked when i is even and
        // shows i + 1 as its index. Row 3, for example, is "Layer 4" with id 103, unchecked, index
        // 4. The tests below rely on these values.
        for (int i = 0; i < 8; ++i) {
            qx::appui::LvItemW row;
            row.mask = qx::appui::LVIF_TEXT | qx::appui::LVIF_PARAM;
            row.iItem = i;
            row.text = u"Layer " + std::u16string(1, char16_t(u'1' + i));
            row.lParam = 100 + i;
            ASSERT_EQ(grid.InsertRow(row), i);
            grid.SetCellValue(i, 1, i % 2 == 0 ? 1 : 0, qx::ui::CLR_INVALID);
            grid.SetCellText(i, 2, std::to_string(i + 1));
            grid.SetCellEditable(i, 2, 0x101);  // the low byte counts
        }
        // Copies the notice, so a test can look at it after the edit is over.
        grid.SetEndEditHandler([this](const CLayerListCtrl::EndEditInfo& info) { notices.push_back(info); });
    }

    // The id comes back in the notices, where the test compares it.
    CLayerListCtrl grid{nullptr, 15050};
    std::vector<CLayerListCtrl::EndEditInfo> notices;
};

TEST_F(LayerGrid, CellRecordsAndRowsWithoutThem)
{
    EXPECT_EQ(grid.GetLayerId(3), 103);
    EXPECT_TRUE(grid.SetLayerId(3, 7));
    EXPECT_EQ(grid.GetLayerId(3), 7);
    EXPECT_EQ(grid.GetCellCheck(0, 1), 1);
    EXPECT_EQ(grid.GetCellCheck(1, 1), 0);
    // The name column has no check: -1 tells that apart from 0, which means unchecked.
    EXPECT_EQ(grid.GetCellCheck(0, 0), -1);
    EXPECT_EQ(grid.IsCellEditable(0, 2), 1);
    EXPECT_TRUE(grid.SetCellBackColor(0, 2, 0x00FF00));
    EXPECT_EQ(grid.GetCellBackColor(0, 2), 0x00FF00u);
    EXPECT_EQ(grid.GetColumnCount(), 3);

    qx::appui::LvItemW negative;
    negative.iItem = -1;
    // A negative row is refused with -1 and adds nothing, as the unchanged row count shows.
    EXPECT_EQ(grid.InsertRow(negative), -1);
    EXPECT_EQ(grid.rowCount(), 8);
    // A row of the base's own insertion has no records: every operation refuses.
    qx::appui::LvItemW plain;
    plain.mask = qx::appui::LVIF_TEXT;
    plain.iItem = 8;
    plain.text = u"ohne";
    ASSERT_EQ(grid.InsertItem(plain), 8);
    // Without records the getters fall back to fixed values: id 0, check -1, colour 0, not
    // editable. An id of 0 therefore does not tell whether the row has a record.
    EXPECT_EQ(grid.GetLayerId(8), 0);
    EXPECT_FALSE(grid.SetLayerId(8, 1));
    EXPECT_EQ(grid.GetCellCheck(8, 1), -1);
    EXPECT_FALSE(grid.SetCellValue(8, 1, 1, 0));
    EXPECT_FALSE(grid.SetCellBackColor(8, 1, 0));
    EXPECT_EQ(grid.GetCellBackColor(8, 1), 0u);
    EXPECT_EQ(grid.IsCellEditable(8, 2), 0);
    EXPECT_FALSE(grid.BeginEdit(8, 2));
    EXPECT_FALSE(grid.BeginEdit(0, 1));  // not editable
    grid.DeleteAllRows();
    EXPECT_EQ(grid.rowCount(), 0);
    // The same fallback holds for a row that no longer exists, so asking after the deletion is
    // allowed.
    EXPECT_EQ(grid.GetLayerId(0), 0);
}

TEST_F(LayerGrid, TheInPlaceEditorNotifiesOnlyAChangedText)
{
    grid.show();
    QApplication::processEvents();
    // Sends the key straight to the cell editor and returns once it is handled. sendEvent does not
    // take over the event, so it can live on the stack.
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(grid.GetEditor(), &event);
    };
    // Return without a change: closed, nothing sent.
    ASSERT_TRUE(grid.BeginEdit(0, 2));
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.GetEditor()->text().toStdString(), "1");
    press(Qt::Key_Return);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_TRUE(notices.empty());
    // Escape drops a typed text.
    ASSERT_TRUE(grid.BeginEdit(1, 2));
    grid.GetEditor()->setText("55");
    press(Qt::Key_Escape);
    EXPECT_TRUE(notices.empty());
    // Only digits go in.
    ASSERT_TRUE(grid.BeginEdit(2, 2));
    // Typed key by key because the digit filter works on input: "4x2" loses the x and leaves "42".
    // QLineEdit's setText, as used above, would get round a validator.
    QTest::keyClicks(grid.GetEditor(), "4x2");
    EXPECT_EQ(grid.GetEditor()->text().toStdString(), "42");
    // Scrolling keeps what was typed: the notice carries row, column and text.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    // Scrolling closes the editor as Return does and sends the typed text, where Escape would drop
    // it. One notice in the list also confirms that the two edits before sent nothing.
    EXPECT_FALSE(grid.IsEditing());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, CLayerListCtrl::kEndLabelEdit);
    EXPECT_EQ(notices[0].id, 15050);
    EXPECT_EQ(notices[0].window, &grid);
    EXPECT_EQ(notices[0].mask, CLayerListCtrl::kMaskText);
    EXPECT_EQ(notices[0].row, 2);
    EXPECT_EQ(notices[0].column, 2);
    EXPECT_EQ(notices[0].text, "42");
    EXPECT_EQ(notices[0].length, 2);
    // The cell keeps its text: the dialog decides.
    EXPECT_EQ(grid.GetItemText(2, 2).toStdString(), "3");
}

TEST_F(LayerGrid, ChecksAndTheSelectedRowAsDrawn)
{
    grid.show();
    grid.selectRow(0);
    grid.setFocus();
    // Focus and painting are settled by events, so they must be processed before the grab.
    QApplication::processEvents();
    QImage focused = qx::test::SaveGrab(grid, "editor-layer-grid");
    // Cell rectangles are relative to the grid's viewport, but the grab includes header and frame;
    // the offset turns one into the other.
    const QPoint offset = grid.viewport()->geometry().topLeft();
    QRect checked, empty, name;
    ASSERT_TRUE(grid.GetCellRect(0, 1, CLayerListCtrl::kBounds, checked));
    ASSERT_TRUE(grid.GetCellRect(1, 1, CLayerListCtrl::kBounds, empty));
    ASSERT_TRUE(grid.GetCellRect(0, 0, CLayerListCtrl::kBounds, name));
    const qx::test::Rgb black{0, 0, 0};
    // Row 0 is checked and must show the black strokes of the tick. Row 1 is unchecked, and its
    // box may hold no pure black at all, so the frame of the box has to be drawn in another
    // colour.
    EXPECT_GE(qx::test::CountPixels(focused, checked.translated(offset), black), 7);
    EXPECT_EQ(qx::test::CountPixels(focused, empty.translated(offset), black), 0);
    const QColor highlight = grid.palette().color(QPalette::Highlight);
    const qx::test::Rgb highlighted{highlight.red(), highlight.green(), highlight.blue()};
    // Two pixels in from the corner, to read the cell's background and not its border or text.
    const QPoint inName = name.translated(offset).topLeft() + QPoint(2, 2);
    EXPECT_EQ(qx::test::PixelAt(focused, inName.x(), inName.y()), highlighted);
    // Without the focus column 0 keeps its own colours.
    grid.clearFocus();
    // A second window takes the focus, so the grid is drawn as it looks while the user works
    // elsewhere. The row stays selected; just the focus differs between the two pictures.
    QWidget other;
    other.show();
    other.setFocus();
    QApplication::processEvents();
    QImage unfocused = qx::test::SaveGrab(grid, "editor-layer-grid-unfocused");
    EXPECT_NE(qx::test::PixelAt(unfocused, inName.x(), inName.y()), highlighted);
}

}  // namespace
