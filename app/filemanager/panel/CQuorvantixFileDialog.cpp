/*
 * Runs the file manager panel: a database file in the left pane, a marking system's database in
 * the right one. The dialog builds the controls, keeps the active pane and the connection state,
 * and passes buttons, messages and control events on to helper objects that hold a reference to
 * it. OnInitDialog has to create the hosted controls before it fills trees or binds connections.
 * Buttons and status texts are derived from the shared state whenever they are updated. The
 * destructor takes everything apart in a fixed order, because fetched entries refer into
 * connections and pane copies.
 */
#include "app/filemanager/panel/CQuorvantixFileDialog.h"

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/panel/PaneSaving.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/PaneSources.h"
#include "app/filemanager/panel/EntryExport.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/EntryTransfer.h"

#include <QComboBox>
#include <QCursor>
#include <QWidget>
#include <stdexcept>

#include "app/filemanager/panel/PanelBitmaps.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/OwnerDraw.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "controls/treectrl/CArbolixCtrl.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/ProfileStore.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "uikit/ScaleLayout.h"
#include "uikit/WaitCursor.h"

using qx::appui::DialogItem;
using qx::appui::LoadText;
using qx::appui::MakeControl;
using Dlg = CQuorvantixFileDialog;

namespace {

// An empty widget that only reserves the tree's place in the template; MakeHostedControls later
// creates the tree control in it.
QWidget* MakeTreeHost(QWidget*)
{
    return new QWidget;
}

// Template 11600: both panes, the action buttons in a column between them (dialog units).
// The pane headers are 10 units high (from 26), so that their 16-pixel text is not cut.
constexpr DialogItem kItemsBoth[] = {
    {Dlg::IDC_LEFT_LIST, MakeControl<CUnicodeComboboxEx>, 24, 13, 129, 12, 0},
    {Dlg::IDC_RIGHT_LIST, MakeControl<CUnicodeComboboxEx>, 249, 13, 126, 12, 0},
    {Dlg::IDC_RELOAD, MakeControl<CBmpButton>, 6, 13, 15, 12, 0},
    {Dlg::IDC_RECONNECT, MakeControl<CBmpButton>, 231, 13, 15, 12, 0},
    {Dlg::IDC_COPY, MakeControl<CBmpButton>, 164, 36, 54, 18, 0},
    {Dlg::IDC_DELETE, MakeControl<CBmpButton>, 164, 60, 54, 18, 0},
    {Dlg::IDC_EXPORT, MakeControl<CBmpButton>, 164, 83, 54, 18, 0},
    {Dlg::IDC_IMPORT, MakeControl<CBmpButton>, 164, 106, 54, 18, 0},
    {Dlg::IDC_SAVE, MakeControl<CBmpButton>, 164, 129, 54, 18, 0},
    {Dlg::IDC_LEFT_HEADER, MakeControl<CBanner>, 4, 26, 149, 10, 0},
    {Dlg::IDC_RIGHT_HEADER, MakeControl<CBanner>, 228, 26, 147, 10, 0},
    {Dlg::IDC_BOTTOM_STRIP, MakeControl<CBanner>, 0, 228, 378, 6, 0},
    {Dlg::IDC_LEFT_TREE, MakeTreeHost, 4, 36, 149, 186, 0},
    {Dlg::IDC_RIGHT_TREE, MakeTreeHost, 228, 36, 147, 186, 0},
};
// Template 11613: the file pane over the full width, the buttons in a row at the bottom.
constexpr DialogItem kItemsFile[] = {
    {Dlg::IDC_LEFT_LIST, MakeControl<CUnicodeComboboxEx>, 24, 13, 129, 12, 0},
    {Dlg::IDC_RIGHT_LIST, MakeControl<CUnicodeComboboxEx>, 249, 13, 126, 12, 0},
    {Dlg::IDC_RELOAD, MakeControl<CBmpButton>, 6, 13, 15, 12, 0},
    {Dlg::IDC_RECONNECT, MakeControl<CBmpButton>, 231, 13, 15, 12, 0},
    {Dlg::IDC_COPY, MakeControl<CBmpButton>, 0, 0, 6, 6, 0},
    {Dlg::IDC_IMPORT, MakeControl<CBmpButton>, 4, 204, 54, 18, 0},
    {Dlg::IDC_EXPORT, MakeControl<CBmpButton>, 62, 204, 54, 18, 0},
    {Dlg::IDC_DELETE, MakeControl<CBmpButton>, 120, 204, 54, 18, 0},
    {Dlg::IDC_SAVE, MakeControl<CBmpButton>, 178, 204, 54, 18, 0},
    {Dlg::IDC_LEFT_HEADER, MakeControl<CBanner>, 4, 26, 371, 10, 0},
    {Dlg::IDC_RIGHT_HEADER, MakeControl<CBanner>, 0, 0, 6, 6, 0},
    {Dlg::IDC_BOTTOM_STRIP, MakeControl<CBanner>, 0, 228, 378, 6, 0},
    {Dlg::IDC_LEFT_TREE, MakeTreeHost, 4, 36, 371, 164, 0},
    {Dlg::IDC_RIGHT_TREE, MakeTreeHost, 0, 0, 6, 6, 0},
};
// Template 11614: the controller pane over the full width, its list top right.
constexpr DialogItem kItemsController[] = {
    {Dlg::IDC_LEFT_LIST, MakeControl<CUnicodeComboboxEx>, 0, 0, 6, 6, 0},
    {Dlg::IDC_RIGHT_LIST, MakeControl<CUnicodeComboboxEx>, 249, 13, 126, 12, 0},
    {Dlg::IDC_RELOAD, MakeControl<CBmpButton>, 0, 0, 6, 6, 0},
    {Dlg::IDC_RECONNECT, MakeControl<CBmpButton>, 231, 13, 15, 12, 0},
    {Dlg::IDC_COPY, MakeControl<CBmpButton>, 0, 0, 6, 6, 0},
    {Dlg::IDC_IMPORT, MakeControl<CBmpButton>, 4, 204, 54, 18, 0},
    {Dlg::IDC_EXPORT, MakeControl<CBmpButton>, 62, 204, 54, 18, 0},
    {Dlg::IDC_DELETE, MakeControl<CBmpButton>, 120, 204, 54, 18, 0},
    {Dlg::IDC_SAVE, MakeControl<CBmpButton>, 178, 204, 54, 18, 0},
    {Dlg::IDC_LEFT_HEADER, MakeControl<CBanner>, 0, 0, 6, 6, 0},
    {Dlg::IDC_RIGHT_HEADER, MakeControl<CBanner>, 4, 26, 371, 10, 0},
    {Dlg::IDC_BOTTOM_STRIP, MakeControl<CBanner>, 0, 228, 378, 6, 0},
    {Dlg::IDC_LEFT_TREE, MakeTreeHost, 0, 0, 6, 6, 0},
    {Dlg::IDC_RIGHT_TREE, MakeTreeHost, 4, 36, 371, 164, 0},
};

// Controls a template hides.
constexpr int kHiddenInFile[] = {Dlg::IDC_COPY, Dlg::IDC_RIGHT_HEADER, Dlg::IDC_RIGHT_TREE};
// The copy button is hidden in both single-pane templates, as it needs two panes. Hidden controls
// are still created, at 6 by 6 units, because code such as OnInitDialog uses both headers without
// checking which template is shown.
constexpr int kHiddenInController[] = {Dlg::IDC_LEFT_LIST, Dlg::IDC_RELOAD, Dlg::IDC_LEFT_HEADER, Dlg::IDC_LEFT_TREE,
                                       Dlg::IDC_COPY};

// The templates are static, so the returned reference stays valid for the constructor and for
// OnInitDialog, which asks for the design size again. An id that is neither the file nor the
// controller template gives the one with both panes.
const qx::appui::DialogTemplate& TemplateOf(int templateId)
{
    static const qx::appui::DialogTemplate kBoth{0, 378, 237, kItemsBoth, "MS Shell Dlg", 10};
    static const qx::appui::DialogTemplate kFile{0, 378, 237, kItemsFile, "MS Shell Dlg", 10};
    static const qx::appui::DialogTemplate kController{0, 378, 237, kItemsController, "MS Shell Dlg", 10};
    return templateId == Dlg::kTemplateFile ? kFile : templateId == Dlg::kTemplateController ? kController : kBoth;
}

std::u16string W(std::string_view utf8)
{
    return Utf8ToCStringW(utf8);
}

}  // namespace

