/*
 * Runs the layout editor's floating tool palette. Button clicks arrive in OnCommand, which opens a
 * dialog or hands a drawing tool to OnTool; that sends the tool's command to the graph window and
 * shows its button as active. m_pActiveButton and m_nActiveBitmaps remember which button is active
 * and the pictures it goes back to, so RestoreActiveButton has to run before either changes. Work
 * outside the palette goes through LayoutServices callbacks, which may be unset and are tested
 * before use. The window has no frame, so the mouse handlers at the end move it.
 */
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/CGraphLayoutInfoClassicDlg.h"
#include "app/editcmds/layout/CGraphLayoutInfoDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenLogoDlg.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/CreationTools.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/MessageBoxById.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "core/persist/PathHelpers.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::editcmds::CBitmapButton;
using Palette = CGraphBitmapButtonToolbarDialog;

namespace {

// The picture opens the marking test when clicked. It takes the press itself: a label
// leaves it to the palette, which then starts a drag of its window and gets the release.
class PalettePicture : public QLabel {
protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled())
            event->accept();
        else
            QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || !isEnabled())
            return;
        // Climbs the parent chain because the palette need not be the direct parent; the nearest
        // one runs the test.
        for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
            if (auto* palette = dynamic_cast<Palette*>(w)) {
                palette->OnTestMarking();
                return;
            }
    }
};

QWidget* MakeToolButton(QWidget* dialog) { return new CBitmapButton(dialog); }
QWidget* MakePalettePicture(QWidget*)
{
    auto* picture = new PalettePicture;
    picture->setAlignment(Qt::AlignCenter);
    // Scales the pixmap to the label, so the picture file may have any size.
    picture->setScaledContents(true);
    return picture;
}

// Lays the buttons out in two columns 29 apart and rows 26 apart: column 1, row 6 gives x 32, y
// 159. The picture's 32, 185 is column 1, row 7 of the same grid, so it has to follow a change of
// the spacing.
#define QX_TOOL(id, column, row) {id, MakeToolButton, 3 + 29 * (column), 3 + 26 * (row), 28, 26, 0}
constexpr DialogItem kPaletteItems[] = {
    QX_TOOL(Palette::IDC_SELECT, 0, 0),  QX_TOOL(Palette::IDC_ZOOM, 1, 0),
    QX_TOOL(Palette::IDC_POLYLINE, 0, 1), QX_TOOL(Palette::IDC_RECT, 1, 1),
    QX_TOOL(Palette::IDC_ELLIPSE, 0, 2), QX_TOOL(Palette::IDC_SPLINE, 1, 2),
    QX_TOOL(Palette::IDC_TEXT, 0, 3),    QX_TOOL(Palette::IDC_BARCODE, 1, 3),
    QX_TOOL(Palette::IDC_IDMATRIX, 0, 4), QX_TOOL(Palette::IDC_LOGO, 1, 4),
    QX_TOOL(Palette::IDC_MATRIX, 0, 5),  QX_TOOL(Palette::IDC_INFO, 1, 5),
    QX_TOOL(Palette::IDC_TOOLBOX, 0, 6), QX_TOOL(Palette::IDC_PARAM, 1, 6),
    QX_TOOL(Palette::IDC_PRODUCT, 0, 7),
    {Palette::IDC_PICTURE, MakePalettePicture, 32, 185, 28, 26, 0},
};
#undef QX_TOOL
constexpr qx::appui::DialogTemplate kPaletteTemplate{0, 63, 215, kPaletteItems, "MS Shell Dlg", 8};

