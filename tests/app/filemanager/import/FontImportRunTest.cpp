// Fonts into the active pane over the real controls: an installed face through the import
// sheet, a logo turned into a glyph, and the font and logo viewers.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "app/filemanager/import/CLogoToGlyphDlg.h"
#include "app/filemanager/import/CTTFImportSheet.h"
#include "app/filemanager/import/CViewFontDlg.h"
#include "app/filemanager/import/CViewLogoDlg.h"
#include "app/filemanager/import/FontDialogParts.h"
#include "app/filemanager/import/PreviewTemplates.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/filemanager/import/ImporterFixture.h"
#include "tests/support/PrivateFontConfig.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using qx::filemanager::RangeList;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// Stores the element held for code as text and drops its first two colon-ended fields, so that
// "1:ab:rest" gives "rest" and glyphs of different fonts can be compared. A null font, a code with
// no element and an element that is no CGraphObject all give an empty string, so a caller has to
// rule out empty before a comparison means anything.
std::string GlyphBody(CCFont* font, int code)
{
    auto* glyph = font ? dynamic_cast<CGraphObject*>(font->FindElement(code)) : nullptr;
    if (!glyph)
        return {};
    COStream os;
    glyph->Store(os);
    // Without the version and the uuid, which every glyph has its own of.
    const std::string text = os.GetString();
    // The inner find gives the first colon, the outer one the next. With fewer than two colons the
    // outer find gives npos, npos + 1 wraps to 0 and the whole text comes back.
    return text.substr(text.find(':', text.find(':') + 1) + 1);
}

// Runs each test against a left pane made in SetUp. Sheet and GlyphDialog only build a
// ModalAnswer; its function runs later, when the dialog is up, so it captures its arguments by
// value. Answers are queued with ModalHost::Expect before the call that opens the dialogs, in the
// order these come up.
class FontImportRunTest : public ImporterTest {
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        MakeLeft();
        ASSERT_TRUE(connection1.GetPropertyW("OfflineDBPath", offline));
    }
    // Gives null both when the pane's database has no such entry and when the entry is no CCFont.
    // The tests look a font up again after a further import, since that may replace or erase the
    // object behind an earlier pointer.
    CCFont* LocalFont(const std::string& name)
    {
        return dynamic_cast<CCFont*>(panel->GetLocalDatabase(true)->GetEntry("Font", name.c_str()));
    }
    // The sheet answered with OK after choosing the family, the style and Basic Latin alone
    // (or no range at all).
    static ModalAnswer Sheet(const char* style, bool anyRange = true)
    {
        return ModalAnswer{qx::ui::IDOK, {}, [style, anyRange](QWidget& window) {
                               CTTFImportDlg& page = dynamic_cast<CTTFImportSheet&>(window).GetFontPage();
                               auto* families = page.Item<CUniComboBox>(CTTFImportDlg::IDC_FAMILIES);
                               families->setCurrentIndex(families->FindText("DejaVu Sans"));
                               // The page's handler is called directly after the index is set, and
                               // the style is looked up only once the family's handler has run, so
                               // that the search goes through the list as it stands for the chosen
                               // family.
                               page.OnFamilyChanged();
                               auto* styles = page.Item<QComboBox>(CTTFImportDlg::IDC_STYLES);
                               styles->setCurrentIndex(styles->findText(QString::fromLatin1(style)));
                               page.OnStyleChanged();
                               auto* ranges = page.Item<RangeList>(CTTFImportDlg::IDC_RANGES);
                               // Ranges checked beforehand are cleared first; any left over would
                               // add glyphs to the 95 that a test counts for Basic Latin.
                               ranges->CheckAll(0);
                               const std::vector<int>& indices = page.GetRangeIndices();
                               // The list row is the position of the range's number in
                               // GetRangeIndices, not the number itself: with indices 4, 9, 2 and
                               // a default range of 9, row 1 would be checked.
                               const auto latin = std::find(indices.begin(), indices.end(), qx::kDefaultCodeRange);
                               if (anyRange)
                                   ranges->SetCheck(int(latin - indices.begin()), 1);
                               page.OnRangeSelChange();
                               page.OnRangeCloseUp();
                           }};
    }
    // A logo "name" of a drawing (w × h millimetres) in the left pane.
    void AddLogo(const std::string& name, double w, double h)
    {
        // The import asks for the name and then puts one more question, answered No here, so the
        // two answers are queued in that order.
        ModalHost::Expect(Prompt(name));
        ModalHost::Expect(kNo);
        ASSERT_TRUE(Import(File(name + ".svg", Drawing(0, 0, w, h)), 3));
        ModalHost::Reset();
    }
    // The logo-to-glyph dialog filled and ended with OK (the nested boxes answered as queued).
    static ModalAnswer GlyphDialog(const std::string& font, bool newFont, const std::string& character,
                                   const char* left = "0", const char* right = "0", const char* baseline = "0")
    {
        return ModalAnswer{
            qx::ui::IDOK, {}, [=](QWidget& window) {
                auto& dialog = dynamic_cast<CLogoToGlyphDlg&>(window);
                dialog.Item<QRadioButton>(newFont ? CLogoToGlyphDlg::IDC_USE_NEW : CLogoToGlyphDlg::IDC_USE_EXISTING)
                    ->click();
                if (newFont) {
                    dialog.Item<QLineEdit>(CLogoToGlyphDlg::IDC_NEW_FONT)->setText(QString::fromStdString(font));
                } else {
                    auto* fonts = dialog.Item<CUniComboBox>(CLogoToGlyphDlg::IDC_FONTS);
                    fonts->setCurrentIndex(fonts->FindText(font));
                }
                dialog.Item<QLineEdit>(CLogoToGlyphDlg::IDC_CHARACTER)->setText(QString::fromStdString(character));
                dialog.Item<CNumEdit>(CLogoToGlyphDlg::IDC_LEFT)->SetText(left);
                dialog.Item<CNumEdit>(CLogoToGlyphDlg::IDC_RIGHT)->SetText(right);
                dialog.Item<CNumEdit>(CLogoToGlyphDlg::IDC_BASELINE)->SetText(baseline);
            }};
    }

    PrivateFontConfig fonts{false};
    std::string offline;
};

