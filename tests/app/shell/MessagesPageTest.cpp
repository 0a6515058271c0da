// The message page: rows from the controller's message log, confirming, clearing, saving,
// and its look.
#include <gtest/gtest.h>

#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/COperationMessagesDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "platform/sys/Faults.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using qx::DispatchPtr;
using qx::Variant;
using qx::ui::IDCANCEL;
using qx::ui::IDOK;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

namespace {

// The page with a scripted laser control (its log filled by the test) and list, a main
// window with scripted connection controls, and message boxes answered by a script.
class MessagesWorld {
public:
    // Both factories have to be set before Open, because the page gets its list and its laser
    // control through them. The lambdas keep a pointer to this world. A box that the test has not
    // announced with ModalHost::Expect ends in the callback and fails the test.
    MessagesWorld()
    {
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        SetZentrivoFactory("ActiveList", [this] {
            list = qx::MakeRef<FakeList>();
            return DispatchPtr(list);
        });
        SetZentrivoFactory("ActiveLaserControl", [this] {
            auto laser = qx::MakeRef<ScriptedObject>();
            // The rows are handed over before logReadable is returned, so with false the caller
            // gets a filled list together with a failed call. An argument that holds no list is
            // left alone, but the call is still noted.
            laser->On(6, [this](std::span<Variant> args) {
                calls.push_back("GetMessageLog");
                auto* target = args[0].RefTarget<DispatchPtr>();
                if (auto* filled = target ? dynamic_cast<FakeList*>(target->Get()) : nullptr)
                    filled->rows = controllerLog;
                return std::optional<Variant>(Variant::FromBool(logReadable));
            });
            // Empties the controller's log as well, so that a read after clearing finds no rows.
            laser->On(7, [this](std::span<Variant>) {
                calls.push_back("ClearMessageLog");
                controllerLog.clear();
                return std::optional<Variant>(Variant::FromBool(true));
            });
            return DispatchPtr(laser);
        });
    }
    ~MessagesWorld()
    {
        // The windows go first, while the script and the fakes they may still use are there. The
        // two Register calls then put the real controls back over factories whose lambdas would
        // otherwise point to a world that is gone.
        page.reset();
        main.reset();
        ModalHost::EndScript();
        RegisterDbObjectControls();
        RegisterLaserControl();
    }
    void OpenMain(const std::string& reply)
    {
        // The fakes and their reply have to be ready before shell.Open(), so that the connection
        // controls of the new main window are fakes from the start. In tests that skip OpenMain,
        // connections stays null.
        connections = std::make_unique<ScopedFakeConnections>();
        connections->reply = reply;
        main = shell.Open();
    }
    COperationMessagesDialog& Open(QSize size = {760, 480})
    {
        // The size is set before show, so the page is first laid out at that size, and
        // ProcessEvents delivers the show and layout events before the test looks. The returned
        // reference ends with the page, at page.reset() or the next Open.
        page = std::make_unique<COperationMessagesDialog>(shell.services);
        if (!size.isEmpty())  // empty: the page's own size
            page->resize(size);
        page->show();
        ProcessEvents();
        return *page;
    }
    std::vector<std::pair<std::string, int>> Rows() const
    {
        std::vector<std::pair<std::string, int>> rows;
        for (int i = 0; i < page->GetRowCount(); ++i)
            rows.emplace_back(page->GetRowText(i), page->GetRowImage(i));
        return rows;
    }
    std::vector<std::string> Boxes() const
    {
        // The modal log also holds file choosers, so it is filtered by kind. It keeps growing
        // during the test: the newest box is the last entry.
        std::vector<std::string> texts;
        for (const qx::ui::ModalRequest& request : ModalHost::Log())
            if (request.kind == ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    }
    std::vector<bool> Buttons() const
    {
        // The order is confirm, clear, save, so {true, false, true} means that only clearing is
        // disabled.
        return {page->GetConfirmButton()->isEnabled(), page->GetClearButton()->isEnabled(),
                page->GetSaveButton()->isEnabled()};
    }
    std::string SentCommands() const
    {
        // Joins the commands of all fake connections, each ended by a semicolon; the prefix test
        // drops the other calls they noted. A second confirm would lengthen the string, so
        // comparing with a single "SendAndWaitForAnswerW(Confirm:);" also proves that it was sent
        // once.
        std::string sent;
        if (connections)
            for (const auto& made : connections->made)
                for (const std::string& call : made->calls)
                    if (call.rfind("SendAndWaitForAnswerW", 0) == 0)
                        sent += call + ";";
        return sent;
    }

    // Declared first and so destroyed last: the page and the main window are made from its
    // services.
    ShellWorld shell{1};
    std::unique_ptr<ScopedFakeConnections> connections;
    std::unique_ptr<CQuorvantixUIDlg> main;
    std::unique_ptr<COperationMessagesDialog> page;
    qx::RefPtr<FakeList> list;
    // What the controller holds, while the rows in list are the copy given out by a read. Changing
    // it tells the page nothing; a test does that with OnConnectionChange or OnMessageEvent.
    std::vector<Row> controllerLog;
    bool logReadable = true;
    std::vector<std::string> calls;
};

// Type and Error vary separately in these rows: the images follow Type, the check before clearing
// follows Error. The colon of this message is at index 20, the lowest that counts as late.
const Row kConfirmed{{"Msg", "ABCDEFGHIJKLMNOPQRST:xyz"}, {"Confirmed", "true"}, {"Type", "E"}, {"Error", "true"}};
const Row kWarning{{"Msg", "ab:cd"}, {"Confirmed", "false"}, {"Type", "W"}, {"Error", "false"}};
const Row kNote{{"Msg", "Xm"}, {"Confirmed", "false"}, {"Type", "M"}, {"Error", "true"}};
const Row kUnreadableType{{"Msg", "Xq"}, {"Confirmed", "false"}, {"Error", "true"}};

}  // namespace

TEST(MessagesPage, DisplayTextMovesTheTailAfterALateColonToTheFront)
{
    // One pattern gives all the results: with p the place of a colon at 20 or later, otherwise 0,
    // the text is what follows p, a space, and what precedes p. For "ab:cd" p is 0, which drops
    // the "a" and leaves "b:cd " with a trailing space. The last umlaut row has its colon at
    // character 19 but at UTF-8 byte 22, so counting bytes would wrongly move its tail.
    const std::pair<std::string, std::string> cases[] = {
        {"ABCDEFGHIJKLMNOPQRST:xyz", "xyz ABCDEFGHIJKLMNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRS:xyz", "BCDEFGHIJKLMNOPQRS:xyz "},   // colon at 19
        {"ab:cd", "b:cd "},
        {"ÄÖÜABCDEFGHIJKLMNOPQ:z", "z ÄÖÜABCDEFGHIJKLMNOPQ"},      // characters, not bytes
        {"ÄÖÜABCDEFGHIJKLMNOP:z", "ÖÜABCDEFGHIJKLMNOP:z "},
        {"ABCDEFGHIJKLMNOPQRST:a:b", "a:b ABCDEFGHIJKLMNOPQRST"},
        {"", " "},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(COperationMessagesDialog::DisplayText(message), shown) << message;
}

TEST(MessagesPage, RowsTakeTheirImageFromConfirmationAndType)
{
    MessagesWorld world;
    auto& page = world.Open();
    EXPECT_EQ(world.Buttons(), (std::vector<bool>{false, false, false})) << "disabled until a text was read";
    world.controllerLog = {kConfirmed, kWarning, kNote};
    // The log was changed behind the page's back; this marks it as unread, so that RefreshMessages
    // asks for it again.
    page.OnConnectionChange();
    ASSERT_TRUE(page.RefreshMessages());
    // Confirmation comes before type: the first row is of type E and still gets image 0. The
    // unconfirmed rows go by type, W to 1 and M to 3.
    EXPECT_EQ(world.Rows(), (std::vector<std::pair<std::string, int>>{
                                {"xyz ABCDEFGHIJKLMNOPQRST", 0}, {"b:cd ", 1}, {"m ", 3}}));
    EXPECT_EQ(world.Buttons(), (std::vector<bool>{true, false, true})) << "an unconfirmed row disables clearing";
    EXPECT_FALSE(page.IsRefreshNeeded());
    EXPECT_TRUE(world.Boxes().empty());

    // An unreadable type: image 2, the read is incomplete and comes again next time.
    world.controllerLog = {kConfirmed, kUnreadableType};
    page.OnConnectionChange();
    // The answer has to be queued before the call that opens the box.
    ModalHost::Expect(IDOK);
    page.RefreshMessages();
    EXPECT_EQ(world.Rows(), (std::vector<std::pair<std::string, int>>{{"xyz ABCDEFGHIJKLMNOPQRST", 0}, {"q ", 2}}));
    EXPECT_EQ(world.Boxes(), (std::vector<std::string>{"Die Nachrichten konnten nicht vollständig gelesen werden."}));
    EXPECT_TRUE(page.IsRefreshNeeded());
}

TEST(MessagesPage, ClearIsEnabledOnlyWhenEveryRowIsConfirmedAndAnEmptyLogKeepsTheButtons)
{
    MessagesWorld world;
    // Two confirmed rows switch all three buttons on first. On a fresh page they are off, and the
    // empty log below could not show that it leaves them unchanged.
    world.controllerLog = {kConfirmed, kConfirmed};
    auto& page = world.Open();
    page.RefreshMessages();
    EXPECT_EQ(world.Buttons(), (std::vector<bool>{true, true, true}));

    world.controllerLog = {};
    page.OnConnectionChange();
    page.RefreshMessages();
    EXPECT_EQ(page.GetRowCount(), 0);
    EXPECT_EQ(world.Buttons(), (std::vector<bool>{true, true, true})) << "as they were";
}

TEST(MessagesPage, ConfirmAllAsksTheController)
{
    // The reply decides: "1" sets Confirmed on the rows and gives both image 0, "0" leaves images
    // 1 and 3 and brings a box. Without a main window no command goes out and the same box
    // appears, so the reply in that row is not used.
    struct Case {
        const char* name;
        bool mainWindow;
        const char* reply;
        std::vector<int> images;
        std::string confirmedOnList;
        std::vector<std::string> boxes;
        std::string sent;
    } cases[] = {
        {"confirmed", true, "1", {0, 0}, "true", {}, "SendAndWaitForAnswerW(Confirm:);"},
        {"refused", true, "0", {1, 3}, "false", {"Die Nachrichten konnten nicht bestätigt weden."},
         "SendAndWaitForAnswerW(Confirm:);"},
        {"no controller connection", false, "1", {1, 3}, "false", {"Die Nachrichten konnten nicht bestätigt weden."}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagesWorld world;
        if (c.mainWindow)
            world.OpenMain(c.reply);
        world.controllerLog = {kWarning, kNote};
        auto& page = world.Open();
        page.RefreshMessages();
        // It has to be off here, or the later check could not show that OnConfirmAll switched it
        // on.
        ASSERT_FALSE(page.GetClearButton()->isEnabled());
        if (!c.boxes.empty())
            ModalHost::Expect(IDOK);
        page.OnConfirmAll();
        EXPECT_EQ(world.SentCommands(), c.sent);
        EXPECT_EQ(world.Boxes(), c.boxes);
        if (c.mainWindow) {
            EXPECT_TRUE(page.GetClearButton()->isEnabled()) << "enabled also after a refusal";
        }
        std::vector<int> images;
        for (int i = 0; i < page.GetRowCount(); ++i)
            images.push_back(page.GetRowImage(i));
        EXPECT_EQ(images, c.images);
        // Looks at the stored flags behind the icons: a refusal must leave these alone too.
        for (const Row& row : world.list->rows)
            EXPECT_EQ(row.at("Confirmed"), c.confirmedOnList);
    }
}

// OnClearLog is called directly, since the button is disabled while a row is unconfirmed, and this
// reaches the handler's own check. An unconfirmed row blocks there only if its Error is true, as
// in kNote; kWarning has Error false and lets the clearing through.
TEST(MessagesPage, ClearingNeedsEveryErrorConfirmed)
{
    {
        MessagesWorld world;
        world.controllerLog = {kConfirmed, kNote};
        auto& page = world.Open();
        page.RefreshMessages();
        ModalHost::Expect(IDOK);
        page.OnClearLog();
        EXPECT_EQ(world.Boxes(), (std::vector<std::string>{"Bitte bestätigen Sie vorher alle Nachrichten."}));
        // The refusal has to come before the controller is asked, or its log would be gone in
        // spite of the box.
        EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "ClearMessageLog"), 0);
        EXPECT_EQ(page.GetRowCount(), 2);
    }
    {
        MessagesWorld world;
        world.controllerLog = {kConfirmed, kWarning};
        auto& page = world.Open();
        page.RefreshMessages();
        page.OnClearLog();
        EXPECT_TRUE(world.Boxes().empty()) << "an unconfirmed warning does not block";
        EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "ClearMessageLog"), 1);
        EXPECT_EQ(page.GetRowCount(), 0);
        EXPECT_TRUE(world.list->rows.empty());
        // Clearing switches the buttons off, whereas reading an empty log leaves them as they
        // were.
        EXPECT_EQ(world.Buttons(), (std::vector<bool>{false, false, false}));
    }
}

