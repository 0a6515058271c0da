#pragma once
#include <QComboBox>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editcmds/IPropertyPage.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphToolTipCtrl;
class CGraphViewport;
namespace qx::editcmds {
class CBitmapButton;
}

// The zoom level box: the mouse wheel over it steps the zoom while the zoom page is the
// property bar's active page (the page answers through the handler); otherwise the wheel
// is left to the box.
class CGraphZoomComboBox : public QComboBox {
public:
    explicit CGraphZoomComboBox(QWidget* parent = nullptr);
    // delta <= 0 (towards the user) zooms in, > 0 out; true when the wheel was used.
    using WheelHandler = std::function<bool(int delta)>;
    void SetWheelHandler(WheelHandler handler) { m_wheel = std::move(handler); }
    bool OnMouseWheel(int delta) { return m_wheel && m_wheel(delta); }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    WheelHandler m_wheel;
};

// The zoom page of the property bar (slot 3): the zoom level in percent (the viewport's
// zoom times the bar's unit factor) and the step factor, zoom in and out by the factor,
// zoom to the marking field and to the selection, and a back-and-forward history of zoom
// states (level, factor, view centre). The controller zooms at the mouse through it while
// it is the active page. It reaches the viewport, the controller and the unit factor
// through its host. The handlers are public so that the host, the tests and Qt's signals
// call the same code.
class CGraphZoomPP : public CUnicodeDialog, public IPropertyPage {
public:
    static constexpr int kTemplateId = 17113;
    static constexpr int IDC_LEVEL = 14201, IDC_LEVEL_LABEL = 15269;
    static constexpr int IDC_FACTOR = 14219, IDC_FACTOR_LABEL = 15270;
    static constexpr int IDC_FIELD = 14212, IDC_ZOOM_IN = 14204, IDC_ZOOM_OUT = 14206, IDC_SELECTION = 14208;
    static constexpr int IDC_BACK = 14228, IDC_FORWARD = 14223;
    static constexpr int IDC_PICTURE = 14177;
    static constexpr double kMinFactor = 1.01, kMaxFactor = 9.99;
    static constexpr int kMinLevel = 10, kMaxLevel = 10000;
    // The history keeps the latest states; older ones go, so a long session's zooming does
    // not grow it without end.
    static constexpr std::size_t kHistoryLimit = 100;

    struct HistoryEntry {
        int level = 0;  // percent, as shown
        double factor = 0.0;
        int centreX = 0, centreY = 0;  // logical layout units
        bool operator==(const HistoryEntry&) const = default;
    };

    explicit CGraphZoomPP(QWidget* parent = nullptr);
    ~CGraphZoomPP() override;

    // IPropertyPage
    void SetHost(IPropertyHost* host) override { m_pHost = host; }
    void InitPage() override;
    void RefreshPage() override { Load(); }

    // Data exchange: the viewport's state into the controls, the controls into the viewport.
    void Load();
    void Store();

    // The controller's calls while the page is active (device point of the layout view).
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    void NoteMouseZoom() { m_bMouseZoom = true; }
    void EnableSelectionZoom(bool enable);
    // The layout editor loads its template again.
    void ClearHistory();

    // Handlers.
    void OnZoomIn() { ZoomStep(true); }
    void OnZoomOut() { ZoomStep(false); }
    void OnZoomToField();
    void OnZoomToSelection();
    void OnBack();
    void OnForward();
    void OnLevelTyped() { m_bLevelTyped = true; }
    void OnLevelKillFocus();
    void OnLevelSelected();
    void OnFactorChanged();
    bool OnLevelWheel(int delta);

    double GetZoomFactor() const { return m_fZoomFactor; }
    const std::vector<HistoryEntry>& GetHistory() const { return m_History; }
    int GetHistoryIndex() const { return m_nHistoryIndex; }
    CGraphToolTipCtrl& GetToolTips() const { return *m_pToolTips; }
    CGraphZoomComboBox& GetLevelBox() const { return *m_pLevel; }
    QComboBox& GetFactorBox() const { return *m_pFactor; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ZoomStep(bool in);
    void ZoomAt(bool in, int x, int y);
    void PushHistory();
    void GoToEntry();
    void EnableStepButtons();
    void SetLevelText(double level);
    CGraphViewport* Viewport() const;
    double UnitFactor() const;
    QPoint ViewCentre() const;
    void Redraw() const;
    void Enable(int id, bool enable);

    IPropertyHost* m_pHost = nullptr;
    CGraphZoomComboBox* m_pLevel = nullptr;
    QComboBox* m_pFactor = nullptr;
    std::unique_ptr<CGraphToolTipCtrl> m_pToolTips;
    double m_fZoomFactor = 1.1;
    bool m_bSelectionZoom = false;
    bool m_bLevelTyped = false;
    bool m_bMouseZoom = false;
    bool m_bInitialised = false;
    std::vector<HistoryEntry> m_History;
    int m_nHistoryIndex = -1;
    bool m_bDragging = false;
    QPoint m_ptGrab;
};
