// The layout editor panel's template: reloading it into the editor, the template text of
// the editor's contents, writing it into both databases, and whether anything changed
// since the last load or store (the undo history against a snapshot).
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "app/configbase/CApplyWarningDialog.h"
#include "app/editcmds/CGraphTextCommand.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/editorpanel/internal/PanelHelpers.h"
#include "app/editorpanel/StoreCheck.h"
#include "app/editorbase/IEditorSession.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CTemplate.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/diagram/History.h"
#include "platform/sys/ProfileStore.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "uikit/WaitCursor.h"

using Dlg = CLayoutEditGraphDialog;
using qx::diagram::Command;
using qx::diagram::History;
using qx::diagram::Node;
using qx::editorpanel::ActualOrder;

namespace {

constexpr unsigned kBadTemplateText = 7427;
constexpr unsigned kOpenPreviousText = 7428;
constexpr unsigned kAskStoreChangesText = 16130;
constexpr unsigned kAskStoreNewText = 16141;
constexpr unsigned kNoParameterSetText = 16084;
constexpr const char* kDirectTemplate = "DirectTemplate";
constexpr std::size_t kLargeText = 256 * 1024;

bool IsTextCommand(const Command* command)
{
    return command != nullptr && command->GetType() == CGraphTextCommand::kType;
}

bool IsAutosaveEnabled() { return GetAppProfile().GetProfileInt("Autosave", "Autosave", 1) != 0; }

// The last of them is the layer in force after them: its id, or -1 when it wrote none.
int AppendLayers(CLayerList* layers, std::string& text)
{
    if (!layers)
        return -1;
    int last = -1;
    for (int id : layers->GetIdsInSequence(CLayerList::kMarkingSequence)) {
        if (CLayer* layer = layers->GetLayer(id)) {
            text += layer->GetTemplateText();
            text += '\n';
            last = id;
        }
    }
    return last;
}

bool IsOnNoLayer(const Node& node)
{
    const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(&node);
    return templ != nullptr && templ->GetLayerId() == -1;
}

// Not every statement names its layer (LOGO, BBSPLINE, DOT, LOGOMCL do not), and "none"
// keeps the layer in force: a component on another layer than the one in force gets
// LAYER(n) before it, one on no layer LAYER(), which ends the layer. layerInForce holds the
// id of the layer in force (-1: none); it is null where that is not tracked. A text without
// Layer statements (components appended to a template) names no layer by number.
struct LayerInForce {
    int id = -1;
    bool numbered = false;
};
// Where each component's statement starts in the text.
using Starts = std::vector<std::pair<std::size_t, const Node*>>;

void AppendNode(const Node& component, std::string& text, LayerInForce* layerInForce, Starts* starts = nullptr)
{
    if (const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(&component)) {
        if (starts != nullptr)
            starts->emplace_back(text.size(), &component);
        const int layer = templ->GetLayerId();
        if (layerInForce != nullptr && layer != layerInForce->id) {
            if (layer == -1)
                text += "LAYER()\n";
            else if (layerInForce->numbered)
                text += "LAYER(" + std::to_string(layer) + ")\n";
            layerInForce->id = layer;
        }
        text += templ->GetTransMatrixText(templ->GetLocalXform());
        text += '\n';
        return;
    }
    if (component.GetChildren().empty())
        return;
    text += CGraphTemplateComponent::TransformStatement(component.GetLocalXform());
    text += '\n';
    text += "GROUP\n";
    for (const auto& member : component.GetChildren())
        AppendNode(*member, text, layerInForce, starts);
    text += "END_GROUP\n";
    text += "TransMatrix()";
}

// Units, layers and components. Components on no layer that come first are written before
// the Layer statements, as a text without any is read.
template <class Components>
void AppendTemplate(const CUnitSettings* units, CLayerList* layers, const Components& components, std::string& text,
                    const std::function<void(const Node&)>& written = nullptr, Starts* starts = nullptr)
{
    auto it = std::begin(components);
    const auto end = std::end(components);
    LayerInForce layerInForce;
    auto append = [&](const Node& component) {
        AppendNode(component, text, &layerInForce, starts);
        if (written)
            written(component);
    };
    if (units != nullptr) {
        std::string line;
        units->GetTemplateParamText(line);
        text += line;
        text += '\n';
        for (; it != end && IsOnNoLayer(**it); ++it)
            append(**it);
        layerInForce.id = AppendLayers(layers, text);
        layerInForce.numbered = layerInForce.id != -1;
    }
    for (; it != end; ++it)
        append(**it);
}

// Whether the component, or a member of the group, could not read the statement it writes.
bool HoldsUnreadable(const Node& node)
{
    if (const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(&node))
        return !templ->IsTemplateValid();
    for (const auto& member : node.GetChildren())
        if (HoldsUnreadable(*member))
            return true;
    return false;
}

bool Reads(const std::string& text)
{
    CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
    bool read = true;
    try {
        parser.Parse();
    } catch (const CParser::Exception&) {
        read = false;
    }
    parser.ReleaseLists();
    parser.DeleteComponents();
    return read;
}

}  // namespace