// The limit itself passes without a question: 2000 gives true and no box, while 2001 asks and
// returns what the box was answered, No as false and Yes as true.
TEST_F(FontImportRunTest, ManyCharactersAreAskedAboutAbove2000)
{
    CFileImporter importer(*panel);
    EXPECT_TRUE(importer.ConfirmCharacterCount(2000));
    EXPECT_TRUE(Boxes().empty());
    ModalHost::Expect(kNo);
    EXPECT_FALSE(importer.ConfirmCharacterCount(2001));
    ModalHost::Expect(kYes);
    EXPECT_TRUE(importer.ConfirmCharacterCount(2001));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Möchten Sie 2001 Zeichen importieren?",
                                                 "Möchten Sie 2001 Zeichen importieren?"}));
}

// Four imports follow one another on the same pane, each resting on what the former left: Bold as
// "Dj", Regular as "dj", Regular as "Dj" turned down, and "Dj" once more accepted but with no
// range checked. boldA, taken after the first, is the measure of whether "Dj" was touched.
TEST_F(FontImportRunTest, AnInstalledFaceBecomesAFontOfThePaneUnderTheGivenName)
{
    ModalHost::Expect(Sheet("Bold"));
    std::string offered;
    // offered receives the name the prompt came up with before "Dj" replaces it: the family name,
    // without the style.
    ModalHost::Expect(Prompt("Dj", &offered));
    CFileImporter(*panel).ImportTrueTypeFont();
    EXPECT_EQ(offered, "DejaVu Sans");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(ServerHolds(true, "Font", "Dj"));
    CCFont* bold = LocalFont("Dj");
    ASSERT_NE(bold, nullptr);
    // Basic Latin from space to tilde: 126 - 32 + 1 = 95 glyphs, with the control characters and
    // 0x7F left out.
    EXPECT_EQ(bold->GetGlyphCount(), 0x7E - 0x20 + 1);
    EXPECT_TRUE(fs::exists(offline + "/Dj.fn.gz"));
    const std::vector<std::string> rows = TreeRows(panel->GetTree(true));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("  Dj", 0) == 0; }))
        << "the tree shows the new font";
    const std::string boldA = GlyphBody(bold, 'A');
    // Needed for the comparisons below: with an empty body here, a glyph that had gone missing
    // would count as unchanged.
    EXPECT_FALSE(boldA.empty());

    // "dj" is another name: no question. The regular face's "A" differs.
    ModalHost::Reset();
    ModalHost::Expect(Sheet("Regular"));
    ModalHost::Expect(Prompt("dj"));
    CFileImporter(*panel).ImportTrueTypeFont();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(LocalFont("dj"), nullptr);
    EXPECT_NE(GlyphBody(LocalFont("dj"), 'A'), boldA);
    EXPECT_EQ(GlyphBody(LocalFont("Dj"), 'A'), boldA);

    // "Dj" again: asked; No changes nothing.
    ModalHost::Reset();
    ModalHost::Expect(Sheet("Regular"));
    ModalHost::Expect(Prompt("Dj"));
    ModalHost::Expect(kNo);
    CFileImporter(*panel).ImportTrueTypeFont();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(GlyphBody(LocalFont("Dj"), 'A'), boldA);

    // Yes erases the old font and its file first: with nothing to import the store then
    // fails (11320) and no "Dj" is left anywhere.
    ModalHost::Reset();
    ModalHost::Expect(Sheet("Regular", false));
    ModalHost::Expect(Prompt("Dj"));
    ModalHost::Expect(kYes);
    ModalHost::Expect(qx::ui::IDOK);
    CFileImporter(*panel).ImportTrueTypeFont();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "Unbekannter Fehler beim importieren. ");
    EXPECT_FALSE(ServerHolds(true, "Font", "Dj"));
    EXPECT_EQ(LocalFont("Dj"), nullptr);
    EXPECT_FALSE(fs::exists(offline + "/Dj.fn.gz"));
}

