#pragma once
#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphModel;
class CNumEdit;
class CUniComboBox;
class QComboBox;
namespace qx::diagram {
class Node;
class Property;
struct Xform;
}  // namespace qx::diagram
namespace qx::editcmds {
class CSpinButton;
}

// The common pattern of the component property pages: a strip in the floating property
// container showing the edited component's position, size and rotation, its
// parameter-set index and layer, with quarter turns, mirroring, keep proportions and the
// fill dialog. Nothing applies while the user types: a field applies when it loses the
// focus (Enter moves the focus on, Escape does nothing), a spin when it is released, a
// list or button at once. Geometry goes to the editor controller as a set of the one
// component; every other change is one undoable property command on the host's model.
// The handlers are public so that the host, the tests and Qt's signals call the same
// code.
//
// A page is a dialog first and a CGraphBasePP second. It finds its component through
// its host each time (it keeps no pointer to it); a page that does not accept the
// host's component does nothing.
class CGraphComponentPage : public CUnicodeDialog, public CGraphBasePP, public IPropertyPage {
public:
    using Node = qx::diagram::Node;

    // The page's control ids; 0 where the page has no such control.
    struct Ids {
        int x = 0, y = 0, width = 0, height = 0, rotation = 0;
        int spinX = 0, spinY = 0, spinWidth = 0, spinHeight = 0, spinRotation = 0;
        int index = 0, layer = 0, fill = 0, keepRatio = 0, keepRatioImage = 0, hide = 0;
        int turnPlus = 0, turnMinus = 0;
        int mirrorA = 0, mirrorB = 0;  // mirror A scales (ax, ay), B (bx, by)
        double ax = 1.0, ay = -1.0, bx = -1.0, by = 1.0;
    };

    static constexpr int kUpdateSelection = 1334;
    static constexpr int kImageKeepOn = 17572;
    static constexpr int kImageKeepOff = 17573;
    static constexpr int kFillFace = 0xE3E3E3;

    CGraphComponentPage(const qx::appui::DialogTemplate& dialogTemplate, const Ids& ids, QWidget* parent = nullptr);
    ~CGraphComponentPage() override;

    // IPropertyPage
    void SetHost(IPropertyHost* host) override { m_pHost = host; }
    IPropertyHost* GetHost() const { return m_pHost; }
    void InitPage() override { EnsureInitialised(); }
    void RefreshPage() override { UpdateData(false); }
    void UpdateSelection() override;
    bool IsKeepRatio() const override { return m_bKeepRatio; }
    bool IsFreeResize() const override { return m_bFreeResize; }
    // Runs OnInitDialog now when the page was never shown (the host makes its pages
    // before it shows them).
    void EnsureInitialised();

    // --- handlers ---------------------------------------------------------------------
    virtual void ApplyPosition();
    virtual void ApplySize();
    virtual void ApplyRotation();
    // +90 or -90 degrees.
    void QuarterTurn(bool plus);
    void Mirror(double sx, double sy);
    void OnKeepRatio(bool checked);
    // The index list's choice (CBN_SELCHANGE): an apply of the whole page.
    virtual void OnIndexChanged();
    void OnLayerChanged();
    void OnFill();
    // UDN_DELTAPOS: 1 when the field beside the spin cannot be read or the spin is not
    // the page's, else 0.
    virtual int OnSpinDelta(int spinId, int delta);
    // WM_VSCROLL from a spin with the scroll code.
    virtual void OnSpinReleased(int spinId, int code);
    // Dragging the floating window by the page's background (screen coordinates).
    void BeginDrag(QPoint global);
    void DragTo(QPoint global);
    void EndDrag();
    bool IsDragging() const { return m_bDragging; }

    // The component the page edits now; null when the host has none the page accepts.
    Node* FindComponent() const;

    // State the tests and the host read.
    int GetPosX() const { return m_nPosX; }
    int GetPosY() const { return m_nPosY; }
    int GetWidthValue() const { return m_nWidth; }
    int GetHeightValue() const { return m_nHeight; }
    int GetRotation() const { return m_nRotation; }
    int GetIndexLevel() const { return m_nIndexLevel; }
    bool IsKeepRatioByUser() const { return m_bKeepRatioByUser; }

