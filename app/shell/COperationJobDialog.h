#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/shell/CActiveMarkControl.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/ControlHost.h"
#include "app/shell/HostedControls.h"
#include "app/shell/IOperationJobPanel.h"
#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "controls/markview/CMarkViewWidget.h"

class CBmpButton;
class CColorStatic;
class CFont;
class CGraphEditCtrl;
class CJobVariableEditor;
class CJobPosition;
class CNumEdit;
class CSKPEdit;
class CUniComboBox;
class CUnicodeComboboxEx;
class QComboBox;
class QLabel;
namespace qx::ui {
class ScaleLayout;
}

// The operator page's job panel ("Markierung einrichten"): the job the controller is to
// mark is chosen in a box with an image for its kind, a preview draws it with zoom, the
// buttons beside the box run the job-lists dialog in its three modes and start the
// job-control program. The panel reads and writes nothing itself: everything goes through
// the hosted controls of the automation server and the database client.
//
// Two sides: the controller side (the main window's second connection control) and the PC
// side (its first); each has a mark control and a variable control, one mark control is
// shown, the database client's IsOnline decides which. User-interface thread only.
class COperationJobDialog : public CUnicodeDialog, public qx::shell::IOperationJobPanel {
public:
    static constexpr int kTemplateId = 9600;
    static constexpr int IDC_PREVIEW_FRAME = 9125;
    static constexpr int IDC_SELECT_FRAME = 9127;
    static constexpr int IDC_JOB_LISTS = 9129;
    static constexpr int IDC_JOB_SEQUENCES = 9130;
    static constexpr int IDC_JOB_BATCHES = 9131;
    static constexpr int IDC_VARIABLE_FRAME = 9134;
    static constexpr int IDC_NUMBER = 9138;
    static constexpr int IDC_VALUE_LABEL = 9144;
    static constexpr int IDC_POSITION_FRAME = 9148;
    static constexpr int IDC_SERIAL = 9149;
    static constexpr int IDC_PROMPT = 9150;
    static constexpr int IDC_LOGO = 9153;
    static constexpr int IDC_X_LABEL = 9154;
    static constexpr int IDC_ROTATION_LABEL = 9155;
    static constexpr int IDC_Y_LABEL = 9156;
    static constexpr int IDC_X = 9157;
    static constexpr int IDC_X_UNIT = 9158;
    static constexpr int IDC_Y_UNIT = 9159;
    static constexpr int IDC_ROTATION_UNIT = 9160;
    static constexpr int IDC_Y = 9161;
    static constexpr int IDC_ROTATION = 9162;
    static constexpr int IDC_ZOOM = 9163;
    static constexpr int IDC_HIDDEN_JOB = 9177;
    static constexpr int IDC_LASER_CONTROL = 9178;
    static constexpr int IDC_ONLINE_VARIABLES = 9181;
    static constexpr int IDC_VARIABLE_LIST = 9182;
    static constexpr int IDC_APPLY = 9184;
    static constexpr int IDC_VARIABLE = 9185;
    static constexpr int IDC_RESET = 9187;
    static constexpr int IDC_ZOOM_BUTTON = 9188;
    static constexpr int IDC_ZOOM_OUT = 9189;
    static constexpr int IDC_ZOOM_IN = 9190;
    static constexpr int IDC_UNIT = 9194;
    static constexpr int IDC_JOB = 9221;
    static constexpr int IDC_OFFLINE_VARIABLES = 9232;
    static constexpr int IDC_ONLINE_MARK = 9233;
    static constexpr int IDC_OFFLINE_MARK = 9234;
    static constexpr int IDC_FIT = 9235;
    static constexpr int IDC_SEQUENCE_CONTROL = 9236;
    static constexpr int IDC_MOVE_FRAME = 9113;
    static constexpr int IDC_UP = 9251;
    static constexpr int IDC_DOWN = 9252;
    static constexpr int IDC_RIGHT = 9253;
    static constexpr int IDC_LEFT = 9254;
    static constexpr int IDC_CW = 9255;
    static constexpr int IDC_CCW = 9259;
    static constexpr int IDC_CCW2 = 9260;
    static constexpr int IDC_CW2 = 9261;
    static constexpr int IDC_ROTATE_FRAME = 9285;
    static constexpr int IDC_ZOOM_PERCENT = 4249;
    static constexpr int IDC_BANNER = 9106;
    static constexpr int kJobImagesBitmap = 11501;
    static constexpr int kJobImageWidth = 24;
    // Images of the job box: a single job, a job list, sequence or batch.
    static constexpr int kImageSingle = 0;
    static constexpr int kImageList = 1;
    static constexpr qx::ui::COLORREF kPageColour = 0xC8D0D4;    // RGB(212, 208, 200)
    static constexpr qx::ui::COLORREF kBannerColour = 0x6464FF;  // RGB(255, 100, 100)
    // The job of direct marking, never listed.
    static constexpr const char* kDirectTemplate = "DirectTemplate";
    // The job-control program beside this program.
    static constexpr const char* kJobControlProgram = "Jobrix";
    // Modes of the job-lists dialog.
    static constexpr int kModeLists = 0;
    static constexpr int kModeBatches = 1;
    static constexpr int kModeSequences = 2;