// The groups come in the order in which their first row stands in the log, so the second case
// begins with the confirmed ones. A blank line separates them, lines end in CR LF, and the texts
// are those of DisplayText, trailing space included.
TEST(MessagesPage, SavedFileGroupsNewAndConfirmedRows)
{
    TempDir dir;
    struct Case {
        std::vector<Row> log;
        std::string file;
    } cases[] = {
        {{kWarning, kNote, kConfirmed},
         "new messages\r\nb:cd \r\nm \r\n\r\nconfirmed messages\r\nxyz ABCDEFGHIJKLMNOPQRST\r\n"},
        {{kConfirmed, kWarning},
         "confirmed messages\r\nxyz ABCDEFGHIJKLMNOPQRST\r\n\r\nnew messages\r\nb:cd \r\n"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        MessagesWorld world;
        world.controllerLog = c.log;
        auto& page = world.Open();
        const std::string path = dir.file("saved.txt");
        {
            // The inner scope closes the stream, so the old text is on disk before SaveMessages
            // opens the file. In the case of the empty log, any byte left over would come from
            // this text.
            std::ofstream old(path);
            old << "an older, longer file that is replaced entirely";
        }
        page.SaveMessages(path);
        EXPECT_EQ(ReadAll(path), c.file);
    }
}

// The database client saves the message list through the page while the page is open,
// and forgets the page when it goes.
TEST(MessagesPage, TheOpenPageSavesTheDatabaseClientsMessageListUntilItGoes)
{
    TempDir dir;
    MessagesWorld world;
    CDatabaseClient& client = world.shell.services.database;
    EXPECT_EQ(client.GetMessagesDialog(), nullptr) << "no page yet";
    world.controllerLog = {kWarning, kConfirmed};
    auto& page = world.Open();
    EXPECT_EQ(client.GetMessagesDialog(), &page);
    const std::string path = dir.file("through-the-client.txt");
    client.SaveMessageList(path);
    EXPECT_EQ(ReadAll(path), "new messages\r\nb:cd \r\n\r\nconfirmed messages\r\nxyz ABCDEFGHIJKLMNOPQRST\r\n");

    // The reference page is dangling from here on, so only the client is used below.
    world.page.reset();
    EXPECT_EQ(client.GetMessagesDialog(), nullptr) << "the client keeps no page that went";
    std::vector<std::string> faults;
    // The watcher refers to the local faults, so the previous one is put back right after the
    // single call under test.
    const auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) { faults.push_back(line); });
    client.SaveMessageList(dir.file("after.txt"));
    qx::platform::SetFaultWatcher(previous);
    EXPECT_FALSE(std::filesystem::exists(dir.file("after.txt")));
    EXPECT_EQ(faults, std::vector<std::string>{"unfilled seam qx::IMessagesPanel (CDatabaseClient::SetMessagesDialog)"});
}

