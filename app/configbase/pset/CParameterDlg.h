#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/configbase/pset/PSetFieldRules.h"
#include "app/shell/AppServices.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/dbclient/ServerDrivers.h"

class CDatabaseClient;
class CNewParameterNameDlg;
class CParameterSet;
class QPrinter;

// The editor of the laser parameter sets ("PSet") of the selected database: the list of
// sets, the index levels of the shown set and the marking values of one level. Values go
// to the set object of the hosted database control and to the local database's set of the
// same name. Opened without a name it edits the actual job's set, and Apply makes the
// shown set the job's. The field rules are PSetFieldRules; the printout is in
// CParameterDlgPrint.cpp. Runs modally (DoModal): IDOK when an Apply ran, else IDCANCEL.
class CParameterDlg : public CUnicodeDialog, public qx::shell::IParameterDialog {
public:
    static constexpr int kTemplateId = 12600;

    // Frame controls.
    static constexpr int IDC_SET_GROUP = 12100, IDC_SET_LIST = 12102, IDC_NEW = 12275, IDC_DELETE = 12264;
    static constexpr int IDC_LEVEL_GROUP = 12108, IDC_LEVEL_COUNT = 12138, IDC_LEVEL_LIST = 12104;
    static constexpr int IDC_ADD_LEVEL = 12105, IDC_REMOVE_LEVEL = 12106;
    static constexpr int IDC_HEAD_GROUP = 12107, IDC_LASER_GROUP = 12162, IDC_FILL_GROUP = 12163;
    static constexpr int IDC_VECTOR_GROUP = 12164, IDC_COMMENT_GROUP = 12155, IDC_COMMENT = 12119;
    static constexpr int IDC_OK = 12272, IDC_CANCEL = 12273, IDC_APPLY = 12274, IDC_PRINT = 12139;
    // Value fields, their sliders and up-down controls.
    static constexpr int IDC_MARK_SPEED = 12111, IDC_MARK_SPEED_SPIN = 12112;
    static constexpr int IDC_JUMP_SPEED = 12109, IDC_JUMP_SPEED_SPIN = 12110;
    static constexpr int IDC_JUMP_DELAY = 12115, IDC_JUMP_DELAY_SPIN = 12116;
    static constexpr int IDC_MARK_DELAY = 12113, IDC_MARK_DELAY_SPIN = 12114;
    static constexpr int IDC_STROKE_DELAY = 12117, IDC_STROKE_DELAY_SPIN = 12118;
    static constexpr int IDC_ON_DELAY = 12129, IDC_ON_DELAY_SPIN = 12132;
    static constexpr int IDC_OFF_DELAY = 12130, IDC_OFF_DELAY_SPIN = 12131;
    static constexpr int IDC_INTENSITY = 12120, IDC_INTENSITY_SLIDER = 12125;
    static constexpr int IDC_FREQUENCY = 12122, IDC_FREQUENCY_SLIDER = 12126;
    static constexpr int IDC_QSWITCH = 12123, IDC_QSWITCH_SLIDER = 12127;
    static constexpr int IDC_PULSE_WIDTH = 12292, IDC_PULSE_WIDTH_SLIDER = 12293;
    static constexpr int IDC_FPS = 12124, IDC_FPS_SLIDER = 12128;
    static constexpr int IDC_GREY = 12167, IDC_GREY_SLIDER = 12169;
    static constexpr int IDC_CW = 12137;
    static constexpr int IDC_LINE_WIDTH = 12133, IDC_OVERLAP = 12134;
    static constexpr int IDC_MIN_VECTOR = 12135, IDC_MAX_VECTOR = 12136;

    // The values of one level, in the units the set stores them (overlap in % as shown).
    struct Working {
        int vMark = 1000;
        int vJump = 10000;
        int jumpDelay = 300;
        int markDelay = 0;
        int strokeDelay = 150;
        int laserOnDelay = 100;
        int laserOffDelay = 100;
        double intensity = 50.0;
        double qSwitch = 10.0;
        int frequency = 10000;
        int pulseWidth = 50;
        double fps = 1.0;
        int grey = 100;
        char mode = 'q';
        int lineWidth = 10;
        double overlap = 0;
        unsigned minVector = 10;
        unsigned maxVector = 999999;
    };

    // name: the set to open; empty for the actual job's set. The services are the panel's
    // that opens the editor: the set goes to their database, limits come from their
    // configuration, the actual job from their laser status.
    explicit CParameterDlg(const qx::shell::AppServices& services, const std::string& name = {},
                           QWidget* parent = nullptr);
    ~CParameterDlg() override;

    // Opens the editor modally for a set (empty: the actual job's) with the dialog
    // registered as the main window's parameter dialog while it is open; its result.
    static int Edit(const qx::shell::AppServices& services, const std::string& name, QWidget* parent);
    const qx::shell::AppServices& GetServices() const { return m_Services; }

    // The main window's refresh (message 1283) while the dialog is registered.
    void Refresh();
    void ReloadValues() override { Refresh(); }
    // The name the new-name dialog confirmed.
    void SetNewSetName(const std::string& name) { m_strNewName = name; }

