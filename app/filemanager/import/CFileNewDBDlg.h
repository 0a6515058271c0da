#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class QComboBox;
namespace qx::shell {
class CActiveConnectionControl;
class CActiveDatabaseControl;
}  // namespace qx::shell

// "Standardkomponenten der Datenbank": where a new, empty database file gets its default
// components from (laser, marking head's scanner, lens, head, product configuration,
// parameter set): copied from the connected controller's database, or made from the
// component files ("*.las", "*.hd", "*.obj") of the "comps" folder of the start
// directory for a laser, head and lens the user chooses. On OK the dialog writes them
// into the file database itself and saves it; its Cancel button is hidden.
class CFileNewDBDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11605;
    enum : int {
        IDC_FROM_CONTROLLER = 11182,
        IDC_FROM_PC = 11183,
        IDC_LASER_LABEL = 11184,
        IDC_LASER = 11185,
        IDC_HEAD_LABEL = 11186,
        IDC_HEAD = 11187,
        IDC_COMPS_GROUP = 11188,
        IDC_LENS_LABEL = 11189,
        IDC_LENS = 11190,
    };

    // The controls are the panel's and outlive the dialog; connections may be null.
    CFileNewDBDlg(qx::shell::CActiveDatabaseControl& fileDatabase, qx::shell::CActiveDatabaseControl& controllerDatabase,
                  qx::shell::CActiveConnectionControl* leftConnection,
                  qx::shell::CActiveConnectionControl* rightConnection, QWidget* parent = nullptr);
    ~CFileNewDBDlg() override;

    // The folder holding "comps": the program's start folder, set at start-up (the
    // program's folder until then).
    static void SetStartDirectory(std::string folder);
    static std::string GetStartDirectory();
    // The folder holding "defaults.txt": the program's folder unless set.
    static void SetProgramDirectory(std::string folder);
    static std::string GetProgramDirectory();

    // Writes the default components into the file database and saves it; false with the
    // error text's number otherwise (what was inserted before the failure stays).
    bool CreateDefaultComponents(const std::string& laser, const std::string& head, const std::string& lens,
                                 bool fromPc, int& error);

    // The source choice: 0 from the controller, 1 from the component files.
    int GetSourceChoice() const { return m_nSource; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    bool OnControlNotify(int id, int code) override;
    void OnOK() override;
    qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind) override;

private:
    void ApplySourceChoice();
    void OnLaserSelected();
    void OnHeadSelected();
    void FillLasers();
    void FillHeads(const std::string& allowedHeads);
    void FillLenses(const std::string& allowedLenses);
    std::string ChosenText(int id) const;

    qx::shell::CActiveDatabaseControl& m_FileDatabase;
    qx::shell::CActiveDatabaseControl& m_ControllerDatabase;
    qx::shell::CActiveConnectionControl* m_pLeftConnection;
    qx::shell::CActiveConnectionControl* m_pRightConnection;
    int m_nSource = 1;
};
