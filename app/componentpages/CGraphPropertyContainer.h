#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/editcmds/IPropertyHost.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphEditTextDialog;
class IPropertyPage;
namespace qx::diagram {
struct Xform;
}

// The layout editor's one floating property bar: a borderless strip that holds every
// component property page, shows one of them at a time and tells it which component it
// edits. Pages reach the component, the model, the viewport and the controller through
// it (IPropertyHost); the editor controller picks the page by the selected component's
// kind. The layout editor's tool windows make one for their panel (with new) and end it
// with DestroyWindow, which deletes it; the pages and dialogs that need it are handed it.
//
// The page table (12 slots, in this order): 0 text, 1 general (outline text), 2 selection
// (active first), 3 zoom, 4 line, 5 rectangle, 6 ellipse, 7 spline, 8 barcode, 9 2-D code,
// 10 logo, 11 matrix. The container makes the pages of its own and lower layers itself;
// the matrix bar (slot 11) belongs to a layer above and comes from the factory that layer
// registers with SetPageFactory. Without it the slot holds an empty page and the unfilled
// seam is reported.
class CGraphPropertyContainer : public CUnicodeDialog, public IPropertyHost {
public:
    using Node = qx::diagram::Node;
    static constexpr int kTemplateId = 17106;
    static constexpr int kPageCount = 12;
    enum Slot : int {
        kText = 0, kGeneral = 1, kSelection = 2, kZoom = 3, kLine = 4, kRect = 5, kEllipse = 6,
        kSpline = 7, kBarcode = 8, kIdMatrix = 9, kLogo = 10, kMatrix = 11,
    };

    // Makes the page of a slot (the page then belongs to the container) in place of the
    // container's own; registered before the container makes its pages.
    using PageFactory = std::function<std::unique_ptr<QWidget>()>;
    static void SetPageFactory(int slot, PageFactory factory);
    // A container without a window and without pages, with its floating text-edit window
    // (a hidden child); ended with DestroyWindow.
    CGraphPropertyContainer();

    // Its window, owned by the panel, hidden until the controller shows it.
    void Create(QWidget* owner);
    // The twelve slots in slot order. The selection page, active at once, and the pages a
    // registered factory gives are made now; each other page when it is first asked for
    // (GetPage, SelectPage), so that opening the editor builds no page nobody looks at. A
    // page made late reads the host's component as it is then, as a shown page would.
    void CreatePages();
    void AddPage(std::unique_ptr<QWidget> page);
    void ShowPage(QWidget* page);
    // std::invalid_argument for a slot outside the table (nothing changes); the active
    // page is not refreshed again.
    void SelectPage(int index);
    void SetComponent(Node* component);
    Node* GetComponent() const override { return m_pComponent; }
    CGraphModel* GetModel() const override { return m_pModel; }
    void SetModel(CGraphModel* model) { m_pModel = model; }
    CGraphViewport* GetViewport() const override { return m_pViewport; }
    // Also routes the view's live values to the active page and lets them raise the
    // skip flag.
    void SetViewport(CGraphViewport* viewport);
    CGraphController* GetController() const override { return m_pController; }
    void SetController(CGraphController* controller) { m_pController = controller; }
    QWidget* GetActivePage() const override { return m_pActivePage; }
    int GetActiveIndex() const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The page of a slot, made now if it was not yet; null outside the table.
    QWidget* GetPage(int index);
    // The page of a slot if it is made; null otherwise.
    QWidget* FindPage(int index) const;
    CGraphEditTextDialog* GetTextEditWindow() const { return m_pTextEdit.get(); }
    // The owning panel and its view factor (100 / the smaller zoom scale).
    void SetPanel(QWidget* panel, std::function<double()> unitFactor);
    QWidget* GetPanel() const { return m_pPanel; }
    void GetUnitFactor(double& factor) const override;
    bool IsKeepRatio() const override;
    bool IsFreeResize() const override;
    int GetSkipNextApply() const override { return m_nSkipNextApply; }
    void SetSkipNextApply(int value) override { m_nSkipNextApply = value; }
    // Tenths of a degree, 0 to 3599, of a transform's rotation (scale and mirroring left
    // out); pages show it divided by 10.
    static int GetRotationAngle(const qx::diagram::Xform& transform);
    // Clears the active page, deletes the pages, the window and the container itself.
    void DestroyWindow();

    // IPropertyHost
    qx::diagram::Property* GetProperty(std::uint32_t id) override;
    void ApplyProperty(const qx::diagram::Property& property, std::uint32_t mask) override;
    QWidget* GetWindow() override { return this; }

    // Read and written directly by the viewport and the pages.
    int m_nSkipNextApply = 0;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    ~CGraphPropertyContainer() override;
    std::unique_ptr<QWidget> MakePage(int slot);
    // Parents the page at its index, hands it the host and initialises it.
    void Place(std::size_t index, std::unique_ptr<QWidget> page);
    IPropertyPage* PageOf(QWidget* page) const;

    std::vector<std::unique_ptr<QWidget>> m_pages;
    // Slots whose page is still to be made.
    std::bitset<kPageCount> m_unmade;
    QWidget* m_pActivePage = nullptr;
    Node* m_pComponent = nullptr;
    CGraphModel* m_pModel = nullptr;
    CGraphViewport* m_pViewport = nullptr;
    CGraphController* m_pController = nullptr;
    QWidget* m_pPanel = nullptr;
    std::function<double()> m_unitFactor;
    std::unique_ptr<CGraphEditTextDialog> m_pTextEdit;
};