// --- template text -------------------------------------------------------------------------------

void Dlg::AppendComponentText(const Node& component, std::string& text) { AppendNode(component, text, nullptr); }

void Dlg::BuildTemplateText(std::string& text, CLayerList* layers, const NodeList* components,
                            const CUnitSettings* units) const
{
    if (!layers)
        layers = m_pModel->GetLayerList();
    if (!units)
        units = &m_pModel->GetUnitSettings();
    if (components)
        AppendTemplate(units, layers, *components, text);
    else
        AppendTemplate(units, layers, m_pModel->GetNodes(), text);
}

void Dlg::BuildTextFromParse(CGraphComponentParser& parser, std::string& text) const
{
    if (!parser.GetUnitSettings() || !parser.GetLayerList())
        return;
    NodeList components;
    for (const auto& component : parser.GetComponents())
        components.push_back(component.get());
    BuildTemplateText(text, parser.GetLayerList(), &components, parser.GetUnitSettings());
}

void Dlg::GetSelectionText(std::string& text) const
{
    const NodeList& selection = m_pController->GetView().GetSelection();
    if (selection.empty()) {
        BuildTemplateText(text);
        return;
    }
    for (const Node* component : selection)
        AppendComponentText(*component, text);
}

int Dlg::NormalizeRead(CGraphComponentParser& parser, std::string& out, bool keepLayers)
{
    const CGraphFillProperties::DefaultsHold fillDefaults;
    try {
        parser.Parse();
    } catch (const CParser::Exception&) {
        parser.ReleaseLists();
        parser.DeleteComponents();
        return kBadText;
    }
    std::string text;
    bool unreadable = false;
    AppendTemplate(keepLayers ? parser.GetUnitSettings() : nullptr, parser.GetLayerList(), parser.GetComponents(), text,
                   [&unreadable](const Node& component) { unreadable = unreadable || HoldsUnreadable(component); });
    // A component that cannot read its own statement may make a text that no reader takes
    // (a code whose data a damaged text gave only by how its lines were split): that text
    // is read once more, and refused rather than stored to fail at the next opening.
    if (unreadable && !Reads(text))
        return kBadText;
    out += text;
    return kOk;
}

int Dlg::NormalizeTemplateText(const std::string& in, std::string& out, bool keepLayers)
{
    CGraphComponentParser parser(in.c_str(), static_cast<int>(in.size()));
    const int result = NormalizeRead(parser, out, keepLayers);
    parser.ReleaseLists();
    parser.DeleteComponents();
    return result;
}

