/*
 * Answers the file manager panel's requests by passing them on to the main window, the application
 * profile, the message hub or the shell services. It keeps no state of its own between calls. The
 * window is held by reference and so must outlive the host.
 */
#include "app/shell/FileManagerHost.h"

#include <QWidget>
#include <stdexcept>

#include "app/screen/DeviceColours.h"
#include "app/shell/AppServices.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageHub.h"
#include "uikit/MessageBoxes.h"
#include "platform/sys/ProfileStore.h"

namespace qx::shell {

namespace {

class MainWindowHost : public IFileManagerHost {
public:
    MainWindowHost(qx::shell::IMainWindow& window, const AppServices& services) : m_window(window), m_Services(services)
    {
    }

    CActiveConnectionControl* GetConnectionControl(int index) override
    {
        // There is no range check: 0 gives the first control and any other index the second.
        return index == 0 ? m_window.GetConnectionControl1() : m_window.GetConnectionControl2();
    }
    // The profile is asked on each call, so a changed setting counts from the next question on.
    int GetMode() override { return GetAppProfile().GetProfileInt("Mode", "Mode", 0); }
    bool IsAutosaveEnabled() override { return GetAppProfile().GetProfileInt("Autosave", "Autosave", 1) != 0; }
    void SetNoDatabase(bool noDatabase) override { m_window.SetNoDatabase(noDatabase); }
    void SetStatusLaser(const std::u16string& text) override { m_window.SetStatusLaser(text); }
    void SetStatusJob(const std::u16string& text) override { m_window.SetStatusJob(text); }
    void SetStatusOnline(bool laser) override { m_window.SetStatusOnline(laser); }
    void RecalcLayout() override { m_window.GetWindow()->update(); }
    void ResetEditorState() override { m_window.ResetEditorState(); }
    void ActivateLayoutEditor() override { m_window.OnLayoutTab(); }
    void ActivateConfiguration() override { m_window.OnConfigTab(); }
    void SetActiveParameterDialog(IParameterDialog* dialog) override { m_window.SetActiveParameterDialog(dialog); }
    // In Qt, update() only schedules a repaint, so nothing has been drawn yet when this returns.
    void RefreshEditorViews() override { m_window.GetWindow()->update(); }
    void ActivateFileManager() override { m_window.OnFileTab(); }
    bool IsFileTabEnabled() override { return m_window.IsFileTabEnabled(); }
    bool IsMainWindowVisible() override { return m_window.GetWindow()->isVisible(); }
    void RefreshActivePanel() override
    {
        m_Services.messages.Send(m_window.GetTargetId(), WM_QX_REFRESH_ACTIVE_PANEL);
    }
    void StopMarkingTest() override
    {
        ShellServices& services = m_Services.Shell();
        // An unfilled slot is a programming error. The check names it in the exception, where
        // calling the empty std::function would only throw std::bad_function_call.
        if (!services.stopMarkingTest)
            throw std::logic_error("the program has not filled ShellServices::stopMarkingTest");
        services.stopMarkingTest();
    }
    void CancelParameterDialog() override
    {
        // The cast gives null both when no dialog is registered and when the registered one is not
        // an IdDialog; either way nothing happens. A hidden dialog is left alone too.
        auto* dialog = dynamic_cast<qx::ui::IdDialog*>(m_window.GetActiveParameterDialog());
        if (dialog && dialog->isVisible())
            dialog->EndDialog(qx::ui::IDCANCEL);
    }
    void RefreshJobList() override
    {
        if (IOperatorPanel* panel = m_window.GetOperatorPanel())
            panel->RefreshJobList();
    }

private:
    qx::shell::IMainWindow& m_window;
    // A copy, so the structure passed to MakeMainWindowHost may go before the host does.
    const AppServices m_Services;
};

}  // namespace

std::unique_ptr<IFileManagerHost> MakeMainWindowHost(qx::shell::IMainWindow& mainWindow, const AppServices& services)
{
    return std::make_unique<MainWindowHost>(mainWindow, services);
}

}  // namespace qx::shell
