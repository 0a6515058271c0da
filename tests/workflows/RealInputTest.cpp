// The layout editor driven by a user's pointer and keys as the X server delivers them
// (XInput.h): under X a click into the layout is handled before the layout's window gets the
// focus it asks for, an order the rig's test events never give. A text placed by a click and
// typed into keeps what was typed when a click elsewhere ends its edit; a text drawn or
// opened again by a double click too; every shape and code tool places its component by a
// plain click.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <functional>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editor/CGraphModel.h"
#include "platform/diagram/Command.h"
#include "platform/diagram/History.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "tests/workflows/XInput.h"

namespace qx::workflow {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;

template <typename T>
std::size_t CountOf(const CGraphModel& model)
{
    std::size_t n = 0;
    for (const auto& node : model.GetNodes())
        n += dynamic_cast<const T*>(node.get()) != nullptr;
    return n;
}

// The in-place text editor while it is shown.
bool Editing()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<CGraphEditTextDialog*>(window) != nullptr && window->isVisible())
            return true;
    return false;
}

std::string EditorText(Rig& rig)
{
    std::string text;
    rig.Editor()->BuildTemplateText(text);
    return text;
}

bool HasText(Rig& rig, const std::string& text)
{
    return EditorText(rig).find('"' + text + '"') != std::string::npos;
}

// The layout editor with a new, empty template.
bool NewTemplate(Rig& rig, const std::string& step)
{
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), step);
    return rig.Editor() != nullptr && rig.Editor()->GetModel().GetNodes().empty();
}

TEST(RealInput, TextsAndShapesPlacedByPointerAndKeys)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;  // a head with a 60 mm field, the job "Muster"
    Rig rig("real-input", options);
    ASSERT_TRUE(rig.Start());
    XInput user(rig);
    ASSERT_TRUE(user.Ready());
    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), kJob); }, 1);
    rig.Click(Control::Id(Toolbar::IDC_OPEN), "open-job");
    ASSERT_TRUE(NewTemplate(rig, "new-template"));
    CGraphModel& model = rig.Editor()->GetModel();
    const QPointF away{20, -25};  // a free place of the layout

    // Drawn with a drag, all selected with Ctrl+A, typed, left with a click elsewhere: the
    // edit ends with the typed text.
    user.Click(Control::Id(Palette::IDC_TEXT), "text-tool");
    user.DragOnLayout({-25, 25}, {-10, 15}, "text-drag");
    ASSERT_EQ(CountOf<CGraphTextFieldComponent>(model), 1u);
    EXPECT_TRUE(Editing()) << "the text drawn opens for typing";
    user.Key("ctrl+a", "select-all");
    user.Type("LOT 1", "type-LOT-1");
    user.ClickOnLayout(away, "click-away-1");
    EXPECT_FALSE(Editing());
    EXPECT_TRUE(HasText(rig, "LOT 1")) << "a click away keeps what was typed:\n" << EditorText(rig);

    // A click of the text tool places a text and opens it; its default is selected, so
    // what is typed replaces it.
    user.Click(Control::Id(Palette::IDC_TEXT), "text-tool-2");
    user.ClickOnLayout({-25, 8}, "text-click", 300);
    EXPECT_EQ(CountOf<CGraphTextFieldComponent>(model), 2u) << "a click of the text tool places a text";
    if (Editing()) {
        user.Type("LOT 2", "type-LOT-2");
        user.ClickOnLayout(away, "click-away-2");
        EXPECT_TRUE(HasText(rig, "LOT 2")) << "typing replaces the default:\n" << EditorText(rig);
    }

    // The first text opened again with a double click: the caret behind its text.
    user.DoubleClickOnLayout({-20, 20}, "double-click-LOT-1");
    EXPECT_TRUE(Editing()) << "a double click opens the text";
    user.Type("X", "type-X");
    user.ClickOnLayout(away, "click-away-3");
    EXPECT_FALSE(Editing());
    EXPECT_TRUE(HasText(rig, "LOT 1X")) << EditorText(rig);
    EXPECT_EQ(model.GetHistory().GetUndoList().size(), 5u) << "each text: its insertion and one change; the second change";
    user.Click(Control::Id(Toolbar::IDC_UNDO), "undo");
    EXPECT_TRUE(HasText(rig, "LOT 1")) << "undo takes the typing back:\n" << EditorText(rig);
    EXPECT_EQ(model.GetNodes().size(), 2u);

    // Every shape and code tool places its component by a click, beside the texts.
    struct Tool {
        int button;
        const char* step;
        QPointF at;  // millimetres
        std::function<std::size_t(const CGraphModel&)> count;
    };
    const Tool tools[] = {
        {Palette::IDC_RECT, "rectangle", {-28, -5}, CountOf<CGraphRectComponent>},
        {Palette::IDC_ELLIPSE, "ellipse", {15, 30}, CountOf<CGraphEllipseComponent>},
        {Palette::IDC_BARCODE, "barcode", {-28, -20}, CountOf<CGraphBarcodeComponent>},
        {Palette::IDC_IDMATRIX, "2d-code", {15, 10}, CountOf<CGraphBarcodeComponent>},
        {Palette::IDC_MATRIX, "matrix", {30, -5}, CountOf<CGraphMatrixComponent>},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.step);
        const std::size_t before = model.GetNodes().size(), kinds = tool.count(model);
        user.Click(Control::Id(tool.button), std::string("tool-") + tool.step);
        user.ClickOnLayout(tool.at, std::string("click-") + tool.step, 300);
        EXPECT_EQ(model.GetNodes().size(), before + 1) << "a click places the " << tool.step;
        EXPECT_EQ(tool.count(model), kinds + 1);
    }

    // A line: a click, then a double click where it ends.
    const std::size_t lines = CountOf<CGraphPolygonComponent>(model);
    user.Click(Control::Id(Palette::IDC_POLYLINE), "tool-line");
    user.ClickOnLayout({15, -30}, "line-start");
    user.DoubleClickOnLayout({28, -38}, "line-end");
    EXPECT_EQ(CountOf<CGraphPolygonComponent>(model), lines + 1);

    // A serial field put into a text with the pointer on the text's toolbar: the click on
    // the toolbar's window does not end the edit, and the field's dialog puts the field in.
    user.Click(Control::Id(Palette::IDC_TEXT), "text-tool-3");
    user.ClickOnLayout({-25, 40}, "text-click-3", 300);
    ASSERT_TRUE(Editing()) << "a click of the text tool opens the text";
    user.Type("LOS ", "type-LOS");
    rig.AnswerDialog([](QWidget&) {}, 1);
    user.Click(Control::Id(CGraphTextEditToolbar::IDC_SERIAL), "serial-button");
    EXPECT_TRUE(Editing()) << "the toolbar's click and the field's dialog leave the text open";
    user.ClickOnLayout({-45, -45}, "click-away-4");
    const std::string text = EditorText(rig);
    EXPECT_TRUE(HasText(rig, "LOS ")) << text;
    EXPECT_NE(text.find("Serial"), std::string::npos) << "the serial field is in the text:\n" << text;
}

}  // namespace
}  // namespace qx::workflow
