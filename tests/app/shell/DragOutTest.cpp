// Dragging database objects out of the file manager as files: paths, the export at the
// drop, the file list the target receives, and the drop source's answers.
#include <gtest/gtest.h>

#include <QUrl>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/shell/CQuorvantixOleDataSource.h"
#include "core/persist/PathHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using qx::DispatchPtr;
using qx::Variant;
using qx::ui::IDOK;
using qx::ui::ModalHost;
using qx::ui::ModalKind;
using DropSource = CQuorvantixOleDropSource;

namespace {

// A data source over scripted controls of the side the drag started from, with the
// temporary folder under a fresh data root and the cursor outside the source tree.
class DragWorld {
public:
    // Wires a data source to scripted controls. An export loads an entry into the inner object
    // through the database control, then has the object control write that object to a file, so
    // the file's text tells which entry was loaded. Jobs take the template callbacks instead.
    DragWorld()
    {
        // Must come before GetTempDirectory, which finds its folder under this data root; the
        // other way round the tests would write outside their own directory.
        env.Set("XDG_DATA_HOME", dir.file("data"));
        GetTempDirectory(temp);
        // A message box nobody announced fails the test. Tests that want one queue its answer with
        // ModalHost::Expect after the world is built.
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        SetZentrivoFactory("ActiveList", [this] {
            auto list = qx::MakeRef<FakeList>();
            // The rows are copied when the list is created and supply the names for items that
            // come without one.
            list->rows = entryNames;
            return DispatchPtr(list);
        });
        // The side's database: an entry loads as "<category>/<name>" when it exists.
        database->On(9, [this](std::span<Variant> args) {
            const std::string entry = ScriptedObject::Text(args[0]) + "/" + ScriptedObject::Text(args[1]);
            // The fourth argument refers to the object to be filled. The load answers false when
            // it is no FakeDbObject or the entry is unknown; otherwise the object remembers the
            // entry, such as "Logo/L1", for the export that follows.
            auto* target = args[3].RefTarget<DispatchPtr>();
            auto* object = target ? dynamic_cast<FakeDbObject*>(target->Get()) : nullptr;
            if (!object || !entries.count(entry))
                return std::optional<Variant>(Variant::FromBool(false));
            object->Set("content", entry);
            return std::optional<Variant>(Variant::FromBool(true));
        });
        database->On(10, [this](std::span<Variant> args) {
            // Only the request is noted here; the rows themselves come from the ActiveList object.
            calls.push_back("GetEntries " + ScriptedObject::Text(args[0]));
            return std::optional<Variant>(Variant::FromBool(true));
        });
        // The database-object control: its object, and the export of what it holds.
        dbObject->On(IActiveDbObject::GetDispatch, [this](std::span<Variant>) { return std::optional<Variant>(Variant(DispatchPtr(inner))); });
        // Writes whatever the inner object holds at this moment, so loading Logo/L1 first gives
        // the text "export of Logo/L1". Opening the stream this way also empties a file that is
        // already there.
        dbObject->On(IActiveDbObject::ExportW, [this](std::span<Variant> args) {
            std::ofstream(ScriptedObject::Text(args[0]), std::ios::binary) << "export of " << inner->Get("content");
            return std::optional<Variant>(Variant::FromBool(true));
        });
        templateObject->On(1, [this](std::span<Variant> args) {
            calls.push_back("template " + ScriptedObject::Text(args[0]) + " " + ScriptedObject::Text(args[1]));
            return std::optional<Variant>(Variant::FromBool(true));
        });
        templateDatabase->On(3, [this](std::span<Variant> args) {
            calls.push_back(std::string("check ") + (args[0].GetBool() ? "true" : "false"));
            // Decides how a job export ends: false makes PrepareFiles fail with a message box.
            return std::optional<Variant>(Variant::FromBool(templateReadable));
        });
        source.SetItems(&items);
        source.SetDatabaseControl(DispatchPtr(database));
        source.SetDbObject(DispatchPtr(dbObject));
        source.SetTemplateObject(DispatchPtr(templateObject));
        source.SetTemplateDatabaseControl(DispatchPtr(templateDatabase));
        source.SetTemplateExport([this](const std::string& job, const std::string& path) {
            calls.push_back("export " + job);
            std::ofstream(path, std::ios::binary) << "template " << job;
        });
        // Covers x 0 to 199 and y 0 to 299. A cursor inside counts as a drop back onto the source
        // tree, for which no files are made.
        source.SetSourceRect(QRect(0, 0, 200, 300));
        // Reads the member at each query, so a test can move the cursor after the world has been
        // built.
        source.SetCursorSource([this] { return cursor; });
    }
    // The modal script and the factories are kept outside this object, so they are dealt with here
    // and not left to the next test. The ActiveList factory also captures this world and must not
    // be used after it.
    ~DragWorld()
    {
        ModalHost::EndScript();
        RegisterDbObjectControls();
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const qx::ui::ModalRequest& request : ModalHost::Log())
            if (request.kind == ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting makes the list comparable. The order
        // is bytewise, so "L1.lgo" comes before "a%2Fb.lgo".
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    ScopedEnv env;
    std::string temp;
    CQuorvantixOleDataSource::Items items;
    // Holds the address of items, so it is declared after them and destroyed before them.
    CQuorvantixOleDataSource source;
    qx::RefPtr<ScriptedObject> database = qx::MakeRef<ScriptedObject>();
    qx::RefPtr<ScriptedObject> dbObject = qx::MakeRef<ScriptedObject>();
    qx::RefPtr<FakeDbObject> inner = qx::MakeRef<FakeDbObject>();
    qx::RefPtr<ScriptedObject> templateObject = qx::MakeRef<ScriptedObject>();
    qx::RefPtr<ScriptedObject> templateDatabase = qx::MakeRef<ScriptedObject>();
    std::set<std::string> entries{"Logo/a/b", "Logo/L1", "PSet/P1", "Font/F"};
    std::vector<Row> entryNames{{{"name", "P0"}}, {{"name", "P1"}}};
    QPoint cursor{500, 500};
    bool templateReadable = true;
    std::vector<std::string> calls;
};

}  // namespace

TEST(DragOut, ItemPathsByCategory)
{
    DragWorld world;
    // Items are two parallel lists, categories and names, matched by index. "Other" is a category
    // without an extension of its own, and the empty one marks a group.
    world.items = {{"Logo", "Job", "PSet", "Product", "Font", "Other", ""}, {"L1", "J", "P", "C", "F", "X", "G"}};
    const std::pair<int, std::string> cases[] = {
        {0, "/L1.lgo"}, {1, "/J.tpl"}, {2, "/P.par"}, {3, "/C.prd"}, {4, "/F.fn"}, {5, "/X"},
    };
    for (const auto& [index, tail] : cases) {
        std::string path;
        EXPECT_TRUE(world.source.GetItemPath(index, path)) << index;
        EXPECT_EQ(path, world.temp + tail);
    }
    std::string path = "kept";
    EXPECT_FALSE(world.source.GetItemPath(6, path)) << "a group node has no file";
    // Seven items make 6 the last valid index. An index outside the list throws, whereas a group
    // inside it merely answers false.
    EXPECT_THROW(world.source.GetItemPath(7, path), std::invalid_argument);
    EXPECT_THROW(world.source.GetItemPath(-1, path), std::invalid_argument);
}

// The entry is loaded under its real name and the file is written under the encoded one: "a/b"
// becomes "a%2Fb", since a slash would otherwise read as a folder.
TEST(DragOut, ObjectsAreExportedUnderEncodedNamesReplacingOlderFiles)
{
    DragWorld world;
    // The second item has no name. It sits at index 1, so it takes row 1 of the PSet list, P1, and
    // not the first row, P0.
    world.items = {{"Logo", "PSet", "Font"}, {"a/b", "", "F"}};
    // Longer than the 18 characters of the new text, so an export that overwrote without emptying
    // the file would leave a visible tail.
    std::ofstream(world.temp + "/a%2Fb.lgo") << "an older and longer file of the same name";
    ASSERT_TRUE(world.source.PrepareFiles());
    // PrepareFiles writes the final names back into the caller's items: the encoded one, and the
    // one looked up for the empty entry.
    EXPECT_EQ(world.items.names, (std::vector<std::string>{"a%2Fb", "P1", "F"}));
    EXPECT_EQ(ReadAll(world.temp + "/a%2Fb.lgo"), "export of Logo/a/b");
    EXPECT_EQ(ReadAll(world.temp + "/P1.par"), "export of PSet/P1") << "the name at the item's index";
    EXPECT_EQ(ReadAll(world.temp + "/F.fn"), "export of Font/F");
    // The list is fetched just for the category with the unnamed item, and no template call is
    // made for these three kinds.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"GetEntries PSet"}));
    EXPECT_EQ(world.source.GetFolder(), world.temp + "/");

    // The file list the target receives, in the items' order.
    const QList<QUrl> urls = world.source.urls();
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), world.temp + "/a%2Fb.lgo");
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), world.temp + "/P1.par");
    EXPECT_EQ(urls[2].toLocalFile().toStdString(), world.temp + "/F.fn");
}

