#include "tests/app/filemanager/panel/PanelFixture.h"

#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/screen/DeviceColours.h"
#include "controls/treectrl/ArbolixLib.h"
#include "controls/treectrl/CArbolixApp.h"
#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/CTreeDialog.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CDBFile.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

std::string RecordingHost::Utf8(const std::u16string& text)
{
    return CStringWToUtf8(text);
}

namespace {

// Strings stay as they are and whole numbers become decimal text. Other kinds turn into "?", so an
// argument never vanishes from the recorded call.
std::string Arg(const Variant& v)
{
    switch (v.GetKind()) {
    case VarKind::BStr:
        return CStringWToUtf8(v.GetBStr());
    case VarKind::Long:
    case VarKind::ULong:
    case VarKind::Short:
    case VarKind::UShort:
    case VarKind::Bool:
        return std::to_string(v.GetLong());
    default:
        return "?";
    }
}

// Decides which calls are recorded. For other ids nullptr means that the call leaves no line,
// though it still succeeds.
const char* TreeMember(DispId id)
{
    switch (id) {
    case IArbolix::InsertItemW: return "InsertItemW";
    case IArbolix::SetItemStateW: return "SetItemStateW";
    case IArbolix::SetItemInfo: return "SetItemInfo";
    case IArbolix::SetModificationTime: return "SetModificationTime";
    case IArbolix::DeleteAllItems: return "DeleteAllItems";
    case IArbolix::SaveExpandedItems: return "SaveExpandedItems";
    case IArbolix::ExpandSavedItems: return "ExpandSavedItems";
    case IArbolix::SearchDialog: return "SearchDialog";
    case IArbolix::SetSelectedItemText: return "SetSelectedItemText";
    case IArbolix::EnableTree: return "EnableTree";
    default: return nullptr;
    }
}

}  // namespace

// Queries return early with a value from the fields and leave no trace in the calls. What falls
// through is a command: it is recorded if TreeMember() knows it, and answered with 1 in either
// case.
HRESULT RecordingTree::Invoke(DispId id, uint16_t, std::span<Variant> args, Variant* result)
{
    // Text can go back in two ways: through a by-reference last argument, which is taken to be a
    // UTF-16 string, or through the result. The argument wins if both are there; with neither, the
    // text is dropped.
    auto answer = [&](const std::string& text) {
        if (!args.empty() && args.back().IsByRef())
            *args.back().RefTarget<std::u16string>() = Utf8ToCStringW(text);
        else if (result)
            *result = Variant(Utf8ToCStringW(text));
    };
    switch (id) {
    case IArbolix::GetSelectedItemText:
    case IArbolix::GetSelectedItemTextW:
        answer(selected);
        return S_OK;
    case IArbolix::GetParentItemTextW:
        answer(parent);
        return S_OK;
    case IArbolix::GetSelectedItemsArrayW:
        answer(selection);
        return S_OK;
    case IArbolix::GetSubItemType:
        if (result)
            *result = Variant(type);
        return S_OK;
    case IArbolix::GetItemTextW:
    case IArbolix::GetParentItemTextAtW: {
        std::string text;
        if (!args.empty()) {
            const long at = args.front().GetLong();
            // An index outside the list yields an empty text with S_OK, not an error. Of each
            // pair, the first part is the item and the second its parent.
            if (at >= 0 && static_cast<std::size_t>(at) < items.size())
                text = id == IArbolix::GetItemTextW ? items[at].first : items[at].second;
        }
        answer(text);
        return S_OK;
    }
    case IArbolix::GetItemStateW:
        if (result)
            *result = Variant(static_cast<int32_t>(itemState));
        return S_OK;
    case IArbolix::GetVersion:
        // Lets a test play a control whose version query fails.
        if (failVersion)
            return DISP_E_EXCEPTION;
        if (result)
            *result = Variant(version);
        return S_OK;
    default:
        break;
    }
    if (const char* member = TreeMember(id)) {
        std::string call = member;
        std::vector<std::string> texts;
        for (const Variant& arg : args)
            texts.push_back(Arg(arg));
        // Of the ten arguments, those at 4, 7 and 8 are left out to keep the lines short. The new
        // list is made of copies before the assignment, so reading from texts here is fine.
        if (id == IArbolix::InsertItemW && texts.size() == 10)
            texts = {texts[0], texts[1], texts[2], texts[3], texts[5], texts[6], texts[9]};
        // A call without arguments is recorded as the bare name, such as "DeleteAllItems"; with
        // one it reads "EnableTree(0)".
        if (!texts.empty()) {
            call += "(";
            for (std::size_t i = 0; i < texts.size(); ++i)
                call += (i ? ", " : "") + texts[i];
            call += ")";
        }
        calls.push_back(call);
    }
    if (result)
        *result = Variant(int32_t{1});
    return S_OK;
}

// Matches by prefix, so "EnableTree" finds "EnableTree(0)". A shortened name catches more:
// "SetItem" finds both SetItemStateW and SetItemInfo.
std::vector<std::string> RecordingTree::Calls(const std::string& member) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, member.size(), member) == 0)
            found.push_back(call);
    }
    return found;
}

// From here on the tree's calls go to the recorder. The caller gets the same object, to set its
// answers and read its calls.
RefPtr<RecordingTree> PutRecordingTree(qx::shell::CArbolix& tree)
{
    auto recording = MakeRef<RecordingTree>();
    tree.AttachDispatch(DispatchPtr(recording.Get()));
    return recording;
}

