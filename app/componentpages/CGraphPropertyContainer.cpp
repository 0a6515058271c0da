/*
 * Runs the property bar: it owns the pages, shows one at a time and links them to the component,
 * model, viewport and controller. CreatePages sets up the slots, GetPage fills a slot on first use
 * through MakePage and Place, and SelectPage shows and refreshes it. Edits come back through
 * ApplyProperty, which wraps them in a command for the model. While the viewport writes live
 * values into the active page, m_nSkipNextApply is raised, and the end of the drag clears it
 * again. Factories have to be registered before a slot's page is made, and DestroyWindow ends the
 * object's life.
 */
#include "app/componentpages/CGraphPropertyContainer.h"

#include <QShowEvent>
#include <array>
#include <new>
#include <stdexcept>
#include <string>

#include "app/componentpages/CGraphBBSplinePP.h"
#include "app/componentpages/CGraphBarcodePP.h"
#include "app/componentpages/CGraphIDMatrixPP.h"
#include "app/componentpages/CGraphTextOutlinePP.h"
#include "app/componentpages/CGraphTextPP.h"
#include "app/editcmds/CGraphComponentPage.h"
#include "app/editcmds/CGraphEllipsePP.h"
#include "app/editcmds/CGraphLinePP.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/CGraphRectPP.h"
#include "app/editcmds/CGraphSelectionPP.h"
#include "app/editcmds/CGraphZoomPP.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/editcmds/layout/CGraphLogoPP.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/EditCommands.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Property.h"
#include "platform/sys/Faults.h"

using qx::diagram::Node;

namespace {

// One table shared by all containers. As a function-local static it is built on first use, so a
// factory can be registered before any container exists.
std::array<CGraphPropertyContainer::PageFactory, CGraphPropertyContainer::kPageCount>& Factories()
{
    static std::array<CGraphPropertyContainer::PageFactory, CGraphPropertyContainer::kPageCount> factories;
    return factories;
}

// The template's names of the slots; an empty page in a slot whose page another layer
// builds keeps the name, so the view's live values find it once the page lands.
constexpr const char* kSlotNames[CGraphPropertyContainer::kPageCount] = {
    "CGraphTextPP", "CGraphTextOutlinePP", "CGraphSelectionPP", "CGraphZoomPP",  "CGraphLinePP",   "CGraphRectPP",
    "CGraphEllipsePP", "CGraphBBSplinePP", "CGraphBarcodePP", "CGraphIDMatrixPP", "CGraphLogoPP", "CGraphMatrixPP",
};

// A slot whose page is not built (yet): an empty strip in the page colours.
class CGraphEmptyPage final : public CUnicodeDialog, public IPropertyPage {
public:
    explicit CGraphEmptyPage(const char* name) : CUnicodeDialog(nullptr, true)
    {
        setWindowFlags(Qt::Widget);
        setAutoFillBackground(true);
        setObjectName(QString::fromLatin1(name));
        resize(DluX(451), DluY(34));
        SetEditorLock(false);
    }
    // The strip shows no values, so it has no use for a host or a refresh.
    void SetHost(IPropertyHost*) override {}
    void RefreshPage() override {}

protected:
    bool OnInitDialog() override
    {
        CUnicodeDialog::OnInitDialog();
        SetEditorLock(false);
        return true;
    }
    void OnOK() override {}
    void OnCancel() override {}
};

}  // namespace

// A slot outside the table is ignored silently. Registering does not replace a page already made,
// because MakePage runs once per slot; an empty factory gives the slot back to the built-in
// choice.
void CGraphPropertyContainer::SetPageFactory(int slot, PageFactory factory)
{
    if (slot >= 0 && slot < kPageCount)
        Factories()[static_cast<std::size_t>(slot)] = std::move(factory);
}

CGraphPropertyContainer::CGraphPropertyContainer() : CUnicodeDialog(nullptr, true)
{
    setObjectName(QString::number(kTemplateId));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    resize(DluX(451), DluY(34));
    SetEditorLock(false);
    // The floating text editor belongs to the container and lives as its child.
    m_pTextEdit = std::make_unique<CGraphEditTextDialog>(this, this);
    m_pTextEdit->hide();
}

// Pages and text editor are Qt children and also held by unique_ptr. Deleting them here removes
// them from the child list before the QWidget destructor deletes the children that remain.
CGraphPropertyContainer::~CGraphPropertyContainer()
{
    // The viewport holds callbacks that capture this container, so they must be cleared before it
    // goes. The viewport therefore has to outlive the container or be detached first with
    // SetViewport(nullptr).
    if (m_pViewport != nullptr) {
        m_pViewport->SetPageSource(nullptr);
        m_pViewport->SetFeedbackWritten(nullptr);
        m_pViewport->SetFeedbackEnded(nullptr);
    }
    m_pActivePage = nullptr;
    m_pages.clear();
    m_pTextEdit.reset();
}

void CGraphPropertyContainer::Create(QWidget* owner)
{
    setParent(owner, Qt::Tool | Qt::FramelessWindowHint);
    resize(DluX(451), DluY(34));
    hide();
}