void Dlg::SetRequestSide(std::string side)
{
    // The side travels in the shared request record, where the remote executor puts it.
    m_Services.Commands().m_strSide = std::move(side);
}

// A missing host throws while the members are being initialised, so no panel exists without one
// and later code uses m_pHost unchecked. The helpers receive *this before the panel is complete:
// their constructors may keep the reference but must not rely on the dialog being set up.
CQuorvantixFileDialog::CQuorvantixFileDialog(const qx::shell::AppServices& services, QWidget* parent, int templateId,
                                             std::unique_ptr<qx::shell::IFileManagerHost> host, OtherPanels others)
    : CUnicodeDialog(TemplateOf(templateId), parent),
      m_Services(services),
      m_Others(std::move(others)),
      m_nTemplateId(templateId),
      m_pHost(host ? std::move(host) : throw std::invalid_argument("CQuorvantixFileDialog: made without its qx::shell::IFileManagerHost")),
      m_pTransfer(std::make_unique<CEntryTransfer>(*this)),
      m_pRemote(std::make_unique<CRemoteDbRequests>(*this)),
      m_pTreeCommands(std::make_unique<CTreeCommands>(*this)),
      m_pExport(std::make_unique<CEntryExport>(*this)),
      m_pSources(std::make_unique<CPaneSources>(*this)),
      m_pTrees(std::make_unique<CPaneTrees>(*this)),
      m_pController(std::make_unique<CControllerPane>(*this)),
      m_pSaving(std::make_unique<CPaneSaving>(*this))
{
    // With a parent the panel becomes an embedded child widget instead of a window of its own.
    if (parent)
        setWindowFlags(Qt::Widget);
    // Files dropped on the trees are imported (FileDialogDrop.cpp).
    setAcceptDrops(true);
    // The temporary copies go to the program's temporary folder, not the start folder.
    std::string temp;
    GetTempDirectory(temp);
    // The separator is added only when missing: both "/tmp/x" and "/tmp/x/" lead to
    // "/tmp/x/Temp~".
    if (!temp.empty() && temp.back() != '/')
        temp.push_back('/');
    m_strTempFile = temp + "Temp~";
    m_strTempGzFile = temp + "Temp.gz~";
}

