/*
 * Runs the configuration panel: a row of five tabs, one page shown beneath them and a banner at
 * the bottom. The constructor makes the page objects and calls Initialize, which gives pages their
 * windows and picks the first one to show. Later changes of page go through ShowPage, which keeps
 * m_pCurrentPage and m_pActiveTab in step. ApplyAccessRights combines the user's rights with the
 * offline state to enable the tabs. Refresh messages and edit commands are passed to the current
 * page, and QueryClose gives the pages their say before the panel closes.
 */
#include "app/config/pages/CConfigurationBaseDialog.h"

#include "app/config/pages/CConfigurationMarkingHeadDialog.h"
#include "app/config/pages/CConfigurationPage.h"
#include "app/config/pages/CConfigurationProductDialog.h"
#include "app/config/pages/CConfigurationPropertiesDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/config/pages/CConfigurationServiceInfoDialog.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/CStockButton.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "uikit/GdiTypes.h"
#include "uikit/ScaleLayout.h"

#include <QShowEvent>

using qx::appui::DialogItem;

namespace {

using Panel = CConfigurationBaseDialog;

// Texts of the two questions QueryClose asks about unsaved changes.
constexpr unsigned kAskApplyProduct = 6323;
constexpr unsigned kAskApplyHead = 5313;

// The tabs adjoin without gaps: the last starts at 241 and is 54 wide, which gives 295, the width
// of the template and of the page area. Widening one tab means moving those to its right.
constexpr DialogItem kPanelItems[] = {
    {Panel::IDC_TAB_PRODUCT, qx::appui::MakeControl<CStockButton>, 0, 0, 56, 12, Panel::IDC_TAB_PRODUCT},
    {Panel::IDC_TAB_HEAD, qx::appui::MakeControl<CStockButton>, 56, 0, 60, 12, Panel::IDC_TAB_HEAD},
    {Panel::IDC_TAB_SYSTEM, qx::appui::MakeControl<CStockButton>, 116, 0, 65, 12, Panel::IDC_TAB_SYSTEM},
    {Panel::IDC_TAB_PROGRAM, qx::appui::MakeControl<CStockButton>, 181, 0, 60, 12, Panel::IDC_TAB_PROGRAM},
    {Panel::IDC_TAB_INFO, qx::appui::MakeControl<CStockButton>, 241, 0, 54, 12, Panel::IDC_TAB_INFO},
    {Panel::IDC_PAGE_AREA, qx::appui::kStatic, 0, 12, 295, 174, 0},
};
constexpr qx::appui::DialogTemplate kPanelTemplate{0, 295, 187, kPanelItems, "MS Shell Dlg", 8};

// Initialize colours and scales the tabs through this list, so a tab missing here would keep its
// default colours and its place when the panel is resized.
constexpr int kTabs[] = {Panel::IDC_TAB_PRODUCT, Panel::IDC_TAB_HEAD, Panel::IDC_TAB_SYSTEM, Panel::IDC_TAB_PROGRAM,
                         Panel::IDC_TAB_INFO};

}  // namespace

CConfigurationBaseDialog::CConfigurationBaseDialog(const qx::shell::AppServices& services, QWidget* parent)
    : CUnicodeDialog(kPanelTemplate, parent, false),
      m_Services(services),
      m_pProductPage(std::make_unique<CConfigurationProductDialog>(services)),
      m_pHeadPage(std::make_unique<CConfigurationMarkingHeadDialog>(services)),
      m_pSystemPage(std::make_unique<CConfigurationPropertiesDialog>(services)),
      m_pProgramPage(std::make_unique<CConfigurationQuorvantixDialog>(services)),
      m_pInfoPage(std::make_unique<CConfigurationServiceInfoDialog>(services))
{
    // Plain widget flags make the dialog a part of its parent instead of a window of its own.
    setWindowFlags(Qt::Widget);
    SetEditorLock(false);
    m_BannerFont = QFont(QString::fromStdString(qx::ui::MapFontFace("Arial Unicode MS")));
    m_BannerFont.setPixelSize(12);
    m_BannerFont.setWeight(QFont::Normal);
    // The program tab carries the product name of the edition.
    std::u16string product;
    m_Services.config.GetProductName(product);
    // Without a product name the tab keeps the text it already has.
    if (auto* tab = Item<CStockButton>(IDC_TAB_PROGRAM); tab && !product.empty())
        qx::appui::SetWindowTextW(*tab, product);
    // The area is never seen; it is scaled with the panel and serves PlacePage as the measure for
    // the pages.
    if (QWidget* area = GetDlgItem(IDC_PAGE_AREA))
        area->hide();
    // A change of level or protection on the program page reaches every part's
    // access-controlled controls.
    m_pProgramPage->SetAccessRightsChain([this] {
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            main->ApplyAccessRights();
        // The operator page is asked for on each run, as SetOperatorPage can supply it only after
        // this constructor is done. Until then, or when it has no job panel, this part is skipped.
        if (COperationBaseDialog* page = m_OperatorPage ? m_OperatorPage() : nullptr)
            if (qx::shell::IOperationJobPanel* job = page->GetJobPanel())
                job->ApplyAccessRights();
        ApplyAccessRights();
        m_pHeadPage->ApplyAccessRights();
        m_pSystemPage->ApplyAccessRights();
    });
    Initialize();
}