    // How the job-control program is found, checked and started; tests put recorders in.
    struct JobControlLauncher {
        // The program folder (empty: the running program's).
        std::function<std::string()> folder;
        // Whether a process of that executable name runs (no regard to case); empty when
        // the process list cannot be read.
        std::function<std::optional<bool>(std::string_view name)> isRunning;
        // Starts the argument vector detached; 0 or an errno.
        std::function<int(const std::vector<std::string>& argv)> start;
    };
    static void SetJobControlLauncher(JobControlLauncher launcher);
    static JobControlLauncher DefaultJobControlLauncher();

    // A job of the box: its name and image.
    struct JobEntry {
        std::string name;
        int image = kImageSingle;
    };
    // The box's order: true when a's name is greater than b's, without regard to ASCII
    // case (the entries are sorted descending and inserted at the top).
    static bool CompareJobNames(const JobEntry& a, const JobEntry& b);

    explicit COperationJobDialog(const qx::shell::AppServices& services, QWidget* parent = nullptr);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~COperationJobDialog() override;

    // Called by the operator page and the main window.
    QWidget* GetWindow() override { return this; }
    void EnsureInitialised() override;
    void SetActualJob(const std::string& job) override;
    void EnableJobSelection() override;
    void RefreshJobSelection() override;
    // Alias of the file manager's.
    void RefreshJobList() { RefreshJobSelection(); }
    void RefreshJobView() override;
    // Enables the job controls by the current access level.
    void ApplyAccessRights() override;
    void AskToApplyVariable() override;
    void GetShownJobName(std::string& name) override { name = m_strShownJob; }

    // Job selection.
    void FillJobList(CUnicodeComboboxEx* box);
    void OnJobSelected();
    void OnJobChanged(const std::string& job);
    void OnJobLists();
    void OnJobSequences();
    void OnJobBatches();
    void OnSequenceControl();

    // Preview and zoom.
    void ShowJob(std::string job);
    void RefreshZoom();
    void SetZoom(double factor);
    void OnZoomIn();
    void OnZoomOut();
    void OnFit();
    void OnZoomButton();

    // Chooses the side by the database client's connection control; false without one.
    bool SelectSide();
    void EnableKeypads();



