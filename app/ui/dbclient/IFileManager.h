#pragma once
#include <string>

#include "platform/automation/Dispatch.h"

// The file manager panel as the layers below it see it. The panel (app/filemanager)
// derives from this and hands itself to the database client (CDatabaseClient::
// SetFileManager); the client and the other panels reach it only through these members,
// and only while a file manager is registered. The panel answers every member (none has a
// default that would let a forgotten one pass in silence). All calls come on the
// user-interface thread.

namespace qx {

class IFileManager {
public:
    // Rebuilds the database tree of the side now shown, then the status text (after an
    // object was stored as new or under a new name).
    virtual void RefreshView() = 0;

    // After an object was stored: its item in the tree of the current side, then the
    // status text, and the change flags.
    virtual void UpdateTemplateItem(const std::string& name) = 0;
    virtual void UpdateParameterSetItem(const std::string& name) = 0;
    virtual void UpdateProductItem(const std::string& name) = 0;

    // The names of the category on the side ("online", "offline"; "actual" for the side
    // now selected), each preceded by ':', without the placeholders "DirectTemplate",
    // "DirectPSet" and "DirectConfig"; their number.
    virtual int GetEntryNames(const std::string& side, const std::string& category, std::string& names) = 0;

    // The database control hosted for the controller's side, whichever side is selected;
    // none while the panel hosts none.
    virtual DispatchPtr GetControllerDatabaseControl() = 0;

    // An object ("Template", "PSet", "Product", "Font" or "Logo") changed elsewhere.
    virtual void OnObjectChanged(const std::string& category, const std::string& name) = 0;
    // Marks the open database as needing a save.
    virtual void SetSaveNeeded(bool needed) = 0;
    // Saves the open database when the Autosave setting is on and it changed; with
    // refresh the tree is rebuilt afterwards. The result of the save (0: nothing saved).
    virtual int AutoSave(bool refresh) = 0;
    // The same for a side (the active pane is saved whatever the side).
    virtual int AutoSaveDatabase(int side, bool refresh) = 0;
    // Shows the open database and the actual job.
    virtual void UpdateStatusText() = 0;
    // True while the left (file) pane is the active one.
    virtual bool IsFilePaneActive() = 0;
    // True while a database file of the PC, not the controller's database, is open.
    virtual bool IsFileDatabase() = 0;
    // Rebuilds the object tree of the file side (true) or the controller side (false).
    virtual void RefreshDatabaseTree(bool fileSide) = 0;

protected:
    ~IFileManager() = default;
};

}  // namespace qx
