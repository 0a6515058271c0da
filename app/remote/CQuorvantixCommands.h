#pragma once

// The command executor the remote handlers call (the main window's side). This
// folder knows only the part the connection itself needs; the installed executor
// is the user interface's, a test's stub, or a default that does nothing.
class CQuorvantixCommands {
public:
    CQuorvantixCommands() = default;
    CQuorvantixCommands(const CQuorvantixCommands&) = delete;
    CQuorvantixCommands& operator=(const CQuorvantixCommands&) = delete;
    virtual ~CQuorvantixCommands() = default;

    // Gives the main window back to the user (after a remote "MinimizeWnd").
    virtual void EnableMainWindow() {}

    // The installed executor, never null.
    static CQuorvantixCommands* GetInstance();
    // Installs an executor (not owned); null installs the default again.
    static void SetInstance(CQuorvantixCommands* executor);
};
