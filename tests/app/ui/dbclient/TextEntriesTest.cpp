/*
 * Follows text entries on their way from the client into the local database and onto a simulated
 * controller, and back again. CreateTextEntry writes locally and then sends the entry through the
 * bound database control; the tests look at the local database, the control's log and the
 * controller's own database to see how far it got. GetTextEntry takes another path: it asks the
 * controller's control that the file manager hands out, whichever side the client is bound to.
 */
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include "core/persist/CTextString.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

class TextEntriesTest : public ClientFixture {
protected:
    // The client on the controller's side, its local database empty.
    void BindOnline()
    {
        OpenOnline();
        Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
        Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
        Client().SetDatabase(&local);
    }
    std::string LocalText(const char* category, const char* name)
    {
        const auto* text = dynamic_cast<const CTextString*>(local.GetEntry(category, name));
        return text ? std::string(text->GetView()) : "<none>";
    }
    // Whether a command to the controller named the text.
    bool Sent(const std::string& text)
    {
        for (const std::string& command : sim->Recorder().Texts("cmd", sim::SimRecord::Dir::In))
            if (command.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string ControllerText(const char* category, const char* name)
    {
        // The text is copied inside the callback, since the view points into an entry of the
        // controller's database.
        std::string value = "<none>";
        sim->WithController([&](sim::SimController& controller) {
            if (const auto* text = dynamic_cast<const CTextString*>(controller.Database().GetEntry(category, name)))
                value = std::string(text->GetView());
        });
        return value;
    }
};

TEST_F(TextEntriesTest, ATextEntryGoesIntoTheLocalDatabaseAndOntoTheController)
{
    BindOnline();
    EXPECT_TRUE(Client().CreateTextEntry("Defaults", "Font", "F1"));
    EXPECT_EQ(LocalText("Defaults", "Font"), "F1");
    EXPECT_EQ(onlineControl->Calls("InsertDbObjectW"), (Names{"InsertDbObjectW(<object>, Defaults, Font, 1, 0, 1)"}));
    EXPECT_EQ(ControllerText("Defaults", "Font"), "F1");
    // With no time to wait, the command must have arrived by the time CreateTextEntry returned.
    EXPECT_TRUE(WaitForText("cmd", sim::SimRecord::Dir::In, "CTextString:2:F1:", std::chrono::milliseconds(0)));

    // Replaced, in another script.
    EXPECT_TRUE(Client().CreateTextEntry("Defaults", "Font", "Ωμέγα"));
    EXPECT_EQ(LocalText("Defaults", "Font"), "Ωμέγα");
    EXPECT_EQ(ControllerText("Defaults", "Font"), "Ωμέγα");
}

TEST_F(TextEntriesTest, WithoutADatabaseObjectOnlyTheLocalEntryIsMade)
{
    BindOnline();
    ScopedFactory missing("ActiveDbObject", nullptr);
    // False does not mean that nothing changed: the local entry is made before the database object
    // is found missing, and it stays.
    EXPECT_FALSE(Client().CreateTextEntry("Defaults", "Font", "F1"));
    EXPECT_EQ(LocalText("Defaults", "Font"), "F1");
    EXPECT_TRUE(onlineControl->Calls().empty());
    EXPECT_EQ(ControllerText("Defaults", "Font"), "<none>");
    EXPECT_FALSE(Sent("Defaults"));
}

TEST_F(TextEntriesTest, WithoutALocalDatabaseOrNameNothingIsSent)
{
    BindOnline();
    EXPECT_FALSE(Client().CreateTextEntry("Defaults", "", "F1")) << "an empty name would replace the category";
    // Not even the category is made, so the name is refused before the local database is touched.
    EXPECT_EQ(local.GetCategory("Defaults"), nullptr);
    Client().SetDatabase(nullptr);
    // The same arguments succeed in the first test; the missing local database alone stops the
    // sending.
    EXPECT_FALSE(Client().CreateTextEntry("Defaults", "Font", "F1"));
    EXPECT_TRUE(onlineControl->Calls().empty());
    EXPECT_EQ(ControllerText("Defaults", "Font"), "<none>");
    EXPECT_FALSE(Sent("Defaults"));
}

TEST_F(TextEntriesTest, ANameThatIsNoUtf8NeverReachesTheServer)
{
    BindOnline();
    EXPECT_FALSE(Client().CreateTextEntry("Defaults", "F\xFF", "x"));
    EXPECT_FALSE(Client().CreateTextEntry("Defaults", "Font", "bad \xC3"));
    EXPECT_TRUE(onlineControl->Calls().empty());
}

TEST_F(TextEntriesTest, TextEntriesAreReadFromTheControllerWhicheverSideIsSelected)
{
    BindOnline();
    ASSERT_TRUE(Client().CreateTextEntry("Defaults", "Font", "F1"));
    EXPECT_EQ(Client().GetTextEntry("Defaults", "Font"), "") << "no file manager";

    OpenFile();
    BindFileSide();
    FakeFileManager fileManager;
    fileManager.controllerControl = DispatchPtr(onlineControl.Get());
    Client().SetFileManager(&fileManager);
    // Drops the insert from the log, leaving the reads below alone in it.
    onlineControl->Clear();
    EXPECT_EQ(Client().GetTextEntry("Defaults", "Font"), "F1");
    EXPECT_EQ(onlineControl->Calls("GetEntryW"), (Names{"GetEntryW(Defaults, Font, 1, <object>)"}));
    EXPECT_TRUE(fileControl->Calls().empty()) << "the selected side is not asked";
    // A missing entry, an entry without a text and a missing controller side give the same empty
    // answer, so a caller cannot tell them apart.
    EXPECT_EQ(Client().GetTextEntry("Defaults", "Head"), "");
    EXPECT_EQ(Client().GetTextEntry("Order", "J1"), "") << "an entry without a text";

    fileManager.controllerControl = nullptr;
    EXPECT_EQ(Client().GetTextEntry("Defaults", "Font"), "") << "no controller side hosted";
}

}  // namespace
}  // namespace qx::test
