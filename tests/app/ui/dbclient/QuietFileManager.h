#pragma once
// A file manager for tests that look at a few of its members: every other member answers
// as a panel without a database does. (The program's file manager answers each member itself.)
#include <string>

#include "app/ui/dbclient/IFileManager.h"

namespace qx::test {

class QuietFileManager : public qx::IFileManager {
public:
    void RefreshView() override {}
    void UpdateTemplateItem(const std::string&) override {}
    void UpdateParameterSetItem(const std::string&) override {}
    void UpdateProductItem(const std::string&) override {}
    int GetEntryNames(const std::string&, const std::string&, std::string& names) override
    {
        names.clear();
        return 0;
    }
    qx::DispatchPtr GetControllerDatabaseControl() override { return {}; }
    void OnObjectChanged(const std::string&, const std::string&) override {}
    void SetSaveNeeded(bool) override {}
    int AutoSave(bool) override { return 0; }
    int AutoSaveDatabase(int, bool) override { return 0; }
    void UpdateStatusText() override {}
    bool IsFilePaneActive() override { return false; }
    bool IsFileDatabase() override { return false; }
    void RefreshDatabaseTree(bool) override {}
};

}  // namespace qx::test
