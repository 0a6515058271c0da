#pragma once
#include <string>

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

    // Executor codes the callers look at.
    static constexpr int kDone = 0;
    static constexpr int kNoDatabase = 3;

    // Laser start and stop, the actual template, and the values of a template's prompt
    // and serial-number variables; the executor's code (0 done). Without the user
    // interface there is nothing to do it with: kNoDatabase.
    virtual int StartLaser() { return kNoDatabase; }
    virtual int StopLaser() { return kNoDatabase; }
    virtual int SetActualTemplate(const std::string& /*name*/) { return kNoDatabase; }
    virtual int SetExternText(const std::string& /*variable*/, const std::string& /*value*/) { return kNoDatabase; }
    virtual int SetSerial(const std::string& /*variable*/, const std::string& /*value*/) { return kNoDatabase; }

    // The installed executor, never null.
    static CQuorvantixCommands* GetInstance();
    // Installs an executor (not owned); null installs the default again.
    static void SetInstance(CQuorvantixCommands* executor);
};
