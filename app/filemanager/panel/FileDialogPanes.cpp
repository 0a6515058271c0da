// The active pane, the tree events and the opening of entries.
#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/configbase/pset/CParameterDlg.h"
#include "app/filemanager/import/CViewFontDlg.h"
#include "app/filemanager/import/CViewLogoDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/UiHooks.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/MarkingField.h"
#include "controls/treectrl/CArbolixCtrl.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/WaitCursor.h"

using qx::appui::LoadText;
using Dlg = CQuorvantixFileDialog;

// Keeps the file pane (left) and the controller pane (right) in step with the user and turns tree
// events into actions. OnTreeEvent receives an event with its side; clicks, selection changes and
// right clicks first make that side active through SetActivePane. That call points the m_pActive
// members and the shared database client at the pane, and later commands work through them. A
// double click goes to OpenSelectedEntry, which picks an editor or viewer by the entry's category.
void Dlg::SetHeaderLook(CBanner* header, bool active)
{
    if (!header)
        return;
    header->SetBkColor(active ? kActiveHeader : kBackground);
    header->SetFontWeight(active ? 700 : 400);
    header->update();
}

// The switch itself runs only when the side differs from m_bFilePaneActive, while the button
// update and the check for pending changes run on every call. A caller that needs the full switch
// for a side already active has to flip the flag first, as OnCreateDatabase does.
void Dlg::SetActivePane(bool left)
{
    if ((m_bFilePaneActive != 0) != left) {
        m_bFilePaneActive = left ? 1 : 0;
        m_pHost->RecalcLayout();
        // These members change as one set: commands use them without asking for the side, so a
        // partial switch would mix the connection of one pane with the database of the other.
        m_pActiveConnection = Connection(left);
        m_pActiveDatabaseControl = &GetDatabaseControl(left);
        m_pActiveList = &GetListControl(left);
        m_pActiveTree = &GetTree(left);
        m_pActiveDatabase = GetLocalDatabase(left);
        SetHeaderLook(Header(left), true);
        SetHeaderLook(Header(!left), false);
        if (CBmpButton* copy = Button(IDC_COPY)) {
            copy->SetCaptionW(left ? u">>" : u"<<");
            copy->update();
        }
        if (CDatabaseClient* client = &m_Services.database) {
            // A pane without a connection hands over an empty pointer, so the client does not keep
            // the other pane's connection. The default names are read last, after the client has
            // its new database.
            client->SetConnectionControl(m_pActiveConnection ? m_pActiveConnection->GetDispatch() : qx::DispatchPtr());
            client->SetDatabaseControl(m_pActiveDatabaseControl->GetDispatch());
            client->SetDatabase(m_pActiveDatabase);
            client->ReadDefaultNames(false);
        }
        UpdateStatusText();
    }
    UpdateButtons();
    // Stands outside the switch, so pending changes are also loaded when the controller pane was
    // active already.
    if (!left && m_pController->m_bChangesPending)
        m_pController->ReloadDatabaseChanges();
}

// Activates the controller pane, adds the default head to its database if it is missing, and takes
// over that head's elliptic marking setting.
void Dlg::EnsureDefaultHead()
{
    SetActivePane(false);
    qx::shell::CActiveDbObject head(qx::dbclient::DbObjectDriver::kProgId);
    if (!head.IsValid())
        return;
    // The client's default head, "Ostvalen" while it has none (defaults not read yet).
    std::string name = CDatabaseClient::GetDefaultHeadName();
    if (name.empty())
        name = "Ostvalen";
    try {
        // A missing head is inserted through the active control, which is the right pane's only
        // because SetActivePane(false) ran above.
        if (!m_RightDatabase.GetEntryW("Heads", name, head)) {
            head.CreateDbObject("CHead");
            if (m_pActiveDatabaseControl)
                m_pActiveDatabaseControl->InsertDbObjectEx(head, "Heads", name, true, false, true);
        }
        std::string elliptic;
        // Only the exact text "false" turns the flag off; "true", "0" or an empty text turn it on.
        // If the property cannot be read, the flag stays as it is.
        if (head.GetPropertyW("UseEllipticMarkingField", elliptic))
            qx::SetEllipticMarkingField(elliptic != "false");
    } catch (const qx::DispatchException&) {
        // The flag keeps its value.
    }
}