    // The number of parameter-set indexes the actual job offers ("MaxUsedIndex" of its
    // parameter set); 1 without a database, job or set, for a job that carries no set of
    // its own, or without the value; the host's database client is asked.
    static int ParameterIndexCount(const IPropertyHost* host);
    // Rotation of a transform in tenths of a degree, 0 to 3599, without its scale and
    // mirroring.
    static int RotationAngle(const qx::diagram::Xform& transform);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    void OnOK() override;
    void OnCancel() override {}
    bool OnCommand(int id) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // --- what a page adds -------------------------------------------------------------
    virtual bool Accepts(const Node& component) const = 0;
    // Exchanged first in both directions, with or without a component (the ellipse's
    // angles); a failure stops the whole exchange.
    virtual void ExchangeFirst(qx::ui::FieldExchange& dx) { (void)dx; }
    // Refresh: the page's own properties after the index, layer and proportions.
    virtual void LoadProperties(Node& component) { (void)component; }
    // Apply: the page's own property commands after the index's.
    virtual void SaveProperties(Node& component) { (void)component; }
    // Exchanged last in both directions (the rectangle's edge rounding).
    virtual void ExchangeLast(qx::ui::FieldExchange& dx) { (void)dx; }
    // Whether two independent factors may resize the component.
    virtual bool CanScaleFreely(const Node& component) const;
    // Right before the size apply hands the component to the controller's scale.
    virtual void BeforeScale(Node& component) { (void)component; }

    // --- shared steps -------------------------------------------------------------------
    // One undoable property command on the host's model with the component as target,
    // confined to the marking field's rectangle when the field is elliptic; a refused
    // command is deleted. True when it ran.
    bool SendProperty(Node& component, std::shared_ptr<qx::diagram::Property> property, std::uint32_t mask);
    // The same with several properties in one command.
    bool SendProperties(Node& component, const std::vector<std::pair<std::shared_ptr<qx::diagram::Property>, std::uint32_t>>& list);
    // "1".."count" into the list; a component index above count becomes 1.
    void FillIndexList(Node* component);
    void FillLayerList(const Node* component);
    void LoadKeepRatio(bool canScaleFreely);
    void LoadGeometry(const Node& component);
    // Reads the geometry fields into the members; false (the exchange failed, nothing read)
    // when a field holds no number.
    bool SaveGeometry(qx::ui::FieldExchange& dx);
    // Refuses the first geometry field whose text is no number (empty, a lone sign): the
    // exchange fails with its message and the field shows the kept value again.
    bool RefuseUnreadableFields(qx::ui::FieldExchange& dx);
    void SetKeepImage();
    void SetSpinPos(int spinId, double value);
    CGraphController* Controller() const;
    CGraphModel* Model() const;
    float UnitScale() const;
    CNumEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    qx::editcmds::CSpinButton* Spin(int id) const;
    // The one-component set the controller takes.
    std::vector<Node*> Set(Node& component) const { return {&component}; }
    void ConnectControls();

    Ids m_ids;
    IPropertyHost* m_pHost = nullptr;
    int m_nPosX = 0, m_nPosY = 0, m_nPrevPosX = 0, m_nPrevPosY = 0;
    int m_nWidth = 0, m_nHeight = 0, m_nPrevWidth = 0, m_nPrevHeight = 0;
    int m_nRotation = 0;
    int m_nIndexLevel = 0;
    bool m_bKeepRatio = false;
    bool m_bFreeResize = true;
    bool m_bKeepRatioByUser = false;
    float m_fMinPageSize = 0.01f;
    float m_fMaxPageSize = 600.0f;
    // The line page takes the previous size even when it is 0 and gives factor 1 then.
    bool m_bTakeZeroSize = false;
    bool m_bInitialised = false;
    bool m_bDragging = false;
    QPoint m_ptGrab;
};