int Dlg::CheckReaderTakes(const std::string& text, const std::string& source)
{
    using qx::editorpanel::ReadCheck;
    CPerDatabase* database = qx::editor::GetEditorDatabase();
    CSysFontPool* fonts = m_pModel->GetFontPool();
    const CParameterSet* owner = CGraphModel::GetActualOrderParameterSet();
    switch (qx::editorpanel::CheckReads(text, database, fonts, owner, m_StoreRefusal)) {
    case ReadCheck::Reads:
        return kOk;
    case ReadCheck::Interrupted:
        return kFailed;
    case ReadCheck::Stops:
        break;
    }
    // Where the text it was made of stops too, what this database lacks (a font, a logo, a
    // glyph) stops it, not what the editor wrote: the controller reads with its own.
    qx::editorpanel::StoreRefusal theirs;
    switch (qx::editorpanel::CheckReads(source, database, fonts, owner, theirs)) {
    case ReadCheck::Reads:
        return kBadText;
    case ReadCheck::Interrupted:
        return kFailed;
    case ReadCheck::Stops:
        break;
    }
    m_StoreRefusal = {};
    return kOk;
}

int Dlg::WriteTemplateText(COrder* order, std::string text, bool normalise, bool resetVariables, bool keepRead,
                           const std::string* source)
{
    m_StoreRefusal = {};
    const char* job = order ? order->GetTemplateName() : nullptr;
    // A large text shows the window from the start, before anything is written: while the
    // databases take it, it is only painted.
    qx::ui::LongWork work(std::string("Vorlage ") + (job ? job : "") + " wird gespeichert ...",
                          text.size() >= kLargeText ? qx::ui::LongWork::kAtOnce : qx::ui::LongWork::kAfterAMoment);
    std::unique_ptr<CGraphModel::ReadAhead> read;
    std::string given;
    if (normalise) {
        std::string normalised;
        int result = kOk;
        if (keepRead) {
            read = m_pModel->StartReadAhead(std::move(text), m_pController->Display().IsShowingNumbers());
            result = NormalizeRead(*read->parser, normalised, true);
            source = &read->source;
        } else {
            given = std::move(text);
            result = NormalizeTemplateText(given, normalised, true);
            source = &given;
        }
        if (result != kOk)
            return qx::ui::LongWork::StopRequested() ? kFailed : kBadText;
        text = std::move(normalised);
    }
    // The editor writes a text longer than it was given (every setting of every component):
    // one past the readers' limit would be stored and then refused by every reader.
    const int limit = m_iTextLimit > 0 ? m_iTextLimit : m_Services.config.GetMaxStoredTemplateTextSize();
    if (text.size() > static_cast<std::size_t>(std::max(limit, 1))) {
        m_StoreRefusal.reason = qx::editorpanel::StoreRefusal::Reason::TooLong;
        m_StoreRefusal.size = text.size();
        m_StoreRefusal.limit = static_cast<std::size_t>(std::max(limit, 1));
        return kTooLong;
    }
    // A text the editor wrote that the controller's reader stops in would be refused at the
    // job's next build, and the editor could not open it again: the old text stays.
    if (source != nullptr)
        if (const int result = CheckReaderTakes(text, *source); result != kOk)
            return result;
    // From here on the text goes into both databases whole, or not at all.
    if (qx::ui::LongWork::StopRequested())
        return kFailed;
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    if (!order || !database)
        return kFailed;
    const std::string name = order->GetTemplateName() ? order->GetTemplateName() : "";
    auto* local = dynamic_cast<CTemplate*>(database->GetEntry("Template", name.c_str()));
    if (name.empty() || !local)
        return kFailed;
    // The local text changes only with the controller's: a failed write loses nothing.
    const std::string previous = local->GetTemplateString() ? local->GetTemplateString() : "";
    local->SetAttribute("TemplateString", text.c_str());
    bool written = false;
    try {
        written = client->SetJobTemplateText(text, name);
    } catch (const qx::DispatchException&) {
        written = false;
    }
    if (!written) {
        local->SetAttribute("TemplateString", previous.c_str());
        return kFailed;
    }
    if (resetVariables) {
        qx::DispatchDriver control;
        control.AttachDispatch(client->GetDatabaseControl());
        std::u16string wide = QString::fromStdString(name).toStdU16String();
        try {
            control.CallBool(IActiveDatabaseControl::ResetTemplateVariablesW, {qx::Variant::Ref(&wide)});
        } catch (const qx::DispatchException&) {
        }
    }
    if (qx::IFileManager* files = client->GetFileManager())
        files->OnObjectChanged("Template", name);
    m_pModel->KeepReadAhead(std::move(read), std::move(text));
    return kOk;
}

