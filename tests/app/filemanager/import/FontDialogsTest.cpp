// The TrueType import sheet and the font file preview over fonts of a fontconfig of their
// own: DejaVu Sans (regular, bold, oblique) and the two tiny character-map fonts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>
#include <set>

#include "app/editcmds/textedit/CGraphCharTable.h"
#include "app/filemanager/import/CPreviewFileDlg.h"
#include "app/filemanager/import/CTTFCharSetDlg.h"
#include "app/filemanager/import/SvgPreview.h"
#include "app/filemanager/import/CTTFImportSheet.h"
#include "app/filemanager/import/FontDialogParts.h"
#include "app/shell/CStaticFont.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/persist/PathHelpers.h"
#include "platform/fonts/FontLibrary.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/PrivateFontConfig.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using qx::filemanager::RangeList;
using qx::test::PrivateFontConfig;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// Looks a code range up by its exact name and gives its index in the range table, or -1 for an
// unknown name. The callers search a dialog's index list for the result; since -1 is never a table
// index, an unknown name ends up as "not listed" there.
int RangeIndex(std::string_view name)
{
    for (int i = 0; i < qx::kCodeRangeCount; ++i)
        if (name == qx::GetCodeRange(i)->name)
            return i;
    return -1;
}

// The lines of "_system.ccl" (CR LF ends them), or {"<none>"}.
std::vector<std::string> CodeTableLines()
{
    const std::string path = qx::GetDefaultCodeTablePath();
    if (!fs::exists(path))
        return {"<none>"};
    const std::string text = qx::test::ReadAll(path);
    std::vector<std::string> lines;
    // Each pass cuts one line and jumps behind its CR LF. With "0020\r\n0021\r\n" the first end is
    // 4, the next start 6, the second end 10, and the start 12 equals the size, so no empty line
    // is added at the end.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        // Text without a closing CR LF, a bare LF included, comes back marked, so that it cannot
        // pass for a proper code line in a comparison.
        if (end == std::string::npos) {
            lines.push_back("<unterminated " + text.substr(at) + ">");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Whether the image holds a pixel other than the first one's inside the rectangle, and none
// outside it that differs from the background there.
bool DrawsInside(const QImage& image, const QRect& area)
{
    // The reference colour is taken one pixel right of and below the area's corner. The area is in
    // the image's coordinates, so callers first map a control's rectangle to the window they
    // grabbed.
    const QColor background = image.pixelColor(area.topLeft() + QPoint(1, 1));
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence "<=" in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                return true;
    return false;
}

// Gives each test its own fonts, data folder and empty modal host. Member order matters: members
// are built from top to bottom and destroyed in reverse, so the library is made after the private
// font configuration and goes before it. The temporary folder is removed only after TearDown has
// taken the data root away from it.
class FontDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The modal host is shared by the whole process, and one test reads its log by position,
        // so counting has to start afresh here.
        ModalHost::Reset();
        // The data root is process-wide too. It points into this test's temporary folder before a
        // dialog is made, so code tables of different tests don't mix.
        qx::SetDataRoot(dir.file("data"));
    }
    void TearDown() override
    {
        ModalHost::Reset();
        qx::SetDataRoot({});
    }
    // A client without a database: fonts are built in the process-wide default one.
    qx::UiHooks hooks;
    // Takes the hooks in its constructor, so they are declared first and outlive it.
    CDatabaseClient client{hooks};
    // The sheet run once: fonts from this test's library, driven, then ended with OK.
    void RunSheet(const std::function<void(CTTFImportSheet&, CTTFImportDlg&)>& drive, int button = qx::ui::IDOK)
    {
        CTTFImportSheet sheet(client);
        // The page gets the library before DoModal, so that its lists are filled from the private
        // fonts and a test can compare them with exact names.
        sheet.GetFontPage().SetFontLibrary(&library);
        // The answer has to be queued before DoModal, which runs it: drive works on the open
        // sheet, then the button closes it. The lambda captures by reference, which holds because
        // DoModal returns before the sheet and drive go out of scope.
        ModalHost::Expect(ModalAnswer{button, {}, [&](QWidget&) { drive(sheet, sheet.GetFontPage()); }});
        EXPECT_EQ(sheet.DoModal(), button);
    }
    // Selects the family in the list and then calls the page's handler by hand, so the styles,
    // ranges and font belong to it when this returns. The name must be listed; a failed ASSERT
    // leaves only this helper, not the test that called it.
    static void ChooseFamily(CTTFImportDlg& page, const char* family)
    {
        auto* families = page.Item<CUniComboBox>(CTTFImportDlg::IDC_FAMILIES);
        const int index = families->FindText(family);
        ASSERT_GE(index, 0) << family;
        families->setCurrentIndex(index);
        page.OnFamilyChanged();
    }
    // Copies the item texts in list order, so a whole list can be compared at once. It serves the
    // plain combo boxes as well as the range list.
    static std::vector<std::string> Items(QComboBox& box)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box.count(); ++i)
            texts.push_back(box.itemText(i).toStdString());
        return texts;
    }

    // The oblique face is requested only if its file is installed. The other tests can then run
    // without it, and the one that expects the italic style skips itself.
    PrivateFontConfig fonts{PrivateFontConfig::HasObliqueFile()};
    qx::FontLibrary library;
    qx::test::TempDir dir;
};

