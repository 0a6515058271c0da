#pragma once
// The file manager panel over the automation server's real controls: the left pane on a
// database file, the right one on a simulator the test starts, the main window a
// recording host.
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/PaneSaving.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/PaneSources.h"
#include "app/filemanager/panel/EntryExport.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/shell/FixtureServices.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {

// The main window as the panel sees it: connection controls of the test, mode and
// Autosave as set, and every status and switch call recorded.
class RecordingHost : public qx::shell::IFileManagerHost {
public:
    qx::shell::CActiveConnectionControl* GetConnectionControl(int index) override { return connections[index]; }
    int GetMode() override { return mode; }
    bool IsAutosaveEnabled() override { return autosave; }
    void SetNoDatabase(bool noDatabase) override { noDatabaseCalls.push_back(noDatabase); }
    void SetStatusLaser(const std::u16string& text) override { calls.push_back("laser " + Utf8(text)); }
    void SetStatusJob(const std::u16string& text) override { calls.push_back("job " + Utf8(text)); }
    void SetStatusOnline(bool laser) override { calls.push_back(laser ? "switch laser" : "switch job"); }
    void ResetEditorState() override { calls.push_back("reset editor"); }
    void ActivateLayoutEditor() override { calls.push_back("layout editor"); }
    void ActivateConfiguration() override { calls.push_back("configuration"); }
    void RefreshActivePanel() override { calls.push_back("refresh active panel"); }
    // What the panel tests do not look at: the main window's answers without a main window.
    void RecalcLayout() override {}
    void SetActiveParameterDialog(qx::shell::IParameterDialog*) override {}
    void RefreshEditorViews() override {}
    void ActivateFileManager() override {}
    bool IsFileTabEnabled() override { return false; }
    bool IsMainWindowVisible() override { return true; }
    void StopMarkingTest() override {}
    void CancelParameterDialog() override {}
    void RefreshJobList() override {}

    static std::string Utf8(const std::u16string& text);

    qx::shell::CActiveConnectionControl* connections[2] = {nullptr, nullptr};
    int mode = 0;
    bool autosave = false;
    std::vector<bool> noDatabaseCalls;
    std::vector<std::string> calls;
};

// A tree control that records what it is told and answers the selection it is given.
class RecordingTree : public Dispatch {
public:
    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override;

    // "InsertItemW(parent, name, index, image, vectors, time, type)", "SetItemStateW(root,
    // child, state, mask)", "SetItemInfo(...)", "SetModificationTime(...)", "DeleteAllItems",
    // "SaveExpandedItems(text)", ...
    std::vector<std::string> calls;
    std::vector<std::string> Calls(const std::string& member) const;
    std::string selected;  // GetSelectedItemText(W)
    std::string parent;    // GetParentItemTextW
    std::string selection; // GetSelectedItemsArrayW
    uint16_t type = 0;     // GetSubItemType
    // GetItemTextW / GetParentItemTextAtW by index: (text, parent); past the end empty.
    std::vector<std::pair<std::string, std::string>> items;
    long itemState = 0;    // GetItemStateW
    int16_t version = 4;
    bool failVersion = false;
};

// The recording tree put in place of the wrapper's control.
RefPtr<RecordingTree> PutRecordingTree(qx::shell::CArbolix& tree);

// One row of a tree as shown: the text of column 0 (groups) or "  " + text, the three
// columns, the item type and whether it is bold.
std::vector<std::string> TreeRows(qx::shell::CArbolix& tree);

// The name prompt answered with a text (OK), or cancelled.
qx::ui::ModalAnswer NamePrompt(const std::string& name, int result = qx::ui::IDOK);

class FilePanelTest : public ClientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The panel made from the template and shown (its set-up runs).
    // With a size, it is given that size before it is first shown (as the main window does).
    void MakePanel(int templateId = CQuorvantixFileDialog::kTemplateBoth, QSize size = {});
    // The database file written from fill and opened in the left pane, its mirror the
    // panel's local copy of the file side.
    void OpenLeftFile(const std::function<void(CPerDatabase&)>& fill = FillKnownDatabase,
                      const std::string& name = "left.ydb");
    // The simulator started and the right pane's connection control connected to it.
    void ConnectRight();

    platform::MemoryProfile profile, treeProfile;
    qx::shell::CActiveConnectionControl connection1, connection2;
    RecordingHost* host = nullptr;
    // The test's own services over the fixture's database client and hooks.
    std::unique_ptr<FixtureServices> own;
    // The services the panel is made with (a copy of own's, maintenance set).
    std::unique_ptr<qx::shell::AppServices> services;
    // Whether MakePanel makes the panel of a program started with "maintenance".
    bool maintenance = false;
    // What the main window would hand over of its other panels; none unless a test sets it.
    CQuorvantixFileDialog::OtherPanels others;
    std::unique_ptr<CQuorvantixFileDialog> panel;
    std::string filePath;
    CPerDatabase laserLocal;
};

}  // namespace qx::test