// A registered factory wins over the built-in page. If it returns null, the slot falls through to
// the switch as if nothing were registered. Only kMatrix has no case of its own and reaches the
// default.
std::unique_ptr<QWidget> CGraphPropertyContainer::MakePage(int slot)
{
    if (const PageFactory& factory = Factories()[static_cast<std::size_t>(slot)])
        if (std::unique_ptr<QWidget> page = factory())
            return page;
    switch (slot) {
    case kText: return std::make_unique<CGraphTextPP>();
    case kGeneral: return std::make_unique<CGraphTextOutlinePP>();
    case kSelection: return std::make_unique<CGraphSelectionPP>();
    case kZoom: return std::make_unique<CGraphZoomPP>();
    case kLine: return std::make_unique<CGraphLinePP>();
    case kRect: return std::make_unique<CGraphRectPP>();
    case kEllipse: return std::make_unique<CGraphEllipsePP>();
    case kSpline: return std::make_unique<CGraphBBSplinePP>();
    case kBarcode: return std::make_unique<CGraphBarcodePP>();
    case kIdMatrix: return std::make_unique<CGraphIDMatrixPP>();
    case kLogo: return std::make_unique<CGraphLogoPP>();
    default:
        // The matrix bar is the matrix windows' layer's, above this one: registered by the
        // program at start-up.
        qx::platform::ReportUnfilledSeam(std::string("CGraphPropertyContainer::SetPageFactory ") + kSlotNames[slot]);
        return std::make_unique<CGraphEmptyPage>(kSlotNames[slot]);
    }
}

// Does nothing once any page exists, including one added through AddPage, so it has to come before
// AddPage.
void CGraphPropertyContainer::CreatePages()
{
    if (!m_pages.empty())
        return;
    // The table is sized and every slot marked unmade before the loop, since GetPage checks both
    // before it makes a page.
    m_pages.resize(kPageCount);
    m_unmade.set();
    // Another layer's page is made while its factory is registered, and its absence is
    // reported at once.
    for (int slot = 0; slot < kPageCount; ++slot)
        if (slot == kSelection || slot == kMatrix || Factories()[static_cast<std::size_t>(slot)])
            GetPage(slot);
    ShowPage(m_pages[kSelection].get());
}

IPropertyPage* CGraphPropertyContainer::PageOf(QWidget* page) const { return dynamic_cast<IPropertyPage*>(page); }

// Appends behind the existing entries. After CreatePages the first added page gets index 12, which
// lies outside m_unmade and is never made on demand. A null page still takes up an index.
void CGraphPropertyContainer::AddPage(std::unique_ptr<QWidget> page)
{
    m_pages.push_back(nullptr);
    Place(m_pages.size() - 1, std::move(page));
}

void CGraphPropertyContainer::Place(std::size_t index, std::unique_ptr<QWidget> page)
{
    if (page == nullptr)
        return;
    page->setParent(this, Qt::Widget);
    page->move(0, 0);
    page->hide();
    QWidget* placed = page.get();
    m_pages[index] = std::move(page);
    // The host is set before InitPage so that the page can already reach the component and model
    // while it initialises. A widget that is no IPropertyPage is still placed, but gets neither
    // call.
    if (IPropertyPage* p = PageOf(placed)) {
        p->SetHost(this);
        p->InitPage();
    }
}

// Switches the visible page without refreshing it; SelectPage adds the refresh. Null is ignored
// and the current page stays.
void CGraphPropertyContainer::ShowPage(QWidget* page)
{
    if (page == nullptr)
        return;
    if (m_pActivePage != nullptr && m_pActivePage != page)
        m_pActivePage->hide();
    page->show();
    m_pActivePage = page;
    page->setEnabled(true);
    setEnabled(true);
}

QWidget* CGraphPropertyContainer::GetPage(int index)
{
    // The test against kPageCount keeps added pages away from the bitset, whose test throws for
    // positions past its end.
    if (index >= 0 && index < kPageCount && index < GetPageCount() && m_unmade.test(static_cast<std::size_t>(index))) {
        // Cleared before the page is made, so a nested call for the same slot during its
        // construction does not build a second one.
        m_unmade.reset(static_cast<std::size_t>(index));
        Place(static_cast<std::size_t>(index), MakePage(index));
    }
    return FindPage(index);
}

QWidget* CGraphPropertyContainer::FindPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].get() : nullptr;
}

int CGraphPropertyContainer::GetActiveIndex() const
{
    // Unmade slots hold null, so without the null check a missing active page would match the
    // first of them instead of giving -1.
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<std::size_t>(i)].get() == m_pActivePage && m_pActivePage != nullptr)
            return i;
    return -1;
}

void CGraphPropertyContainer::SelectPage(int index)
{
    if (index < 0 || index >= GetPageCount())
        throw std::invalid_argument("property page " + std::to_string(index) + " does not exist");
    QWidget* page = GetPage(index);
    if (page == nullptr || page == m_pActivePage)
        return;
    ShowPage(page);
    if (IPropertyPage* p = PageOf(page))
        p->RefreshPage();
}