// Works through one open sheet, and the steps build on each other: the family chosen first stays
// selected, and each range check starts from the ticks left by the one before.
TEST_F(FontDialogsTest, TheFontPageOffersStylesAndOnlyRangesWithGlyphs)
{
    // Without the oblique file the style list could not hold three entries. GTEST_SKIP returns at
    // once, before a sheet is opened or an answer queued.
    if (!PrivateFontConfig::HasObliqueFile())
        GTEST_SKIP() << "fonts-dejavu-extra is not installed";
    RunSheet([&](CTTFImportSheet& sheet, CTTFImportDlg& page) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Import TTF font");
        // An ASSERT inside this lambda ends only the lambda; the sheet is then still closed with
        // the button.
        ASSERT_EQ(sheet.GetTabs()->count(), 2);
        EXPECT_EQ(sheet.GetTabs()->tabText(0).toStdString(), "Auswahl der Schriftart");
        EXPECT_EQ(sheet.GetTabs()->tabText(1).toStdString(), "Zeichenvorrat");
        auto* families = page.Item<CUniComboBox>(CTTFImportDlg::IDC_FAMILIES);
        // An exact comparison is possible because the private configuration keeps the machine's
        // other fonts out of the list.
        EXPECT_EQ(Items(*families), (std::vector<std::string>{"DejaVu Sans", "Qx Big5 Map", "Qx Symbol Map"}));
        ChooseFamily(page, "DejaVu Sans");
        auto* styles = page.Item<QComboBox>(CTTFImportDlg::IDC_STYLES);
        EXPECT_EQ(Items(*styles), (std::vector<std::string>{"Regular", "Bold", "Italic"}));
        EXPECT_EQ(CTTFImportDlg::GetStyleName(), "Regular");

        // Ranges with glyphs, in table order, item 0 ("All glyphs") checked; one-code ranges
        // never.
        auto* ranges = page.Item<RangeList>(CTTFImportDlg::IDC_RANGES);
        // Item i of the list stands for range indices[i] of the table. The two numbers differ as
        // soon as a range without glyphs is left out, so names are turned into item positions
        // below.
        const std::vector<int>& indices = page.GetRangeIndices();
        ASSERT_FALSE(indices.empty());
        EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
        EXPECT_EQ(indices.front(), 0);
        EXPECT_EQ(ranges->GetCheck(0), 1);
        for (int index : indices)
            EXPECT_NE(qx::GetCodeRange(index)->first, qx::GetCodeRange(index)->last) << qx::GetCodeRange(index)->name;
        const std::vector<std::string> listed = Items(*ranges);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "Byte Order Mark"), 0);

        // Basic Latin alone, then Greek beside it: the count grows by Greek's glyphs while the
        // built font still ends at 255.
        const auto item = [&](const char* name) {
            // A range that isn't listed gives indices.size(), one past the last item, which is
            // what the ASSERT on Greek checks for.
            return int(std::find(indices.begin(), indices.end(), RangeIndex(name)) - indices.begin());
        };
        const int latin = item("Basic Latin"), greek = item("Greek");
        ASSERT_LT(greek, int(indices.size()));
        // Clears item 0 as well; with "All glyphs" still ticked the count would not be that of
        // Basic Latin alone.
        ranges->CheckAll(0);
        ranges->SetCheck(latin, 1);
        // The ticks are set in code, so both handlers are called as they would be for a user who
        // ticks an item and closes the list. The count and the OK button already follow the first
        // call, as the empty selection further down shows.
        page.OnRangeSelChange();
        page.OnRangeCloseUp();
        const int latinCount = page.GetSelectedCount();
        // 0x20 to 0x7E are 126 - 32 + 1 = 95 characters.
        EXPECT_EQ(latinCount, 0x7E - 0x20 + 1);
        EXPECT_EQ(page.GetDlgItemText(CTTFImportDlg::IDC_COUNT), std::to_string(latinCount));
        ranges->SetCheck(greek, 1);
        page.OnRangeSelChange();
        page.OnRangeCloseUp();
        // Read only after the list has been closed, when the table holds both ranges.
        const std::vector<std::string> lines = CodeTableLines();
        EXPECT_GT(page.GetSelectedCount(), latinCount);
        EXPECT_EQ(int(lines.size()), page.GetSelectedCount());
        EXPECT_EQ(lines.front(), "0020");
        EXPECT_EQ(lines[std::size_t(latinCount)], "0370");  // the first Greek glyph of DejaVu Sans
        // Comparing the lines as text gives numeric order here, because the codes are hexadecimal
        // numbers of equal width.
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
        page.OnStyleChanged();  // builds from the table just written
        ASSERT_NE(page.GetFont(), nullptr);
        // The glyphs are keyed by code in ascending order, so rbegin is the highest one built.
        // Greek starts at 0x370, above the limit of 255, which leaves the last Latin code, 0x7E,
        // at the end although Greek is ticked.
        EXPECT_EQ(page.GetFont()->GetGlyphs().rbegin()->first, 0x7E);

        // No range checked: no character, OK disabled.
        ranges->CheckAll(0);
        page.OnRangeSelChange();
        EXPECT_EQ(page.GetSelectedCount(), 0);
        EXPECT_FALSE(sheet.GetDlgItem(qx::ui::IDOK)->isEnabled());
        ranges->SetCheck(latin, 1);
        page.OnRangeSelChange();
        // One range is enough to enable OK again; the sheet is later ended with that button.
        EXPECT_TRUE(sheet.GetDlgItem(qx::ui::IDOK)->isEnabled());
        page.OnRangeCloseUp();

        // The preview's size text, and the grabs of both pages.
        EXPECT_EQ(page.GetSizeText().rfind("Abmessung der Simulationsbox :", 0), 0u) << page.GetSizeText();
        EXPECT_NE(page.GetSizeText().find("mm x "), std::string::npos);
        EXPECT_EQ(page.GetSizeText().find("0.0mm x 0.0mm"), std::string::npos);
        // Lets pending layout and paint events through, so the grab shows the current preview.
        qx::test::ProcessEvents();
        const QImage first = qx::test::SaveGrab(sheet, "TTFImportSheetFont");
        QWidget* preview = page.GetDlgItem(CTTFImportDlg::IDC_PREVIEW);
        // The grab covers the whole sheet, so the preview's corner is mapped from its own
        // coordinates to the sheet's.
        EXPECT_TRUE(DrawsInside(first, QRect(preview->mapTo(&sheet, QPoint(0, 0)), preview->size())));
        EXPECT_EQ(qx::test::ClippedTexts(sheet), "");
        sheet.SetActivePage(1);
        // The character page takes its font by a timer, so events are run for longer than before
        // the first grab.
        qx::test::ProcessEvents(250);
        // Compares pointers: the second page shows the very font object the first page built, not
        // an equal one.
        EXPECT_EQ(sheet.GetCharSetPage().GetShownFont(), page.GetFont());
        qx::test::SaveGrab(sheet, "TTFImportSheetCharacters");
    });
    // The style name is static and keeps its value after the sheet and its pages are gone.
    EXPECT_EQ(CTTFImportDlg::GetStyleName(), "Regular");
}

