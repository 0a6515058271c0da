/*
 * Makes a template dialog into a page that sits inside a panel, and gives such pages two shared
 * things: one text buffer for cut, copy and paste, and one route to the controller. Both are
 * static, so text cut on one page can be pasted on another. A page is built without a parent and
 * joins the panel in CreateChild(). The controller connection is looked up anew for each call, so
 * no pointer to it is kept in a page.
 */
#include "app/config/pages/CConfigurationPage.h"

#include "app/shell/IMainWindow.h"
#include "app/shell/ControlHost.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"
#include "uikit/ScaleLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

CConfigurationPage::CConfigurationPage(int templateId, const qx::appui::DialogTemplate& dialogTemplate)
    : CUnicodeDialog(dialogTemplate, nullptr, false), m_nTemplateId(templateId)
{
    // Replaces the window type of a dialog, so that the page can be embedded in the panel.
    setWindowFlags(Qt::Widget);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, qx::ui::ToQColor(kPageBkColor));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // A page is part of the panel; the editor stays usable beside it.
    SetEditorLock(false);
}

CConfigurationPage::~CConfigurationPage() = default;

void CConfigurationPage::CreateChild(QWidget* panel)
{
    if (m_bCreated)
        return;
    setParent(panel, Qt::Widget);
    m_bCreated = true;
    // The controls keep their places relative to the page's size.
    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    m_pLayout->AddAll();
}

std::string& CConfigurationPage::TextBuffer()
{
    static std::string buffer;
    return buffer;
}

void CConfigurationPage::OnEditCommand(int id)
{
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // An edit outside this page is left alone, even when it has the focus.
    if (!edit || !isAncestorOf(edit))
        return;
    constexpr int kCopy = 57634, kCut = 57635, kPaste = 57637;
    switch (id) {
    case kCut:
        // Takes the whole text of the edit, not just a selected part; paste replaces the whole
        // text too.
        TextBuffer() = qx::ui::ToUtf8(edit->text());
        edit->clear();
        break;
    case kCopy:
        TextBuffer() = qx::ui::ToUtf8(edit->text());
        break;
    case kPaste:
        edit->setText(qx::ui::ToQString(TextBuffer()));
        break;
    default:
        break;
    }
}

namespace {
qx::shell::CActiveConnectionControl* g_pControllerConnection = nullptr;
}

qx::shell::CActiveConnectionControl* CConfigurationPage::ControllerConnection()
{
    // A connection that was set wins and is returned without the IsValid() test the main window's
    // one has to pass.
    if (g_pControllerConnection)
        return g_pControllerConnection;
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    qx::shell::CActiveConnectionControl* connection = main ? main->GetConnectionControl2() : nullptr;
    return connection && connection->IsValid() ? connection : nullptr;
}

void CConfigurationPage::SetControllerConnection(qx::shell::CActiveConnectionControl* connection)
{
    g_pControllerConnection = connection;
}

bool CConfigurationPage::IsControllerConnected()
{
    qx::shell::CActiveConnectionControl* connection = ControllerConnection();
    return connection && connection->IsConnectedToLaser();
}

bool CConfigurationPage::SendToController(std::string_view command, std::string& answer)
{
    answer.clear();
    qx::shell::CActiveConnectionControl* connection = ControllerConnection();
    if (!connection || !connection->IsConnectedToLaser())
        return false;
    return connection->SendAndWaitForAnswer(command, answer);
}
