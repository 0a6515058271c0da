#pragma once
#include <cstdint>
#include <string>

class CQuorvantixFileDialog;

// The controller pane following the main window's controller connection, its mirror taking
// over changes made to the controller's database elsewhere, and the check that the tree
// control and the automation server come from the program's own release. The panel owns
// one.
class CControllerPane {
public:
    explicit CControllerPane(CQuorvantixFileDialog& panel);
    CControllerPane(const CControllerPane&) = delete;
    CControllerPane& operator=(const CControllerPane&) = delete;

    void OnControllerConnected();
    void OnControllerDisconnected();
    void ReloadDatabaseChanges();
    bool HasPendingChanges() const { return m_bChangesPending != 0; }

    int CheckComponentVersions();
    int ShowMessageOrVersionConflict(unsigned textId);

    // Controller changes that arrived while the file pane was active.
    std::uint8_t m_bChangesPending = 0;

private:
    CQuorvantixFileDialog& m_panel;
};