// Checks how codes outside plain Unicode text reach the built font: symbol codes stay as they are,
// while a BIG5 map is offered by Unicode range and cut at 255.
TEST_F(FontDialogsTest, SymbolAndBig5MapsOnTheFontPage)
{
    RunSheet(
        [&](CTTFImportSheet&, CTTFImportDlg& page) {
            ChooseFamily(page, "Qx Symbol Map");
            ASSERT_NE(page.GetFont(), nullptr);
            std::set<int> codes;
            for (const auto& [code, glyph] : page.GetFont()->GetGlyphs())
                codes.insert(code);
            // The symbol codes keep their place in the private use area: 0xF041 is not reduced to
            // 0x41, and the limit of 255 that drops Greek from DejaVu Sans does not drop these.
            EXPECT_EQ(codes, (std::set<int>{0xF020, 0xF041, 0xF042}));

            // A BIG5 map offers the Unicode ranges of its characters (through iconv), like
            // any other; the page builds the codes up to 255.
            ChooseFamily(page, "Qx Big5 Map");
            auto* ranges = page.Item<RangeList>(CTTFImportDlg::IDC_RANGES);
            const std::vector<std::string> items = Items(*ranges);
            EXPECT_EQ(items.front(), "All glyphs");
            EXPECT_NE(std::find(items.begin(), items.end(), "Basic Latin"), items.end());
            EXPECT_NE(std::find(items.begin(), items.end(), "CJK Unified Ideographs"), items.end());
            EXPECT_EQ(ranges->GetCheck(0), 1);
            EXPECT_TRUE(ranges->isEnabled());
            // The count covers all characters of the map, not just the built ones: five are
            // selected, and three of them have codes up to 255 and appear in the font below.
            EXPECT_EQ(page.GetDlgItemText(CTTFImportDlg::IDC_COUNT), "5");
            ASSERT_NE(page.GetFont(), nullptr);
            std::set<int> big5;
            for (const auto& [code, glyph] : page.GetFont()->GetGlyphs())
                big5.insert(code);
            EXPECT_EQ(big5, (std::set<int>{0x20, 0x41, 0x42}));
        },
        qx::ui::IDCANCEL);
}