// An entry whose command is 0 is not a drawing tool: OnTool ignores it, and OnCommand has a case
// of its own for its id. For drawing tools the active picture repeats the third bitmap, such as
// 17334 for Select. The last value makes OnInitDialog disable the button, here for Spline and
// Toolbox.
const std::array<Palette::ToolButton, 15> kPaletteButtons{{
    {Palette::IDC_SELECT, "Select", 16102, {17478, 17335, 17334, 0}, 17334, 44525, false},
    {Palette::IDC_ZOOM, "Zoom", 16103, {17480, 17337, 17336, 0}, 17336, 44553, false},
    {Palette::IDC_POLYLINE, "Polyline", 16101, {17486, 17331, 17330, 0}, 17330, 44522, false},
    {Palette::IDC_RECT, "Rect", 16097, {17507, 17339, 17338, 0}, 17338, 44524, false},
    {Palette::IDC_ELLIPSE, "Ellipse", 16096, {17508, 17360, 17359, 0}, 17359, 44516, false},
    {Palette::IDC_SPLINE, "Spline", 16095, {17509, 17312, 17313, 17413}, 17313, 44520, true},
    {Palette::IDC_TEXT, "Text", 16107, {17497, 17341, 17340, 0}, 17340, 44526, false},
    {Palette::IDC_BARCODE, "Barcode", 16094, {17510, 17345, 17344, 0}, 17344, 48500, false},
    {Palette::IDC_IDMATRIX, "IDMatrix", 16098, {17511, 17333, 17332, 0}, 17332, 48501, false},
    {Palette::IDC_LOGO, "Logo", 16108, {17512, 17347, 17346, 0}, 17346, 48502, false},
    {Palette::IDC_MATRIX, "Matrix", 16100, {17513, 17349, 17348, 17403}, 17348, 48506, false},
    {Palette::IDC_INFO, "Info", 16109, {17479, 17351, 17350, 17406}, 0, 0, false},
    {Palette::IDC_TOOLBOX, "Toolbox", 16106, {17352, 17354, 17353, 0}, 0, 0, true},
    {Palette::IDC_PARAM, "Param", 16105, {17321, 17356, 17355, 0}, 0, 0, false},
    {Palette::IDC_PRODUCT, "Product", 16104, {17320, 17358, 17357, 17404}, 0, 0, false},
}};
constexpr unsigned kPictureTip = 16206;

// Returns null for an id outside the table, such as the picture's. Callers that look up IDC_SELECT
// or IDC_LOGO use the result untested, so those two entries must stay.
const Palette::ToolButton* FindTool(int id)
{
    for (const auto& b : kPaletteButtons)
        if (b.id == id)
            return &b;
    return nullptr;
}

qx::editcmds::LayoutServices& Services() { return qx::editcmds::GetLayoutServices(); }

// Pass null once the dialog has closed; the logo dialog is a local object, and a pointer kept past
// its end would dangle.
void SetActiveParameterDialog(qx::shell::IParameterDialog* dialog)
{
    if (Services().setActiveParameterDialog)
        Services().setActiveParameterDialog(dialog);
}

}  // namespace

const std::array<Palette::ToolButton, 15>& Palette::Buttons() { return kPaletteButtons; }

Palette::CGraphBitmapButtonToolbarDialog(QWidget* parent) : CUnicodeDialog(kPaletteTemplate, parent, true)
{
    // The buttons load their pictures by id in OnInitDialog, so the bitmaps are registered before
    // that.
    qx::editcmds::EnsureLayoutBitmaps();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

Palette::~CGraphBitmapButtonToolbarDialog()
{
    // Releases the dialogs and the tooltip here, while the palette and its child widgets still
    // exist.
    m_pProductDlg.reset();
    m_pTestDlg.reset();
    m_wndToolTip.reset();
}

CBitmapButton* Palette::GetButton(int id) const { return Item<CBitmapButton>(id); }

QLabel* Palette::GetPicture() const { return Item<QLabel>(IDC_PICTURE); }

bool Palette::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // A tool window: the editor stays usable beside it.
    SetEditorLock(false);
    for (const ToolButton& b : kPaletteButtons) {
        CBitmapButton* button = GetButton(b.id);
        if (button == nullptr)
            continue;
        button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3]);
        // Clears Qt's own tooltip, since m_wndToolTip shows the tips.
        button->setToolTip(QString());
        if (b.disabled)
            button->setEnabled(false);
    }
    LoadPicture();
    // The dialogs come from the layout editor, so it must be set before initialisation. Without
    // them OnProduct merely moves the focus and OnTestMarking returns at once. Existing dialogs
    // are kept if this runs again.
    if (m_pLayoutEditor != nullptr) {
        if (!m_pProductDlg)
            m_pProductDlg = m_pLayoutEditor->CreateProductDialog();
        if (!m_pTestDlg)
            m_pTestDlg = m_pLayoutEditor->CreateTestDialog();
    }
    const ToolButton* select = FindTool(IDC_SELECT);
    // Marks Select as active in the palette without sending its command to the graph window.
    MakeActive(GetButton(IDC_SELECT), select->active, select->bitmaps);
    m_wndToolTip = std::make_unique<CGraphToolTipCtrl>(true);
    for (const ToolButton& b : kPaletteButtons)
        if (CBitmapButton* button = GetButton(b.id))
            m_wndToolTip->AddTool(button, b.tooltip);
    if (QLabel* picture = GetPicture())
        m_wndToolTip->AddTool(picture, kPictureTip);
    return true;
}