TEST(DragOut, JobsGoThroughTheTemplateExport)
{
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "confirmed" : "not confirmed");
        DragWorld world;
        world.templateReadable = readable;
        world.items = {{"Job"}, {"J:1"}};
        // Queued only for the failing round, as the confirmed one must not show a box at all.
        if (!readable)
            ModalHost::Expect(IDOK);
        EXPECT_EQ(world.source.PrepareFiles(), readable);
        const std::string file = world.temp + "/J%3A1.tpl";
        // The order matters: the template object gets its target path, the job is exported under
        // its plain name "J:1", and the database is checked last. Only the file name is encoded,
        // with the colon as %3A.
        EXPECT_EQ(world.calls, (std::vector<std::string>{"template Template " + file, "export J:1", "check true"}));
        EXPECT_EQ(world.Boxes(), readable ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Die Datenbank konnte nicht gelesen werden."});
        // Holds in both rounds: the check follows the export, so the file exists even when
        // PrepareFiles answers false.
        EXPECT_EQ(ReadAll(file), "template J:1");
    }
}

TEST(DragOut, NothingIsExportedForAGroupOrADropOntoTheSourceTree)
{
    {
        DragWorld world;
        // One group among the items is enough to make the whole preparation fail, although L1
        // alone could be exported.
        world.items = {{"Logo", ""}, {"L1", "Gruppe"}};
        ModalHost::Expect(IDOK);
        EXPECT_FALSE(world.source.PrepareFiles());
        ASSERT_EQ(world.Boxes().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves the rest open.
        EXPECT_EQ(world.Boxes()[0].rfind("Es wurde eine Gruppe ausgewählt.", 0), 0u) << world.Boxes()[0];
    }
    {
        DragWorld world;
        world.items = {{"Logo"}, {"L1"}};
        // Inside the source rectangle. Such a drop is refused silently, with neither a file nor a
        // box, unlike the group above.
        world.cursor = QPoint(100, 100);
        EXPECT_FALSE(world.source.PrepareFiles());
        EXPECT_TRUE(world.Files().empty());
        EXPECT_TRUE(world.Boxes().empty());
    }
}

TEST(DragOut, TheDropSourceDecidesAtTheRelease)
{
    DragWorld world;
    world.items = {{"Logo"}, {"L1"}};
    DropSource drop(&world.source);
    struct Case {
        bool escape;
        Qt::MouseButtons buttons;
        DropSource::DragAnswer answer;
    } cases[] = {
        {true, Qt::LeftButton, DropSource::DragAnswer::Cancel},
        {false, Qt::LeftButton | Qt::RightButton, DropSource::DragAnswer::Cancel},
        {false, Qt::LeftButton, DropSource::DragAnswer::Continue},
        {false, Qt::NoButton, DropSource::DragAnswer::Cancel},  // released, no drag started
    };
    for (const Case& c : cases)
        EXPECT_EQ(drop.QueryContinueDrag(c.escape, c.buttons), c.answer);
    EXPECT_EQ(drop.GiveFeedback(Qt::CopyAction), DropSource::kOk);

    EXPECT_EQ(world.Files(), (std::vector<std::string>{"L1.lgo"})) << "the release made the files";
}

// Here urls() prepares the files itself, without a PrepareFiles call before it. A refusal over the
// source tree is not remembered, so asking again with the cursor elsewhere succeeds.
TEST(DragOut, TheFilesAreMadeWhenTheTargetAsksForThem)
{
    DragWorld world;
    world.items = {{"Logo", "Logo"}, {"L1", "a/b"}};
    world.cursor = QPoint(100, 100);
    EXPECT_TRUE(world.source.urls().isEmpty()) << "over the source tree";
    EXPECT_TRUE(world.Files().empty());

    // Only x has left the rectangle; y is still within its height, so being outside in one
    // direction is enough.
    world.cursor = QPoint(500, 100);
    const QList<QUrl> urls = world.source.urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), world.temp + "/L1.lgo");
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), world.temp + "/a%2Fb.lgo");
    EXPECT_EQ(world.Files(), (std::vector<std::string>{"L1.lgo", "a%2Fb.lgo"}));
    EXPECT_TRUE(world.source.IsPrepared());
}
