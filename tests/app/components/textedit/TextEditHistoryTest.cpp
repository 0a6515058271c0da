// The in-place edit's own history: each change of the element list a step, a typed word one
// step; undo and redo give back the list (fields with their settings), the window in step
// with it, and the selection the step had.
#include <functional>

#include "tests/app/components/textedit/TextEditFixture.h"

namespace qx::test::textedit {
namespace {

using C = CGraphTextEditCtrl;
using Kb = qx::components::IKeyboardState;

// The list in short with each element's font.
std::string WithFonts(const Elements& elements)
{
    std::string out = Describe(elements);
    for (const auto& element : elements)
        out += " " + element->m_strFontName;
    return out;
}

// Elements in order, built one by one (unique pointers cannot come from a braced list).
template <typename... Parts>
Elements Of(Parts&&... parts)
{
    Elements e;
    (e.push_back(std::forward<Parts>(parts)), ...);
    return e;
}

TEST_F(TextEditTest, TypingIsUndoneAWordAtATimeAndDoneAgain)
{
    Load(Of());
    EXPECT_FALSE(ctrl.CanUndo());
    Type(u"LOT 4711");
    EXPECT_EQ(Window(), "LOT 4711");
    Key('Z', Kb::kCtrl);
    EXPECT_EQ(Window(), "LOT ") << "the last word";
    ExpectInStep();
    Key('Z', Kb::kCtrl);
    EXPECT_TRUE(surface.GetText().empty());
    EXPECT_FALSE(ctrl.CanUndo());
    EXPECT_FALSE(ctrl.IsChanged()) << "back where the edit began";
    Key('Y', Kb::kCtrl);
    EXPECT_EQ(Window(), "LOT ");
    Key('Z', Kb::kCtrl | Kb::kShift);
    EXPECT_EQ(Window(), "LOT 4711") << "Ctrl+Shift+Z redoes too";
    EXPECT_TRUE(ctrl.IsChanged());
    EXPECT_FALSE(ctrl.CanRedo());
    // A change after an undo drops what could be done again.
    Key('Z', Kb::kCtrl);
    Type(u"X");
    EXPECT_FALSE(ctrl.CanRedo());
    EXPECT_EQ(Window(), "LOT X");
    ExpectInStep();
}

TEST_F(TextEditTest, EditsOfEveryKindAreStepsOfTheirOwn)
{
    Load(Of(TextRun("ab"), Element(Prompt("P1", "XYZ")), TextRun("cd")));
    const std::string loaded = WithFonts(ctrl.GetElements());
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"Ctrl+X", [&] { surface.SetSel(0, 2); Key('X', Kb::kCtrl); }},
        {"Ctrl+V", [&] { Caret(0); Key('V', Kb::kCtrl); }},
        {"Delete over the field", [&] { surface.SetSel(1, 4); Key(C::VK_DELETE); }},
        {"Enter", [&] { Caret(1); Key(C::VK_RETURN); }},
        {"a field", [&] { Caret(0); ctrl.InsertDynamicField(*Serial("S1"), true); }},
        {"a height", [&] { surface.SetSel(0, surface.GetTextLength()); ctrl.SetHeight(4.0f); }},
        {"a font", [&] { surface.SetSel(0, surface.GetTextLength()); ctrl.SetFont("G", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = WithFonts(ctrl.GetElements());
        const std::string window = Window();
        c.edit();
        const std::string after = WithFonts(ctrl.GetElements());
        ASSERT_NE(after, before) << "the edit changed nothing";
        ctrl.Undo();
        EXPECT_EQ(WithFonts(ctrl.GetElements()), before);
        EXPECT_EQ(Window(), window);
        ExpectInStep();
        ctrl.Redo();
        EXPECT_EQ(WithFonts(ctrl.GetElements()), after);
        ExpectInStep();
    }
    while (ctrl.CanUndo())
        ctrl.Undo();
    EXPECT_EQ(WithFonts(ctrl.GetElements()), loaded) << "every step undone gives the text as loaded";
    EXPECT_FALSE(ctrl.IsChanged());
}

TEST_F(TextEditTest, ACaretMoveIsNoStepAndLoadingStartsAfresh)
{
    Load(Of(TextRun("abc")));
    Caret(1);
    Key(C::VK_RIGHT);
    Key(C::VK_END);
    EXPECT_FALSE(ctrl.CanUndo()) << "moving the caret changes nothing";
    Type(u"d");
    EXPECT_TRUE(ctrl.CanUndo());
    Load(Of(TextRun("x")));
    EXPECT_FALSE(ctrl.CanUndo()) << "another text's history is its own";
    EXPECT_FALSE(ctrl.CanRedo());
}

}  // namespace
}  // namespace qx::test::textedit