int Dlg::StoreEditorTemplate(bool resetVariables)
{
    std::string text;
    BuildTemplateText(text);
    COrder* order = ActualOrder(m_Services.database);
    CDatabaseClient* client = &m_Services.database;
    if (order && client && !client->IsOnline())
        order->SetFontPool(m_pModel->GetFontPool());
    m_pToolWindows->SetTemplateSheetChanged(false);
    const std::string opened = client ? client->GetActualJobTemplateText() : std::string();
    const int result = WriteTemplateText(order, std::move(text), false, resetVariables, false, &opened);
    if (m_StoreRefusal.reason == qx::editorpanel::StoreRefusal::Reason::Unreadable) {
        if (const Node* component = ComponentWritingLine(m_StoreRefusal.line)) {
            m_StoreRefusal.component = component->GetName();
            m_pController->SelectComponents({const_cast<Node*>(component)});
        }
        // A statement kept as it was read has no kind of its own: its keyword names it.
        if (m_StoreRefusal.component.empty()) {
            const std::string& line = m_StoreRefusal.lineText;
            const std::size_t begin = line.find_first_not_of(" \t");
            if (begin != std::string::npos)
                m_StoreRefusal.component = line.substr(begin, line.find_first_of("( \t\"", begin) - begin);
        }
    }
    return result;
}

const Node* Dlg::ComponentWritingLine(int line) const
{
    std::string text;
    Starts starts;
    AppendTemplate(&m_pModel->GetUnitSettings(), m_pModel->GetLayerList(), m_pModel->GetNodes(), text, nullptr, &starts);
    const std::size_t at = qx::editorpanel::LineStart(text, line);
    if (at == std::string::npos)
        return nullptr;
    const Node* found = nullptr;
    for (const auto& [start, component] : starts) {
        if (start > at)
            break;
        found = component;
    }
    return found;
}

void Dlg::TellStoreRefusal() const
{
    if (m_StoreRefusal.reason != qx::editorpanel::StoreRefusal::Reason::None && !m_pRequests->IsServing())
        UniMessageBox(qx::editorpanel::RefusalMessage(m_StoreRefusal), qx::ui::MB_OK | qx::ui::MB_ICONHAND);
}

bool Dlg::StoreTemplate(bool& stored, bool noQuestions)
{
    m_StoreRefusal = {};
    CDatabaseClient* client = &m_Services.database;
    if (!client || client->GetActualJobName().empty())
        return false;
    if (m_bNewTemplate) {
        if (!noQuestions && UniMessageBoxId(kAskStoreNewText, qx::ui::MB_YESNO) == qx::ui::IDNO) {
            DiscardNewTemplate();
            RemoveComponents(false);
            return false;
        }
        client->NotifyTemplateChanged(client->GetActualJobName());
        if (qx::IFileManager* files = client->GetFileManager())
            files->SetSaveNeeded(true);
        if (COrder* order = ActualOrder(m_Services.database))
            order->Assign(false, false, 0, true);
        m_bNewTemplate = false;
    }
    qx::ui::WaitCursor wait;
    COrder* order = ActualOrder(m_Services.database);
    if (!order)
        return true;
    History* history = ActiveHistory();
    const bool textChanged = HasTextCommandsSinceSnapshot(history);
    // Asked before anything is written: No leaves both databases as they were and the
    // editor changed.
    const char* parameterSet = order->GetParameterName();
    if ((!parameterSet || !*parameterSet) && !noQuestions &&
        UniMessageBoxId(kNoParameterSetText, qx::ui::MB_YESNO) == qx::ui::IDNO)
        return true;
    if (StoreEditorTemplate(textChanged) != kOk) {
        TellStoreRefusal();
        return false;  // still changed: nothing is lost on leaving
    }
    SnapshotHistory(history);
    if (IsAutosaveEnabled()) {
        if (qx::IFileManager* files = client->GetFileManager())
            files->AutoSave(true);
        stored = true;
    }
    return true;
}