// The event sinks are cut first, so no tree or database event reaches a panel that is already
// being taken apart.
CQuorvantixFileDialog::~CQuorvantixFileDialog()
{
    m_LeftTreeSink.Unadvise();
    m_RightTreeSink.Unadvise();
    m_LeftDatabaseSink.Unadvise();
    m_RightDatabaseSink.Unadvise();
    // The transfer helper refers to this panel and goes while the panel's controls are still
    // there.
    m_pTransfer.reset();
    // The client lets go of the panes' controls, and with them of the entries it fetched
    // through them, while the connections whose databases those entries refer into still
    // live: the references dropped below may be the connections' last ones.
    if (CDatabaseClient* client = &m_Services.database) {
        // Cleared only while the client still points here; another panel may have registered
        // itself since.
        if (client->GetFileManager() == this)
            client->SetFileManager(nullptr);
        client->SetConnectionControl({});
        client->SetDatabaseControl({});
        client->SetDatabase(nullptr);
        // Its variable lists read the panes' copies, which go with this panel.
        for (int side = 0; side < 2; ++side)
            ReleaseClientVarList(side);
    }
    // The object control may still hold the last object it fetched, which refers to a pane's
    // copy; the copies go before the control, so it lets the object go first.
    m_DbObject.ReleaseDispatch();
    // The connection references go last, after the client and the object control have let go of
    // what depends on them.
    m_pDispatch1.Reset();
    m_pDispatch2.Reset();
    m_pDispatch3.Reset();
}

// Releases the client's variable list of one side only when it reads this panel's own copy. A list
// over another database, or a side without a copy, is left alone.
void Dlg::ReleaseClientVarList(int side)
{
    const CWinVarList* list = m_Services.database.GetVarList(side);
    if (list != nullptr && m_ownCopy[side] != nullptr && list->GetDatabase() == m_ownCopy[side].get())
        m_Services.database.ReleaseVarList(side);
}

// Callers test the result for null before using it.
CBmpButton* Dlg::Button(int id) const
{
    return Item<CBmpButton>(id);
}

CBanner* Dlg::Header(bool left) const
{
    return Item<CBanner>(left ? IDC_LEFT_HEADER : IDC_RIGHT_HEADER);
}

CUnicodeComboboxEx* Dlg::List(bool left) const
{
    return Item<CUnicodeComboboxEx>(left ? IDC_LEFT_LIST : IDC_RIGHT_LIST);
}

// Stores the database for its pane in any case, but changes the active database and the client's
// only when that pane is the active one. Setting the right side while the file pane is active
// therefore only fills m_pLaserDatabase.
void Dlg::SetLocalDatabase(bool left, CPerDatabase* database)
{
    (left ? m_pFileDatabase : m_pLaserDatabase) = database;
    if ((m_bFilePaneActive != 0) != left)
        return;
    m_pActiveDatabase = database;
    if (CDatabaseClient* client = &m_Services.database)
        client->SetDatabase(database);
}

// The panel's state can change while it is hidden, so the buttons are worked out anew each time it
// is shown.
void Dlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    UpdateButtons();
}

