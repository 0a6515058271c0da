#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

#include <string>

namespace qx {
struct UiHooks;
}

// Asks for the name of a new product configuration, proposing one. OK keeps the dialog
// open while the name is empty or too long (with the message why).
class CNewProductDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 6601;
    static constexpr int IDC_NAME = 6168;
    static constexpr int IDC_LABEL = 6196;

    // hooks: the application's, for the soft-keyboard switch of the name field.
    CNewProductDlg(const qx::UiHooks& hooks, const std::string& proposal, QWidget* parent = nullptr);
    ~CNewProductDlg() override;

    // The name taken at OK (UTF-8).
    const std::string& GetName() const { return m_strName; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    const qx::UiHooks& m_Hooks;
    std::string m_strName;
};