    // The shown job's variables: their editors and the remote variable requests.
    CJobVariableEditor& Variables() { return *m_pVariables; }
    // The shown job's placement.
    CJobPosition& Position() { return *m_pPosition; }
    // What the panel asks of its placement (through the panel so that tests can count it).
    virtual void ReadJobPosition(const std::string& job, qx::dbclient::DbObjectDriver& object);
    virtual void ApplyPosition();
    int SetTemplateAdjust(const std::string& job, int x, int y, int angle, double scaleX, double scaleY) override;
    int GetTemplateAdjust(const std::string& job, int& x, int& y, int& angle, double& scaleX,
                          double& scaleY) override;
    int SetMarkableMatrixCells(const std::string& job, const std::string& cells) override;
    // What the panel asks of its variable editor (the editor's own, through the panel so
    // that tests can count the requests).
    virtual void RebuildVariableBox(const std::string& job);
    virtual void ReshowVariables(bool keepSelection);
    // Writes the edited value; without full only a time offset, without its range check.
    virtual void ApplyVariable(bool full);
    // The item's window shown or enabled; the side in use (the controller's when online).
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    bool IsOnline() const;
    int SetDateVariable(const std::string& name, const std::string& amount, const std::string& unit) override;
    int SetTimeVariable(const std::string& name, const std::string& amount, const std::string& unit) override;
    int SetSerialVariable(const std::string& name, const std::string& value) override;
    int SetPromptVariable(const std::string& name, const std::string& text) override;
    int SetVariableList(const std::string& side, const std::string& job, const std::string& list) override;
    int GetVariableList(const std::string& side, const std::string& job, std::string& list) override;


    // For the operator page and tests.
    CDirtyFlags& GetDirtyFlags() { return m_DirtyFlags; }
    const std::string& GetShownJob() const { return m_strShownJob; }
    const std::string& GetRequestedJob() const { return m_strRequestedJob; }
    double GetZoom() const { return m_dZoom; }
    float GetUnitFactor() const { return m_fUnitFactor; }
    bool IsZoomIdle() const { return m_bZoomIdle; }
    qx::shell::CActiveMarkControl* GetMarkControl() const { return m_pMarkControl; }
    qx::shell::CActiveMarkControl& GetOnlineMarkControl() { return m_OnlineMarkControl; }
    qx::shell::CActiveMarkControl& GetOfflineMarkControl() { return m_OfflineMarkControl; }
    qx::shell::CActiveLaserControl& GetLaserControl() { return m_LaserControl; }
    CUnicodeComboboxEx* GetJobCombo() const { return m_JobCombo; }
    CColorStatic* GetBanner() const { return m_Banner; }
    const CImageList& GetJobImages() const { return m_JobImages; }
    QFont GetPositionLabelFont() const;

    qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind) override;

protected:
    // Once, at the first show or when the page asks for it before.
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id) override;
    bool OnControlNotify(int id, int code) override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    void OnPaint() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void OnShowWindow(bool show);
    void CreateLayout();
    // The focused window at a focus change of a variable editor.
    void TrackFocus();
    // Enter in a control of the panel; true when the key was used.
    bool PreTranslateMessage(QWidget* focus);
    void ReadUnitFactor();
    void SetPositionRanges();
    void OnZoomTextChanged();
    void RunJobListsDialog(int mode);

private:
    const qx::shell::AppServices m_Services;
    void CreateControls();
    void ConnectSignals();
    void CreateBitmaps();
    QWidget* FocusedItem() const;
    int IdOf(const QWidget* widget) const;
    // The laser control's property; false when it cannot be read.
    bool GetLaserProperty(std::string_view name, std::string& value);
    void SetLaserProperty(std::string_view name, const std::string& value);
    // Whether the database client is online (the controller side).
    void ShowJobControls(bool single, const std::string& job);
    // The drawing steps of ShowJob on the created database object.
    void DrawJob(const std::string& name, qx::dbclient::DbObjectDriver& object);
    void ClearView();
    // The job-control program's absolute path, and whether that file exists.
    static std::string JobControlPath();
    static bool JobControlExists();
    // Notification guard while the panel changes the job box itself.
    int m_nSelecting = 0;