TEST_F(FontImportRunTest, AFontFilePathStandsForTheFace)
{
    const std::string table = qx::GetDefaultCodeTablePath();
    // The default code table is written before the import and lists only hexadecimal 0041, which
    // is 'A', the character looked up at the end.
    qx::test::WriteAll(table, "0041\r\n");
    CFileImporter importer(*panel);
    const std::string file = std::string(PrivateFontConfig::kDejaVuFolder) + "DejaVuSans-Bold.ttf";
    ASSERT_TRUE(importer.StoreTrueTypeFont("File", file, "Regular", "Basic Latin"));
    ASSERT_NE(LocalFont("File"), nullptr);
    EXPECT_NE(LocalFont("File")->FindElement('A'), nullptr);
}

TEST_F(FontImportRunTest, ALogoBecomesAGlyphOfANewOrAnExistingFont)
{
    AddLogo("L", 20, 10);
    EXPECT_EQ(CFileImporter::GlyphRecordName(u'A', 10.0f, 5.5f, -2.0f), "Glyph:A:10.00:5.50:-2.00");

    // A missing font "G": made with that one glyph, its advance the logo's width. The
    // logo's entry in the tree offers the command.
    auto tree = PutRecordingTree(panel->GetTree(true));
    // The recording tree reports these two as the selected entry and its group, so the context
    // menu is opened as if on the logo. The count is 1 after the single AddLogo.
    tree->parent = "Logos (1)";
    tree->selected = "L";
    ModalHost::Expect(CQuorvantixFileDialog::kCmdLogoToGlyph);
    ModalHost::Expect(GlyphDialog("G", true, "A"));
    panel->TreeCommands().ShowTreeContextMenu();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(ServerHolds(true, "Font", "G"));
    CCFont* g = LocalFont("G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetGlyphCount(), 1);
    const int plain = g->GetCharWidth('A');
    EXPECT_GT(plain, 0);

    // The existing font: another glyph beside it, wider by the margins.
    ModalHost::Reset();
    ModalHost::Expect(GlyphDialog("G", false, "B", "10", "10"));
    CFileImporter(*panel).ConvertLogoToGlyph("L");
    g = LocalFont("G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetGlyphCount(), 2);
    EXPECT_EQ(g->GetCharWidth('A'), plain);
    // The margins count as percent of the logo's width: 10 on each side give 1 + 0.10 + 0.10 = 1.2
    // times the plain advance. Taken as millimetres they would double the 20 mm logo. The
    // tolerance of 2 absorbs rounding to whole units.
    EXPECT_NEAR(g->GetCharWidth('B'), plain * 1.2, 2);

    // Cancel changes nothing.
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDCANCEL);
    CFileImporter(*panel).ConvertLogoToGlyph("L");
    EXPECT_EQ(LocalFont("G")->GetGlyphCount(), 2);
}

// Each row presses OK on a dialog filled with one unacceptable input and expects it to stay open,
// with exactly the listed boxes and, where a control is given, the focus on it. The last part
// shows the accepted side: a name one character shorter and a character field that keeps a single
// letter.
TEST_F(FontImportRunTest, TheGlyphDialogRefusesWhatCannotBeAGlyph)
{
    AddLogo("L", 20, 10);
    // Makes "G" with an "A", which the rows "existing font as new" and "character held" run into.
    ModalHost::Expect(GlyphDialog("G", true, "A"));
    CFileImporter(*panel).ConvertLogoToGlyph("L");
    ASSERT_NE(LocalFont("G"), nullptr);

    struct Case {
        const char* what;
        std::string font;
        bool newFont;
        std::string character;
        const char* left;
        std::vector<int> answers;  // of the boxes the OK asks
        std::vector<std::string> boxes;
        int focus;  // the control focused after OK (0: none looked at)
    };
    const std::string thirty(30, 'x');
    // The two rows answered with kNo turn down a question, so they name no control to look at. The
    // margin row expects no box at all: 101 is refused just by keeping the dialog open and moving
    // the focus to the field.
    const Case cases[] = {
        {"empty character",
         "N",
         true,
         "",
         "0",
         {qx::ui::IDOK},
         {"Buchstabenbezeichnung kann nicht leer sein!"},
         CLogoToGlyphDlg::IDC_CHARACTER},
        {"empty name",
         "",
         true,
         "A",
         "0",
         {qx::ui::IDOK},
         {"Name der Schriftart kann nicht leer sein!"},
         CLogoToGlyphDlg::IDC_NEW_FONT},
        {"30 characters",
         thirty,
         true,
         "A",
         "0",
         {qx::ui::IDOK},
         {"Der eingegebene Name ist zu lang!"},
         CLogoToGlyphDlg::IDC_NEW_FONT},
        {"slash",
         "a/b",
         true,
         "A",
         "0",
         {qx::ui::IDOK},
         {"Der Name darf folgende Zeichen nicht enthalten:\n| \" < > / : ? *"},
         CLogoToGlyphDlg::IDC_NEW_FONT},
        {"existing font as new",
         "G",
         true,
         "B",
         "0",
         {kNo},
         {"Eine Schriftart mit demselben Namen exisitiert bereits in der Datenbank. Wollen Sie den Namen anpassen?"},
         0},
        {"character held",
         "G",
         false,
         "A",
         "0",
         {kNo},
         {"Der angegebene Buchstabe existiert in der Schriftart. Möchten Sie Ihn ersetzen?"},
         0},
        {"left margin 101", "N", true, "A", "101", {}, {}, CLogoToGlyphDlg::IDC_LEFT},
    };
    for (const Case& c : cases) {
        ModalHost::Reset();
        CLogoToGlyphDlg dialog(panel->GetServices().database, panel.get());
        bool stayed = false;
        int focused = -1;
        // IDCANCEL ends the dialog after this function returns. The OK is sent by hand inside it,
        // so DoModal giving IDCANCEL and stayed being true together show that the OK did not close
        // the dialog.
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget&) {
                                          GlyphDialog(c.font, c.newFont, c.character, c.left).drive(dialog);
                                          for (int answer : c.answers)
                                              ModalHost::Expect(answer);
                                          // QApplication::focusWidget looks only at the active
                                          // window, so the dialog has to be active before the
                                          // focus is read.
                                          dialog.activateWindow();
                                          dialog.DispatchCommand(qx::ui::IDOK);
                                          stayed = dialog.isVisible();
                                          QWidget* focus = QApplication::focusWidget();
                                          // The object names hold the control ids as text, so
                                          // toInt gives the id. A name that is no number gives 0
                                          // and no focus at all gives -1, neither of which matches
                                          // a control listed in the rows.
                                          focused = focus ? focus->objectName().toInt() : -1;
                                          if (c.what == std::string("slash")) {
                                              auto* edit = dialog.Item<QLineEdit>(CLogoToGlyphDlg::IDC_NEW_FONT);
                                              EXPECT_EQ(edit->selectedText().toStdString(), "a/b");
                                          }
                                      }});
        EXPECT_EQ(dialog.DoModal(), qx::ui::IDCANCEL) << c.what;
        EXPECT_TRUE(stayed) << c.what;
        EXPECT_EQ(Boxes(), c.boxes) << c.what;
        if (c.focus != 0) {
            EXPECT_EQ(focused, c.focus) << c.what;
        }
    }

    // "AB" leaves "A"; 29 characters are a name.
    ModalHost::Reset();
    CLogoToGlyphDlg dialog(panel->GetServices().database, panel.get());
    ModalHost::Expect(
        ModalAnswer{qx::ui::IDOK, {}, [&](QWidget&) {
                        GlyphDialog(std::string(29, 'y'), true, "AB").drive(dialog);
                        EXPECT_EQ(dialog.Item<QLineEdit>(CLogoToGlyphDlg::IDC_CHARACTER)->text().toStdString(), "A");
                        qx::test::SaveGrab(dialog, "LogoToGlyphDlg");
                        EXPECT_EQ(qx::test::ClippedTexts(dialog), "");
                    }});
    ASSERT_EQ(dialog.DoModal(), qx::ui::IDOK);
    std::string font;
    std::u16string character;
    // They start at -1 so that the zeros checked below can only come from GetResult.
    float left = -1, right = -1, baseline = -1;
    dialog.GetResult(font, character, left, right, baseline);
    EXPECT_EQ(font, std::string(29, 'y'));
    EXPECT_EQ(character, u"A");
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    EXPECT_EQ(baseline, 0.0f);
}