// Creates the database, list, object, connection and tree controls and links their events to the
// panel. It has to run before SetUpTrees and BindPanes, which call into these controls, and after
// the template has made the two tree host widgets.
void Dlg::MakeHostedControls()
{
    using qx::shell::CreateHostedControl;
    CreateHostedControl(m_LeftDatabase, qx::shell::CActiveDatabaseControl::kProgId);
    CreateHostedControl(m_RightDatabase, qx::shell::CActiveDatabaseControl::kProgId);
    CreateHostedControl(m_ThirdDatabase, qx::shell::CActiveDatabaseControl::kProgId);
    CreateHostedControl(m_LeftList, qx::dbclient::ListDriver::kProgId);
    CreateHostedControl(m_RightList, qx::dbclient::ListDriver::kProgId);
    CreateHostedControl(m_SystemsList, qx::dbclient::ListDriver::kProgId);
    CreateHostedControl(m_DbObject, qx::dbclient::DbObjectDriver::kProgId);
    m_OwnConnection.Create(11117);
    CreateHostedControl(m_LaserControl, qx::shell::CActiveLaserControl::kProgId);
    m_LeftTree.Create(GetDlgItem(IDC_LEFT_TREE));
    m_RightTree.Create(GetDlgItem(IDC_RIGHT_TREE));
    // The tree's events reach the panel on the user-interface thread.
    auto advise = [this](qx::shell::CArbolix& tree, qx::shell::ControlSink& sink, bool left) {
        (left ? m_pLeftTreeEvents : m_pRightTreeEvents) = tree.GetDispatch();
        // Events can be linked only when the dispatch object really is the tree class known here;
        // with another object behind it the cast gives null and no sink is set.
        if (auto* control = dynamic_cast<::CArbolixCtrl*>(tree.GetDispatch().Get()))
            sink.Advise(m_Services.messages, control->GetEvents(), [this, left](qx::DispId id, const std::vector<qx::Variant>&) { OnTreeEvent(left, id); });
    };
    advise(m_LeftTree, m_LeftTreeSink, true);
    advise(m_RightTree, m_RightTreeSink, false);
    auto adviseDatabase = [this](qx::shell::CActiveDatabaseControl& control, qx::shell::ControlSink& sink, bool left) {
        if (auto* server = dynamic_cast<::CActiveDatabaseControl*>(control.GetDispatch().Get()))
            sink.Advise(m_Services.messages, server->GetEvents(),
                        [this, left](qx::DispId id, const std::vector<qx::Variant>&) { OnDatabaseEvent(left, id); });
    };
    adviseDatabase(m_LeftDatabase, m_LeftDatabaseSink, true);
    adviseDatabase(m_RightDatabase, m_RightDatabaseSink, false);
    // A choice in a pane's list is handled as the user makes it.
    if (CUnicodeComboboxEx* files = List(true))
        connect(files, &QComboBox::activated, this, [this](int) { m_pSources->OnFileSelectionChanged(); });
    // Qt emits activated for a choice by the user but not when code changes the current index, so
    // filling the lists does not trigger these handlers.
    if (CUnicodeComboboxEx* systems = List(false))
        connect(systems, &QComboBox::activated, this, [this](int) { m_pSources->OnConnectionSelectionChanged(); });
}

// Complete loads the copy of the pane whose control sent it. A change made from outside is
// followed for the right pane only, and other events are ignored.
void Dlg::OnDatabaseEvent(bool left, qx::DispId id)
{
    if (id == IActiveDatabaseControlEvents::Complete)
        LoadPaneCopy(left);
    else if (id == IActiveDatabaseControlEvents::ExternalDbModification && !left)
        m_pController->ReloadDatabaseChanges();
}

void Dlg::SetUpTrees()
{
    for (qx::shell::CArbolix* tree : {&m_LeftTree, &m_RightTree}) {
        tree->CreateTreeW(LoadText(11368), LoadText(11390), LoadText(11391));
        // The tree receives these texts by position, so their order must stay as it is; both trees
        // get the same set.
        const std::string texts[10] = {LoadText(11373), LoadText(11374), LoadText(11375), LoadText(11376),
                                       LoadText(11377), LoadText(11351), LoadText(11382), LoadText(11383),
                                       LoadText(11620), LoadText(11621)};
        tree->SetSearchStrings(texts);
    }
}