bool Dlg::StoreTemplate()
{
    bool stored = false;
    StoreTemplate(stored, true);
    return stored;
}

void Dlg::DiscardNewTemplate()
{
    m_pToolWindows->ResetToolbox();
    ShowToolWindow(m_pToolWindows->GetToolbox(), false);
    ShowToolWindow(m_pToolWindows->GetPropertyContainer(), false);
    if (qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current()) {
        mainWindow->SetStatusJob(u"");
        mainWindow->SetStatusText(u"");
    }
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    const std::string name = m_Services.database.GetActualJobName();
    if (!database || name.empty())
        return;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    for (const char* category : {"Job", "Template"}) {
        try {
            control.EraseEntryW(category, name);
        } catch (const qx::DispatchException&) {
        }
    }
    database->EraseEntry("Order", name.c_str());
    database->EraseEntry("Template", name.c_str());
    client->SetActualJobName("");
    m_bNewTemplate = false;
    m_Services.dirtyFlags.MarkAll(kFlagContent);
}

int Dlg::RemoveComponents(bool undoable)
{
    if (!m_bInitialised || m_pModel->GetNodes().empty())
        return 0;
    // A text edited in place goes first: its window held the component that goes now (the
    // program's exit during an edit ended it on a component already gone).
    m_pToolWindows->EndTextEdit();
    NodeList all;
    for (const auto& node : m_pModel->GetNodes())
        all.push_back(node.get());
    const int count = static_cast<int>(all.size());
    if (undoable) {
        m_pController->DeleteComponents(all);
        return count - static_cast<int>(m_pModel->GetNodes().size());
    }
    m_pController->ClearSelection();
    // Without an actual job (a new template just discarded) the selection's change leaves
    // the property pages alone: they must not keep the component that goes now.
    m_pToolWindows->SetComponent(nullptr);
    m_pModel->Reset();
    return count;
}

// --- the undo history against the snapshot --------------------------------------------------------

History* Dlg::ActiveHistory() const { return &m_pModel->GetHistory(); }

void Dlg::SnapshotHistory(const History* history)
{
    m_bRestoredUnsaved = false;
    m_HistorySnapshot.clear();
    if (!history)
        return;
    for (const auto& command : history->GetUndoList())
        m_HistorySnapshot.emplace_back(command.get(), command->GetSerial());
}

void Dlg::SnapshotHistory() { SnapshotHistory(ActiveHistory()); }

void Dlg::ClearHistory() { ActiveHistory()->Clear(); }

bool Dlg::IsHistoryChanged(const History* history) const
{
    if (!history)
        return !m_HistorySnapshot.empty();
    const auto& undo = history->GetUndoList();
    if (undo.size() != m_HistorySnapshot.size())
        return true;
    for (std::size_t i = 0; i < undo.size(); ++i) {
        if (undo[i].get() != m_HistorySnapshot[i].first || undo[i]->GetSerial() != m_HistorySnapshot[i].second)
            return true;
    }
    return false;
}

bool Dlg::HasTextCommandsSinceSnapshot(const History* history) const
{
    if (!m_bVisible || !history)
        return false;
    const std::size_t n = m_HistorySnapshot.size();
    const auto& undo = history->GetUndoList();
    const std::size_t m = undo.size();
    if (m < n) {
        // Undone since: the snapshot's own entries, which may be gone; only those still on
        // the redo list are looked at.
        for (std::size_t i = m; i < n; ++i) {
            for (const auto& redo : history->GetRedoList()) {
                if (redo.get() == m_HistorySnapshot[i].first && redo->GetSerial() == m_HistorySnapshot[i].second &&
                    IsTextCommand(redo.get()))
                    return true;
            }
        }
        return false;
    }
    for (std::size_t i = n; i < m; ++i) {
        if (IsTextCommand(undo[i].get()))
            return true;
    }
    return false;
}