void Palette::LoadPicture()
{
    QLabel* picture = GetPicture();
    if (picture == nullptr)
        return;
    // A laser.bmp in the module directory takes precedence over the built-in picture.
    QImage image(QString::fromStdString(GetModuleDirectory() + "/laser.bmp"));
    if (image.isNull())
        image = qx::appui::LoadBitmapResource(qx::editcmds::kLaserPicture);
    picture->setPixmap(QPixmap::fromImage(image));
}

// --- tools ------------------------------------------------------------------------------------

void Palette::SendToGraphWnd(int command)
{
    if (m_pGraphWnd != nullptr)
        m_pGraphWnd->GetInteraction().OnCommand(command);
}

// Reports the state of the Ctrl key ahead of a tool's command; without the service the key counts
// as up.
void Palette::NotifyCtrl()
{
    const bool ctrl = Services().ctrlDown && Services().ctrlDown();
    SendToGraphWnd(ctrl ? kCtrlDown : kCtrlUp);
}

// Gives the active button its ordinary pictures back. Both members must still describe the old
// button at this point.
void Palette::RestoreActiveButton()
{
    if (m_pActiveButton != nullptr)
        m_pActiveButton->LoadBitmaps(m_nActiveBitmaps[0], m_nActiveBitmaps[1], m_nActiveBitmaps[2], m_nActiveBitmaps[3]);
    update();
}

// Neither resets the previous button nor sends a command; with a null button the record stays as
// it was.
void Palette::MakeActive(CBitmapButton* button, int activeBitmap, const std::array<int, 4>& bitmaps)
{
    if (button == nullptr)
        return;
    button->LoadBitmaps(activeBitmap);
    m_pActiveButton = button;
    m_nActiveBitmaps = bitmaps;
}

void Palette::UpdateEditorState()
{
    if (m_pLayoutEditor != nullptr)
        if (CGraphController* controller = m_pLayoutEditor->GetController())
            controller->UpdateEditorState();
}

void Palette::FocusPicture()
{
    if (QLabel* picture = GetPicture())
        picture->setFocus();
}

void Palette::ActivateSelectTool()
{
    // Runs even when Select is already active: its ordinary pictures are loaded first, then the
    // active one again.
    RestoreActiveButton();
    const ToolButton* select = FindTool(IDC_SELECT);
    CBitmapButton* button = GetButton(IDC_SELECT);
    if (button != nullptr)
        button->LoadBitmaps(select->active);
    // May store null when the button is missing; RestoreActiveButton then has nothing to reset.
    m_pActiveButton = button;
    SendToGraphWnd(select->command);
    m_nActiveBitmaps = select->bitmaps;
    if (button != nullptr)
        button->setFocus();
    UpdateEditorState();
}

void Palette::OnTool(int buttonId)
{
    const ToolButton* tool = FindTool(buttonId);
    if (tool == nullptr || tool->command == 0)
        return;
    if (buttonId == IDC_SELECT) {
        ActivateSelectTool();
        return;
    }
    // The logo tool needs a name chosen first, so it has its own path.
    if (buttonId == IDC_LOGO) {
        OnLogoTool();
        return;
    }
    NotifyCtrl();
    // The old button is reset first, because the lines below overwrite the button and the bitmaps
    // that the reset reads.
    RestoreActiveButton();
    CBitmapButton* button = GetButton(buttonId);
    if (button != nullptr)
        button->LoadBitmaps(tool->active);
    m_pActiveButton = button;
    SendToGraphWnd(tool->command);
    m_nActiveBitmaps = tool->bitmaps;
    // Zoom leaves the editor state as it is.
    if (buttonId != IDC_ZOOM)
        UpdateEditorState();
}