void CConfigurationBaseDialog::SetOperatorPage(OperatorPage page)
{
    // The copy for this panel has to be taken before the move hands the function to the system
    // page.
    m_OperatorPage = page;
    m_pSystemPage->SetOperatorPage(std::move(page));
}

CConfigurationBaseDialog::~CConfigurationBaseDialog()
{
    // The pages go before the panel's window (in the order the panel made them).
    m_pCurrentPage = nullptr;
    // This is the order in which Initialize makes the windows (info, program, system, head,
    // product), the reverse of the constructor's initializer list.
    m_pInfoPage.reset();
    m_pProgramPage.reset();
    m_pSystemPage.reset();
    m_pHeadPage.reset();
    m_pProductPage.reset();
}

void CConfigurationBaseDialog::Initialize()
{
    // The constructor makes the first call; a repeated one would create a second banner and
    // layout.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    m_pBanner = new CColorStatic(this);
    m_pBanner->setObjectName(QString::number(IDC_BANNER));
    m_pBanner->SetTextColor(0x000000);
    m_pBanner->SetBkColor(kActiveTabColor);
    m_pBanner->setFont(m_BannerFont);
    m_pBanner->SetTextW(m_Services.config.GetBanner());
    PlaceBanner();
    m_pBanner->show();

    m_pCurrentPage = nullptr;
    m_pActiveTab = nullptr;
    for (const int id : kTabs) {
        if (auto* tab = Item<CStockButton>(id)) {
            tab->SetBackgroundColor(kTabColor);
            tab->SetAccentColor(kActiveTabColor);
        }
    }
    // These calls give four pages their windows, and the head page comes last and is therefore
    // current afterwards. The product page is left out: it gets its window when its tab is first
    // opened, so code that uses it has to check IsCreated.
    ShowInfoPage(false);
    ShowProgramPage(false);
    ShowSystemPage(false);
    ShowHeadPage(false);
    // Has to run before the choice below, which goes by the enabled state of the tabs.
    ApplyAccessRights();
    const auto enabled = [this](int id) {
        QWidget* tab = GetDlgItem(id);
        return tab && tab->isEnabled();
    };
    // The first permitted page wins. The info page is the fallback because ApplyAccessRights
    // leaves its tab enabled in every case. If the head page is chosen, it is already current and
    // just gets OnReselected.
    if (enabled(IDC_TAB_PRODUCT))
        ShowProductPage(false);
    else if (enabled(IDC_TAB_HEAD))
        ShowHeadPage(false);
    else
        ShowInfoPage(false);

    // The present size becomes the reference for scaling, so the layout is made once the controls
    // are in place.
    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    for (const int id : kTabs)
        m_pLayout->Add(GetDlgItem(id));
    m_pLayout->Add(GetDlgItem(IDC_PAGE_AREA));
    update();
}

bool CConfigurationBaseDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    return true;
}

void CConfigurationBaseDialog::SetOffline(bool offline)
{
    // Just stores the state; the tabs follow at the next ApplyAccessRights, for example when the
    // panel is shown.
    m_bOffline = offline;
}

