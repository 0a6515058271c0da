#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CAccessRights;

// Sets the password of a chosen level: the levels offered are 1 and 2, with 0 when a
// password is asked at start and 3 when the level-3 password is editable. The new password
// is typed twice and may hold letters and digits only; a refused entry is reported and the
// dialog stays open. The dialog ends with IDOK after telling whether the password file
// took the new password (when it did not, the password holds until the program ends).
class CChangePassDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 7603;
    static constexpr int IDC_LEVEL = 7157;
    static constexpr int IDC_LEVEL_LABEL = 7158;
    static constexpr int IDC_PASSWORD = 7159;
    static constexpr int IDC_PASSWORD_LABEL = 7160;
    static constexpr int IDC_REPETITION_LABEL = 7161;
    static constexpr int IDC_REPETITION = 7162;

    // The new password goes to the rights.
    explicit CChangePassDlg(CAccessRights& rights, QWidget* parent = nullptr);
    ~CChangePassDlg() override;

    // Whether a new password holds only letters and digits (and at least one of them).
    static bool IsValidPassword(std::string_view utf8);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;

private:
    CAccessRights& m_Rights;
    std::string m_strPassword;
    std::string m_strRepetition;
};