void Dlg::SetUpButtons()
{
    struct Row {
        int id;
        int bitmap;
        qx::appui::COLORREF face;
        int textId;
    };
    // A text number of 0 means that the button gets no caption from the catalogue; the copy button
    // has its own set after the loop.
    static constexpr Row kRows[] = {
        {IDC_RELOAD, 11807, 0xC8D0D4, 0}, {IDC_RECONNECT, 11813, 0xC0C0C0, 0}, {IDC_COPY, 11810, 0xC8D0D4, 0},
        {IDC_IMPORT, 11816, 0xC8D0D4, 11106}, {IDC_EXPORT, 11817, 0xC8D0D4, 11108}, {IDC_DELETE, 11809, 0xC8D0D4, 11100},
        {IDC_SAVE, 11803, 0xC8D0D4, 11104},
    };
    // Comes before the loop, where SetBitmap refers to the pictures by number.
    qx::filemanager::RegisterPanelBitmaps();
    for (const Row& row : kRows) {
        CBmpButton* button = Button(row.id);
        if (!button)
            continue;
        button->SetBitmap(row.bitmap);
        button->SetFaceColor(row.face);
        if (row.textId)
            button->SetCaptionW(W(LoadText(row.textId)));
    }
    if (CBmpButton* copy = Button(IDC_COPY))
        copy->SetCaptionW(u">>");
    // The two picture buttons by the database lists, named for screen readers (the reload
    // button's tip is the database file it reloads).
    if (CBmpButton* reload = Button(IDC_RELOAD))
        reload->setAccessibleName(QStringLiteral("Datenbank neu laden"));
    if (CBmpButton* reconnect = Button(IDC_RECONNECT))
        reconnect->setAccessibleName(QStringLiteral("Neu verbinden"));
    // The reload button belongs to the database file, so host mode 2 goes without it whichever
    // template is in use.
    if (CBmpButton* reload = Button(IDC_RELOAD); reload && m_pHost->GetMode() == 2)
        reload->hide();
}

// For the template with both panes the span stays empty and nothing is hidden.
void Dlg::ApplyTemplateVisibility()
{
    std::span<const int> hidden;
    if (m_nTemplateId == kTemplateFile)
        hidden = kHiddenInFile;
    else if (m_nTemplateId == kTemplateController)
        hidden = kHiddenInController;
    for (const int id : hidden) {
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    }
}

// Connects the panes to the host's two connections and the third database to the panel's own.
// Either host connection may be null, and its pane then stays without one. The dispatch references
// are kept in members because the destructor has to release them at a set moment and
// UpdateStatusText uses the second again.
void Dlg::BindPanes()
{
    m_pConnection1 = m_pHost->GetConnectionControl(0);
    m_pConnection2 = m_pHost->GetConnectionControl(1);
    if (m_pConnection1) {
        m_pDispatch1 = m_pConnection1->FetchDispatch();
        m_LeftDatabase.SetConnection(m_pDispatch1);
    }
    if (m_pConnection2) {
        m_pDispatch2 = m_pConnection2->FetchDispatch();
        m_RightDatabase.SetConnection(m_pDispatch2);
    }
    const CQxConfig* config = &m_Services.config;
    // The options go to each connection that exists; the panel's own is always among them.
    for (qx::shell::CActiveConnectionControl* connection : {m_pConnection1, m_pConnection2, &m_OwnConnection}) {
        if (!connection)
            continue;
        if (config && config->UseClassicFillingsDialog())
            connection->SetPropertyW("ClassicFilling", "");
        if (config && config->IsLimitedCodeTypes())
            connection->SetPropertyW("ClassicIDMatrix", "");
    }
    m_pDispatch3 = m_OwnConnection.FetchDispatch();
    m_ThirdDatabase.SetConnection(m_pDispatch3);
}