void Palette::OnLogoTool()
{
    // A missing service counts as having no logos, so the message appears and no dialog opens.
    if (!Services().entryCount || Services().entryCount("Logo") < 1) {
        UniMessageBoxId(kNoLogos, qx::ui::MB_OK);
        return;
    }
    NotifyCtrl();
    CGraphLayoutOpenLogoDlg dialog(this);
    SetActiveParameterDialog(&dialog);
    const int result = dialog.DoModal();
    SetActiveParameterDialog(nullptr);
    // On cancel the previous tool stays active: no tool command has been sent and no picture
    // changed, though the Ctrl state has already been reported.
    if (result != qx::ui::IDOK) {
        if (CBitmapButton* select = GetButton(IDC_SELECT))
            select->setFocus();
        return;
    }
    // The name is set before the command goes out, so the tool already has it when it starts.
    if (m_pLayoutEditor != nullptr)
        if (CGraphController* controller = m_pLayoutEditor->GetController())
            controller->Tools().SetLogoName(dialog.GetSelectedName());
    const ToolButton* logo = FindTool(IDC_LOGO);
    RestoreActiveButton();
    CBitmapButton* button = GetButton(IDC_LOGO);
    if (button != nullptr)
        button->LoadBitmaps(logo->active);
    m_pActiveButton = button;
    SendToGraphWnd(logo->command);
    m_nActiveBitmaps = logo->bitmaps;
    UpdateEditorState();
}

void Palette::EnableMatrixTool(bool enable)
{
    if (CBitmapButton* matrix = GetButton(IDC_MATRIX))
        matrix->setEnabled(enable);
}

void Palette::EnableTestMarking(bool enable)
{
    // PalettePicture checks isEnabled, so a disabled picture starts no test marking.
    if (QLabel* picture = GetPicture())
        picture->setEnabled(enable);
}

// --- the dialogs ------------------------------------------------------------------------------

void Palette::OnInfo()
{
    // Editor commands stay off while either info dialog is open. Both branches reach the matching
    // call below; an early return between them would leave the commands off.
    if (Services().enableEditorCommands)
        Services().enableEditorCommands(false);
    if (Services().classicInfoDialog && Services().classicInfoDialog()) {
        CGraphLayoutInfoClassicDlg dialog;
        dialog.SetEditor(m_pLayoutEditor);
        dialog.DoModal();
    } else {
        CGraphLayoutInfoDlg dialog;
        dialog.SetEditor(m_pLayoutEditor);
        dialog.DoModal();
    }
    if (Services().enableEditorCommands)
        Services().enableEditorCommands(true);
    FocusPicture();
}

void Palette::OnToolbox()
{
    if (m_pLayoutEditor != nullptr)
        m_pLayoutEditor->ShowEditorWindow(1);  // SW_SHOWNORMAL
}

void Palette::OnParameterEditor()
{
    // Without the service the result is a cancel, which still reloads the template if the job
    // needs it.
    const int result = Services().runParameterDialog ? Services().runParameterDialog() : qx::ui::IDCANCEL;
    if (result != qx::ui::IDOK) {
        FocusPicture();
        if (m_pLayoutEditor != nullptr && qx::editcmds::ActualJobNeedsReload())
            m_pLayoutEditor->ReloadTemplate();
        return;
    }
    CGraphController* controller = m_pLayoutEditor != nullptr ? m_pLayoutEditor->GetController() : nullptr;
    if (controller != nullptr) {
        // The components take the changed parameters while the live-template flag is on.
        CGraphModel& model = controller->GetModel();
        model.SetLiveTemplates(true);
        m_pLayoutEditor->RefreshActivePage();
        m_pLayoutEditor->RedrawEditor();
        // The selection is copied before the recheck and set again after it, so it is kept
        // whatever the recheck does to it. The flag is cleared last, and a return before that
        // would leave it on.
        const auto selection = controller->GetView().GetSelection();
        model.RecheckComponents();
        controller->SelectComponents(selection);
        model.SetLiveTemplates(false);
    }
    FocusPicture();
}

