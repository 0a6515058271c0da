#pragma once
#include <QPoint>
#include <array>
#include <cstdint>

#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphMatrixComponent;
class CNumEdit;

// The property bar of a selected matrix in the component property panel: position of
// the reference point, size, rotation with quarter turns, keep-aspect, the reference
// point itself, the parameter-set index ("Indexstufe") and the layer. It acts on the
// component the panel shows and does nothing when that is no matrix. Moves, scales,
// turns and the layer go through the controller, the reference point as a matrix
// command, the index as a property command. The bar drags the panel by its background.
// It is a page of the property container, which it reaches as its IPropertyHost: the
// component, the controller, the skip flag, the panel window and the active page.
class CGraphMatrixPP : public CUnicodeDialog, public CGraphBasePP, public IPropertyPage {
public:
    static constexpr int kTemplateId = 17156;
    enum : int {
        IDC_X = 15058,
        IDC_X_SPIN = 15059,
        IDC_Y = 15060,
        IDC_Y_SPIN = 15061,
        IDC_WIDTH = 15062,
        IDC_WIDTH_SPIN = 15064,
        IDC_HEIGHT = 15063,
        IDC_HEIGHT_SPIN = 15065,
        IDC_ROTATION = 15066,
        IDC_ROTATION_SPIN = 15067,
        IDC_KEEP_ASPECT = 15009,
        IDC_KEEP_PICTURE = 15102,
        IDC_TURN_LEFT = 15116,
        IDC_TURN_RIGHT = 15115,
        IDC_INDEX = 15072,
        IDC_LAYER = 15219,
        IDC_MIRROR_X = 15114,
        IDC_MIRROR_Y = 15071,
        IDC_CLOSE = 15073,
    };
    // The nine reference-point pictures by point index (0 lower-left .. 8 upper-right).
    static constexpr std::array<int, 9> kReferenceIds{14934, 14918, 14940, 15068, 14755, 14932, 14938, 14936, 14928};
    static constexpr std::uint32_t kReferenceCommand = 1024;
    // Part of the panel that stays inside the work area while it is dragged, pixels.
    static constexpr int kKeepVisible = 20;

    explicit CGraphMatrixPP(QWidget* parent = nullptr);
    ~CGraphMatrixPP() override;

    // IPropertyPage: the bar's values come from the host's component; its proportion
    // answers are the keep-aspect box (keep) and whether the box may change (free).
    void SetHost(IPropertyHost* host) override { m_pHost = host; }
    void RefreshPage() override { ShowValues(); }
    bool IsKeepRatio() const override { return m_bKeepAspect; }
    bool IsFreeResize() const override { return m_bMayChange; }

    // The bar shows its values again when it is the panel's active page (after the
    // matrix dialog issued commands).
    static void RefreshIfActive();

    // Data exchange towards the controls; nothing without a matrix.
    void ShowValues();
    // Data exchange from the controls; false without a matrix.
    bool ApplyValues();

    // What the controls report.
    void OnPositionDone();
    void OnSizeDone();
    void OnRotationDone();
    void OnQuarterTurn(bool positive);
    void OnReferencePoint(int index);
    void OnKeepAspect();
    void OnLayerChanged();
    void OnIndexChanged();

    bool IsKeepAspect() const { return m_bKeepAspect; }
    bool IsMayChangeAspect() const { return m_bMayChange; }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    int GetWidthValue() const { return m_nWidth; }
    int GetHeightValue() const { return m_nHeight; }
    int GetRotation() const { return m_nRotation; }
    int GetReferencePoint() const { return m_nReference; }

    // Where a panel at `from` goes when dragged by `delta`: there, when at least
    // kKeepVisible pixels of it stay inside the work area in each direction, else nowhere
    // (from).
    static QPoint DragTarget(QPoint from, QPoint delta, QSize panel, const QRect& workArea);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGraphMatrixComponent* Matrix() const;
    CGraphController* Controller() const;
    // True once when the host's skip flag was set, clearing it.
    bool TakeSkipFlag();
    CNumEdit* Edit(int id) const;
    void SetPrecision();
    void FillIndexList(CGraphMatrixComponent& matrix);
    void FillLayerList(CGraphMatrixComponent& matrix);
    void ShowKeepAspect();
    void ShowReference(int index);
    void WriteLengths();
    // Limits of the lengths in 1/10000 mm for the display unit of the moment.
    int Limit(double displayValue) const;

    IPropertyHost* m_pHost = nullptr;
    int m_nX = 0, m_nY = 0;
    int m_nWidth = 10000, m_nHeight = 10000;
    int m_nRotation = 0;
    int m_nIndexPos = 0;
    bool m_bKeepAspect = false;
    bool m_bMayChange = true;
    bool m_bUserSetAspect = false;
    int m_nReference = -1;
    float m_fFactor = 1.0f;
    bool m_bDragging = false;
    QPoint m_ptDragStart;
    bool m_bShowing = false;
};