TEST_F(FontDialogsTest, TheCharacterPageShowsTheBuiltFontInTheEditorsCharacterTable)
{
    RunSheet(
        [&](CTTFImportSheet& sheet, CTTFImportDlg& page) {
            ChooseFamily(page, "DejaVu Sans");
            ASSERT_NE(page.GetFont(), nullptr);
            sheet.SetActivePage(1);
            CTTFCharSetDlg& characters = sheet.GetCharSetPage();
            ASSERT_NE(characters.GetCharTable(), nullptr);
            // The table belongs to the page's character table window and is asked for after the
            // page has been activated; the pointer is used for the rest of the lambda.
            CGraphCharTable* table = &characters.GetCharTable()->GetTable();
            // The font reaches the table by a timer once the page shows.
            EXPECT_EQ(table->GetFont(), nullptr);
            qx::test::ProcessEvents(250);
            EXPECT_EQ(table->GetFont(), page.GetFont());
            EXPECT_EQ(characters.GetShownFont(), page.GetFont());
            // The sheet's grid: 13 columns and 10 rows of cells 15 wide and 22 high.
            EXPECT_EQ(table->GetColumns(), 13);
            EXPECT_EQ(table->GetRows(), 10);
            EXPECT_EQ(table->GetCellWidth(), 15);
            EXPECT_EQ(table->GetCellHeight(), 22);
            // 13 * 15 + 1 = 196 by 10 * 22 + 1 = 221, one pixel more than the cells in each
            // direction.
            EXPECT_EQ(table->size(), QSize(13 * 15 + 1, 10 * 22 + 1));
            // Every glyph of the built font is in the table, page by page.
            const std::size_t glyphs = CGraphCharTable::CharacterList(*page.GetFont()).size();
            // More than one page of 13 * 10 = 130 cells is needed, or the step to page 2 below
            // would have nowhere to go.
            ASSERT_GT(glyphs, 130u);
            // Rounds up: 130 glyphs give 259 / 130 = 1 page, 131 give 260 / 130 = 2.
            EXPECT_EQ(table->GetPageCount(), int((glyphs + 129) / 130));
            EXPECT_EQ(table->GetPage(), 1);
            EXPECT_FALSE(table->GetCells().empty());
            // The page bar beside it leads to the others.
            auto* pages = characters.GetCharTable()->GetWindow()->findChild<QScrollBar*>();
            ASSERT_NE(pages, nullptr);
            EXPECT_TRUE(pages->isVisible());
            // Pages count from 1, so the bar's highest value is the page count itself and not one
            // less.
            EXPECT_EQ(pages->maximum(), table->GetPageCount());
            // Taken before the bar moves, so it can be compared with the image of page 2.
            const QImage first = table->GetPageImage();
            pages->setValue(2);
            EXPECT_EQ(table->GetPage(), 2);
            EXPECT_NE(table->GetPageImage(), first);
            // Back to the first page, which the grab at the end then shows.
            pages->setValue(1);
            // The table lies inside its frame on the page.
            QWidget* frame = characters.GetDlgItem(CTTFCharSetDlg::IDC_CHAR_TABLE);
            // mapTo gives the table's corner in the frame's coordinates, where the frame's own
            // rectangle starts at 0, 0. It needs the frame to be an ancestor of the table.
            EXPECT_TRUE(frame->rect().contains(QRect(table->mapTo(frame, QPoint(0, 0)), table->size())))
                << "table outside its frame";
            EXPECT_TRUE(frame->rect().contains(QRect(pages->mapTo(frame, QPoint(0, 0)), pages->size())));
            qx::test::SaveGrab(sheet, "ttf_import_characters");
        },
        qx::ui::IDCANCEL);
}