    // --- the frame -------------------------------------------------------------------------
    void CheckDatabaseAndJob();
    void AttachDatabase();
    void LoadParameterSet(const std::string& name);
    void ShowLevelValues();
    void WriteLevelValues();
    void StoreParameterSet();
    void OnApply();
    void SetModified(bool levelChanged);
    void SetDefaultButton();
    void FillSetList();
    void UpdateDeleteButton();
    void OnSetSelected();
    void FillLevelList();
    void OnLevelSelected();
    void OnNewSet();
    void OnAddLevel();
    void OnRemoveLevel();
    void OnDeleteSet();

    // --- the fields --------------------------------------------------------------------------
    int GetLaserOnDelayMinimum() const;
    void UpdateLaserTypeControls();
    void ApplyAccessRights();
    // Fields into the working copy with validation and limits; false at the first value
    // out of range (its message shown).
    bool ReadFields();
    // The working copy into the fields.
    void WriteFields();

    // --- the printout ---------------------------------------------------------------------------
    // One printed page: the header's set and level texts and the table's rows (a heading
    // has no value; a value is the number, a blank and the unit).
    struct PrintRow {
        std::string label, value;
        bool heading = false;
    };
    struct PrintPage {
        std::string setName, levelText;
        std::vector<PrintRow> rows;
    };
    void OnPrint();
    // The pages on a printer (PDF or a printer) as document "Parameters"; false when
    // nothing was printed.
    bool PrintCurrentPage(QPrinter& printer);
    bool PrintLevels(QPrinter& printer, const std::vector<std::string>& levels);
    // What those print: the working values, or the chosen levels ("1", "3") read from
    // the database.
    PrintPage CurrentPrintPage() const;
    std::vector<PrintPage> LevelPrintPages(const std::vector<std::string>& levels);

    // For the layout editor and tests.
    const Working& GetWorking() const { return m_work; }
    const qx::pset::LaserKind& GetLaserKind() const { return m_kind; }
    int GetLineWidthAtOpen() const { return m_iLineWidthAtOpen; }
    const std::string& GetShownName() const { return m_strName; }
    int GetCurrentLevel() const { return m_iLevel; }
    // The set that is open (in mixed mode one of the job's sets).
    std::string GetOpenSetName() const { return OpenSetName(); }
    int GetMaxIndex() const { return m_iMaxIndex; }
    int GetMaxUsedIndex() const { return m_iMaxUsedIndex; }
    bool IsMixed() const { return m_bMixed; }
    // The name the next New proposes.
    std::string ProposeNewName() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PageValues;
    CDatabaseClient* Client() const { return &m_Services.database; }
    // The database control of the client (none while the client has none).
    qx::dbclient::DatabaseControlDriver Control() const;
    void ConnectFields();
    void OnFieldEdited(int id);
    void OnSliderMoved(int id, int position);
    void OnCwChanged(bool checked);
    void RenewOnDelayRange();
    void SetUnitTexts();
    void SetCancelText(unsigned id);
    void EnableApply(bool on);
    std::string OpenSetName() const;
    CParameterSet* LocalSet(const std::string& name) const;
    void SetBoth(CParameterSet* local, const char* property, const std::string& value);
    std::string ReadText(const char* property);
    void ReadLimits();
    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    void SetSlider(int id, int position);
    void SelectFieldText(int id);
    bool IsInch() const { return m_bInch; }
    int LevelPositionOf(int level) const;
    // The header of the current-level page or of a chosen-level page; the line below it.
    int PrintPageHeader(QPrinter& printer, class QPainter& painter, const PrintPage& page);
    int PrintLevelPageHeader(QPrinter& printer, QPainter& painter, const PrintPage& page);
    // The table and the comment box from that line down.
    void PrintLevelPage(QPrinter& printer, QPainter& painter, const PrintPage& page, int top);
    QString LabelText(int id) const;
    PrintPage MakePage(const PageValues& values) const;
    PageValues CurrentPageValues() const;
    PageValues ObjectPageValues(qx::dbclient::DbObjectDriver& object) const;

    const qx::shell::AppServices m_Services;
    std::string m_strName;           // the shown set
    bool m_bOpenedWithName = false;
    std::string m_strNewName;
    std::string m_strOpenSet;        // mixed: the set that is open
    std::vector<std::string> m_jobSets;  // mixed: the actual job's sets in order
    Working m_work;
    qx::pset::LaserKind m_kind;
    double m_dDefaultQSwitch = 10.0;
    int m_iMinFrequency = 10, m_iMaxFrequency = 65000, m_iDefaultFrequency = 1000;
    int m_iMinPulseWidth = 0, m_iMaxPulseWidth = 0;
    int m_iMaxIndex = 1, m_iMaxUsedIndex = 1, m_iLevel = 1;
    int m_iLineWidthAtOpen = 10;
    int m_iPreviousSet = -1, m_iPreviousLevel = 0;
    bool m_bShown = false, m_bInvalid = false, m_bSetChanged = false, m_bLevelChanged = false;
    bool m_bSelectionChanged = false, m_bApplied = false, m_bMixed = false, m_bSuppressLevel = false;
    bool m_bFilling = false;
    bool m_bInch = false;
    std::string m_strLaserName;
    qx::pset::Limits m_limits;
    qx::dbclient::ListDriver m_list;
    qx::dbclient::DbObjectDriver m_set;
    std::unique_ptr<CNewParameterNameDlg> m_pNameDlg;
};