bool Dlg::IsTemplateChanged() const
{
    if (m_bRestoredUnsaved || IsHistoryChanged(&m_pModel->GetHistory()))
        return true;
    return m_pToolWindows->IsTemplateSheetChanged() && !m_Services.database.GetActualJobTemplateText().empty();
}

bool Dlg::IsChangedForLeave()
{
    bool changed = m_bRestoredUnsaved || IsHistoryChanged(ActiveHistory());
    CDatabaseClient* client = &m_Services.database;
    if (client && !client->GetActualJobTemplateText().empty() && m_pToolWindows->IsTemplateSheetChanged())
        changed = true;
    if (m_Services.database.GetActualJobName().empty())
        changed = false;
    return changed;
}

bool Dlg::AskSaveBeforeLeave()
{
    const bool changed = IsChangedForLeave();
    CDatabaseClient* client = &m_Services.database;
    const bool editable = client && client->IsActualTemplateEditable();
    if (!m_bNewTemplate && !(editable && changed))
        return true;
    const int answer = UniMessageBoxId(kAskStoreChangesText, qx::ui::MB_YESNOCANCEL);
    if (answer == qx::ui::IDCANCEL)
        return false;
    // The panel is hidden next (the main window closes): not asked a second time.
    m_bLeaveAnswered = true;
    if (answer == qx::ui::IDYES) {
        bool stored = false;
        StoreTemplate(stored, true);
        return true;
    }
    if (m_bNewTemplate) {
        DiscardNewTemplate();
        RemoveComponents(false);
        m_pViewport->InvalidateAll();
    }
    return true;
}

void Dlg::LeaveEditor()
{
    m_pController->DeselectAll();
    CDatabaseClient* client = &m_Services.database;
    if (m_bNewTemplate) {
        bool stored = false;
        StoreTemplate(stored, false);
        m_pToolWindows->ResetToolbox();
        m_pToolWindows->ShowPage(::IEditorWindows::kPageSelection);
        RebuildMarkingField();
        return;
    }
    const bool changed = IsChangedForLeave() && !m_bLeaveAnswered;
    m_bLeaveAnswered = false;
    m_pToolWindows->ResetToolbox();
    if (IsLaserConnected() && changed && client && client->IsActualTemplateEditable()) {
        HideToolWindows();
        if (UniMessageBoxId(kAskStoreChangesText, qx::ui::MB_YESNO) == qx::ui::IDYES) {
            bool store = true;
            if (client->IsOnline()) {
                CLaserStatus* laser = &m_Services.laserStatus;
                std::string job;
                if (laser && laser->IsMarkingActive() && laser->GetActualJob(job) && job == client->GetActualJobName()) {
                    CApplyWarningDialog warning(this);
                    if (warning.DoModal() == qx::ui::IDOK)
                        laser->StopLaser();
                    else
                        store = false;
                }
            }
            if (store) {
                bool stored = false;
                StoreTemplate(stored, true);
                if (qx::IFileManager* files = client->GetFileManager())
                    files->SetSaveNeeded(true);
            }
        } else {
            RemoveComponents(false);
            m_bReloadPending = true;
        }
    }
    m_pToolWindows->SetTemplateSheetChanged(false);
}

// --- reloading ------------------------------------------------------------------------------------

bool Dlg::ReloadFailed()
{
    CDatabaseClient* client = &m_Services.database;
    std::u16string text = qx::appui::LoadTextW(kBadTemplateText);
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    const bool offerPrevious = client && m_bOnlineAtReload == client->IsOnline() && !m_strPreviousTemplate.empty() &&
                               database && database->GetEntry("Template", m_strPreviousTemplate.c_str());
    if (offerPrevious) {
        text += u"\n";
        text += qx::appui::LoadTextW(kOpenPreviousText);
        if (UniMessageBox(text, qx::ui::MB_YESNO) == qx::ui::IDYES) {
            client->SetActualJobName(m_strPreviousTemplate);
            m_strPreviousTemplate.clear();
            ReloadTemplate();
            return true;
        }
    } else {
        UniMessageBox(text, qx::ui::MB_OK);
    }
    ShowToolWindow(m_pToolWindows->GetPropertyContainer(), false);
    ShowToolWindow(m_pToolWindows->GetToolbox(), false);
    if (client)
        client->SetActualJobName("");
    return false;
}