TEST(MessagesPage, SaveAsksForTheFileAndReportsAnUnwritablePath)
{
    TempDir dir;
    MessagesWorld world;
    world.controllerLog = {kWarning};
    auto& page = world.Open();

    ModalHost::Expect(IDCANCEL);
    page.OnSaveToFile();
    ASSERT_FALSE(ModalHost::Log().empty());
    // A copy, because the log grows with the next boxes and a reference into it might not stay
    // valid.
    const qx::ui::ModalRequest chooser = ModalHost::Log().back();
    EXPECT_EQ(chooser.kind, ModalKind::FileChooser);
    EXPECT_NE(chooser.text.find("name \"messages\""), std::string::npos) << chooser.text;
    EXPECT_NE(chooser.text.find("default extension \"*.txt\""), std::string::npos) << chooser.text;
    EXPECT_NE(chooser.text.find("filters \"Text Files (*.txt)|*.txt|\""), std::string::npos) << chooser.text;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "cancel writes nothing";

    const std::string path = dir.file("chosen.txt");
    // The answer carries the chosen path besides IDOK, and the page writes to exactly that path.
    ModalHost::Expect(ModalAnswer{IDOK, path, {}});
    page.OnSaveToFile();
    EXPECT_EQ(ReadAll(path), "new messages\r\nb:cd \r\n");

    // The folders do not exist and are not created, so the file cannot be opened. SaveMessages is
    // called without the chooser, hence the one answer queued is for the message box.
    const std::string unwritable = dir.file("no/such/folder/m.txt");
    ModalHost::Expect(IDOK);
    page.SaveMessages(unwritable);
    EXPECT_EQ(world.Boxes().back(), "Die Datei " + unwritable + " konnte nicht geschrieben werden.");
}