// Sets the panel up once. Controls come first, then tree texts and visibility, then the layout,
// and only after that the connections and the active pane. The pane selections come near the end,
// since they need bound connections and a client that knows this panel.
bool Dlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // A second call would create the controls and link their events again; only the base class
    // part runs each time.
    if (m_bInitDone)
        return true;
    m_bInitDone = true;
    static constexpr int kFilters[7] = {11614, 11625, 11615, 11616, 11617, 11619, 11618};
    // The loop runs over m_astrFilter, so kFilters needs at least as many entries. The numbers are
    // not in sequence: index 5 takes 11619 and index 6 takes 11618.
    for (std::size_t i = 0; i < m_astrFilter.size(); ++i)
        m_astrFilter[i] = W(LoadText(kFilters[i]));
    MakeHostedControls();
    SetUpTrees();
    ApplyTemplateVisibility();
    // The controls stand where the template puts them for its own size; the panel may
    // already be larger.
    const qx::appui::DialogTemplate& design = TemplateOf(m_nTemplateId);
    // The design size is turned from dialog units into pixels, the same measure the controls were
    // placed in. Recalc then moves them from this size to the panel's present one.
    const QSize reference(DluX(design.cx), DluY(design.cy));
    m_pLayout = new qx::ui::ScaleLayout(this, reference, reference);
    m_pLayout->AddAll();
    m_pLayout->Recalc();

    if (CBanner* strip = Item<CBanner>(IDC_BOTTOM_STRIP))
        strip->SetBkColor(kActiveHeader);
    Header(true)->SetBkColor(kActiveHeader);
    m_pTrees->UpdatePaneHeader(true);
    Header(false)->SetBkColor(kActiveHeader);
    Header(false)->SetTextW(W(qx::appui::FormatText(11367, 0)));

    SetUpButtons();
    // Nothing is selected or bound yet, so the action buttons stay off until UpdateButtons finds a
    // reason to enable them.
    DisableActionButtons();
    BindPanes();
    m_pController->CheckComponentVersions();
    m_LeftTree.EnableTree(false);
    // UpdateButtons enables the right tree again once the panel is connected.
    if (QWidget* right = GetDlgItem(IDC_RIGHT_TREE))
        right->setEnabled(false);
    // The active pane starts as the file pane (the controller pane when it is the only
    // one), handed to the database client.
    const bool startLeft = m_nTemplateId != kTemplateController;
    // The flag is set to the opposite pane first, so the call to SetActivePane is a real change of
    // pane.
    m_bFilePaneActive = startLeft ? 0 : 1;
    SetActivePane(startLeft);
    if (CDatabaseClient* client = &m_Services.database)
        client->SetFileManager(this);
    // Comes before the tool tip below is set, because that text names the database file in use.
    m_pSources->InitPaneSelections();
    if (CBmpButton* reload = Button(IDC_RELOAD))
        reload->setToolTip(QString::fromStdString(m_strToolTip));
    m_bToolTipActive = 1;
    return true;
}

// Returns true for the commands handled here and leaves the rest to the base class. Saving can be
// asked for under two ids, by the button and by the command.
bool Dlg::OnCommand(int id)
{
    switch (id) {
    case IDC_SAVE:
    case ID_SAVE_COMMAND:
        m_pSaving->OnSave();
        return true;
    case IDC_RELOAD:
        m_pSaving->ReloadFileDatabase();
        return true;
    case IDC_RECONNECT:
        m_pSources->OnReconnect();
        return true;
    case IDC_COPY:
        m_pTransfer->OnTransfer();
        return true;
    case IDC_DELETE:
        m_pTreeCommands->DeleteSelectedEntries();
        return true;
    case IDC_EXPORT:
        m_pExport->ExportSelectedEntries();
        return true;
    case IDC_IMPORT:
        // The importer is a temporary object, so nothing it holds in itself lasts beyond this one
        // import.
        CFileImporter(*this).OnImport();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// Lets the shell trigger the same commands as the buttons; whether the command was handled is not
// passed back.
void Dlg::OnShellCommand(int id)
{
    OnCommand(id);
}

bool Dlg::OnControlNotify(int id, int code)
{
    if (id == IDC_LEFT_LIST && code == qx::appui::CBN_DROPDOWN) {
        // Runs as the list is about to open, so the user chooses from entries that have just been
        // pruned.
        m_pSources->PruneDatabaseFileList();
        return true;
    }
    return CUnicodeDialog::OnControlNotify(id, code);
}

// Hands requests sent as window messages to the remote helper and returns its result to the
// sender. The message parameters are not passed on to it.
std::intptr_t Dlg::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    case WM_CONNECT_OFFLINE_DB:
        return m_pRemote->OnConnectOfflineDb();
    case WM_SAVE_DATABASE:
        return m_pRemote->OnSaveDatabaseRequest();
    case WM_DELETE_TEMPLATE:
    case WM_DELETE_DB_OBJECT:
    case WM_GET_OBJECT_NAMES:
    case WM_SELECT_DATABASE:
        // These four messages share one handler, which tells them apart by the message number.
        return m_pRemote->OnRemoteRequest(msg);
    case WM_CONNECT_ONLINE_DB:
        return m_pRemote->OnConnectOnlineDb();
    case WM_REFRESH_FILE_LISTS:
        return m_pRemote->OnRefreshFileLists();
    case WM_CREATE_DATABASE:
        return m_pRemote->OnCreateDatabase();
    case WM_IMPORT_DB_OBJECT:
        return m_pRemote->OnImportDbObject();
    case WM_EXPORT_DB_OBJECT:
        return m_pRemote->OnExportDbObject();
    case WM_IMPORT_TEMPLATE:
        return m_pRemote->OnImportTemplate();
    case WM_RENAME_OBJECT:
        return m_pRemote->OnRenameObject();
    case WM_COPY_OBJECT:
        return m_pRemote->OnCopyObject();
    case WM_GET_OBJECT_DEPENDENCY:
        return m_pRemote->OnGetObjectDependency();
    default:
        return CUnicodeDialog::OnMessage(msg, wParam, lParam);
    }
}

