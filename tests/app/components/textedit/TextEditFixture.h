/*
 * Gives the text edit tests a control that runs without a window, together with builders for its
 * elements. A test assembles a list from the builders, hands it to Load, drives the control
 * through Key, Type and Caret, and compares Now with a short expected string. The control works on
 * a text buffer surface and talks to a recording owner, a fake keyboard and a fake clipboard, so
 * what it reported or copied can be read back. The window text and the element list are two views
 * of one content, and ExpectInStep compares them after an edit.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/CTextBufferSurface.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/persist/Utf.h"

namespace qx::test::textedit {

using Elements = CGraphTextEditCtrl::Elements;

// The defaults, font "F" and height 2, equal the current format set by the TextEditTest
// constructor, so typed text can join a run built here.
inline std::unique_ptr<CDynamicFieldRef> Element(std::unique_ptr<PDynamic> field, float height = 2.0f,
                                                 const char* font = "F")
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->m_strFontName = font;
    element->m_fHeight = height;
    element->SetField(std::move(field));
    return element;
}

inline std::unique_ptr<CDynamicFieldRef> TextRun(const char* text, float height = 2.0f, const char* font = "F")
{
    auto field = CPrompt::MakeConstant(text);
    return Element(std::move(field), height, font);
}

// A line break is a prompt of type 'E' without text. It still takes one position in the window.
inline std::unique_ptr<CDynamicFieldRef> Break(float height = 2.0f)
{
    auto field = std::make_unique<CPrompt>();
    field->SetType('E');
    return Element(std::move(field), height);
}

// Starts as constant text and then changes its type to 'P', which turns a plain run into a field
// that keeps its text.
inline std::unique_ptr<PDynamic> Prompt(const char* name, const char* text)
{
    std::unique_ptr<PDynamic> prompt = CPrompt::MakeConstant(text);
    prompt->SetType('P');
    prompt->SetName(name);
    return prompt;
}

inline std::unique_ptr<PDynamic> Serial(const char* name)
{
    auto serial = std::make_unique<CSerial>();
    serial->SetParameters("1", "99", 1, 2, 2, true, '0', '9', true);
    serial->SetType('S');
    serial->SetName(name);
    return serial;
}

// A date showing the four-digit year (item 0) with a fixed clock.
inline std::unique_ptr<PDynamic> Date(const char* name)
{
    auto date = std::make_unique<CDate>();
    int items[] = {0};
    date->SetFormat(items, 1, {});
    date->SetType('D');
    date->SetName(name);
    return date;
}

// Gives a braced list a type: a lambda can't deduce its return type from {} alone, but it can from
// List({}).
inline Elements List(std::vector<std::unique_ptr<CDynamicFieldRef>>&& items)
{
    return std::move(items);
}

// The list in short: plain runs in quotes (with their height when not 2), "|" a line
// break, {K:name} a field of kind K.
inline std::string Describe(const Elements& elements)
{
    std::string out;
    for (const auto& element : elements) {
        if (!out.empty())
            out += ' ';
        const PDynamic* field = element->GetField();
        // Breaks are prompts as well, so they are sorted out before plain runs and fields.
        if (CTextElementList::IsBreak(*element)) {
            out += '|';
            // Height 2 is left out as the default. Others are cut to whole numbers, so 3 gives @3
            // and 2.5 would give @2.
            if (element->m_fHeight != 2.0f)
                out += "@" + std::to_string(static_cast<int>(element->m_fHeight));
        } else if (CTextElementList::IsPlain(*element)) {
            out += '"' + WideToUtf8(CTextElementList::DisplayText(*element)).value_or("?") + '"';
            if (element->m_fHeight != 2.0f)
                out += "@" + std::to_string(static_cast<int>(element->m_fHeight));
        } else {
            // Starting from a std::string makes + append the type character; on the bare literal
            // it would move the pointer. A field without a name shows as {S:}.
            out += std::string("{") + field->GetType() + ':' + (field->GetName() ? field->GetName() : "") + '}';
        }
    }
    return out;
}

// Writes down the control's calls for a test to read. An edit request becomes a letter and the
// element's index, so "P1" is the prompt at index 1, whatever the field's name. The ring marking
// has no index and gives a bare "R".
class RecordingOwner : public qx::components::ITextEditOwner {
public:
    int FinishEditing(bool changed) override
    {
        finished.push_back(changed);
        return answer;
    }
    void EditDateField(int index) override { edits.push_back("D" + std::to_string(index)); }
    void EditTimeField(int index) override { edits.push_back("T" + std::to_string(index)); }
    void EditPromptField(int index) override { edits.push_back("P" + std::to_string(index)); }
    void EditSerialField(int index) override { edits.push_back("S" + std::to_string(index)); }
    void EditShiftField(int index) override { edits.push_back("C" + std::to_string(index)); }
    void EditMatrixVariable(int index) override { edits.push_back("V" + std::to_string(index)); }
    bool HasMatrixContext() const override { return matrix; }
    bool CanEditRingMarking() const override { return ring; }
    void EditRingMarking() override { edits.push_back("R"); }
    void ShowToolbar(bool show) override { toolbar.push_back(show); }
    void ShowFontSelection(const std::string& font, int flag) override
    {
        shownFont = font;
        shownFlag = flag;
    }
    void ShowHeight(float height) override { shownHeight = height; }
    void ShowAlignment(const std::string& alignment) override { shownAlignment = alignment; }
    CGraphTemplateComponent* GetEditedComponent() const override { return component; }
    void EnableWindow(bool enable) override { enabled.push_back(enable); }

    int answer = 1;
    bool matrix = false;
    bool ring = true;
    CGraphTemplateComponent* component = nullptr;
    std::vector<bool> finished;
    std::vector<std::string> edits;
    std::vector<bool> toolbar;
    std::vector<bool> enabled;
    std::string shownFont;
    // The start values here and below differ from what the control reports, such as height -1 for
    // a mixed selection, so a call that never came can be told apart.
    int shownFlag = -2;
    float shownHeight = -2.0f;
    std::string shownAlignment = "-";
};

class FakeKeyboard : public qx::components::IKeyboardState {
public:
    unsigned Modifiers() const override { return modifiers; }
    unsigned modifiers = 0;
};

class FakeClipboard : public qx::components::ITextClipboard {
public:
    bool HasText() const override { return !text.empty(); }
    // Overwrites out even when there is no text; the result tells the two apart.
    bool GetText(std::u16string& out) const override
    {
        out = text;
        return !text.empty();
    }
    void SetText(const std::u16string& t) override { text = t; }
    std::u16string text;
};

// A control on a window-less surface with a recording owner, keyboard and clipboard.
class TextEditTest : public ::testing::Test {
protected:
    TextEditTest()
    {
        ctrl.SetOwner(&owner);
        ctrl.SetKeyboardState(&keyboard);
        ctrl.SetClipboard(&clipboard);
        ctrl.GetElementList().SetCurrentFormat("F", 0, 2.0f, "");
    }

    // Rebuild brings the window in line with the new list and leaves the changed flag clear, so a
    // test sees just its own edits.
    void Load(Elements elements)
    {
        ctrl.SetElements(elements);
        ctrl.Rebuild();
    }
    // Window text and element list agree.
    void ExpectInStep() const { EXPECT_EQ(ctrl.GetElementList().Compose(), surface.GetText()); }
    std::string Now() const { return Describe(ctrl.GetElements()); }
    std::string Window() const { return WideToUtf8(surface.GetText()).value_or("?"); }
    // Sets the selection on the surface directly, past the control, so a test can put the caret
    // inside a field.
    void Caret(int position) { surface.SetSel(position, position); }
    // The callback stands for the window's own handling of the key, which the control can run or
    // leave out. The modifiers hold for this one press and are then cleared, so they don't leak
    // into later input.
    void Key(int key, unsigned modifiers = 0)
    {
        keyboard.modifiers = modifiers;
        const bool shift = (modifiers & qx::components::IKeyboardState::kShift) != 0;
        ctrl.OnKeyDown(key, [this, key, shift] { surface.MoveCaret(key, shift); });
        keyboard.modifiers = 0;
    }
    // Sends one UTF-16 unit per call and goes straight to OnChar, without a key press before it.
    void Type(const char16_t* text)
    {
        for (; *text != 0; ++text)
            ctrl.OnChar(*text);
    }

    // Stays ahead of ctrl: members are initialised in the order of declaration, and ctrl is built
    // on the surface.
    qx::components::CTextBufferSurface surface;
    CGraphTextEditCtrl ctrl{surface};
    RecordingOwner owner;
    FakeKeyboard keyboard;
    FakeClipboard clipboard;
};

}  // namespace qx::test::textedit
