#pragma once
#include <QPoint>
#include <string>
#include <vector>

#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphModel;
class CGraphViewport;
class CNumEdit;
namespace qx::diagram {
class Node;
}

// The property bar's page for a selection (or none): the actual template's name, the
// mouse position and, while measuring, the measured stretch; the grid spacing in X and
// Y with their link; the waypoint, jump and grid display switches and the measuring
// switch; and for the selected components their layer, parameter-set index and fill,
// each applied as one undoable command. It answers the property bar whether the
// selection may be resized freely. Grid values live in the editor's unit settings in
// millimetres; the page shows them in the display unit.
class CGraphSelectionPP : public CUnicodeDialog, public CGraphBasePP, public IPropertyPage {
public:
    using Node = qx::diagram::Node;

    static constexpr int kTemplateId = 17110;
    enum : int {
        IDC_NAME_LABEL = 15278, IDC_NAME = 14893,
        IDC_X_LABEL = 15279, IDC_X = 14906, IDC_Y_LABEL = 15280, IDC_Y = 14907,
        IDC_B_LABEL = 14912, IDC_B = 14908, IDC_H_LABEL = 14913, IDC_H = 14909,
        IDC_W_LABEL = 14914, IDC_W = 14911, IDC_D_LABEL = 14915, IDC_D = 14910,
        IDC_GRID_X = 15105, IDC_SPIN_GRID_X = 15106, IDC_GRID_X_LABEL = 15281,
        IDC_GRID_Y = 15107, IDC_SPIN_GRID_Y = 15108, IDC_GRID_Y_LABEL = 15282,
        IDC_LINK = 14998, IDC_LINK_PICTURE = 15102,
        IDC_WAYPOINTS = 14884, IDC_JUMPS = 14625, IDC_GRID = 14188, IDC_MEASURE = 14623,
        IDC_LAYER_LABEL = 15146, IDC_LAYER = 15145, IDC_INDEX = 15218, IDC_FILL = 14922,
    };
    static constexpr int kUpdateSelection = 1334;
    static constexpr int kCmdMeasureToggle = 48516, kCmdMeasureTool = 48507, kCmdSelectTool = 44525;
    static constexpr int kSaveButton = 14897;  // the second toolbar's
    static constexpr unsigned kGridRangeText = 16139;
    static constexpr double kGridMin = 0.001, kGridMax = 99.999;
    static constexpr int kLinked = 17572, kUnlinked = 17573;
    static constexpr int kWaypointsOff = 17410, kWaypointsOn = 17411, kJumpsOff = 17472, kJumpsOn = 17473;
    static constexpr int kGridHidden = 17476, kGridShown = 17477, kMeasureOff = 17432, kMeasureOn = 17433;

    explicit CGraphSelectionPP(QWidget* parent = nullptr);
    ~CGraphSelectionPP() override;

    // IPropertyPage
    void SetHost(IPropertyHost* host) override { m_pHost = host; }
    void InitPage() override;
    void RefreshPage() override { UpdateData(false); }
    void UpdateSelection() override;
    bool IsFreeResize() const override { return m_bFreeScaling != 0; }

    // --- handlers, public for the host, the tests and the controls' signals ---------------
    void OnGridXCommitted();
    void OnGridYCommitted();
    // UDN_DELTAPOS of a grid up-down: 1 refuses the step.
    int OnGridSpin(int spinId, int delta);
    void OnLink(bool linked);
    void OnWaypoints();
    void OnJumps();
    void OnGrid();
    void OnMeasure();
    void OnLayerChanged();
    void OnIndexChanged(int item);
    void OnFill();
    // Dragging the property bar by the page's background (global positions).
    void BeginDrag(QPoint global);
    void DragTo(QPoint global);
    void EndDrag();

    // State the tests and the host read.
    bool IsMeasuring() const { return m_bMeasuring != 0; }
    bool IsLinked() const { return m_bLinked != 0; }
    bool IsWaypointsShown() const { return m_bShowWaypoints != 0; }
    bool IsJumpsShown() const { return m_bShowJumps != 0; }
    bool IsGridShown() const { return m_nGridShown != 0; }
    const std::string& GetTemplateName() const { return m_strTemplateName; }
    // The longest prefix of name that fits width pixels with "..." behind it (the whole
    // name when it fits), measured character by character.
    static std::u16string FitName(const std::u16string& name, int width, const class QFontMetrics& metrics);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    void OnOK() override;
    void OnCancel() override {}
    bool OnCommand(int id) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CGraphController* Controller() const;
    CGraphModel* Model() const;
    CGraphViewport* Viewport() const;
    std::vector<Node*> Selection() const;
    double UnitFactor() const;
    CNumEdit* Edit(int id) const;
    void FillIndexList();
    void FillLayerList();
    void LoadSelection();
    void LoadGrid();
    void ShowTemplateName();
    void SetGridTexts(double x, double y);
    void SetPicture(int id, int bitmap);
    void UpdatePictures();
    void ShowMeasureWidgets(bool measuring);
    void EnableSaveButton();
    // The page's values into its data (UpdateData(TRUE)); false when the grid spacing
    // was refused.
    bool SavePage();
    // Applies an edit's value as the viewport's and the unit settings' spacing.
    bool CommitGridValue(bool x);

    IPropertyHost* m_pHost = nullptr;
    bool m_bInitialised = false;
    bool m_bExchangeFailed = false;
    // Page state.
    std::string m_strTemplateName;
    unsigned char m_bShowJumps = 0;
    unsigned char m_bMeasuring = 0;
    int m_nGridShown = 1;
    std::string m_strGridX, m_strGridY;
    float m_fLastGridX = 0.001f, m_fLastGridY = 0.001f;
    unsigned char m_bShowWaypoints = 0;
    unsigned char m_bLinked = 0;
    unsigned char m_bFreeScaling = 1;
    bool m_bDragging = false;
    QPoint m_ptGrab;
};
