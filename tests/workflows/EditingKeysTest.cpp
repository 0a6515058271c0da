// The main window's keys (Ctrl+A, Ctrl+Z, Ctrl+Y, Ctrl+Delete) and the text fields: in a field
// they edit its text, as in any text field, on the operator's job panel (inside the main
// window, where the window's key table sees them first) and on the layout editor's property
// page alike; on the layout they stay the editor's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <string>

#include "app/editcmds/CGraphRectPP.h"
#include "app/shell/COperationJobDialog.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "platform/diagram/History.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/ModalHost.h"

namespace qx::workflow::editing_keys {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;

TEST(EditingKeys, ATextFieldKeepsSelectAllAndUndoTheLayoutKeepsItsOwn)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;  // a head with a 60 mm field, the job "Muster"
    Rig rig("editing-keys", options);
    ASSERT_TRUE(rig.Start());

    // The job panel's X offset: typed into, all of it selected with Ctrl+A and typed over,
    // the typing undone with Ctrl+Z and done again with Ctrl+Y (on every platform: the
    // window's redo key), a word deleted with Ctrl+Delete; then the offset given back.
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kJob);
    rig.Click(Control::Id(COperationJobDialog::IDC_X), "offset-field");
    auto* offset = dynamic_cast<QLineEdit*>(rig.Find(Control::Id(COperationJobDialog::IDC_X)));
    ASSERT_NE(offset, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), offset);
    const QString offsetShown = offset->text();
    rig.Key(Qt::Key_Home, Qt::NoModifier, "offset-home");
    rig.Type("1", "offset-type");
    const QString offsetTyped = offset->text();
    ASSERT_EQ(offsetTyped, "1" + offsetShown);
    rig.Key(Qt::Key_A, Qt::ControlModifier, "offset-select-all");
    rig.Type("3", "offset-type-over");
    EXPECT_EQ(offset->text().toStdString(), "3") << "Ctrl+A selects the field's text, typing replaces it";
    rig.Key(Qt::Key_Z, Qt::ControlModifier, "offset-undo");
    EXPECT_EQ(offset->text(), offsetTyped) << "Ctrl+Z undoes the typing in the field";
    rig.Key(Qt::Key_Y, Qt::ControlModifier, "offset-redo");
    EXPECT_EQ(offset->text().toStdString(), "3");
    rig.Key(Qt::Key_Home, Qt::NoModifier, "offset-home-again");
    rig.Key(Qt::Key_Delete, Qt::ControlModifier, "offset-delete-word");
    EXPECT_EQ(offset->text().toStdString(), "") << "Ctrl+Delete deletes the word in the field";
    rig.Key(Qt::Key_A, Qt::ControlModifier, "offset-select-all-again");
    rig.Type(offsetShown.toStdString(), "offset-type-back");
    EXPECT_EQ(offset->text(), offsetShown);

    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), kJob); }, 1);
    rig.Click(Control::Id(Toolbar::IDC_OPEN), "open-job");
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    ASSERT_NE(rig.Editor(), nullptr);
    CGraphModel& model = rig.Editor()->GetModel();
    CGraphController& controller = *rig.Editor()->GetController();

    // Two rectangles; the second, just drawn, is the one selected.
    rig.Click(Control::Id(Palette::IDC_RECT), "tool-rectangle-1");
    rig.DragOnLayout({-25, 20}, {-10, 5}, "draw-rectangle-1");
    rig.Click(Control::Id(Palette::IDC_RECT), "tool-rectangle-2");
    rig.DragOnLayout({5, 20}, {20, 5}, "draw-rectangle-2");
    ASSERT_EQ(model.GetNodes().size(), 2u);
    ASSERT_EQ(controller.GetView().GetSelection().size(), 1u);
    const std::size_t steps = model.GetHistory().GetUndoList().size();

    // Typed into the width field, all of it selected with Ctrl+A and typed over: the field
    // holds only the new text, and the layout's selection did not change.
    rig.Click(Control::Id(CGraphRectPP::IDC_WIDTH), "width-field");
    auto* width = dynamic_cast<QLineEdit*>(rig.Find(Control::Id(CGraphRectPP::IDC_WIDTH)));
    ASSERT_NE(width, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), width);
    const QString shown = width->text();
    rig.Key(Qt::Key_End, Qt::NoModifier, "width-end");
    rig.Key(Qt::Key_Backspace, Qt::NoModifier, "width-backspace");
    rig.Type("7", "width-type");
    const QString typed = width->text();
    ASSERT_EQ(typed, shown.chopped(1) + "7");
    rig.Key(Qt::Key_A, Qt::ControlModifier, "width-select-all");
    EXPECT_EQ(controller.GetView().GetSelection().size(), 1u) << "Ctrl+A in the field selected the layout";
    rig.Type("12", "width-type-over");
    EXPECT_EQ(width->text().toStdString(), "12") << "Ctrl+A selects the field's text, typing replaces it";

    // Ctrl+Z in the field takes the typing back, not a step of the layout. Ctrl+Y and
    // Ctrl+Delete stay in the field too (what they do there is the platform's: X11's fields
    // redo with Ctrl+Shift+Z): neither redoes a step nor deletes the selected rectangle.
    rig.Key(Qt::Key_Z, Qt::ControlModifier, "width-undo");
    EXPECT_EQ(width->text().toStdString(), typed.toStdString()) << "Ctrl+Z undoes the typing in the field";
    rig.Key(Qt::Key_Y, Qt::ControlModifier, "width-redo");
    rig.Key(Qt::Key_Home, Qt::NoModifier, "width-home");
    rig.Key(Qt::Key_Delete, Qt::ControlModifier, "width-delete-word");
    EXPECT_EQ(model.GetNodes().size(), 2u) << "Ctrl+Delete in the field deleted a rectangle";
    EXPECT_EQ(model.GetHistory().GetUndoList().size(), steps) << "a key in the field changed the layout";

    // The width given back as it was, so that leaving the field changes nothing.
    rig.Key(Qt::Key_A, Qt::ControlModifier, "width-select-all-again");
    rig.Type(shown.toStdString(), "width-type-back");
    EXPECT_EQ(width->text(), shown);

    // The width emptied and the layout clicked: the entry is refused with the number
    // message, the field shows the width again and the rectangle keeps it.
    const qx::diagram::Node& drawn = *model.GetNodes().back();
    const int drawnWidth = drawn.GetBounds().right - drawn.GetBounds().left;
    rig.Key(Qt::Key_A, Qt::ControlModifier, "width-select-all-to-empty");
    rig.Key(Qt::Key_Delete, Qt::NoModifier, "width-emptied");
    ASSERT_EQ(width->text().toStdString(), "");
    const std::size_t shownMessages = qx::ui::ModalHost::Log().size();
    rig.Answer(1);
    rig.ClickOnLayout({12, 12}, "width-empty-left");
    EXPECT_EQ(rig.PendingAnswers(), 0u) << "an emptied width was taken without a word";
    ASSERT_EQ(qx::ui::ModalHost::Log().size(), shownMessages + 1);
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text, "Geben Sie eine Zahl ein.");
    EXPECT_EQ(drawn.GetBounds().right - drawn.GetBounds().left, drawnWidth) << "the emptied width changed the rectangle";
    EXPECT_EQ(width->text(), shown) << "the field does not show the kept width";
    EXPECT_EQ(model.GetHistory().GetUndoList().size(), steps);

    // On the layout the keys stay the editor's: Ctrl+A selects both rectangles, Ctrl+Z
    // takes the layout's last step back.
    rig.ClickOnLayout({0, -25}, "layout-focus");
    ASSERT_NE(QApplication::focusWidget(), width);
    rig.Key(Qt::Key_A, Qt::ControlModifier, "layout-select-all");
    EXPECT_EQ(controller.GetView().GetSelection().size(), 2u) << "Ctrl+A on the layout selects every element";
    const std::size_t before = model.GetHistory().GetUndoList().size();
    ASSERT_GT(before, 0u);
    rig.Key(Qt::Key_Z, Qt::ControlModifier, "layout-undo");
    EXPECT_EQ(model.GetHistory().GetUndoList().size(), before - 1) << "Ctrl+Z on the layout undoes its last step";
}

}  // namespace
}  // namespace qx::workflow::editing_keys