std::intptr_t Dlg::OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    return OnMessage(msg, wParam, lParam);
}

qx::ui::Brush Dlg::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{
    // Only the dialog's own background is treated here. Colours for the controls on it come from
    // the base class.
    if (kind != qx::appui::CTLCOLOR_DLG || (control && control != this))
        return CUnicodeDialog::OnCtlColor(dc, control, kind);
    // The base class runs first so that the background colour set next is the one that stays in
    // the device context.
    CUnicodeDialog::OnCtlColor(dc, control, kind);
    dc->SetBkColor(kBackground);
    dc->FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, kBackground);
    // The area has just been filled, and the null brush keeps the caller from painting over it.
    return qx::ui::StockBrush(qx::ui::NULL_BRUSH);
}

// --- buttons and status -------------------------------------------------------------------------

void Dlg::UpdateButtons()
{
    // The three states here decide the buttons. With a file open, no connection, the file pane
    // active and an entry selected, delete, export and import are enabled, while copy stays off
    // because it needs both sides.
    const bool connected = m_bConnected != 0;
    const bool fileOpen = !m_strFilePath.empty();
    const bool left = m_bFilePaneActive != 0;
    bool selected = false;
    // A selection counts only while a database is there: with neither a connection nor an open
    // file it is treated as none.
    if (m_pActiveTree && !m_pActiveTree->GetSelectedItemTextW().empty() && (connected || fileOpen))
        selected = !m_pActiveTree->GetSelectedItemText().empty();
    if (QWidget* right = GetDlgItem(IDC_RIGHT_TREE))
        right->setEnabled(connected);
    auto enable = [this](int id, bool on) {
        if (CBmpButton* button = Button(id))
            button->Enable(on);
    };
    enable(IDC_DELETE, selected);
    enable(IDC_EXPORT, selected);
    enable(IDC_COPY, connected && selected && fileOpen);
    // Import and save depend on the active pane's own side, so an open file does not enable them
    // while the controller pane is active.
    const bool activeHasDatabase = (connected && !left) || (fileOpen && left);
    enable(IDC_IMPORT, activeHasDatabase);
    if (CBmpButton* save = Button(IDC_SAVE)) {
        // With autosave on there is nothing to save by hand, so the button disappears instead of
        // being greyed out.
        if (m_pHost->IsAutosaveEnabled()) {
            save->hide();
        } else {
            save->show();
            save->Enable(activeHasDatabase);
        }
    }
    bool noDatabase = !connected && !fileOpen;
    // Has to follow the general rules, because it overrides some of them. Mode 2 looks at the
    // connection alone, also for import and save; mode 1 looks at the file alone when reporting a
    // missing database.
    switch (m_pHost->GetMode()) {
    case 2:
        enable(IDC_IMPORT, connected);
        enable(IDC_SAVE, connected);
        noDatabase = !connected;
        break;
    case 1:
        noDatabase = !fileOpen;
        break;
    default:
        break;
    }
    m_pHost->SetNoDatabase(noDatabase);
}

// repaint draws each button at once instead of waiting for the event loop, so the disabled state
// is visible even when long work follows directly.
void Dlg::DisableActionButtons()
{
    for (const int id : {IDC_COPY, IDC_DELETE, IDC_IMPORT, IDC_EXPORT, IDC_SAVE}) {
        if (CBmpButton* button = Button(id)) {
            button->Enable(false);
            button->repaint();
        }
    }
}