// The parent's caption decides the category and with it what opens. A category without a branch
// here does nothing, and so does an empty selection.
void Dlg::OpenSelectedEntry(bool leftTree)
{
    if (!m_pActiveTree)
        return;
    std::string parent = m_pActiveTree->GetParentItemTextW();
    StripParenthesisSuffix(parent);
    std::string name = GetTree(leftTree).GetSelectedItemTextW();
    if (name.empty())
        return;
    CDatabaseClient* client = &m_Services.database;
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    const std::string category = qx::filemanager::CategoryFromCaption(parent);
    if (category == "Job") {
        if (!rights.CanEditTemplate())
            return;
        qx::ui::WaitCursor wait;
        // All checks come before ResetEditorState, so a refused entry leaves the open editor as it
        // was. The job must have sub-item type 1 and a CTemplate of its name in the client's
        // database.
        const std::uint16_t type = m_pActiveTree->GetSubItemType(parent, name);
        CPerDatabase* local = client ? client->GetDatabase() : nullptr;
        if (type != 1 || !local || !dynamic_cast<CTemplate*>(local->GetEntry("Template", name.c_str())))
            return;
        m_pHost->ResetEditorState();
        client->SetActualJobName(name);
        qx::MarkAllDirtyFlags(GetServices().uiHooks, 8);
        m_pHost->ActivateLayoutEditor();
        return;
    }
    if (category == "Font") {
        StripParenthesisSuffix(name);
        CCFont* font = client ? client->FindFont(name) : nullptr;
        if (!font)
            return;
        CViewFontDlg viewer(GetServices().database, this);
        viewer.SetFont(font, name);
        viewer.DoModal();
        return;
    }
    if (category == "Logo") {
        CViewLogoDlg viewer(GetServices().database, this);
        viewer.SetLogoName(name);
        viewer.DoModal();
        return;
    }
    if (category == "PSet") {
        if (rights.CanEditAnyParameter())
            CParameterDlg::Edit(GetServices(), name, this);
        return;
    }
    if (category == "Product") {
        if (QWidget* main = window(); main && main != this && !rights.EnableDlgItem(main, 2050))
            return;
        // The main window shows its configuration panel first, then the product on it.
        m_pHost->ActivateConfiguration();
        // The callback may be unset or return null; the configuration panel is then shown without
        // a product being selected.
        if (CConfigurationBaseDialog* configuration = m_Others.configuration ? m_Others.configuration() : nullptr)
            configuration->SelectProduct(name);
    }
}

void Dlg::OnTreeEvent(bool leftTree, qx::DispId id)
{
    switch (id) {
    case ArbolixEvents::Click:
        // Only a click on the controller tree looks for the default head; a mere selection change
        // just switches the pane.
        if (leftTree)
            SetActivePane(true);
        else
            EnsureDefaultHead();
        break;
    case ArbolixEvents::SelectionChanged:
        SetActivePane(leftTree);
        UpdateButtons();
        break;
    case ArbolixEvents::DblClick:
        OpenSelectedEntry(leftTree);
        break;
    case ArbolixEvents::RClick:
        // The menu call is given no side, so the pane under the pointer has to be active before it
        // opens.
        SetActivePane(leftTree);
        m_pTreeCommands->ShowTreeContextMenu();
        break;
    case ArbolixEvents::Delete:
        m_pTreeCommands->DeleteSelectedEntries();
        break;
    case ArbolixEvents::BeginDrag:
        m_pTransfer->BeginDragEntries(leftTree);
        break;
    default:
        break;
    }
}
