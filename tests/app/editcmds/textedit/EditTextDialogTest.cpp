// The floating text-edit window: placement, ending through the page, field names, the
// current shift and its screenshot with a toolbar stand-in.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>

#include "app/components/textedit/CGraphTextEditSurface.h"
#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/fields/CGraphDynamicVarDlg.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editcmds/textedit/CGraphInsertCharacterDlg.h"
#include "app/components/CurrentShift.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CShift.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

using Elements = std::vector<std::unique_ptr<CDynamicFieldRef>>;

// Takes over the field and wraps it in a run of fixed font and height, so the runs built here
// differ in their field and not in format.
std::unique_ptr<CDynamicFieldRef> Element(std::unique_ptr<PDynamic> field)
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->m_strFontName = "F";
    element->m_fHeight = 2.0f;
    element->SetField(std::move(field));
    return element;
}

// Starts from a constant holding the display text and then overwrites kind and name, so a 'D' or
// 'S' made here is still the object MakeConstant built and shows the given text. The 'C' runs get
// a null name.
std::unique_ptr<CDynamicFieldRef> Named(char kind, const char* name, const char* text)
{
    std::unique_ptr<PDynamic> field = CPrompt::MakeConstant(text);
    field->SetType(kind);
    field->SetName(name);
    return Element(std::move(field));
}

// Receives the edited runs in place of a property page. It needs both bases: the host hands it out
// as a QWidget, and CommitContent comes from CGraphBasePP.
class RecordingPage : public QWidget, public CGraphBasePP {
public:
    int CommitContent(const Elements& elements, bool changed) override
    {
        commits.push_back(changed);
        count = elements.size();
        return answer;
    }
    // Goes back to the window from each commit: with 1 it closes, with 0 it stays visible.
    int answer = 1;
    std::vector<bool> commits;
    std::size_t count = 0;
};

class FakeHost : public IPropertyHost {
public:
    qx::diagram::Property* GetProperty(std::uint32_t) override { return nullptr; }
    void ApplyProperty(const qx::diagram::Property&, std::uint32_t) override {}
    QWidget* GetWindow() override { return nullptr; }
    QWidget* GetActivePage() const override { return page; }
    RecordingPage* page = nullptr;
};

// The format toolbar's stand-in: its controls by id.
class ToolbarStandIn : public ITextEditToolbar {
public:
    // The Tool flag makes this a top-level window even with a parent, so its pos() is in screen
    // coordinates, and without a frame that is the position of the widget itself. A parent deletes
    // its child widgets, which is why there is no delete here.
    explicit ToolbarStandIn(QWidget* parent) : m_window(new QWidget(parent, Qt::Tool | Qt::FramelessWindowHint))
    {
        auto* layout = new QHBoxLayout(m_window);
        layout->setContentsMargins(2, 2, 2, 2);
        for (int id : {14943, 14942, 14765, 14939, 14941, 14944, 14754, 14764, 14759}) {
            auto* button = new QPushButton(QString::number(id), m_window);
            button->setObjectName(QString::number(id));
            layout->addWidget(button);
        }
        m_window->resize(400, 30);
    }
    QWidget* GetWindow() override { return m_window; }
    void SetTarget(CGraphTextEditCtrl*) override {}
    void ShowFontSelection(const std::string& font, int) override { shownFont = font; }
    void ShowHeight(float) override {}
    void ShowAlignment(const std::string&) override {}
    std::string GetFontName() const override { return "F"; }
    bool IsSystemFontShown() const override { return false; }
    std::string shownFont;

private:
    QWidget* m_window;
};

class EditTextDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Queued answers and the log are static state that outlives a test, so they are cleared
        // before each one.
        qx::ui::ModalHost::Reset();
        host.page = &page;
    }

    RecordingPage page;
    FakeHost host;
};

}  // namespace