// --- the preview file dialog ----------------------------------------------------------------

class PreviewFileDlgTest : public FontDialogsTest {
protected:
    // The dialog over the folder, driven, then ended with the button.
    std::unique_ptr<CPreviewFileDlg> Run(const std::function<void(CPreviewFileDlg&)>& drive, int button = 1)
    {
        // Made on the heap and handed to the caller, who can read the chosen names after the
        // dialog has closed and decides when it is destroyed.
        auto dialog = std::make_unique<CPreviewFileDlg>(true, std::string(), std::string(),
                                                        CUnicodeFileDialog::OFN_ALLOWMULTISELECT,
                                                        "Schriftart (*.ttf,*.otf,*.svg,*.fnt)|*.ttf;*.otf;*.svg;*.fnt|"
                                                        "Alle (*.*)|*.*|",
                                                        nullptr);
        dialog->SetFolder(dir.file("in"));
        CPreviewFileDlg& d = *dialog;
        // Queued before DoModal for the same reason as in RunSheet. Button 1 accepts the dialog
        // and 2 cancels it.
        ModalHost::Expect(ModalAnswer{button, {}, [&](QWidget&) { drive(d); }});
        d.DoModal();
        return dialog;
    }
    // Copies an existing file under a name of the test's choice into the folder the dialog opens
    // on. copy_file throws if the source is missing, so what a test passes in has to be installed.
    std::string Put(const std::string& name, const std::string& source)
    {
        fs::create_directories(dir.file("in"));
        const std::string path = dir.file("in/" + name);
        fs::copy_file(source, path, fs::copy_options::overwrite_existing);
        return path;
    }
    // Writes the text under any name, which lets a test give a file an extension that its content
    // doesn't match.
    std::string PutText(const std::string& name, const std::string& text)
    {
        fs::create_directories(dir.file("in"));
        const std::string path = dir.file("in/" + name);
        qx::test::WriteAll(path, text);
        return path;
    }
    // The file's name typed into the name field (the list shows the file's folder).
    static void Select(CPreviewFileDlg& dialog, const std::string& path)
    {
        QFileDialog& window = *dialog.GetFileDialog();
        // The folder is set first, because the field then gets the bare file name, which is read
        // relative to it.
        window.setDirectory(QString::fromStdString(fs::path(path).parent_path().string()));
        // This is the object name of the field in Qt's own file dialog; a native dialog has no
        // such child, and the ASSERT below would stop here.
        auto* field = window.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(fs::path(path).filename().string()));
    }
    // setChecked emits toggled only if the state changes, so ticking a ticked box does nothing.
    static void Tick(CPreviewFileDlg& dialog, bool on)
    {
        dialog.GetPanel()->Item<QCheckBox>(CPreviewFileDlg::IDC_PREVIEW_ON)->setChecked(on);
    }
    // Gives null if the window has no button box, so callers check the result before using it.
    static QPushButton* Ok(CPreviewFileDlg& dialog)
    {
        auto* box = dialog.GetFileDialog()->findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Open) : nullptr;
    }
    // Gives the position in the dialog's range list, as SetCheck needs it, not the index in the
    // range table. A name that isn't listed gives the list's length.
    static int RangeIndexOfItem(CPreviewFileDlg& dialog, const char* name)
    {
        const std::vector<int>& indices = dialog.GetRangeIndices();
        return int(std::find(indices.begin(), indices.end(), RangeIndex(name)) - indices.begin());
    }
    const std::string dejaVu = std::string(PrivateFontConfig::kDejaVuFolder) + "DejaVuSans.ttf";
};

