#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CParameterDlg;
namespace qx {
struct UiHooks;
}

// Asks for the database name of a new parameter set. The parameter-set editor owns one,
// proposes a free name and runs it modally; on OK the name goes back to the editor
// (CParameterDlg::SetNewSetName) and the dialog ends with IDOK.
class CNewParameterNameDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 12601;
    static constexpr int IDC_LABEL = 12283;
    static constexpr int IDC_NAME = 12278;
    static constexpr int IDC_OK = 12277;
    static constexpr int IDC_CANCEL = 12276;
    // The longest name in bytes of UTF-8.
    static constexpr std::size_t kMaxNameBytes = 29;

    // hooks: the application's, for the soft-keyboard switch of the name field.
    CNewParameterNameDlg(const qx::UiHooks& hooks, QWidget* parent, CParameterDlg* owner);
    ~CNewParameterNameDlg() override;

    void SetProposedName(const std::string& name) { m_strName = name; }
    const std::string& GetName() const { return m_strName; }

    // The text id of the message that refuses the name (7301, 7426, 7391); 0 when it is
    // valid.
    static unsigned CheckName(const std::string& name);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind) override;

private:
    void OnConfirm();

    const qx::UiHooks& m_Hooks;
    CParameterDlg* m_pOwner;
    std::string m_strName;
};