// A quote inside a name or a sample is written twice, as a single one would end the quoted string:
// a"b becomes "a""b" with its outer quotes.
TEST_F(FontImportRunTest, ViewerTemplatesDoubleQuotesAndGrowWithTheName)
{
    EXPECT_EQ(qx::filemanager::FontPreviewTemplate("n", "Test"),
              "FillParam(DOT,NORMAL,NO,NO,100.0,1000.0,500.0,0.0,1,45.0,NO,YES,NO) Font(\"n\") \"Test\"");
    EXPECT_EQ(qx::filemanager::FontPreviewTemplate("n", "a\"b"),
              "FillParam(DOT,NORMAL,NO,NO,100.0,1000.0,500.0,0.0,1,45.0,NO,YES,NO) Font(\"n\") \"a\"\"b\"");
    EXPECT_EQ(qx::filemanager::LogoPreviewTemplate("n"),
              "FillParam(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)Logo(\"n\")");
    EXPECT_EQ(qx::filemanager::LogoPreviewTemplate("x\"y"),
              "FillParam(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)Logo(\"x\"\"y\")");
    const std::string longName(300, 'n');
    // The text around the name has 70 characters: 62 up to the closing bracket of FillParam, 6 for
    // Logo(" and 2 for ")". A size of 370 shows that a long name is not cut.
    EXPECT_EQ(qx::filemanager::LogoPreviewTemplate(longName).size(), 70 + 300);
}

