/*
 * Surrounds a main window with recording panels and services, and answers connection calls from
 * fields the test sets. The ShellWorld constructor fills the panel makers and shell services with
 * lambdas that capture the world; Open builds the window from them, and Calls filters the log they
 * share. Separately, ScopedFakeConnections replaces the factory behind one class name, so it must
 * exist before the tested code creates its control. FakeConnectionControl then picks its answer by
 * dispatch number.
 */
#include "tests/app/shell/ShellFakes.h"

#include "app/screen/DeviceColours.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/CQuorvantixConnectionControl.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageHub.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

ShellWorld::ShellWorld(int level)
{
    env.Set("XDG_CONFIG_HOME", dir.file("config"));
    env.Set("XDG_DATA_HOME", dir.file("data"));
    SetAppProfile(&profile);
    rights.SetLevel(level);
    set.Hooks().accessRights = [this] { return &rights; };
    // The caller owns the panel and the world only borrows the pointer, so `file` must not be used
    // once the window has destroyed it. The makers below work the same way.
    makers.file = [this](QWidget& parent, int templateId) -> std::unique_ptr<qx::shell::IFilePanel> {
        log.push_back("make file " + std::to_string(templateId));
        auto panel = std::make_unique<FakeFilePanel>(&parent, "file", log);
        file = panel.get();
        return panel;
    };
    makers.operatorPanel = [this](QWidget& parent) -> std::unique_ptr<qx::shell::IOperatorPanel> {
        log.push_back("make operator");
        auto panel = std::make_unique<FakeOperatorPanel>(&parent, "operator", log);
        operatorPanel = panel.get();
        return panel;
    };
    makers.editor = [this](QWidget& parent) -> std::unique_ptr<qx::shell::IEditorPanel> {
        log.push_back("make editor");
        auto panel = std::make_unique<FakeEditorPanel>(&parent, "editor", log);
        editor = panel.get();
        return panel;
    };
    makers.config = [this](QWidget& parent) -> std::unique_ptr<qx::shell::IConfigPanel> {
        log.push_back("make config");
        auto panel = std::make_unique<FakeConfigPanel>(&parent, "config", log);
        config = panel.get();
        return panel;
    };
    makers.laserPreview = [this](QWidget&) -> std::unique_ptr<qx::shell::ILaserPreview> {
        ++previews;
        return std::make_unique<FakePreview>(log);
    };
    services.shell = &shellServices;
    shellServices.directMarking = &direct;
    // The flags are read at each call, so a test may change them while the window is open.
    shellServices.databaseBusy = [this] { return busy; };
    shellServices.databaseOnline = [this] { return online; };
    shellServices.databaseOpen = [this] { return database; };
}

ShellWorld::~ShellWorld()
{
    // The instance is shared by the process and would otherwise carry over into the next test. The
    // profile pointer is cleared because the profile is a member that is about to be destroyed.
    CQuorvantixConnectionControl::ReleaseInstance();
    SetAppProfile(nullptr);
}

std::unique_ptr<CQuorvantixUIDlg> ShellWorld::Open()
{
    auto dlg = std::make_unique<CQuorvantixUIDlg>(services, makers);
    dlg->show();
    ProcessEvents();
    return dlg;
}

std::vector<std::string> ShellWorld::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    // Searching from the end with position 0 can match only at the start: "file" finds "file:
    // CanLeave" but not "make file 3".
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

}  // namespace qx::test

#include "core/persist/TextHelpers.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"

namespace qx::test {

qx::HRESULT FakeConnectionControl::Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant* result)
{
    // Failure travels in the boolean result; the returned code is S_OK even for an unknown id.
    auto answer = [&](bool value) {
        if (result)
            *result = qx::Variant::FromBool(value);
        return qx::S_OK;
    };
    auto text = [&](std::size_t i) { return i < args.size() ? CStringWToUtf8(args[i].GetBStr()) : std::string(); };
    switch (id) {
    // Leaves `connected` alone, so id 7 answers true only after the test sets that field.
    case 1:
        calls.push_back("ConnectW(" + text(0) + "," + text(1) + ")");
        return answer(true);
    case 2:
        calls.push_back("Disconnect");
        connected = false;
        return answer(true);
    case 7:
        return answer(connected);
    case 8:
        calls.push_back("SetPropertyW(" + text(0) + "," + text(1) + ")");
        return answer(true);
    case 6:
        if (args.size() < 4)
            return answer(false);
        if (auto* target = args[0].RefTarget<std::u16string>())
            *target = Utf8ToCStringW(name);
        if (auto* target = args[2].RefTarget<std::u16string>())
            *target = Utf8ToCStringW(address);
        // An empty name answers false, although both targets have been overwritten by then.
        // Arguments 1 and 3 stay untouched.
        return answer(!name.empty());
    case 9: {
        const auto found = properties.find(text(0));
        if (found == properties.end() || args.size() < 2)
            return answer(false);
        if (auto* target = args[1].RefTarget<std::u16string>())
            *target = Utf8ToCStringW(found->second);
        return answer(true);
    }
    case 11:
        calls.push_back("SendAndWaitForAnswerW(" + text(0) + ")");
        if (auto* reply16 = args[1].RefTarget<std::u16string>())
            *reply16 = Utf8ToCStringW(reply);
        // Counts UTF-16 units, not UTF-8 bytes: a reply of "ä" gives 1, not 2.
        if (auto* length = args[2].RefTarget<int32_t>())
            *length = static_cast<int32_t>(Utf8ToCStringW(reply).size());
        return answer(!reply.empty());
    default:
        return answer(false);
    }
}

ScopedFakeConnections::ScopedFakeConnections()
{
    SetZentrivoFactory("ActiveConnectionControl", [this] {
        auto fake = qx::MakeRef<FakeConnectionControl>();
        // The reply is copied at creation, so a later change reaches only fakes made afterwards.
        // `made` shares ownership, which keeps recorded calls readable after the window lets go.
        fake->reply = reply;
        made.push_back(fake);
        return qx::DispatchPtr(fake);
    });
}

ScopedFakeConnections::~ScopedFakeConnections()
{
    // The installed lambda captures this object, so it must be replaced before the object goes.
    RegisterConnectionControl();
}

}  // namespace qx::test