// A face index is added by extension: "X.TTF" becomes "X.TTF;0" whatever the letter case, while
// "t.ttf.txt" stays as it is because only the last extension counts.
TEST_F(PreviewFileDlgTest, TrueTypeAndOpenTypeNamesComeBackWithTheFaceIndex)
{
    struct Case {
        const char* chosen;
        const char* name;
    };
    for (const Case& c : {Case{"X.TTF", "X.TTF;0"}, Case{"a.otf", "a.otf;0"}, Case{"f.svg", "f.svg"},
                          Case{"t.ttf.txt", "t.ttf.txt"}, Case{"p.pfb", "p.pfb"}}) {
        // A fresh dialog for each row, so no name is carried over. The answer supplies just a
        // path; the files are not created.
        CPreviewFileDlg dialog(true, {}, {}, 0, "Alle (*.*)|*.*|", nullptr);
        ModalHost::Expect(ModalAnswer{1, dir.file(c.chosen), {}});
        ASSERT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(dialog.GetFileName(), c.name);
    }
}

// Follows the dialog's height and state through one session. State 0 means no preview and 1 a
// font; the ticked box alone shows nothing without a font file, and a font file nothing without
// the tick.
TEST_F(PreviewFileDlgTest, AFontFileGrowsTheDialogAndOthersCollapseIt)
{
    const std::string font = Put("X.TTF", dejaVu);
    const std::string text = PutText("notes.txt", "plain");
    const std::string fnt = PutText("old.fnt", "stroke font");
    auto dialog = Run([&](CPreviewFileDlg& d) {
        QFileDialog& window = *d.GetFileDialog();
        EXPECT_EQ(d.GetCollapsedHeight() + 250, d.GetExpandedHeight());
        EXPECT_EQ(window.height(), d.GetCollapsedHeight());
        Select(d, font);
        EXPECT_EQ(d.GetState(), 0) << "no preview before Vorschau is ticked";
        Tick(d, true);
        EXPECT_EQ(d.GetState(), 1);
        EXPECT_EQ(window.height(), d.GetExpandedHeight());
        auto* tabs = d.GetPanel()->Item<QTabWidget>(CPreviewFileDlg::IDC_TABS);
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0).toStdString(), "Font");
        EXPECT_EQ(d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_NAME), GetFontFamilyName(font));
        EXPECT_NE(d.GetPreviewFont(), nullptr);
        auto* styles = d.GetPanel()->Item<QComboBox>(CPreviewFileDlg::IDC_STYLES);
        EXPECT_TRUE(styles->isVisible());
        // This is the style name from the font file itself; the import sheet lists the same face
        // as "Regular".
        EXPECT_EQ(styles->currentText().toStdString(), "Book");
        // The ranges: item 0 checked, the file holding exactly its codes.
        auto* ranges = d.GetPanel()->Item<RangeList>(CPreviewFileDlg::IDC_RANGES);
        ASSERT_GT(ranges->count(), 1);
        EXPECT_EQ(ranges->GetCheck(0), 1);
        EXPECT_TRUE(ranges->isEnabled());
        qx::test::ProcessEvents();
        const QImage grab = qx::test::SaveGrab(window, "PreviewFileDlg");
        EXPECT_EQ(qx::test::ClippedTexts(*d.GetPanel()), "");
        QWidget* preview = d.GetPanel()->GetDlgItem(CPreviewFileDlg::IDC_PREVIEW);
        EXPECT_TRUE(DrawsInside(grab, QRect(preview->mapTo(&window, QPoint(0, 0)), preview->size())));

        // Unchecking every range empties the table and disables OK.
        ranges->CheckAll(0);
        // The ticks were changed in code, so the handler is called by hand to rewrite the table
        // and update the count and OK.
        d.OnRangesChanged(true);
        EXPECT_EQ(qx::test::ReadAll(qx::GetDefaultCodeTablePath()), "");
        EXPECT_EQ(d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_COUNT), "0");
        ASSERT_NE(Ok(d), nullptr);
        EXPECT_FALSE(Ok(d)->isEnabled());
        ranges->SetCheck(RangeIndexOfItem(d, "Basic Latin"), 1);
        d.OnRangesChanged(true);
        EXPECT_TRUE(Ok(d)->isEnabled());
        EXPECT_EQ(CodeTableLines().size(), std::size_t(0x7E - 0x20 + 1));
        EXPECT_EQ(d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_COUNT), std::to_string(0x7E - 0x20 + 1));

        // A ".fnt" file passes the dialog's filter but has no preview, so it collapses the window
        // just like a text file.
        for (const std::string& other : {fnt, text}) {
            Select(d, other);
            EXPECT_EQ(d.GetState(), 0) << other;
            EXPECT_EQ(window.height(), d.GetCollapsedHeight()) << other;
        }
        // The tick has survived the other files, so the window grows again at once. This also
        // leaves the font selected for the results read after the dialog closes.
        Select(d, font);
        EXPECT_EQ(window.height(), d.GetExpandedHeight());
    });
    // Only the file name carries the face index; the path list holds the plain path, which can be
    // opened as it is.
    EXPECT_EQ(dialog->GetFileName(), "X.TTF;0");
    EXPECT_EQ(dialog->GetPathNames(), std::vector<std::string>{font});
}