TEST(MessagesPage, TheControllersMessageEventRefreshesAVisiblePage)
{
    MessagesWorld world;
    auto& page = world.Open();
    world.controllerLog = {kWarning};
    // Reads the log by itself while the page is visible; the test calls no RefreshMessages.
    page.OnMessageEvent();
    EXPECT_EQ(page.GetRowCount(), 1);
    page.hide();
    world.controllerLog = {kWarning, kNote};
    page.OnMessageEvent();
    EXPECT_EQ(page.GetRowCount(), 1) << "hidden: only marked for the next refresh";
    EXPECT_TRUE(page.IsRefreshNeeded());
}

// The controller lost (the operator panel says so): the page takes the focus back when the
// program's "Keine Verbindung" closes, and a read of the gone controller's log would only
// fail. It reads nothing, says nothing and keeps its rows; back again, it reads the log.
TEST(MessagesPage, WithoutAControllerARefreshAsksNothingAndReportsNoFailedRead)
{
    MessagesWorld world;
    auto& page = world.Open();
    world.controllerLog = {kWarning};
    page.OnConnectionChange();
    page.RefreshMessages();
    ASSERT_EQ(page.GetRowCount(), 1);

    world.logReadable = false;  // what a lost controller gives
    page.OnConnectionChange(false);
    // Taken after the loss is reported, so that the comparison covers the refresh and the focus
    // change that follow.
    const std::size_t asked = world.calls.size();
    page.RefreshMessages();
    page.setFocus();
    ProcessEvents();
    EXPECT_EQ(world.calls.size(), asked) << "the gone controller is not asked";
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_EQ(page.GetRowCount(), 1) << "the rows read before stay";
    EXPECT_TRUE(page.IsRefreshNeeded());

    world.logReadable = true;
    world.controllerLog = {kWarning, kNote};
    // The refresh left pending since the loss can now be served, and it brings the second row.
    page.OnConnectionChange(true);
    page.RefreshMessages();
    EXPECT_EQ(page.GetRowCount(), 2);
    EXPECT_FALSE(page.IsRefreshNeeded());
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(MessagesPage, Screenshot)
{
    MessagesWorld world;
    world.controllerLog = {kConfirmed, kWarning, kNote};
    auto& page = world.Open();
    page.RefreshMessages();
    ProcessEvents(50);
    const QImage image = SaveGrab(page, "messages_page");
    EXPECT_EQ(PixelAt(image, page.width() / 2, page.height() - 3), (Rgb{255, 100, 100})) << "banner";
    EXPECT_EQ(PixelAt(image, 5, 5), (Rgb{212, 208, 200})) << "page";
    const QImage icons[] = {page.GetMessageList()->item(0)->icon().pixmap(17, 16).toImage(),
                            page.GetMessageList()->item(1)->icon().pixmap(17, 16).toImage(),
                            page.GetMessageList()->item(2)->icon().pixmap(17, 16).toImage()};
    // Inequality is not transitive, so all three pairs are compared.
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_NE(icons[1], icons[2]);
    EXPECT_NE(icons[0], icons[2]);
    EXPECT_EQ(page.GetConfirmButton()->GetCaption(), u"Bestätigen");
    EXPECT_EQ(page.GetClearButton()->GetCaption(), u"Löschen");
    EXPECT_EQ(page.GetSaveButton()->GetCaption(), u"Speichern");
}

// At the page's own size and at the sizes its host gives it (before it is first shown or
// afterwards), every control lies inside the page, none covers another and no caption is
// clipped.
TEST(MessagesPage, ControlsNeitherOverlapNorLeaveThePageAtItsOwnSizeAndLarger)
{
    struct Case {
        const char* name;
        QSize before;  // empty: the page's own size
        QSize after;   // empty: not resized once shown
    } cases[] = {
        {"own size", {}, {}},
        {"host size before showing", {760, 480}, {}},
        {"wide and low", {1200, 300}, {}},
        {"narrow and high", {441, 700}, {}},
        {"own size, then enlarged", {}, {900, 600}},
        {"host size, then back to the own size", {760, 480}, {441, 283}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagesWorld world;
        world.controllerLog = {kConfirmed, kWarning, kNote};
        auto& page = world.Open(c.before);
        // Only without a host size does the page still have the size it gave itself.
        if (c.before.isEmpty()) {
            EXPECT_EQ(page.size(), QSize(441, 283)) << "the page's own size";
        }
        if (!c.after.isEmpty()) {
            page.resize(c.after);
            ProcessEvents();
        }
        page.RefreshMessages();
        ProcessEvents();
        const QWidget* controls[] = {page.GetConfirmButton(), page.GetClearButton(), page.GetSaveButton(),
                                     page.GetMessageList(), FindControl(&page, 9102)};
        for (const QWidget* control : controls) {
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(page.rect().contains(control->geometry())) << control->objectName().toStdString();
        }
        // Starting j after i checks each of the ten pairs once and keeps a control from being
        // compared with itself.
        for (std::size_t i = 0; i < std::size(controls); ++i)
            for (std::size_t j = i + 1; j < std::size(controls); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " and " << controls[j]->objectName().toStdString();
        EXPECT_EQ(ClippedTexts(page), "");
    }
}

TEST(MessagesPage, ScreenshotAtItsOwnSize)
{
    MessagesWorld world;
    world.controllerLog = {kConfirmed, kWarning, kNote};
    auto& page = world.Open(QSize());
    ASSERT_EQ(page.size(), QSize(441, 283));
    page.RefreshMessages();
    ProcessEvents(50);
    const QImage image = SaveGrab(page, "messages_page_own_size");
    const QRect buttons = page.GetConfirmButton()->geometry();
    const QRect list = page.GetMessageList()->geometry();
    // If the list reached into the button column, the pixel below would belong to a control and
    // not to the page.
    EXPECT_GT(list.left(), buttons.right());
    // Between the button column and the list the page shows through.
    EXPECT_EQ(PixelAt(image, (buttons.right() + list.left()) / 2, list.center().y()), (Rgb{212, 208, 200}));
}
