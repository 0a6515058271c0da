#pragma once
#include <string>
#include <vector>

#include "app/components/textedit/ITextSurface.h"

namespace qx::components {

// A window-less surface: the text, the selection and the format of each character in
// memory, with the caret keys of a one-line-per-paragraph editor. The control runs on it
// where no window is wanted (tests, measurements, the fuzz target); each character is
// 10 pixels wide and each paragraph 20 pixels high for CharFromPos.
class CTextBufferSurface : public ITextSurface {
public:
    struct CharFormat {
        bool field = false;
        bool singleFormat = false;
        int alignment = kLeft;  // of the paragraph a mark ends
    };

    std::u16string GetText() const override { return m_Text; }
    int GetTextLength() const override { return static_cast<int>(m_Text.size()); }
    void GetSel(int& start, int& end) const override;
    void SetSel(int anchor, int active) override;
    void ReplaceSel(std::u16string_view text) override;
    void FormatRange(int start, int end, bool field, bool singleFormat, int alignment) override;
    void AlignParagraphs(int start, int end, int alignment) override;
    int GetParagraphAlignment(int position) const override;
    void RequestResize() override { ++m_nResizeRequests; }
    int CharFromPos(int x, int y) const override;
    bool HasFocus() const override { return m_bFocus; }
    void SetFocus() override { m_bFocus = true; }

    // The caret keys (the control's virtual key codes) with or without Shift.
    void MoveCaret(int key, bool shift);
    int GetAnchor() const { return m_nAnchor; }
    int GetActive() const { return m_nActive; }
    const CharFormat& FormatAt(int position) const { return m_Formats.at(static_cast<std::size_t>(position)); }
    int ResizeRequests() const { return m_nResizeRequests; }
    void ResetResizeRequests() { m_nResizeRequests = 0; }
    void SetFocused(bool focus) { m_bFocus = focus; }

private:
    // The paragraph of the position ends at this mark; -1: the last paragraph.
    int MarkAfter(int position) const;
    int& AlignmentOf(int position);

    std::u16string m_Text;
    std::vector<CharFormat> m_Formats;
    int m_nLastAlignment = kLeft;
    int m_nAnchor = 0;
    int m_nActive = 0;
    int m_nResizeRequests = 0;
    bool m_bFocus = true;
};

}  // namespace qx::components
