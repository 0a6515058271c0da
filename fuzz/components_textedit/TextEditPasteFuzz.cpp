// Pasting any UTF-16 text into the text edit control on the window-less surface: it never
// crashes, and the window text and the element list stay in step. Byte 0 picks the modes
// and the starting text, bytes 1 and 2 the selection; the rest is the pasted text, pasted
// once, then a range of it deleted and pasted again over a selection.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/CTextBufferSurface.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"

namespace {

std::unique_ptr<CDynamicFieldRef> Element(std::unique_ptr<PDynamic> field)
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->SetField(std::move(field));
    return element;
}

void Print(const char* what, const std::u16string& text)
{
    std::fprintf(stderr, "%s:", what);
    for (char16_t c : text)
        std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
    std::fprintf(stderr, "\n");
}

void Check(const CGraphTextEditCtrl& ctrl, const qx::components::CTextBufferSurface& surface, int step)
{
    if (ctrl.GetElementList().Compose() == surface.GetText())
        return;
    std::fprintf(stderr, "out of step after step %d\n", step);
    Print("list", ctrl.GetElementList().Compose());
    Print("window", surface.GetText());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    qx::components::CTextBufferSurface surface;
    CGraphTextEditCtrl ctrl(surface);
    ctrl.SetSingleLine((data[0] & 1) != 0);
    ctrl.SetSingleFormat((data[0] & 2) != 0);
    CGraphTextEditCtrl::Elements start;
    if (data[0] & 4) {
        start.push_back(Element(CPrompt::MakeConstant("ab")));
        std::unique_ptr<PDynamic> prompt = CPrompt::MakeConstant("XYZ");
        prompt->SetType('P');
        prompt->SetName("P");
        start.push_back(Element(std::move(prompt)));
        auto lineBreak = std::make_unique<CPrompt>();
        lineBreak->SetType('E');
        start.push_back(Element(std::move(lineBreak)));
        start.push_back(Element(CPrompt::MakeConstant("cd")));
    }
    ctrl.SetElements(start);
    ctrl.Rebuild();
    if (data[0] & 8)
        ctrl.GetElementList().SetCurrentFormat("F", 0, static_cast<float>(data[0] >> 4), "");
    const int length = surface.GetTextLength();
    surface.SetSel(data[1] % (length + 1), data[2] % (length + 1));
    std::u16string text;
    for (std::size_t i = 3; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    ctrl.PasteText(text);
    Check(ctrl, surface, 1);
    const int now = surface.GetTextLength();
    surface.SetSel(data[2] % (now + 1), data[1] % (now + 1));
    ctrl.OnKeyDown(CGraphTextEditCtrl::VK_DELETE, [] {});
    Check(ctrl, surface, 2);
    surface.SetSel(data[1] % (surface.GetTextLength() + 1), data[2] % (surface.GetTextLength() + 1));
    ctrl.PasteText(text);
    Check(ctrl, surface, 3);
    return 0;
}
