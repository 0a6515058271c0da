#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/editcmds/CGraphComponentPage.h"

class CDynamicFieldRef;
class CGraphBarcodeComponent;
class CGraphEditTextDialog;

// What the barcode and 2-D code pages share: the in-place editing of the code's content
// in the container's floating text-edit window and the commit of the edited elements.
class CGraphCodePage : public CGraphComponentPage {
public:
    static constexpr int kRefused = 16200;

    using CGraphComponentPage::CGraphComponentPage;
    ~CGraphCodePage() override;

    // Double-click on the code: its content goes into the floating text-edit window.
    virtual void EditContentInPlace() = 0;
    // 1: the edit ends (a changed content went out as one text command; a code left
    // without content is deleted); 0: refused, the window stays open with the reason.
    int CommitContent(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool changed) override;

protected:
    CGraphBarcodeComponent* Code() const;
    CGraphEditTextDialog* TextEditWindow() const;
    // Places and fills the window over the code, disables the page and the editor's own
    // editing and shows the window with the caret at the end.
    void OpenTextEdit(bool idMatrix);
    // Shows the catalogue text of a refusal, and the character refused where one is.
    static void ShowRefusal(int textId, const std::u16string& refused = {});

private:
    // The copy of the content the text-edit window edits.
    std::vector<std::unique_ptr<CDynamicFieldRef>> m_EditElements;
};