// Only the active page is refreshed; the others catch up when SelectPage shows them. The pointer
// is not owned, so it must be replaced or cleared before the node is deleted.
void CGraphPropertyContainer::SetComponent(Node* component)
{
    m_pComponent = component;
    if (IPropertyPage* p = PageOf(m_pActivePage))
        p->RefreshPage();
}

void CGraphPropertyContainer::SetViewport(CGraphViewport* viewport)
{
    if (m_pViewport != nullptr && m_pViewport != viewport) {
        m_pViewport->SetPageSource(nullptr);
        m_pViewport->SetFeedbackWritten(nullptr);
        m_pViewport->SetFeedbackEnded(nullptr);
    }
    m_pViewport = viewport;
    if (m_pViewport == nullptr)
        return;
    // The lambda reads m_pActivePage at each call, so a page change needs no new wiring.
    m_pViewport->SetPageSource([this] { return m_pActivePage; });
    m_pViewport->SetFeedbackWritten([this] { m_nSkipNextApply = 1; });
    // The drag is over: the page shows the component's own values again in place of the
    // live ones, so neither those nor the user's next typed value are lost or taken wrongly.
    m_pViewport->SetFeedbackEnded([this] {
        // A flag of 0 means no live value is pending, so the page is left as it is.
        if (m_nSkipNextApply == 0)
            return;
        m_nSkipNextApply = 0;
        if (IPropertyPage* p = PageOf(m_pActivePage))
            p->RefreshPage();
    });
}

void CGraphPropertyContainer::SetPanel(QWidget* panel, std::function<double()> unitFactor)
{
    m_pPanel = panel;
    m_unitFactor = std::move(unitFactor);
}

void CGraphPropertyContainer::GetUnitFactor(double& factor) const
{
    // Without a panel or a factor function the scale is neutral, 1.0.
    factor = m_pPanel != nullptr && m_unitFactor ? m_unitFactor() : 1.0;
}

// Some slots have a fixed answer; the rest ask their page. No active page, or one that is no
// IPropertyPage, means the ratio is not kept.
bool CGraphPropertyContainer::IsKeepRatio() const
{
    switch (GetActiveIndex()) {
    case -1: return false;
    case kSelection:
    case kZoom:
    case kSpline: return false;
    case kIdMatrix: return true;
    default: break;
    }
    const IPropertyPage* p = PageOf(m_pActivePage);
    return p != nullptr && p->IsKeepRatio();
}

// The selection slot is not listed here, unlike in IsKeepRatio, so that page answers for itself.
// Without a page to ask, resizing is free.
bool CGraphPropertyContainer::IsFreeResize() const
{
    switch (GetActiveIndex()) {
    case -1: return true;
    case kZoom:
    case kSpline: return true;
    case kIdMatrix: return false;
    default: break;
    }
    const IPropertyPage* p = PageOf(m_pActivePage);
    return p == nullptr || p->IsFreeResize();
}

int CGraphPropertyContainer::GetRotationAngle(const qx::diagram::Xform& transform)
{
    return CGraphComponentPage::RotationAngle(transform);
}

// The container must have been created with new, and no caller may use it after this call. The
// active page is cleared first because hide can trigger hideEvent, which would otherwise reach a
// deleted page.
void CGraphPropertyContainer::DestroyWindow()
{
    m_pActivePage = nullptr;
    m_pages.clear();
    m_unmade.reset();
    hide();
    delete this;
}

qx::diagram::Property* CGraphPropertyContainer::GetProperty(std::uint32_t id)
{
    return m_pComponent != nullptr ? m_pComponent->GetProperties().Find(id) : nullptr;
}

void CGraphPropertyContainer::ApplyProperty(const qx::diagram::Property& property, std::uint32_t mask)
{
    if (m_pComponent == nullptr || m_pModel == nullptr)
        return;
    // The command gets its own clone, so the caller may change or drop the property afterwards.
    auto command = std::make_unique<CGraphPropertyCommand>(*m_pModel, std::shared_ptr<qx::diagram::Property>(property.Clone()), mask);
    // For an elliptic field the command also carries the marking rectangle, which has to be set
    // before the model executes it.
    if (m_pController != nullptr && m_pController->Commands().IsEllipticField()) {
        qx::diagram::IntRect r{};
        m_pController->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->AddComponents({m_pComponent});
    m_pModel->ExecuteCommand(std::move(command));
}

bool CGraphPropertyContainer::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // The bar belongs to the editor: it never locks it.
    SetEditorLock(false);
    return true;
}

// Qt does not show an explicitly hidden child along with its parent. Since hideEvent hides the
// active page explicitly, it has to be shown again here.
void CGraphPropertyContainer::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    if (m_pActivePage != nullptr)
        m_pActivePage->show();
}

void CGraphPropertyContainer::hideEvent(QHideEvent* event)
{
    CUnicodeDialog::hideEvent(event);
    if (m_pActivePage != nullptr)
        m_pActivePage->hide();
}
