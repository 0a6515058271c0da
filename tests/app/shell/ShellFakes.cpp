#include "tests/app/shell/ShellFakes.h"

#include "app/screen/DeviceColours.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/CQuorvantixConnectionControl.h"
#include "app/ui/UiHooks.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

ShellWorld::ShellWorld(int level)
{
    env.Set("XDG_CONFIG_HOME", dir.file("config"));
    env.Set("XDG_DATA_HOME", dir.file("data"));
    SetAppProfile(&profile);
    rights.SetLevel(level);
    qx::UiHooks::Instance().accessRights = [this] { return &rights; };
    auto& services = qx::shell::ShellServices::Instance();
    services.filePanel = [this](QWidget* parent, int templateId) {
        log.push_back("make file " + std::to_string(templateId));
        auto panel = std::make_unique<FakeFilePanel>(parent, "file", log);
        file = panel.get();
        return panel;
    };
    services.operatorPanel = [this](QWidget* parent) {
        log.push_back("make operator");
        auto panel = std::make_unique<FakeOperatorPanel>(parent, "operator", log);
        operatorPanel = panel.get();
        return panel;
    };
    services.editorPanel = [this](QWidget* parent) {
        log.push_back("make editor");
        auto panel = std::make_unique<FakeEditorPanel>(parent, "editor", log);
        editor = panel.get();
        return panel;
    };
    services.configPanel = [this](QWidget* parent) {
        log.push_back("make config");
        auto panel = std::make_unique<FakeConfigPanel>(parent, "config", log);
        config = panel.get();
        return panel;
    };
    services.laserPreview = [this](QWidget*) {
        ++previews;
        return std::make_unique<FakePreview>(log);
    };
    services.directMarking = &direct;
    services.databaseBusy = [this] { return busy; };
    services.databaseOnline = [this] { return online; };
    services.databaseOpen = [this] { return database; };
}

ShellWorld::~ShellWorld()
{
    CQuorvantixConnectionControl::ReleaseInstance();
    CLaserStatus::ReleaseInstance();
    CDirtyFlagRegistry::ReleaseInstance();
    qx::shell::ShellServices::Instance() = qx::shell::ShellServices{};
    qx::UiHooks::Instance().accessRights = nullptr;
    SetAppProfile(nullptr);
}

std::unique_ptr<CQuorvantixUIDlg> ShellWorld::Open()
{
    auto dlg = std::make_unique<CQuorvantixUIDlg>();
    dlg->show();
    ProcessEvents();
    return dlg;
}

std::vector<std::string> ShellWorld::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

}  // namespace qx::test
