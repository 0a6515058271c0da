/*
 * Builds a small editor around the property container for each test: a model with a default layer,
 * a viewport on the model, a controller on the viewport, a command factory, and the container
 * linked to them. A test adds components to the model, shows them on a page by slot, types into
 * fields, calls the page's apply methods and reads the outcome from the component or the undo
 * list. The objects refer to each other without owning, so the order of setting up and taking down
 * matters.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/ui/controls/CNumEdit.h"
#include "platform/diagram/History.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

// The property container over a model, viewport and controller of its own, with the
// database of EditorDatabase (job "Job" on "PSet1"). The container is the program's one:
// each test ends it.
class PageFixture : public EditorDatabase {
protected:
    using Node = qx::diagram::Node;

    void SetUp() override
    {
        // The base goes first because the model is made from its services.
        EditorDatabase::SetUp();
        qx::ui::ModalHost::Reset();
        model = std::make_unique<CGraphModel>(services);
        auto layers = std::make_unique<CLayerList>();
        layers->AddDefaultLayer();
        model->SetLayerList(std::move(layers));
        viewport = std::make_unique<CGraphViewport>(*model);
        viewport->SetClientSize({600, 400});
        viewport->SetZoomPercent(100);
        controller = std::make_unique<CGraphController>(*viewport);
        factory = std::make_unique<CGraphEditorCommandFactory>(*model);
        controller->Commands().SetCommandFactory(factory.get());
        host = new CGraphPropertyContainer;
        host->Create(nullptr);
        host->CreatePages();
        host->SetViewport(viewport.get());
        host->SetModel(model.get());
        host->SetController(controller.get());
    }
    void TearDown() override
    {
        // DestroyWindow also deletes the container, so a test that calls it has to put a new
        // container or nullptr into host.
        if (host != nullptr)
            host->DestroyWindow();
        qx::editcmds::SetFillDialogChoice(nullptr);
        // The controller goes before the factory it was given by plain pointer. Left to the member
        // order, the factory would be destroyed first.
        controller.reset();
        factory.reset();
        viewport.reset();
        model.reset();
        // An answer still queued means that an expected dialog did not open.
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        qx::ui::ModalHost::Reset();
        EditorDatabase::TearDown();
    }

    template <class T>
    T* Show(int slot, Node* component)
    {
        // The page is selected first because the container passes a component to the active page
        // only. The result is null if the slot holds a page of another class.
        host->SelectPage(slot);
        host->SetComponent(component);
        return dynamic_cast<T*>(host->GetPage(slot));
    }
    // The model takes ownership. Appending makes no undo entry, so a test can add components and
    // still expect Commands to be 0.
    Node* Add(std::unique_ptr<Node> node) { return model->Append(std::move(node)); }
    std::size_t Commands() { return model->GetHistory().GetUndoList().size(); }
    // The property commands' held properties of the last command.
    const CGraphPropertyCommand* LastPropertyCommand()
    {
        const auto& undo = model->GetHistory().GetUndoList();
        return undo.empty() ? nullptr : dynamic_cast<const CGraphPropertyCommand*>(undo.back().get());
    }
    void SetInch()
    {
        model->SetUnit(1);
        viewport->ApplyUnitSettings();
    }
    // Types a text into a field of the page.
    static void Type(QWidget* page, int id, const char* text)
    {
        auto* edit = FindControl<QLineEdit>(page, id);
        // A fatal failure leaves only this function; the calling test goes on.
        ASSERT_NE(edit, nullptr) << id;
        // Qt does not send editingFinished for setText, so the test calls the page's apply method
        // itself.
        edit->setText(QString::fromUtf8(text));
    }
    static std::string Text(QWidget* page, int id)
    {
        auto* edit = FindControl<QLineEdit>(page, id);
        return edit != nullptr ? edit->text().toStdString() : std::string("?");
    }

    std::unique_ptr<CGraphModel> model;
    std::unique_ptr<CGraphViewport> viewport;
    std::unique_ptr<CGraphController> controller;
    std::unique_ptr<CGraphEditorCommandFactory> factory;
    CGraphPropertyContainer* host = nullptr;
};

// An ellipse over the rectangle (units).
inline std::unique_ptr<CGraphEllipseComponent> Ellipse(int left, int top, int right, int bottom)
{
    auto ellipse = std::make_unique<CGraphEllipseComponent>();
    ellipse->SetPoints({{left, top}, {left, bottom}, {right, bottom}, {right, top}});
    ellipse->SetLayerId(0, false);
    ellipse->UpdateTemplateText();
    return ellipse;
}

}  // namespace qx::test