public:
    // The panel's controls and state; its collaborators (the variable editor) work on them.
    // Members in the order of their construction. The controls are the window's children
    // (it owns them); the members point at them. The hosted controls: the laser control
    // (ActiveLaserControl, 9178), the two mark controls (ActiveMarkControl, 9233 and 9234),
    // the two variable controls (ActiveVariableControl, 9181 and 9232), the list cursor
    // (ActiveList, 9182); only the mark controls have windows. The scale layout stands in
    // for the kit's layout factory.
    CColorStatic* m_Banner = nullptr;
    CFont* m_pBannerFont = nullptr;
    CFont* m_pSmallLabelFont = nullptr;
    CFont* m_pLabelFont = nullptr;
    std::unique_ptr<qx::ui::Brush> m_pBkBrush;
    QWidget* m_pValueLabel = nullptr;
    CSKPEdit* m_NumberEdit = nullptr;
    CSKPEdit* m_SerialEdit = nullptr;
    CGraphEditCtrl* m_PromptEdit = nullptr;
    QComboBox* m_HiddenJobCombo = nullptr;
    CUnicodeComboboxEx* m_JobCombo = nullptr;
    CUniComboBox* m_UnitCombo = nullptr;
    CUniComboBox* m_VariableCombo = nullptr;
    CUniComboBox* m_LogoCombo = nullptr;
    CImageList m_JobImages;
    qx::DispatchPtr m_pOnlineConnection;
    qx::DispatchPtr m_pOfflineConnection;
    qx::Dispatch* m_pSideConnection = nullptr;
    qx::DispatchPtr m_pSideConnectionRef;  // keeps the compared control alive
    qx::shell::CActiveLaserControl m_LaserControl;
    qx::shell::ControlSink m_LaserSink;
    qx::shell::ControlSink m_OnlineVariableSink;
    qx::shell::ControlSink m_OfflineVariableSink;
    qx::dbclient::DatabaseControlDriver m_DatabaseControl;
    qx::dbclient::DatabaseControlDriver* m_pDatabaseControl = nullptr;
    qx::shell::CActiveMarkControl* m_pMarkControl = nullptr;
    qx::shell::CActiveMarkControl m_OnlineMarkControl;
    qx::shell::CActiveMarkControl m_OfflineMarkControl;
    bool m_bVisible = false;
    bool m_bInitialised = false;
    std::string m_strShownJob;
    std::string m_strRequestedJob;
    qx::dbclient::VariableControlDriver m_OnlineVariableControl;
    qx::dbclient::VariableControlDriver m_OfflineVariableControl;
    qx::dbclient::VariableControlDriver* m_pVariableControl = nullptr;
    CNumEdit* m_RotationEdit = nullptr;
    CNumEdit* m_XEdit = nullptr;
    CNumEdit* m_YEdit = nullptr;
    CNumEdit* m_ZoomEdit = nullptr;
    float m_fUnitFactor = 1.0f;
    qx::shell::CActiveList m_VariableList;
    double m_dZoom = 100.0;
    CBmpButton* m_ZoomInButton = nullptr;
    CBmpButton* m_ZoomOutButton = nullptr;
    CBmpButton* m_FitButton = nullptr;
    qx::ui::ScaleLayout* m_LayoutFactory = nullptr;
    CBmpButton* m_BtnUp = nullptr;
    CBmpButton* m_BtnDown = nullptr;
    CBmpButton* m_BtnLeft = nullptr;
    CBmpButton* m_BtnRight = nullptr;
    CBmpButton* m_BtnCw = nullptr;
    CBmpButton* m_BtnCcw = nullptr;
    CBmpButton* m_BtnCw2 = nullptr;
    CBmpButton* m_BtnCcw2 = nullptr;
    bool m_bEventRefresh = false;
    QWidget* m_pFocusWnd = nullptr;
    CDirtyFlags m_DirtyFlags;
    bool m_bZoomIdle = true;
    std::unique_ptr<CJobVariableEditor> m_pVariables;
    std::unique_ptr<CJobPosition> m_pPosition;
};
