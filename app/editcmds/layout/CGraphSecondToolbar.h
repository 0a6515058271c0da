#pragma once
#include <QPoint>
#include <array>
#include <memory>
#include <string>

#include "app/editcmds/EditorServices.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphModel;
class CGraphToolTipCtrl;
class CGraphViewport;
class QPaintDevice;
class QPrinter;
namespace qx::editcmds {
class CBitmapButton;
class ILayoutEditor;
}  // namespace qx::editcmds

// The layout editor's floating second toolbar: clipboard, undo and arrangement buttons
// that pass standard commands to the editor controller, and the template buttons (new,
// open, save, print) with their flows. The flows keep the laser from marking a job while
// it is overwritten, ask before changes are dropped and keep the file manager up to date.
// The toolbar registers itself with the controller (whose link lets the selection page
// enable the save button) and is dragged by its background.
class CGraphSecondToolbar : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17116;
    static constexpr int IDC_COPY = 14818, IDC_CUT = 14752, IDC_PASTE = 14820, IDC_UNDO = 14822, IDC_REDO = 14824,
                         IDC_GROUP = 14825, IDC_UNGROUP = 14826, IDC_FRONT = 14827, IDC_BACK = 14828,
                         IDC_CENTER = 14904, IDC_NEW = 14895, IDC_OPEN = 14896, IDC_SAVE = 14897, IDC_PRINT = 14899,
                         IDC_HIDE = 14829;
    // The two menus and their entries.
    static constexpr int kSaveMenu = 17005, kCmdSave = 49029, kCmdSaveAs = 49030;
    static constexpr int kPrintMenu = 17010, kCmdPrintAll = 49067, kCmdPrintVisible = 49068;
    // Texts.
    static constexpr unsigned kNoConnectionTemplates = 16203, kNoConnectionData = 16202;
    static constexpr unsigned kAskStoreChanges = 16130;
    static constexpr unsigned kCreateTitle = 16196, kSaveAsTitle = 16197, kTemplateWord = 16198;
    static constexpr unsigned kAlreadyExists = 16047;
    // Change flags raised in all panels.
    static constexpr int kFlagContent = 2, kFlagTemplateCreated = 4, kFlagActualJob = 8;
    static constexpr int kDragMargin = 20;

    struct Button {
        int id;
        unsigned tooltip;              // 0: none
        int command;                   // passed to the controller; 0: a flow of its own
        std::array<int, 4> bitmaps;    // normal, pressed, focus, disabled
    };
    static const std::array<Button, 15>& Buttons();

    enum class CreateMode { New, SaveAs };

    explicit CGraphSecondToolbar(QWidget* parent = nullptr);
    ~CGraphSecondToolbar() override;

    // The layout editor window the flows work on; its controller is taken at the start.
    void SetLayoutEditor(qx::editcmds::ILayoutEditor* editor) { m_pLayoutEditor = editor; }
    qx::editcmds::ILayoutEditor* GetLayoutEditor() const { return m_pLayoutEditor; }
    CGraphController* GetController() const { return m_pController; }
    qx::editcmds::CBitmapButton* GetButton(int id) const;
    CGraphToolTipCtrl* GetToolTips() const { return m_wndToolTip.get(); }

    // The buttons' enabled states from the controller, the database and the undo logs.
    void Refresh();

    // The handlers, public for the tests.
    void OnForward(int buttonId);
    void OnNewTemplate();
    void OnOpenTemplate();
    void OnSaveMenu();
    void OnSaveCommand(int command);
    void OnPrintMenu();
    // Runs the create flow; true unless the name dialog was cancelled or the template
    // text could not be read. *created tells whether a job was made.
    bool RunCreateFlow(CreateMode mode, unsigned titleId, bool* created = nullptr);
    // While the laser marks that job of the controller's database, the apply warning
    // decides: false (Cancel) ends the caller's flow, OK stops the laser.
    bool GuardLaser(const std::string& job);
    // Prints the layout (49067: all components; 49068: the area the view shows) on the
    // device: one page, the area scaled alike in both directions to fill it. False when
    // there is nothing to print or the device could not be painted.
    static bool PrintLayout(QPaintDevice& device, CGraphViewport& viewport, int command);

    // Dragging (global mouse positions).
    void BeginDrag(QPoint globalPos);
    void DragTo(QPoint globalPos);
    void EndDrag();
    bool IsDragging() const { return m_bDragging; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override {}
    void OnCancel() override {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Stores what the editor shows before another template comes: returns false when the
    // flow ends; pendingLost tells that a pending new template was dropped.
    bool KeepChanges(bool forNew, bool& storedSomething, bool& pendingLost);
    void AutoSave();
    bool HasOrders() const;
    void RunPrint(int command);
    // The services of the editor the toolbar serves; null before it has one.
    const qx::shell::AppServices* Services() const { return qx::editcmds::ServicesOf(m_pLayoutEditor); }
    int TrackMenu(int buttonId, int first, int second);

    qx::editcmds::ILayoutEditor* m_pLayoutEditor = nullptr;
    CGraphController* m_pController = nullptr;
    std::unique_ptr<CGraphToolTipCtrl> m_wndToolTip;
    bool m_bDragging = false;
    QPoint m_ptDragStart;
};
