#pragma once
#include <string>

#include "app/shell/AppServices.h"
#include "app/shell/CActiveMarkControl.h"
#include "controls/markview/CMarkViewWidget.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"

// A small modeless window showing how a job will be marked, drawn by the automation
// server's mark control: the laser's actual job from the controller's database, or the
// program's actual job from the selected side (the editor's source), with zoom in, out,
// fit and a typed zoom percentage.
class CLaserPreviewDlg : public CUnicodeDialog, public qx::shell::ILaserPreview {
public:
    static constexpr int kTemplateId = 9609;
    static constexpr int IDC_PREVIEW_GROUP = 4250;
    static constexpr int IDC_ONLINE_VIEW = 9233;
    static constexpr int IDC_OFFLINE_VIEW = 9234;
    static constexpr int IDC_ZOOM = 9163;
    static constexpr int IDC_PERCENT = 4245;
    static constexpr int IDC_ZOOM_GROUP = 4247;
    static constexpr int IDC_ZOOM_LABEL = 4248;
    static constexpr int IDC_ZOOM_IN = 9190;
    static constexpr int IDC_ZOOM_OUT = 9189;
    static constexpr int IDC_FIT = 9235;
    static constexpr int kSourceLaser = 0;
    static constexpr int kSourceEditor = 1;

    // The actual job comes from the services' database client and laser status.
    explicit CLaserPreviewDlg(const qx::shell::AppServices& services, QWidget* parent = nullptr);
    ~CLaserPreviewDlg() override;

    // The two views (tests put scripted controls in before the first showing).
    qx::shell::CActiveMarkControl& GetOnlineView() { return m_OnlineView; }
    qx::shell::CActiveMarkControl& GetOfflineView() { return m_OfflineView; }
    qx::shell::CActiveMarkControl* GetCurrentView() const { return m_pCurrentView; }
    double GetZoom() const { return m_fZoom; }
    bool IsRefitPending() const { return m_bRefit; }
    const std::string& GetShownJob() const { return m_strShownJob; }

    // ILaserPreview
    void Show(bool show) override { setVisible(show); }
    void UpdatePreview(int reason) override;
    void SetPreviewSource(int source) override;
    int GetPreviewSource() override { return m_nSource; }

    void OnZoomIn();
    void OnZoomOut();
    void OnFit();
    // The percentage typed into the zoom field.
    void OnZoomTyped();
    void SetZoom(double zoom);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls spread over the window's size.
    void PlaceControls();
    void ShowZoom();
    void ConnectView(qx::shell::CActiveMarkControl& view, qx::DispatchPtr& connection,
                     qx::shell::CActiveConnectionControl* control);
    void UseView(qx::shell::CActiveMarkControl* view);
    void DrawWith(qx::shell::CActiveMarkControl& view, const std::function<void()>& draw);

    qx::shell::AppServices m_Services;
    double m_fZoom = 100.0;
    qx::shell::CActiveMarkControl* m_pCurrentView = nullptr;
    qx::shell::CActiveMarkControl m_OnlineView;
    qx::shell::CActiveMarkControl m_OfflineView;
    qx::DispatchPtr m_pOnlineConnection;
    qx::DispatchPtr m_pOfflineConnection;
    int m_nSource = kSourceLaser;
    std::string m_strShownJob;
    bool m_bRefit = true;
};
