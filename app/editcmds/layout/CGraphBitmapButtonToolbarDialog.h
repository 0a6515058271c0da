#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <memory>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphToolTipCtrl;
class CGraphWnd;
class QLabel;
namespace qx::editcmds {
class CBitmapButton;
class ILayoutEditor;
}

// The tool palette of the layout editor: a narrow floating window of bitmap buttons that
// choose the drawing tool (select, zoom, polyline, rectangle, ellipse, spline, text,
// barcode, 2-D code, logo, matrix) and open the layout information, the parameter-set
// editor, the product configuration and, through the picture, the marking test. The
// palette draws nothing itself: it sends the tool commands to the editor window, each
// after telling whether Ctrl is held (a held Ctrl keeps the tool). The active tool's
// button shows pressed. The palette is dragged by its background and keeps 20 pixels on
// the screen.
class CGraphBitmapButtonToolbarDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17134;
    static constexpr int IDC_SELECT = 14794, IDC_ZOOM = 14795, IDC_POLYLINE = 14796, IDC_RECT = 14797,
                         IDC_ELLIPSE = 14798, IDC_SPLINE = 14799, IDC_TEXT = 14800, IDC_BARCODE = 14802,
                         IDC_IDMATRIX = 14803, IDC_LOGO = 14804, IDC_MATRIX = 14805, IDC_INFO = 14806,
                         IDC_TOOLBOX = 14807, IDC_PARAM = 14808, IDC_PRODUCT = 14809, IDC_PICTURE = 14810;
    static constexpr int kCmdNothing = 14801;
    static constexpr int kCmdParameterEditor = 48514;  // the editor's F4
    static constexpr int kCtrlDown = 49016, kCtrlUp = 49017;
    static constexpr int kNoLogos = 16051;
    static constexpr int kDragMargin = 20;

    struct ToolButton {
        int id;
        const char* caption;
        unsigned tooltip;
        std::array<int, 4> bitmaps;  // normal, selected, focus, disabled
        int active;                  // shown while the tool is chosen; 0 none
        int command;                 // sent to the editor window; 0 none
        bool disabled;               // at the start
    };
    static const std::array<ToolButton, 15>& Buttons();

    explicit CGraphBitmapButtonToolbarDialog(QWidget* parent = nullptr);
    ~CGraphBitmapButtonToolbarDialog() override;

    void SetGraphWnd(CGraphWnd* window) { m_pGraphWnd = window; }
    void SetLayoutEditor(qx::editcmds::ILayoutEditor* editor) { m_pLayoutEditor = editor; }
    qx::editcmds::ILayoutEditor* GetLayoutEditor() const { return m_pLayoutEditor; }
    // The select button's handler, also the editor's way back to the selection tool.
    void ActivateSelectTool();
    void EnableMatrixTool(bool enable);
    void EnableTestMarking(bool enable);

    // The handlers, public for the editor's accelerators and for tests.
    void OnTool(int buttonId);
    void OnLogoTool();
    void OnInfo();
    void OnToolbox();
    void OnParameterEditor();
    void OnProduct();
    void OnTestMarking();

    qx::editcmds::CBitmapButton* GetActiveButton() const { return m_pActiveButton; }
    qx::editcmds::CBitmapButton* GetButton(int id) const;
    QLabel* GetPicture() const;
    CGraphToolTipCtrl* GetToolTips() const { return m_wndToolTip.get(); }
    // Whether the palette may move to that top-left corner: at least the margin of it
    // stays on the work area each way.
    static bool IsPlaceAllowed(QPoint topLeft, QSize client, const QRect& workArea);
    // The dragging steps (mouse in global coordinates).
    void BeginDrag(QPoint globalPos);
    void DragTo(QPoint globalPos);
    void EndDrag();
    bool IsDragging() const { return m_bDragging; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SendToGraphWnd(int command);
    void NotifyCtrl();
    void RestoreActiveButton();
    void MakeActive(qx::editcmds::CBitmapButton* button, int activeBitmap, const std::array<int, 4>& bitmaps);
    void UpdateEditorState();
    void FocusPicture();
    void LoadPicture();

    CGraphWnd* m_pGraphWnd = nullptr;
    qx::editcmds::ILayoutEditor* m_pLayoutEditor = nullptr;
    qx::editcmds::CBitmapButton* m_pActiveButton = nullptr;
    std::array<int, 4> m_nActiveBitmaps{};
    std::unique_ptr<CGraphToolTipCtrl> m_wndToolTip;
    std::unique_ptr<qx::ui::IdDialog> m_pProductDlg;
    std::unique_ptr<qx::ui::IdDialog> m_pTestDlg;
    bool m_bDragging = false;
    QPoint m_ptDragStart;
};
