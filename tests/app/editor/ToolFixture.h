/*
 * Supplies the common ground for tests of the editor's drawing tools: a panel that records
 * requests and a fixture that links model, viewport and controller. SetUp builds these in that
 * order, since the viewport refers to the model and the controller to the viewport, and TearDown
 * releases them in reverse. Drag turns logical points into device points and feeds them to the
 * controller as mouse events. What the controller then asked of the panel is read from the panel's
 * fields, and what is in the model from Nodes.
 */
#pragma once
#include <gtest/gtest.h>

#include <QPoint>
#include <memory>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "tests/app/editor/EditorWindowsStub.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/IComponentTextReader.h"
#include "uikit/ModalHost.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/TestFonts.h"

namespace qx::test {

// The panel as the drawing tools, menus and cell edits use it: what they asked of it.
class ToolPanel : public EditorWindowsStub {
public:
    QWidget* GetWindow(Window) override { return nullptr; }
    bool StoreTemplate() override { return true; }
    void ReloadTemplate() override {}
    void UpdateControls() override {}
    void SelectPage(int p) override { page = p; }
    int GetActivePage() const override { return page; }
    void ShowTextToolbar() override { ++textToolbars; }
    void EnableMatrixTool(bool on) override { matrixTool = on; }
    void EnableDirectMarking(bool on) override { directMarking = on; }
    void EditText(bool selectAll) override
    {
        ++textEdits;
        textEditSelectsAll = selectAll;
    }
    // One entry per call, so a test can check both the number and the order of the edits.
    void EditContent(bool idMatrix) override { contentEdits.push_back(idMatrix); }
    void SetProportionLock(bool on) override { proportionLock = on; }
    void SetGridCheck(bool on) override { gridCheck = on ? 1 : 0; }
    bool IsMatrixDialogVisible() const override { return matrixDialogShown; }
    void ShowMatrixDialog(bool show) override { matrixDialogShown = show; }
    void SetMatrixDialogComponent(qx::diagram::Node* m, int mode) override
    {
        matrixDialogComponent = m;
        matrixDialogMode = mode;
    }
    bool RunLayersDialog() override
    {
        ++layerDialogs;
        return false;
    }

    // Here and in gridCheck and matrixDialogMode, -1 means that no call has come yet, which
    // differs from page 0, an unchecked grid or mode 0. The two tool flags start as true so that a
    // disabling call shows.
    int page = -1;
    int textToolbars = 0;
    int textEdits = 0;
    bool textEditSelectsAll = false;
    std::vector<bool> contentEdits;
    bool proportionLock = false;
    bool matrixTool = true, directMarking = true;
    int gridCheck = -1;
    bool matrixDialogShown = false;
    qx::diagram::Node* matrixDialogComponent = nullptr;
    int matrixDialogMode = -1;
    int layerDialogs = 0;
};

// A model with two layers (2 active), a 600 x 400 pixel viewport at 100 % and a
// controller with the recording panel; database, actual job and modal script ready.
class ToolTest : public EditorDatabase {
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        // A failed ASSERT leaves SetUp at once and the pointers below stay null; TearDown still
        // runs then, and resetting a null unique_ptr does nothing.
        ASSERT_NE(AddTickFont(db), nullptr);  // the default font
        qx::ui::ModalHost::Reset();
        model = std::make_unique<CGraphModel>(services);
        auto layers = std::make_unique<CLayerList>();
        layers->AddDefaultLayer();
        auto second = std::make_unique<CLayer>();
        second->m_iNumber = 2;
        second->m_strName = "Zwei";
        layers->AddLayer(std::move(second));
        layers->SetActiveLayerById(2);
        // The list is filled beforehand because ownership passes on here and the local pointer is
        // empty afterwards.
        model->SetLayerList(std::move(layers));
        viewport = std::make_unique<CGraphViewport>(*model);
        viewport->SetClientSize({600, 400});
        viewport->SetZoomLimits(8, 10001);
        viewport->SetZoomPercent(100);
        viewport->SetOrigin({-1000000, 500000});
        // Gestures land on whole millimetres.
        viewport->SetGridSpacing(10000, 10000);
        viewport->SetSnapToGrid(true);
        controller = std::make_unique<CGraphController>(*viewport);
        controller->SetPanel(&panel);
    }
    void TearDown() override
    {
        // An answer queued for a modal dialog but not used up fails the test here.
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        qx::editor::SetComponentTextReader(nullptr);
        // The panel is declared after the controller and would be destroyed before it, so the
        // controller is released here while the panel it was given still exists.
        controller.reset();
        viewport.reset();
        model.reset();
        EditorDatabase::TearDown();
    }
    QPoint Device(int x, int y) const { return viewport->LPtoDP(qx::diagram::IntPoint{x, y}); }
    // A press, a move and a release from one logical point to another.
    void Drag(qx::diagram::IntPoint from, qx::diagram::IntPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        controller->OnLButtonDown(modifiers, Device(from.x, from.y));
        controller->OnMouseMove(modifiers, Device(to.x, to.y));
        controller->OnLButtonUp(modifiers, Device(to.x, to.y));
    }
    std::vector<qx::diagram::Node*> Nodes() const
    {
        std::vector<qx::diagram::Node*> nodes;
        // The pointers are borrowed: the model's smart pointers keep ownership, so a result must
        // not be used after its node is destroyed.
        for (const auto& n : model->GetNodes())
            nodes.push_back(n.get());
        return nodes;
    }

    std::unique_ptr<CGraphModel> model;
    std::unique_ptr<CGraphViewport> viewport;
    std::unique_ptr<CGraphController> controller;
    ToolPanel panel;
};

}  // namespace qx::test