// An SVG drawing is shown as the import reads it (the search icon of the Adwaita theme,
// which the import once turned into an empty template), with what the import cannot read
// named below it; a drawing of nothing readable says so.
TEST_F(PreviewFileDlgTest, AnSvgDrawingIsShownWithWhatCannotBeRead)
{
    const std::string icon = Put("find.svg", "/usr/share/icons/Adwaita/scalable/actions/edit-find-symbolic.svg");
    // The circle can be read, while <rect> and <use> cannot, so this drawing has both a picture
    // and a note.
    const std::string partial =
        PutText("partial.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"4\"/>"
                               "<rect width=\"3\" height=\"3\"/><use href=\"#a\"/></svg>");
    const std::string empty = PutText("empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image/></svg>");
    const std::string text = PutText("notes.txt", "plain");
    Run([&](CPreviewFileDlg& d) {
        QFileDialog& window = *d.GetFileDialog();
        Tick(d, true);
        Select(d, icon);
        EXPECT_EQ(d.GetState(), 2);
        // A plain ASCII path is previewed in place, unlike the font with an umlaut in the next
        // test.
        EXPECT_EQ(d.GetPreviewedDrawing(), icon);
        EXPECT_EQ(window.height(), d.GetExpandedHeight());
        auto* picture = d.GetPanel()->Item<CSvgPreview>(CPreviewFileDlg::IDC_DRAWING);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_FALSE(d.GetPanel()->GetDlgItem(CPreviewFileDlg::IDC_RANGES)->isVisible());
        // The magnifier: 16 x 16 units, a ring with a handle, in micrometres y up.
        const QRectF box = picture->GetPath().boundingRect();
        // 16 units at 1000 micrometres each give 16000; 200 micrometres of deviation are allowed.
        EXPECT_NEAR(box.width(), 16000, 200);
        EXPECT_NEAR(box.height(), 16000, 200);
        EXPECT_EQ(d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_DRAWING_NOTE), "");
        qx::test::ProcessEvents();
        const QImage grab = qx::test::SaveGrab(window, "PreviewFileDlgDrawing");
        EXPECT_TRUE(DrawsInside(grab, QRect(picture->mapTo(&window, QPoint(0, 0)), picture->size())));

        Select(d, partial);
        EXPECT_EQ(d.GetState(), 2);
        EXPECT_FALSE(picture->GetPath().isEmpty());
        const std::string note = d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_DRAWING_NOTE);
        // The note counts what was left out by element name, one of each here.
        EXPECT_NE(note.find("<rect>: 1"), std::string::npos) << note;
        EXPECT_NE(note.find("<use>: 1"), std::string::npos) << note;
        qx::test::ProcessEvents();
        qx::test::SaveGrab(window, "PreviewFileDlgPartialDrawing");

        Select(d, empty);
        // Without a readable shape the earlier picture must not stay: the path is empty, and the
        // note gives the reason together with the count of skipped elements.
        EXPECT_TRUE(picture->GetPath().isEmpty());
        const std::string refusal = d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_DRAWING_NOTE);
        EXPECT_NE(refusal.find("Das Logo ist leer"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("<image>: 1"), std::string::npos) << refusal;

        Select(d, text);
        EXPECT_EQ(d.GetState(), 0);
        EXPECT_EQ(window.height(), d.GetCollapsedHeight());
        EXPECT_FALSE(picture->isVisible());
    });
}