bool CConfigurationBaseDialog::HasDatabaseControl() const
{
    CDatabaseClient* client = &m_Services.database;
    return client && client->GetDatabaseControl();
}

bool CConfigurationBaseDialog::ApplyAccessRights()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    for (const int id : {IDC_TAB_PRODUCT, IDC_TAB_HEAD, IDC_TAB_SYSTEM}) {
        const bool allowed = rights.EnableDlgItem(this, id);
        // Being offline overrides the right: a permitted product tab is still disabled then. The
        // program and info tabs do not depend on the offline state.
        if (QWidget* tab = GetDlgItem(id))
            tab->setEnabled(allowed && !m_bOffline);
    }
    const bool program = rights.EnableDlgItem(this, IDC_TAB_PROGRAM);
    if (QWidget* info = GetDlgItem(IDC_TAB_INFO))
        info->setEnabled(true);
    // The result is the right to the program tab alone, not a summary of all tabs.
    return program;
}

void CConfigurationBaseDialog::PlacePage(CConfigurationPage& page)
{
    const QWidget* area = GetDlgItem(IDC_PAGE_AREA);
    if (!area)
        return;
    // The page starts where the area would start if it ended at the panel's bottom, and stops 12
    // pixels short to leave room for the banner. With a panel height of 300 and an area height of
    // 280 it runs from 20 to 288.
    page.setGeometry(0, height() - area->height(), area->width(), area->height() - 12);
}

void CConfigurationBaseDialog::PlaceBanner()
{
    // The banner does not exist before Initialize, and a resize may come earlier. At a panel
    // height of 300 it starts at 285, and its last row falls just outside the panel.
    if (m_pBanner)
        m_pBanner->setGeometry(0, height() - 15, width(), 16);
}

void CConfigurationBaseDialog::resizeEvent(QResizeEvent* event)
{
    CUnicodeDialog::resizeEvent(event);
    // The layout goes first because PlacePage reads the size of the page area, which Recalc has
    // just changed.
    if (m_pLayout)
        m_pLayout->Recalc();
    PlaceBanner();
    // Hidden pages are placed too, so they have the right size when their tab is opened. Pages
    // without a window are skipped; ShowPage places them when it makes one.
    for (CConfigurationPage* page : {static_cast<CConfigurationPage*>(m_pProductPage.get()),
                                     static_cast<CConfigurationPage*>(m_pHeadPage.get()),
                                     static_cast<CConfigurationPage*>(m_pSystemPage.get()),
                                     static_cast<CConfigurationPage*>(m_pProgramPage.get()),
                                     static_cast<CConfigurationPage*>(m_pInfoPage.get())})
        if (page && page->IsCreated())
            PlacePage(*page);
}

void CConfigurationBaseDialog::ShowPage(CConfigurationPage& page, int tabId, bool showNow)
{
    // Choosing the current tab again neither hides nor rebuilds the page; the page decides what a
    // second click means.
    if (m_pCurrentPage == &page) {
        page.OnReselected();
        return;
    }
    if (m_pCurrentPage)
        m_pCurrentPage->hide();
    // showNow matters just for a page whose window is made here. One that already has a window is
    // shown in either case, after OnBeforeShow has let it prepare.
    if (page.IsCreated()) {
        page.OnBeforeShow();
        page.show();
    } else {
        page.CreateChild(this);
        PlacePage(page);
        if (showNow)
            page.show();
    }
    m_pCurrentPage = &page;
    // The old tab loses its colour before the new one gets it, so the order also holds if both are
    // the same tab.
    if (m_pActiveTab)
        m_pActiveTab->SetBackgroundColor(kTabColor);
    m_pActiveTab = Item<CStockButton>(tabId);
    if (m_pActiveTab)
        m_pActiveTab->SetBackgroundColor(kActiveTabColor);
    update();
}

void CConfigurationBaseDialog::ShowProductPage(bool showNow)
{
    ShowPage(*m_pProductPage, IDC_TAB_PRODUCT, showNow);
}

void CConfigurationBaseDialog::ShowHeadPage(bool showNow)
{
    ShowPage(*m_pHeadPage, IDC_TAB_HEAD, showNow);
}

void CConfigurationBaseDialog::ShowSystemPage(bool showNow)
{
    ShowPage(*m_pSystemPage, IDC_TAB_SYSTEM, showNow);
}