void Dlg::ReloadTemplate()
{
    const bool show = m_bVisible;
    CDatabaseClient* client = &m_Services.database;
    // A database replaced under the editor: the template shown, with what was not stored, stays.
    const KeptTemplate kept = m_DirtyFlags.Test(kFlagDatabase) ? KeepShownTemplate() : KeptTemplate{};
    if (m_DirtyFlags.Test(kFlagDatabase | kFlagContent | kFlagActualJob | kFlagHeads)) {
        if (m_DirtyFlags.Test(kFlagDatabase | kFlagHeads) || !m_bEditorShown) {
            if (m_DirtyFlags.Test(kFlagDatabase))
                m_pController->Tools().SetToolMode(CGraphController::kToolSelect);
            ShowEditor(show);
        }
        RemoveComponents(false);
        ActiveHistory()->Clear();
        SnapshotHistory(ActiveHistory());
        m_pToolWindows->ReadSecondToolbar();
        KeepJob(kept);
        qx::ui::LongWork work("Vorlage " + m_Services.database.GetActualJobName() + " wird geladen ...");
        if (!m_pModel->LoadFromActualTemplate(m_pController->Display().IsShowingNumbers())) {
            // Stopped for the program's end: no question on the way out.
            if (qx::ui::LongWork::StopRequested() || ReloadFailed())
                return;
        }
        RestoreUnsaved(kept);
        m_strPreviousTemplate = m_Services.database.GetActualJobName();
        m_pToolWindows->ClearZoomHistory();
        if (show)
            m_pToolWindows->RefreshPages();
        m_DirtyFlags.Clear(kFlagDatabase | kFlagContent | kFlagHeads);
    }
    FinishReload(show, true);
    if (client)
        m_bOnlineAtReload = client->IsOnline();
}

void Dlg::FinishReload(bool show, bool)
{
    m_pViewport->ApplyUnitSettings();
    bool repainted = false;
    CDatabaseClient* client = &m_Services.database;
    if (client && client->GetActualOrder() && m_strPreviousTemplate != kDirectTemplate) {
        if (m_DirtyFlags.Test(kFlagActualJob) && show) {
            RebuildMarkingField();
            m_DirtyFlags.Clear(kFlagActualJob);
            repainted = true;
        }
        ShowToolWindow(m_pToolWindows->GetPropertyContainer(), show);
        if (client->IsActualTemplateEditable()) {
            ShowToolWindow(m_pToolWindows->GetSecondToolbar(), show);
            ShowToolWindow(m_pToolWindows->GetToolbox(), show);
        } else {
            ShowToolWindow(m_pToolWindows->GetToolbox(), false);
            m_bToolbarShown = m_bVisible;
            ShowToolWindow(m_pToolWindows->GetSecondToolbar(), m_bVisible);
        }
        m_pController->SetPropertyContainerShow(show ? 5 : 0);
    }
    if (!repainted)
        m_pViewport->InvalidateAll();
    m_pModel->RecomputeAllRegions();
    if (m_pToolWindows->IsZoomPageActive())
        m_pToolWindows->RefreshActivePage();
    m_pToolWindows->RefreshPages();
    if (qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current()) {
        // The caption names the template now in the editor (the actual job's).
        const bool named = client && client->GetActualOrder() && m_strPreviousTemplate != kDirectTemplate;
        mainWindow->SetStatusText(named ? QString::fromStdString(client->GetActualJobName()).toStdU16String()
                                         : std::u16string());
        m_Services.messages.Send(mainWindow->GetTargetId(), qx::shell::WM_QX_UPDATE_LASER_PREVIEW, 2);
    }
    m_pController->UpdateEditorState();
}
