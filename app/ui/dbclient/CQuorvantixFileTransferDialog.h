#pragma once
#include <string>
#include <string_view>

#include "app/ui/controls/CUnicodeDialog.h"

// Asks what to do with an object being copied whose name the target already holds. The
// answer is DoModal's result: one of the codes below.
class CQuorvantixFileTransferDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11612;
    static constexpr int IDC_RENAME = 11222;
    static constexpr int IDC_OVERWRITE = 11223;
    static constexpr int IDC_OVERWRITE_ALL = 11224;
    static constexpr int IDC_SKIP = 11225;
    static constexpr int IDC_SKIP_ALL = 11226;
    static constexpr int IDC_MESSAGE = 11227;
    static constexpr int IDC_ABORT = 11228;

    // Answer codes.
    static constexpr int kRename = 10;
    static constexpr int kOverwrite = 11;
    static constexpr int kOverwriteAll = 12;
    static constexpr int kSkip = 13;
    static constexpr int kSkipAll = 14;  // also the answer before any button
    static constexpr int kAbort = 15;
    static constexpr int kCancelled = 16;  // Escape or the close box

    explicit CQuorvantixFileTransferDialog(std::u16string_view message, QWidget* parent = nullptr);
    ~CQuorvantixFileTransferDialog() override;

    // Runs the dialog; the answer code (not the dialog's result).
    int DoModal();
    int GetResult() const { return m_nResult; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    // Enter answers with the button that has the focus; without one it does nothing.
    void OnOK() override;
    void OnCancel() override;

private:
    std::u16string m_strMessage;
    int m_nResult = kSkipAll;
};