// Brings the host's status fields and the client's names in line with the active pane. The
// client's online flag is read as the previous state and written only at the end.
void Dlg::UpdateStatusText()
{
    CDatabaseClient* client = &m_Services.database;
    m_pHost->SetStatusOnline(true);
    const bool left = m_bFilePaneActive != 0;
    if (left) {
        m_pHost->SetStatusOnline(false);
        m_pHost->SetStatusJob(W(m_strFilePath));
        // IsOnline still describes the earlier state here, so the job name is cleared on the way
        // from online to offline and not on each update.
        if (client && client->IsOnline())
            client->SetActualJobName({});
    } else {
        m_pHost->SetStatusLaser(W(m_strMarkingSystem));
        const bool connected = m_pConnection2 && m_pConnection2->IsConnectedToLaser();
        if (!connected) {
            m_pHost->SetStatusOnline(false);
        } else if (client && !client->IsOnline()) {
            m_pHost->SetStatusOnline(true);
            // The laser control needs the right pane's connection before the job can be asked for.
            // This happens only when the client was offline before, which saves asking the
            // controller on later updates.
            m_LaserControl.SetConnection(m_pDispatch2);
            std::string job;
            m_LaserControl.GetPropertyW("ActualJob", job);
            client->SetActualJobName(job);
            m_pHost->SetStatusJob(W(m_strLaserTemplate));
        }
    }
    if (client) {
        client->SetDatabaseName(left ? m_strFilePath : m_strMarkingSystem);
        // Must stay the last step, as both branches above compare against the old value.
        client->SetOnline(!left);
    }
}

// The text is first reduced to the group it belongs to, so callers may pass a category or an entry
// text. Without an active tree nothing is remembered.
void Dlg::RememberExpandedGroup(std::string text)
{
    text = qx::filemanager::ExpandedGroupOf(text);
    if (m_pActiveTree)
        m_pActiveTree->SaveExpandedItems(text);
}

void Dlg::OpenTreeSearch()
{
    if (m_pActiveTree)
        m_pActiveTree->SearchDialog();
}

// Builds the text listing what depends on a database object. The answer includes the object itself
// as its first named entry, which is left out. Entries A, T1, T1 and T2 give the heading and one
// line each for T1 and T2.
std::string Dlg::BuildDependenciesText(const std::string& category, const std::string& name)
{
    std::string text = LoadText(11362);
    qx::shell::CActiveList list(qx::dbclient::ListDriver::kProgId);
    // Without a list or an active database control the text for no dependencies is returned, the
    // same as for an object that stands alone.
    if (!list.IsValid() || !m_pActiveDatabaseControl)
        return text;
    m_pActiveDatabaseControl->GetObjectsDependOnW(category, name, list);
    // A single entry is the object itself, so there is nothing to report.
    if (list.GetCount() <= 1)
        return text;
    text = LoadText(11361) + " : \n";
    std::string lines;
    bool ownSkipped = false;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        std::string entry;
        list.GetPropertyW("name", entry);
        if (entry.empty())
            continue;
        // Only the first entry with a name is skipped; empty ones before it do not use up the
        // skip.
        if (!ownSkipped) {
            ownSkipped = true;
            continue;
        }
        const std::string line = "  - " + entry + "\n";
        // The whole line is searched for, prefix and line break included, so T1 is not taken for a
        // repeat when T10 is already listed.
        if (lines.find(line) == std::string::npos)
            lines += line;
    }
    return text + lines;
}

// Shows during a drag whether a drop would be accepted: the copy cursor over the opposite tree,
// the forbidden one elsewhere, the source tree included. The position must be in the panel's
// coordinates, since it is compared with the geometry of a child widget.
void Dlg::OnDragMouseMove(const QPoint& position)
{
    if (!m_bDragging)
        return;
    QWidget* other = GetDlgItem(m_bFilePaneActive ? IDC_RIGHT_TREE : IDC_LEFT_TREE);
    const bool overOther = other && other->geometry().contains(position);
    setCursor(overOther ? QCursor(Qt::DragCopyCursor) : QCursor(Qt::ForbiddenCursor));
}

// The reload button alone has a tip here; other ids give an empty string.
std::string Dlg::GetToolTipText(int id) const
{
    return id == IDC_RELOAD ? m_strToolTip : std::string();
}

// --- services -------------------------------------------------------------------------------------

bool Dlg::GetActualJob(std::string& job)
{
    // Reads through the laser control, which receives its connection in UpdateStatusText, and
    // returns whether the property could be read.
    return m_LaserControl.GetPropertyW("ActualJob", job);
}

// Makes the panel and gives its transfer helper the correction matrices before anyone else can use
// it. The matrices are handed over by address and remain the caller's. The host passes into the
// panel's ownership, and a null one makes the constructor throw.
std::unique_ptr<qx::shell::IFilePanel> MakeFileManagerPanel(const qx::shell::AppServices& services, QWidget* parent,
                                                           int templateId,
                                                           std::unique_ptr<qx::shell::IFileManagerHost> host,
                                                           CCorrectionMatrixSet& correctionMatrices,
                                                           CQuorvantixFileDialog::OtherPanels others)
{
    auto panel = std::make_unique<CQuorvantixFileDialog>(services, parent, templateId, std::move(host), std::move(others));
    panel->Transfer().SetCorrectionMatrices(&correctionMatrices);
    return panel;
}