void CConfigurationBaseDialog::ShowProgramPage(bool showNow)
{
    ShowPage(*m_pProgramPage, IDC_TAB_PROGRAM, showNow);
}

void CConfigurationBaseDialog::ShowInfoPage(bool showNow)
{
    ShowPage(*m_pInfoPage, IDC_TAB_INFO, showNow);
}

bool CConfigurationBaseDialog::OnCommand(int id)
{
    // The product, head and info tabs need the database control; without it the click has no
    // effect but still counts as handled. The system and program tabs open regardless.
    switch (id) {
    case IDC_TAB_PRODUCT:
        if (HasDatabaseControl())
            ShowProductPage(true);
        return true;
    case IDC_TAB_HEAD:
        if (HasDatabaseControl())
            ShowHeadPage(true);
        return true;
    case IDC_TAB_INFO:
        if (HasDatabaseControl())
            ShowInfoPage(true);
        return true;
    case IDC_TAB_SYSTEM:
        ShowSystemPage(true);
        return true;
    case IDC_TAB_PROGRAM:
        ShowProgramPage(true);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CConfigurationBaseDialog::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // A page made with showNow false, as in Initialize, has not been shown yet and appears
    // together with the panel here. The rights are applied again because they or the offline state
    // may have changed while the panel was hidden.
    if (m_pCurrentPage && !m_pCurrentPage->isVisible())
        m_pCurrentPage->show();
    ApplyAccessRights();
}

void CConfigurationBaseDialog::RefreshConfiguration()
{
    // A page that is exchanging data is left alone, since hiding it midway would interrupt its own
    // update. Otherwise the refresh consists of hiding and showing, so a page takes in new values
    // through what it does on being shown.
    if (!m_pCurrentPage || !m_pCurrentPage->isVisible() || m_pCurrentPage->IsExchangingData())
        return;
    m_pCurrentPage->hide();
    m_pCurrentPage->show();
}

std::intptr_t CConfigurationBaseDialog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (msg == qx::shell::WM_QX_REFRESH_CONFIGURATION) {
        RefreshConfiguration();
        return 0;
    }
    return CUnicodeDialog::OnMessage(msg, wParam, lParam);
}

std::intptr_t CConfigurationBaseDialog::OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Messages from the shell take the same path as the panel's own, so a refresh works from
    // either side.
    return OnMessage(msg, wParam, lParam);
}

void CConfigurationBaseDialog::SendToSubPage(int id)
{
    constexpr int kCopy = 57634, kCut = 57635, kPaste = 57637;
    if (!m_pCurrentPage)
        return;
    // The three edit commands go to whichever page is current. Other ids reach the info page alone
    // and are dropped while a different page is shown.
    if (id == kCopy || id == kCut || id == kPaste)
        m_pCurrentPage->OnEditCommand(id);
    else if (m_pCurrentPage == m_pInfoPage.get())
        m_pInfoPage->DispatchCommand(id);
}

bool CConfigurationBaseDialog::QueryClose()
{
    // The system page is the only one that can refuse, and it is asked first, so no question
    // appears and nothing is stored if the panel has to stay open.
    if (!m_pSystemPage->CanLeave())
        return false;
    // The tests run left to right: a page without a window is not asked for changes, and the user
    // is asked only if there are some. Answering no skips the storing but does not stop the
    // closing.
    if (m_pProductPage->IsCreated() && m_pProductPage->HasChanges() &&
        UniMessageBoxId(kAskApplyProduct, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
        m_pProductPage->show();
        m_pProductPage->StoreProduct();
    }
    if (m_pHeadPage->IsCreated() && m_pHeadPage->HasChanges() &&
        UniMessageBoxId(kAskApplyHead, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES)
        m_pHeadPage->ApplyIfEnabled();
    return true;
}

bool CConfigurationBaseDialog::SelectProduct(const std::string& name)
{
    if (!HasDatabaseControl())
        return false;
    // The page is brought up first because ShowPage makes its window on first use, and the
    // selection then works on an existing page. Without a database control the current page stays
    // and the result is false.
    ShowProductPage(true);
    return m_pProductPage->SelectProduct(name);
}