// Gives one line per group and, indented by two spaces, one per item: the texts of columns 0, 2
// and 3, the type, and "bold" if the font is bold. Deeper levels are not visited.
std::vector<std::string> TreeRows(qx::shell::CArbolix& tree)
{
    std::vector<std::string> rows;
    auto* control = dynamic_cast<CArbolixCtrl*>(tree.GetDispatch().Get());
    // A tree with another dispatch, or one without its dialog yet, gives an empty list.
    if (!control || !control->GetTreeDialog())
        return rows;
    const QTreeWidget& widget = control->GetTreeDialog()->GetTree();
    for (int g = 0; g < widget.topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = widget.topLevelItem(g);
        rows.push_back(group->text(0).toStdString());
        for (int c = 0; c < group->childCount(); ++c) {
            const QTreeWidgetItem* item = group->child(c);
            std::string parent = group->text(0).toStdString();
            // The type is asked for by the plain group name, so a suffix in parentheses is taken
            // off this copy; the group's own line keeps it.
            StripParenthesisSuffix(parent);
            const int type = tree.GetSubItemType(parent, item->text(0).toStdString());
            rows.push_back("  " + item->text(0).toStdString() + " | " + item->text(2).toStdString() + " | " +
                           item->text(3).toStdString() + " | " + std::to_string(type) +
                           (item->font(0).bold() ? " | bold" : ""));
        }
    }
    return rows;
}

void FilePanelTest::SetUp()
{
    ClientFixture::SetUp();
    // Needs the client and the hooks, so the base set-up has to come first.
    own = std::make_unique<FixtureServices>(Client(), hooks->uiHooks);
    // The default names' fall-backs, whatever an earlier test left.
    CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt"));
    RegisterLaserControl();
    RegisterArbolixControl();
    // Both profiles are set before a panel exists, so that its start already reads the test's
    // values.
    CArbolixApp::Instance().SetProfile(&treeProfile);
    SetAppProfile(&profile);
}

void FilePanelTest::TearDown()
{
    // The panel goes first because it uses the connections and services released below. The host
    // pointer ends with it, as the panel owns that object.
    panel.reset();
    connection1.Destroy();
    connection2.Destroy();
    // The profiles are members of the fixture, so the global pointers to them are cleared before
    // it goes away.
    CArbolixApp::Instance().SetProfile(nullptr);
    SetAppProfile(nullptr);
    services.reset();
    own.reset();
    ClientFixture::TearDown();
}

void FilePanelTest::MakePanel(int templateId, QSize size)
{
    // A failed ASSERT leaves only this method; the test goes on without a panel.
    ASSERT_TRUE(connection1.Create(7150));
    ASSERT_TRUE(connection2.Create(7152));
    auto recording = std::make_unique<RecordingHost>();
    recording->connections[0] = &connection1;
    recording->connections[1] = &connection2;
    // Kept before the ownership moves into the panel; valid as long as the panel lives.
    host = recording.get();
    services = std::make_unique<qx::shell::AppServices>(own->Get());
    // Passed on before the panel is built, so a test that wants another value sets it before
    // MakePanel().
    services->maintenance = maintenance;
    panel = std::make_unique<CQuorvantixFileDialog>(*services, nullptr, templateId, std::move(recording), others);
    // An invalid size leaves the dialog at its own size.
    if (size.isValid())
        panel->resize(size);
    // A first start: the profile names no database file, so the browse dialog comes; it is
    // cancelled and the log starts empty for the test.
    qx::ui::ModalHost::Expect(qx::ui::IDCANCEL);
    panel->show();
    ProcessEvents();
    // Also drops the cancel if a profile that names a file made the browse dialog unnecessary.
    qx::ui::ModalHost::Reset();
}

// Runs fill twice, once for the file and once for the local copy, so it has to produce the same
// entries both times.
void FilePanelTest::OpenLeftFile(const std::function<void(CPerDatabase&)>& fill, const std::string& name)
{
    filePath = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(filePath).parent_path());
    {
        // The inner block ends this database before the file is opened.
        CPerDatabase db;
        fill(db);
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, filePath, true, &error)) << error;
    }
    fill(local);
    // The panel gets the address of the fixture's member, set before the file is opened so that
    // the copy is already in place.
    panel->SetLocalDatabase(true, &local);
    panel->Saving().OpenFileDatabase(filePath);
}

// An answer that types the name into the dialog's edit field before the result is given. The name
// is captured by value, because the dialog appears only after this function has returned.
qx::ui::ModalAnswer NamePrompt(const std::string& name, int result)
{
    return qx::ui::ModalAnswer{result, {}, [name](QWidget& dialog) {
                                   auto* edit = dialog.findChild<CFilteredEdit*>();
                                   ASSERT_NE(edit, nullptr);
                                   edit->SetTextUtf8(name, false);
                               }};
}

void FilePanelTest::ConnectRight()
{
    // Started first, because its address and port go into the connection file.
    StartSim();
    const std::string file = dir.file("Connections.txt");
    // The stream closes at the end of the statement, so the file is complete when the connection
    // is told to use it. "Sim" and "Ethernet" must match the names passed to ConnectW() below.
    std::ofstream(file) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
    ASSERT_TRUE(connection2.SetPropertyW("ConfigFile", file));
    // The simulator's protocol has to be in place before the connection is made.
    ASSERT_TRUE(UseSimulatorProtocol(connection2.FetchDispatch()));
    ASSERT_TRUE(connection2.ConnectW("Ethernet", "Sim"));
    panel->SetLocalDatabase(false, &laserLocal);
    panel->SetMarkingSystem("Sim");
    panel->SetConnected(true);
    // Drops what was recorded while connecting, so a test finds only the traffic it causes itself.
    sim->Recorder().Clear();
}

}  // namespace qx::test