TEST_F(PreviewFileDlgTest, NonAsciiPathsArePreviewedFromAPrivateCopyThatGoesWithTheDialog)
{
    const std::string font = Put("Schrift-ä.ttf", dejaVu);
    const std::string broken = PutText("broken.ttf", "no font at all");
    // Declared outside the lambda, because the path is looked at again after the dialog has been
    // destroyed.
    std::string copy;
    auto dialog = Run(
        [&](CPreviewFileDlg& d) {
            Tick(d, true);
            Select(d, font);
            copy = d.GetPreviewedPath();
            // The copy lies in another folder but keeps the file name, umlaut included.
            EXPECT_NE(copy, font);
            EXPECT_TRUE(fs::exists(copy));
            EXPECT_EQ(fs::path(copy).filename(), fs::path(font).filename());
            // A plain ".ttf": the style list shows the file's style.
            auto* styles = d.GetPanel()->Item<QComboBox>(CPreviewFileDlg::IDC_STYLES);
            EXPECT_TRUE(styles->isVisible());
            EXPECT_EQ(styles->currentText().toStdString(), "Book");

            Select(d, broken);
            // A file that cannot be read as a font shows question marks, so the name and count of
            // the font before it don't remain.
            EXPECT_EQ(d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_NAME), "???");
            EXPECT_EQ(d.GetPanel()->GetDlgItemText(CPreviewFileDlg::IDC_COUNT), "???");
        },
        2);
    // Closing the dialog doesn't destroy it, as Run returns it alive; the copy and its folder are
    // checked after the destructor has run.
    dialog.reset();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(fs::path(copy).parent_path()));
}

TEST_F(PreviewFileDlgTest, ACodeTableFileReplacesTheRangesUntilCancelled)
{
    const std::string font = Put("a.ttf", dejaVu);
    // The second line ends with a bare LF. The table written from it must still end each line with
    // CR LF, or CodeTableLines would report it as unterminated.
    const std::string ccl = PutText("mine.ccl", "0041\r\n0042\n");
    auto dialog = Run(
        [&](CPreviewFileDlg& d) {
            Tick(d, true);
            Select(d, font);
            auto* box = d.GetPanel()->Item<QCheckBox>(CPreviewFileDlg::IDC_CCL);
            QWidget* ranges = d.GetPanel()->GetDlgItem(CPreviewFileDlg::IDC_RANGES);
            // The click opens a second file dialog while the preview dialog is still running, so
            // its answer has to be queued before the click.
            ModalHost::Expect(ModalAnswer{1, ccl, {}});
            box->click();
            EXPECT_FALSE(ranges->isVisible());
            EXPECT_EQ(CodeTableLines(), (std::vector<std::string>{"0041", "0042"}));
            // Unticking brings the ranges back without asking for a file, so no answer is queued
            // for this click.
            box->click();
            EXPECT_TRUE(ranges->isVisible());
            // Cancelling the choice of a file undoes the tick: the box is clear again and the
            // ranges stay visible.
            ModalHost::Expect(2);
            box->click();
            EXPECT_TRUE(ranges->isVisible());
            EXPECT_FALSE(box->isChecked());
        },
        2);
    const auto log = ModalHost::Log();
    // Entry 0 is the preview dialog itself and entry 1 the first code table dialog opened from it,
    // so at least two entries must exist before log[1] is read.
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[1].text.find("Code Character Table Files"), std::string::npos) << log[1].text;
}

}  // namespace