void Palette::OnProduct()
{
    if (m_pProductDlg) {
        // The cast gives null when the dialog does not implement the interface, and then none is
        // registered.
        SetActiveParameterDialog(dynamic_cast<qx::shell::IParameterDialog*>(m_pProductDlg.get()));
        // The angle is compared as text before and after, so OK without a change of angle causes
        // no redraw. Without the service both texts are empty and count as equal.
        const std::string before = Services().productAngle ? Services().productAngle() : std::string();
        const int result = m_pProductDlg->DoModal();
        SetActiveParameterDialog(nullptr);
        if (result == qx::ui::IDOK) {
            const std::string after = Services().productAngle ? Services().productAngle() : std::string();
            if (after != before && m_pLayoutEditor != nullptr)
                m_pLayoutEditor->RedrawEditor();
        }
    }
    FocusPicture();
}

void Palette::OnTestMarking()
{
    if (!m_pTestDlg)
        return;
    SetActiveParameterDialog(dynamic_cast<qx::shell::IParameterDialog*>(m_pTestDlg.get()));
    // Fills the dialog with the template text before it is shown.
    if (m_pLayoutEditor != nullptr)
        m_pLayoutEditor->WriteTemplateText(*m_pTestDlg);
    m_pTestDlg->DoModal();
    if (CBitmapButton* select = GetButton(IDC_SELECT))
        select->setFocus();
    SetActiveParameterDialog(nullptr);
}

bool Palette::OnCommand(int id)
{
    switch (id) {
    case IDC_INFO:
        OnInfo();
        return true;
    case IDC_TOOLBOX:
        OnToolbox();
        return true;
    case IDC_PARAM:
    case kCmdParameterEditor:
        OnParameterEditor();
        return true;
    case IDC_PRODUCT:
        OnProduct();
        return true;
    // Reported as handled, so the base class does not see it.
    case kCmdNothing:
        return true;
    default:
        // Table entries with a command go to OnTool; other ids are left to the base class.
        if (const ToolButton* tool = FindTool(id); tool != nullptr && tool->command != 0) {
            OnTool(id);
            return true;
        }
        return CUnicodeDialog::OnCommand(id);
    }
}

// --- moving ------------------------------------------------------------------------------------

bool Palette::IsPlaceAllowed(QPoint topLeft, QSize client, const QRect& workArea)
{
    // Computed from x and width because QRect::right() is one less than the true edge: 1919 for a
    // 1920 wide area at 0.
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    // Keeps more than kDragMargin pixels of the window inside the work area on all sides. With a
    // margin of 10, a 63 wide window may go to x = -52 but not to -53.
    return topLeft.x() + client.width() - kDragMargin > 0 && topLeft.x() + kDragMargin < right &&
           topLeft.y() + client.height() - kDragMargin > 0 && topLeft.y() + kDragMargin < bottom;
}

void Palette::BeginDrag(QPoint globalPos)
{
    m_bDragging = true;
    // Remembers where in the window it was gripped, so that this point stays under the cursor.
    // With the window at (100, 50) and a press at (110, 60) the offset is (10, 10), and moving to
    // (200, 90) puts the window at (190, 80).
    m_ptDragStart = globalPos - pos();
    // The grab keeps move and release events coming when the cursor leaves the small window;
    // EndDrag has to release it.
    grabMouse(Qt::SizeAllCursor);
}

void Palette::DragTo(QPoint globalPos)
{
    if (!m_bDragging)
        return;
    const QPoint target = globalPos - m_ptDragStart;
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A refused target leaves the window at its last allowed place, and the drag goes on.
    if (IsPlaceAllowed(target, size(), work))
        move(target);
}

void Palette::EndDrag()
{
    // Without a drag there is no grab of the palette's own to release.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    releaseMouse();
}

void Palette::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->globalPosition().toPoint());
    CUnicodeDialog::mousePressEvent(event);
}

void Palette::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        setCursor(Qt::SizeAllCursor);
    // Does nothing unless a drag is running, so plain hovering just sets the cursor.
    DragTo(event->globalPosition().toPoint());
    CUnicodeDialog::mouseMoveEvent(event);
}

void Palette::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
    CUnicodeDialog::mouseReleaseEvent(event);
}