// Checks the placement rule on plain rectangles, without a window. The window is 6 wider and 3
// higher than the text (80 by 30 gives 86 by 33), and a horizontal scroll bar adds 20 to the
// height, giving 53. Text too wide for the room is cut so that the window ends at 506, the
// anchor's 500 plus the same 6: 474 + 32 and 300 + 206.
TEST(EditTextPlacement, WindowStaysInTheAnchor)
{
    const QRect anchor(0, 0, 500, 400);  // right edge 500, bottom 400
    struct Case {
        const char* what;
        QRect component;
        int w, h;
        bool barcode;
        QRect window;
        bool hScroll;
    };
    // The barcode row lines up the lower edges instead of the upper ones: 100 + 60 = 160 is the
    // component's bottom, and 127 + 33 gives the same 160.
    const Case cases[] = {
        {"room enough", QRect(100, 100, 50, 20), 80, 30, false, QRect(100, 100, 86, 33), false},
        {"30 px left to the right edge", QRect(470, 100, 20, 20), 80, 30, false, QRect(474, 100, 32, 53), true},
        {"wider than the room", QRect(300, 100, 20, 20), 300, 30, false, QRect(300, 100, 206, 53), true},
        {"left of the anchor moves in", QRect(-20, 100, 20, 20), 80, 30, false, QRect(0, 100, 86, 33), false},
        {"barcode grows upward", QRect(100, 100, 50, 60), 80, 30, true, QRect(100, 127, 86, 33), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = CGraphEditTextDialog::ComputePlacement(c.component, anchor, c.w, c.h, false, c.barcode);
        EXPECT_EQ(placed.window, c.window);
        EXPECT_EQ(placed.horizontalScroll, c.hScroll);
        EXPECT_EQ(placed.edit.width(), c.window.width() - 6);
    }
}

// The toolbar goes 30 above the window if it fits: 200 - 30 - 30 = 140. From y 50 that would be
// -10, outside the anchor, so it goes 10 below the lower edge instead: 50 + 30 + 10 = 90.
TEST(EditTextPlacement, ToolbarAboveOrBelow)
{
    const QRect anchor(0, 0, 800, 600);
    EXPECT_EQ(CGraphEditTextDialog::ToolbarPosition(QRect(100, 50, 80, 30), QSize(200, 30), anchor), QPoint(100, 90));
    EXPECT_EQ(CGraphEditTextDialog::ToolbarPosition(QRect(100, 200, 80, 30), QSize(200, 30), anchor),
              QPoint(100, 140));
    // Near the right edge the toolbar ends at it.
    EXPECT_EQ(CGraphEditTextDialog::ToolbarPosition(QRect(700, 200, 80, 30), QSize(200, 30), anchor),
              QPoint(600, 140));
}

// A trailing blank counts 5 on a left-aligned line, so three give 15; the callbacks supply the
// alignment, 1 for left and 3 for centred. In the last check the line has 6 characters against 5
// in the one before, so just one blank counts.
TEST(EditTextPlacement, TrailingBlanksWidenLeftAlignedLines)
{
    auto left = [](int) { return 1; };
    auto centred = [](int) { return 3; };
    EXPECT_EQ(CGraphEditTextDialog::TrailingBlankWidening(u"abc   ", left), 15);
    EXPECT_EQ(CGraphEditTextDialog::TrailingBlankWidening(u"abc   ", centred), 0);
    EXPECT_EQ(CGraphEditTextDialog::TrailingBlankWidening(u"abc", left), 0);
    // A longer line before limits the widening.
    EXPECT_EQ(CGraphEditTextDialog::TrailingBlankWidening(u"abcde\rabc   ", left), 5);
}

TEST(EditTextFields, PromptsAndMatrixVariables)
{
    auto empty = CGraphEditTextDialog::MakePromptField("E", u"", 5, false, false, 0, nullptr);
    EXPECT_STREQ(empty->GetDisplayText(), " ");
    auto cut = CGraphEditTextDialog::MakePromptField("E", u"abcdefgh", 5, false, true, 1, "u-1");
    EXPECT_STREQ(cut->GetDisplayText(), "abcde");
    EXPECT_STREQ(cut->GetUuid(), "u-1");
    EXPECT_EQ(cut->GetType(), 'P');
    EXPECT_TRUE(cut->IsPromptOnce());
    // With 3 rows and 4 columns "num" is 3 * 4 = 12, less 1 when counting starts at zero. "col"
    // goes from 4 to 3 in the same way, and "row" without that flag stays 3. An unknown name gives
    // "0".
    EXPECT_EQ(CGraphEditTextDialog::MatrixVariableValue("num", 3, 4, true), "11");
    EXPECT_EQ(CGraphEditTextDialog::MatrixVariableValue("row", 3, 4, false), "3");
    EXPECT_EQ(CGraphEditTextDialog::MatrixVariableValue("col", 3, 4, true), "3");
    EXPECT_EQ(CGraphEditTextDialog::MatrixVariableValue("other", 3, 4, false), "0");
}

// The text is that of the latest entry whose start has been reached. The entries with day 0 apply
// on weekday 3 as well and go by the hour: 5:00 is before F's start at 6 and still gives A. With
// days given, weekday 2 at 5:00 still belongs to M, begun on day 1, and by 7:00 it is T.
TEST(EditTextFields, CurrentShiftByTheClock)
{
    const CShift day({CShiftCode(0, 0, 0, "A"), CShiftCode(0, 6, 0, "F"), CShiftCode(0, 14, 0, "S")});
    const CShift week({CShiftCode(0, 0, 0, "A"), CShiftCode(1, 6, 0, "M"), CShiftCode(2, 6, 0, "T")});
    struct Case {
        const CShift* shift;
        qx::components::ShiftClock clock;
        std::u16string code;
    };
    const Case cases[] = {
        {&day, {3, 5, 0}, u"A"},   {&day, {3, 10, 0}, u"F"},  {&day, {3, 15, 0}, u"S"},
        {&week, {1, 10, 0}, u"M"}, {&week, {2, 5, 0}, u"M"}, {&week, {2, 7, 0}, u"T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::components::CurrentShiftText(*c.shift, c.clock), c.code)
            << c.clock.weekday << " " << c.clock.hour;
    EXPECT_EQ(CGraphEditTextDialog::BuildDynamicText(CShift({})), u"");
}

TEST_F(EditTextDialogTest, UniqueNamesCountOn)
{
    CGraphEditTextDialog window(&host);
    Elements list;
    list.push_back(Named('D', "Datum1", "1"));
    list.push_back(Named('D', "Datum2", "2"));
    window.SetFieldList(list);
    // Numbers already used with the same stem are passed over: Datum1 and Datum2 lead to Datum3,
    // while Zeit, with none in the list, starts at 1.
    EXPECT_EQ(window.MakeUniqueName("Datum"), "Datum3");
    EXPECT_EQ(window.MakeUniqueName("Zeit"), "Zeit1");
}

TEST_F(EditTextDialogTest, EndingGoesThroughThePage)
{
    CGraphEditTextDialog window(&host);
    Elements list;
    list.push_back(Named('C', nullptr, "abc"));
    window.SetPlacement(100, 100, 200, 130);
    window.SetAnchorRect(QRect(0, 0, 800, 600));
    // While hidden an end does nothing.
    window.EndEdit(true);
    EXPECT_TRUE(page.commits.empty());

    window.SetFieldList(list);
    window.Show(true);
    window.MoveCaretToEnd();
    // Escape: the page gets changed = false and the window closes.
    window.GetEditWindow().GetCtrl().OnChar(u'x');
    // Escape goes through CommitContent just as EndEdit does; the flag alone says that the edit
    // was not confirmed, even though a character had been typed.
    window.GetEditWindow().GetCtrl().OnKeyDown(CGraphTextEditCtrl::VK_ESCAPE, {});
    EXPECT_EQ(page.commits, std::vector<bool>{false});
    EXPECT_EQ(page.count, 1u);  // the typed "x" takes the text's own format and joins "abc"
    EXPECT_FALSE(window.isVisible());

    // A page answering 0 keeps it shown.
    page.answer = 0;
    window.SetFieldList(list);
    window.Show(true);
    window.EndEdit(true);
    EXPECT_EQ(page.commits, (std::vector<bool>{false, true}));
    EXPECT_TRUE(window.isVisible());
    page.answer = 1;
    window.EndEdit(true);
    EXPECT_FALSE(window.isVisible());
}

// The matrix mode sets three things at once: single format, apply to all, and a disabled toolbar
// button. Hiding the window takes back the single format and the button's state and drops the cell
// counts too, so a caller has to set the mode again for the next showing.
TEST_F(EditTextDialogTest, ModesReachTheControl)
{
    CGraphEditTextDialog window(&host, nullptr, [](QWidget* parent) { return std::make_unique<ToolbarStandIn>(parent); });
    window.SetIDMatrixMode(true);
    CGraphTextEditCtrl& ctrl = window.GetEditCtrl();
    EXPECT_TRUE(ctrl.GetElementList().IsSingleFormat());
    EXPECT_TRUE(ctrl.IsApplyToAll());
    EXPECT_FALSE(qx::test::FindControl(window.GetToolbar()->GetWindow(), 14943)->isEnabled());
    window.SetMatrixCellCount(3, 4);
    EXPECT_TRUE(window.HasMatrixContext());
    window.Show(false);
    EXPECT_FALSE(window.HasMatrixContext());
    EXPECT_FALSE(ctrl.GetElementList().IsSingleFormat());
    EXPECT_TRUE(qx::test::FindControl(window.GetToolbar()->GetWindow(), 14943)->isEnabled());
}

TEST_F(EditTextDialogTest, ScreenshotWithToolbar)
{
    CGraphEditTextDialog window(&host, nullptr, [](QWidget* parent) { return std::make_unique<ToolbarStandIn>(parent); });
    Elements list;
    list.push_back(Named('C', nullptr, "Charge "));
    list.push_back(Named('S', "Ser1", "0042"));
    list.push_back(Named('C', nullptr, " Linie 3"));
    window.SetPlacement(120, 200, 300, 230);
    window.SetAnchorRect(QRect(0, 0, 900, 700));
    window.SetFieldList(list);
    window.Show(true);
    window.MoveCaretToEnd();
    // Events have to run before the grab, since a shown widget is laid out and painted through the
    // event loop.
    qx::test::ProcessEvents(20);
    ASSERT_TRUE(window.isVisible());
    const QImage grab = qx::test::SaveGrab(window, "edit_text_window");
    EXPECT_EQ(qx::test::PixelAt(grab, grab.width() - 4, grab.height() - 3), (qx::test::Rgb{255, 255, 255}));
    EXPECT_GT(window.width(), 60);
    QWidget* toolbar = window.GetToolbar()->GetWindow();
    ASSERT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->pos(), QPoint(window.x(), window.y() - 60));
    qx::test::SaveGrab(*toolbar, "edit_text_toolbar_standin");
}

TEST_F(EditTextDialogTest, MatrixVariableFromItsDialog)
{
    CGraphEditTextDialog window(&host);
    Elements list;
    list.push_back(Named('C', nullptr, "Nr "));
    window.SetFieldList(list);
    window.SetMatrixCellCount(4, 3);
    // Puts the caret behind the three characters of "Nr ", so the new variable lands after them.
    window.GetEditWindow().SetSel(3, 3);
    // The answer must be waiting before the dialog opens, because the modal host plays it in place
    // of a user: the callback sets the controls of the shown dialog, which ends with 1.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [](QWidget& shown) {
        qx::test::FindControl<QComboBox>(&shown, CGraphDynamicVarDlg::IDC_TYPE)->setCurrentIndex(2);
        qx::test::FindControl<QCheckBox>(&shown, CGraphDynamicVarDlg::IDC_START_AT_ZERO)->setChecked(true);
    }});
    // With -1 no existing element is edited and a new one is added. For 4 by 3 cells counted from
    // zero its value is 4 * 3 - 1 = 11.
    window.EditMatrixVariable(-1);
    const auto& elements = window.GetEditCtrl().GetElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1]->GetField()->GetType(), 'V');
    EXPECT_STREQ(elements[1]->GetField()->GetName(), "num");
    EXPECT_EQ(window.GetEditWindow().GetText(), u"Nr 11");
    EXPECT_TRUE(window.GetEditCtrl().IsChanged());

    // A field dialog closed with Cancel changes nothing.
    qx::ui::ModalHost::Expect(2);
    window.EditDateField(-1);
    EXPECT_EQ(window.GetEditCtrl().GetElements().size(), 2u);
    // No answer left over shows that the date dialog did open; without this the unchanged element
    // count would prove little.
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
}
