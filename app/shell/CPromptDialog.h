#pragma once
#include <string>
#include <string_view>

#include "app/ui/controls/CUnicodeDialog.h"

class CFilteredEdit;

// The program's small question for one name or value: a prompt line, the input with a
// proposed value (selected, so typing replaces it), OK and Cancel. The input is a name
// edit: OK takes 1 to 29 bytes of UTF-8 without " ( ) * : < > ? | and keeps the dialog
// open with the edit's message otherwise.
class CPromptDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11603;  // caption "Eingabe"
    static constexpr int IDC_PROMPT = 11143;
    static constexpr int IDC_VALUE = 11144;
    static constexpr int kFilter = 0x10 | 0x20;

    // The prompt in UTF-16, the proposed value in UTF-8.
    CPromptDialog(std::u16string_view prompt, std::string_view value, QWidget* parent = nullptr);
    ~CPromptDialog() override;

    // The proposed value, or after OK the value entered (UTF-8).
    std::string GetValue() const { return m_strValue; }

protected:
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::u16string m_strPrompt;
    std::string m_strValue;
    CFilteredEdit& m_Edit;
};