// Both viewers are checked alike: the function run inside the open dialog lets it paint, grabs it
// and counts the preview pixels that differ from the preview's top left one.
TEST_F(FontImportRunTest, TheViewersDrawInsideTheirPreview)
{
    AddLogo("L", 20, 10);
    AddLogo("x\"y", 10, 10);
    ModalHost::Expect(Sheet("Bold"));
    ModalHost::Expect(Prompt("Dj"));
    CFileImporter(*panel).ImportTrueTypeFont();
    ASSERT_NE(LocalFont("Dj"), nullptr);
    ModalHost::Reset();

    // The font viewer opened from the tree's opener: name, sample, drawing.
    CViewFontDlg fontViewer(panel->GetServices().database, panel.get());
    fontViewer.SetFont(LocalFont("Dj"), "Dj");
    ModalHost::Expect(
        ModalAnswer{qx::ui::IDOK, {}, [&](QWidget&) {
                        EXPECT_EQ(fontViewer.windowTitle().toStdString(), "Zeichensatz");
                        EXPECT_EQ(fontViewer.GetDlgItemText(CViewFontDlg::IDC_NAME), "Dj");
                        fontViewer.Item<CGraphEditCtrl>(CViewFontDlg::IDC_SAMPLE)->SetTextUtf8("a\"b", false);
                        EXPECT_EQ(fontViewer.GetSample(), "a\"b");
                        EXPECT_NE(fontViewer.GetPreviewTemplate().find("\"a\"\"b\""), std::string::npos);
                        qx::test::ProcessEvents();
                        const QImage grab = qx::test::SaveGrab(fontViewer, "ViewFontDlg");
                        QWidget* preview = fontViewer.GetDlgItem(CViewFontDlg::IDC_PREVIEW);
                        // The grab covers the whole dialog, so the preview's corner is mapped to
                        // dialog coordinates before its pixels are read.
                        const QRect area(preview->mapTo(&fontViewer, QPoint(0, 0)), preview->size());
                        // The corner pixel stands for the background, which takes for granted that
                        // the drawing leaves that corner free.
                        const QColor background = grab.pixelColor(area.topLeft());
                        int inside = 0;
                        for (int y = area.top(); y <= area.bottom(); ++y)
                            for (int x = area.left(); x <= area.right(); ++x)
                                inside += grab.pixelColor(x, y) != background;
                        EXPECT_GT(inside, 0);
                        EXPECT_EQ(qx::test::ClippedTexts(fontViewer), "");
                    }});
    fontViewer.DoModal();

    // The logo viewers: a plain name, a name with a quote, and one of 300 characters.
    for (const std::string& name : {std::string("L"), std::string("x\"y"), std::string(300, 'n')}) {
        ModalHost::Reset();
        CViewLogoDlg logoViewer(panel->GetServices().database, panel.get());
        logoViewer.SetLogoName(name);
        ModalHost::Expect(ModalAnswer{
            qx::ui::IDOK, {}, [&](QWidget&) {
                EXPECT_EQ(logoViewer.windowTitle().toStdString(), "Logo : " + name);
                auto* drawing = static_cast<qx::filemanager::TemplatePreviewArea*>(logoViewer.GetDrawing());
                ASSERT_NE(drawing, nullptr);
                EXPECT_EQ(drawing->GetTemplateText(), qx::filemanager::LogoPreviewTemplate(name));
                qx::test::ProcessEvents();
                const QImage grab = qx::test::SaveGrab(logoViewer, name == "L" ? "ViewLogoDlg" : "ViewLogoDlgOther");
                const QRect area(drawing->mapTo(&logoViewer, QPoint(0, 0)), drawing->size());
                const QColor background = grab.pixelColor(area.topLeft());
                int inside = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        inside += grab.pixelColor(x, y) != background;
                // No logo was added under the 300-character name, so for it only the title, the
                // template and the geometry are checked and no drawn pixel is asked for.
                if (name.size() < 300) {
                    EXPECT_GT(inside, 0) << name;
                }
                // The drawing keeps 10 pixels inside the area's frame.
                QWidget* frame = logoViewer.GetDlgItem(CViewLogoDlg::IDC_PREVIEW);
                // geometry is relative to the parent while rect starts at 0,0, so the two can be
                // compared because the drawing sits inside the frame. A frame of 200 by 100 gives
                // a drawing at 10,10 of 180 by 80.
                EXPECT_EQ(drawing->geometry(), frame->rect().adjusted(10, 10, -10, -10));
            }});
        logoViewer.DoModal();
    }
}

}  // namespace
}  // namespace qx::test
