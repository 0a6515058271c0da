/*
 * Connects a barcode's property page with the text window that edits the code's content in place.
 * OpenTextEdit places and fills that window, disables the page and starts the in-place edit.
 * CommitContent turns the result into a command, ends the edit and enables the page again. A
 * refused content leaves the edit open, so the two calls pair up only once CommitContent returns
 * 1.
 */
#include "app/componentpages/CGraphCodePage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Xform.h"

namespace {

// Where the viewport's client origin lies on the screen: the editor window showing it,
// else the origin itself (no window, as in a test).
QPoint ViewOrigin(const CGraphViewport* viewport)
{
    // Compares viewport addresses, so the right window is found even if several editors are open.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = dynamic_cast<CGraphWnd*>(widget); view != nullptr && &view->GetViewport() == viewport)
            return view->mapToGlobal(QPoint(0, 0));
    return {};
}

}  // namespace

CGraphCodePage::~CGraphCodePage() = default;

// Null if no component is found or if it is not a barcode; callers must test it.
CGraphBarcodeComponent* CGraphCodePage::Code() const { return dynamic_cast<CGraphBarcodeComponent*>(FindComponent()); }

CGraphEditTextDialog* CGraphCodePage::TextEditWindow() const
{
    auto* container = dynamic_cast<CGraphPropertyContainer*>(m_pHost);
    return container != nullptr ? container->GetTextEditWindow() : nullptr;
}

void CGraphCodePage::ShowRefusal(int textId, const std::u16string& refused)
{
    if (refused.empty())
        UniMessageBoxId(static_cast<unsigned>(textId), qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
    else
        UniMessageBox(qx::appui::LoadTextW(textId) + u"\n\n" + refused, qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
}

// Does nothing unless the code, the text window and the controller are all there. The window is
// fully set up before it is shown.
void CGraphCodePage::OpenTextEdit(bool idMatrix)
{
    CGraphBarcodeComponent* code = Code();
    CGraphEditTextDialog* window = TextEditWindow();
    CGraphController* controller = Controller();
    if (code == nullptr || window == nullptr || controller == nullptr)
        return;
    const CGraphViewport& viewport = controller->GetViewport();
    const QPoint origin = ViewOrigin(&viewport);
    const QRect device = viewport.LPtoDP(code->GetBounds()).translated(origin);
    // QRect::right() is the last pixel inside, so 1 is added to get the outer edge: left 100 and
    // width 50 give 149, passed on as 150.
    window->SetPlacement(device.left(), device.top(), device.right() + 1, device.bottom() + 1);
    QRect anchor(origin, viewport.GetClientSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        // Keeps the anchor on the primary screen: a right edge of 2100 on a screen 1920 wide
        // becomes 1919. The top edge is not limited.
        anchor.setLeft(std::max(anchor.left(), 0));
        anchor.setRight(std::min(anchor.right(), size.width() - 1));
        anchor.setBottom(std::min(anchor.bottom(), size.height() - 1));
    }
    window->SetAnchorRect(anchor);
    if (idMatrix) {
        // 2-D mode includes barcode mode; the window checks the capacity while typing.
        window->SetIDMatrixMode(true);
    } else {
        if (const auto& transform = code->GetTransform())
            window->SetScale(static_cast<float>(transform->GetScaleX()));
        window->SetBarcodeMode(true);
    }
    window->SetEditedComponent(code);
    window->SetBarcode(code->GetSymbology());
    window->SetTextProperties(
        dynamic_cast<const CGraphTextProperties*>(code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty)));
    // The window works on clones owned by this page, so the code keeps its content until a commit.
    // The list must stay alive while the window uses it.
    m_EditElements.clear();
    for (const auto& element : code->GetDynamicElements())
        if (element != nullptr)
            m_EditElements.push_back(element->Clone(false));
    window->SetFieldList(m_EditElements);
    // Locks the page during the edit; CommitContent unlocks it.
    setEnabled(false);
    controller->BeginInPlaceEdit();
    window->Show(true);
    window->MoveCaretToEnd();
}

// Returns 1 when the edit is closed and 0 when it stays open. With changed false it skips the
// command and only closes.
int CGraphCodePage::CommitContent(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool changed)
{
    CGraphBarcodeComponent* code = Code();
    CGraphController* controller = Controller();
    if (code == nullptr || controller == nullptr)
        return 0;
    if (changed) {
        CGraphEditTextDialog* window = TextEditWindow();
        // The text properties edited in the window come first, then those of the code. The plain
        // text command is used only if neither exists.
        const qx::diagram::Property* text = window != nullptr ? window->GetTextProperties() : nullptr;
        if (text == nullptr)
            text = code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty);
        int error = 0;
        qx::diagram::Command* done = text != nullptr
                                         ? controller->Commands().CreateTextPropertyCommand({code}, elements, *text, &error)
                                         : controller->Commands().CreateTextCommand({code}, elements, &error);
        // No command means the content was refused. The window shows the reason, and the clones,
        // the lock and the edit all stay for another try.
        if (done == nullptr) {
            const std::u16string message = qx::appui::LoadTextW(static_cast<unsigned>(error != 0 ? error : kRefused));
            if (window != nullptr)
                window->ShowMessage(message);
            return 0;
        }
        // A code that draws nothing keeps its last outline here, so no content counts as
        // no extent too.
        const qx::diagram::IntRect b = code->GetBounds();
        if (b.right == b.left || b.bottom == b.top || code->GetDynamicElements().empty()) {
            // Nothing left to mark: the code goes, and the page lets go of it.
            controller->SelectComponents({code});
            // Deletes what is selected, hence the selection just before. The code pointer must not
            // be used after this.
            controller->DeleteSelection();
            if (auto* container = dynamic_cast<CGraphPropertyContainer*>(m_pHost))
                container->SetComponent(nullptr);
        }
    }
    // Released only after the command has been created, and not on a refusal, when the window
    // still needs the clones.
    m_EditElements.clear();
    controller->EndInPlaceEdit();
    setEnabled(true);
    UpdateData(true);
    UpdateData(false);
    return 1;
}
