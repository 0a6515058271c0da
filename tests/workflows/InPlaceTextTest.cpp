// A text edited in place on the layout, with the user's pointer and keys as the X server
// delivers them (XInput.h): Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C and Ctrl+V and the second
// toolbar's undo, redo, cut, copy and paste act on the text's characters while it is edited,
// never on the layout's components; its context menu's "Ringbeschriftung" sets the text on
// a ring. What counts is what the template stores.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "app/components/textedit/CGraphTextEditSurface.h"
#include "app/editcmds/CGraphTextRingmarking.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "ctrlsim/SimController.h"
#include "platform/diagram/History.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "tests/workflows/XInput.h"

// Its own namespace: other scenario files in its batch have helpers of the same names.
namespace qx::workflow::in_place_text {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;

CGraphEditTextDialog* TextEditor()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* edit = dynamic_cast<CGraphEditTextDialog*>(window); edit != nullptr && edit->isVisible())
            return edit;
    return nullptr;
}

// The characters the edit shows now; "<no edit>" when none is open.
std::string Typed()
{
    CGraphEditTextDialog* edit = TextEditor();
    if (edit == nullptr)
        return "<no edit>";
    return QString::fromStdU16String(edit->GetEditWindow().GetText()).toStdString();
}

std::string ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetActualJobName() : std::string();
}

TEST(InPlaceText, KeysAndTheToolbarUndoCutCopyAndPasteTheTextsCharacters)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("in-place-text-edit-commands", options);
    ASSERT_TRUE(rig.Start());
    XInput user(rig);
    ASSERT_TRUE(user.Ready());
    rig.Tab(3);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string job = ActualJob();
    CGraphModel& model = rig.Editor()->GetModel();

    user.Click(Control::Id(Palette::IDC_TEXT), "text-tool");
    user.DragOnLayout({-25, 20}, {0, 10}, "draw-text");
    ASSERT_NE(TextEditor(), nullptr) << "the text drawn opens for typing";
    const std::size_t layoutSteps = model.GetHistory().GetUndoList().size();
    user.Key("ctrl+a", "select-all");
    user.Type("LOT 4711", "type");
    ASSERT_EQ(Typed(), "LOT 4711");

    // The keys: one word a step.
    user.Key("ctrl+z", "ctrl-z");
    EXPECT_EQ(Typed(), "LOT ") << "Ctrl+Z takes the last word back";
    user.Key("ctrl+y", "ctrl-y");
    EXPECT_EQ(Typed(), "LOT 4711") << "Ctrl+Y does it again";
    user.Key("ctrl+a", "select-all-2");
    user.Key("ctrl+x", "ctrl-x");
    EXPECT_EQ(Typed(), "") << "Ctrl+X cuts the characters";
    user.Key("ctrl+v", "ctrl-v");
    EXPECT_EQ(Typed(), "LOT 4711") << "Ctrl+V pastes them";
    user.Key("ctrl+a", "select-all-3");
    user.Key("ctrl+c", "ctrl-c");
    user.Key("End", "end");
    user.Key("ctrl+v", "ctrl-v-2");
    EXPECT_EQ(Typed(), "LOT 4711LOT 4711") << "Ctrl+C copied them";

    // The second toolbar's buttons, pressed while the text is edited.
    EXPECT_TRUE(rig.Query(Control::Id(Toolbar::IDC_UNDO)) != nullptr) << "undo is offered for the text";
    EXPECT_EQ(rig.Query(Control::Id(Toolbar::IDC_GROUP)), nullptr) << "the layout's commands rest";
    user.Click(Control::Id(Toolbar::IDC_UNDO), "toolbar-undo");
    EXPECT_EQ(Typed(), "LOT 4711") << "the toolbar's undo takes the paste back, the edit goes on";
    user.Click(Control::Id(Toolbar::IDC_REDO), "toolbar-redo");
    EXPECT_EQ(Typed(), "LOT 4711LOT 4711");
    user.Click(Control::Id(Toolbar::IDC_UNDO), "toolbar-undo-2");
    user.Key("ctrl+a", "select-all-4");
    user.Click(Control::Id(Toolbar::IDC_CUT), "toolbar-cut");
    EXPECT_EQ(Typed(), "") << "the toolbar's cut takes the characters";
    user.Click(Control::Id(Toolbar::IDC_PASTE), "toolbar-paste");
    EXPECT_EQ(Typed(), "LOT 4711") << "the toolbar's paste gives them back";
    user.Key("ctrl+a", "select-all-5");
    user.Click(Control::Id(Toolbar::IDC_COPY), "toolbar-copy");
    user.Key("End", "end-2");
    user.Type(" ", "type-blank");
    user.Click(Control::Id(Toolbar::IDC_PASTE), "toolbar-paste-2");
    EXPECT_EQ(Typed(), "LOT 4711 LOT 4711");
    user.Click(Control::Id(Toolbar::IDC_UNDO), "toolbar-undo-3");
    EXPECT_EQ(Typed(), "LOT 4711 ");
    user.Key("BackSpace", "backspace");
    ASSERT_NE(TextEditor(), nullptr) << "the toolbar's buttons leave the text open";
    EXPECT_EQ(model.GetNodes().size(), 1u) << "nothing was cut from or pasted into the layout";
    EXPECT_EQ(model.GetHistory().GetUndoList().size(), layoutSteps) << "the layout's history untouched";

    // Ring marking from the text's menu: the edit ends with the text as typed, the ring
    // dialog opens, and the text is set on a ring.
    CGraphEditTextDialog* edit = TextEditor();
    rig.AnswerMenu("Ringbeschriftung");
    rig.AnswerDialog([&](QWidget& dialog) {
        rig.Click(Control::Id(CGraphTextRingmarking::IDC_RING_ON).In(&dialog), "ring-on");
    });
    rig.ClickAt(&edit->GetEditWindow(), {5, 5}, "ring-marking", Qt::RightButton);
    rig.WaitUntil([&] { return rig.Modals().size() >= 2; }, "the ring dialog");
    EXPECT_EQ(TextEditor(), nullptr) << "the edit ended";
    auto* text = dynamic_cast<CGraphTextFieldComponent*>(model.GetNodes().front().get());
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetTextProperties()->m_iRinged, 0) << "the text is on a ring";

    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    std::string stored;
    rig.WithController([&](sim::SimController& c) { stored = Rig::TemplateText(c.Database(), job); });
    EXPECT_NE(stored.find("\"LOT 4711\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("Ring("), std::string::npos) << "stored on a ring:\n" << stored;
}

}  // namespace
}  // namespace qx::workflow::in_place_text
