/*
 * Stands in for the layout editor and its surroundings in tests of the layout dialogs. SetUp
 * points the fake editor, the model hook and the layout services at one fixture; code under test
 * then gets its answers from plain fields a test can change at any time, and its requests end up
 * as short texts in two separate logs, one in the editor and one in the fixture. TearDown removes
 * the hooks again before the objects behind them go away.
 */
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/ui/UiHooks.h"
#include "uikit/IdDialog.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/ToolFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

// The layout editor panel as the dialogs and the palette reach it: a plain window, the
// fixture's controller, a fixed template text, and a log of what was asked.
class FakeLayoutEditor : public qx::editcmds::ILayoutEditor {
public:
    QWidget* GetEditorWindow() override { return window.get(); }
    CGraphController* GetController() override { return controller; }
    // The text is appended, so whatever the caller already has in the string stays in front.
    void GetTemplateText(std::string& text) override { text += templateText; }
    void ReloadTemplate() override { calls.push_back("reload"); }
    void ShowEditorWindow(int show) override { calls.push_back("toolbar " + std::to_string(show)); }
    void RedrawEditor() override { calls.push_back("redraw"); }
    void EnableSaveButton() override { calls.push_back("save enabled"); }
    void RefreshActivePage() override
    {
        // The call is logged before the callback runs, so anything the callback logs comes after
        // it. An empty callback is skipped, because calling one would throw.
        calls.push_back("page refreshed");
        if (onRefresh)
            onRefresh();
    }
    std::unique_ptr<qx::ui::IdDialog> CreateProductDialog() override
    {
        // Without makeDialog there is no dialog and the caller gets null; the name passed in tells
        // the two kinds of dialog apart.
        return makeDialog ? makeDialog("product") : nullptr;
    }
    std::unique_ptr<qx::ui::IdDialog> CreateTestDialog() override { return makeDialog ? makeDialog("test") : nullptr; }
    void WriteTemplateText(qx::ui::IdDialog&) override { calls.push_back("template written"); }
    bool IsLaserConnected() override { return connected; }
    bool IsNewTemplate() const override { return newTemplate; }
    void SetNewTemplate(bool on) override
    {
        newTemplate = on;
        calls.push_back(on ? "pending new" : "not pending");
    }
    bool IsTemplateChanged() const override { return changed; }
    bool StoreTemplate(bool& autoSaved, bool quiet) override
    {
        // The flag is filled in whatever the result, so a test can combine a failed store with an
        // automatic save.
        calls.push_back(quiet ? "store quiet" : "store asking");
        autoSaved = storeAutoSaves;
        return storeResult;
    }
    void GetParsedTemplateText(CGraphComponentParser&, std::string& text) override
    {
        // The parser is left alone: the text counts as parsed already, and only the log shows
        // which way it was fetched.
        calls.push_back("parsed text");
        text += templateText;
    }
    void SetLayerList() override { calls.push_back("stored state"); }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Not owned: SetUp sets it to the fixture's controller, which has to outlive its use here.
    CGraphController* controller = nullptr;
    bool connected = true, newTemplate = false, changed = false, storeResult = true, storeAutoSaves = false;
    std::string templateText;
    std::vector<std::string> calls;
    // Empty by default, so no dialogs are created until a test sets it.
    std::function<std::unique_ptr<qx::ui::IdDialog>(const std::string&)> makeDialog;
    std::function<void()> onRefresh;
};

// The tool fixture's model, controller, database and profile; the main window's model
// hook on the fixture's model; the layout services answering from the fixture.
class LayoutTest : public ToolTest {
protected:
    void SetUp() override
    {
        // The base goes first because it creates the controller and the model used below; a
        // derived SetUp has to call this one first for the same reason.
        ToolTest::SetUp();
        editor.controller = controller.get();
        // Tests that check a dialog's centring count on this width of 1200.
        editor.window->resize(1200, 800);
        set.Hooks().graphModel = [this]() -> qx::IGraphModel* { return model.get(); };
        // The services are reached through one shared object and the lambdas hold this fixture, so
        // their fields are read at call time and TearDown must reset them.
        auto& services = qx::editcmds::GetLayoutServices();
        services.entryCount = [this](std::string_view category) {
            return category == "Logo" ? logoCount : 0;
        };
        // Only the first angle is handed out, and an empty text when there is none.
        services.productAngle = [this] { return angles.empty() ? std::string() : angles.front(); };
        services.runParameterDialog = [this] {
            calls.push_back("parameter editor");
            return parameterResult;
        };
        services.ctrlDown = [this] { return ctrlDown; };
        services.enableEditorCommands = [this](bool on) { calls.push_back(on ? "commands on" : "commands off"); };
        services.setActiveParameterDialog = [this](qx::shell::IParameterDialog* dialog) {
            calls.push_back(dialog != nullptr ? "parameter dialog set" : "parameter dialog cleared");
        };
        services.classicInfoDialog = [this] { return classicInfo; };
        services.actualJobNeedsReload = [this] { return needsReload; };
    }
    void TearDown() override
    {
        // The services and the hook refer to this fixture, so they are cleared while the base part
        // is still set up.
        qx::editcmds::ResetLayoutServices();
        set.Hooks().graphModel = nullptr;
        ToolTest::TearDown();
    }
    // Text of the latest box shown, or an empty text when none was; earlier steps of a test count
    // too.
    static std::string LastMessage()
    {
        const auto& log = qx::ui::ModalHost::Log();
        return log.empty() ? std::string() : log.back().text;
    }

    FakeLayoutEditor editor;
    int logoCount = 0;
    std::vector<std::string> angles;
    int parameterResult = 2;
    bool ctrlDown = false;
    bool classicInfo = false;
    bool needsReload = false;
    std::vector<std::string> calls;  // what the services were asked
};

}  // namespace qx::test
