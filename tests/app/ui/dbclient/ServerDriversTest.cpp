/*
 * Runs the database, object, list, connection and variable drivers against live controls and
 * compares both their answers and the calls that arrive. A driver built with its kProgId has an
 * object of its own; one built without has nothing to call until AttachDispatch hands it an
 * interface. The fixture opens a side first, the driver is attached to that side's control, and
 * the control's log then tells what came over. An empty log after a failed call means that the
 * driver itself refused.
 */
#include "app/ui/dbclient/ServerDrivers.h"

#include <gtest/gtest.h>

#include "server/dbobject/CActiveDbObject.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;
using namespace qx::dbclient;

class ServerDriversTest : public ClientFixture {};

TEST_F(ServerDriversTest, EveryDatabaseCallReachesTheControlInItsKinds)
{
    OpenFile();
    DatabaseControlDriver control;
    control.AttachDispatch(DispatchPtr(fileControl.Get()));
    DbObjectDriver object(DbObjectDriver::kProgId);
    ASSERT_TRUE(object.CreateDbObject("CTemplate"));
    ASSERT_TRUE(object.SetPropertyFromPtr("TemplateString", "LINE(0,0:2,0)"));
    std::string text;
    ASSERT_TRUE(object.GetPropertyW("TemplateString", text));
    EXPECT_EQ(text, "LINE(0,0:2,0)");
    EXPECT_TRUE(control.InsertDbObjectW(object, "Template", "T9"));

    // A second object takes the answer, so the text read back must have come through the control.
    DbObjectDriver read(DbObjectDriver::kProgId);
    ASSERT_TRUE(control.GetEntryW("Template", "T9", read));
    ASSERT_TRUE(read.GetPropertyW("TemplateString", text));
    EXPECT_EQ(text, "LINE(0,0:2,0)");
    // A failed read empties the text too; it still held the template's line from the read above.
    EXPECT_FALSE(read.GetPropertyW("NoSuchProperty", text));
    EXPECT_EQ(text, "");

    ListDriver dependents(ListDriver::kProgId);
    EXPECT_TRUE(control.GetObjectsDependOnW("Template", "J1", dependents));
    std::string name;
    ASSERT_TRUE(dependents.StepFirst());
    ASSERT_TRUE(dependents.GetPropertyW("name", name));
    EXPECT_EQ(name, "J1");
    EXPECT_GE(dependents.GetCount(), 1);
    EXPECT_NE(dependents.FetchDispatch(), nullptr);

    EXPECT_TRUE(control.RenameW("Template", "T9", "T10"));
    EXPECT_TRUE(control.EraseEntryW("Template", "T10"));
    // This lookup fails beyond the driver: its call still stands last in the log below.
    EXPECT_FALSE(control.GetEntryW("Template", "T10", read));
    // The log shows arguments the calls above never gave: the driver adds 1, 0, 1 to an insert and
    // 1 to a lookup. Property reads and writes are absent, as they go to the object and not to the
    // control.
    EXPECT_EQ(fileControl->Calls(),
              (Names{"InsertDbObjectW(<object>, Template, T9, 1, 0, 1)", "GetEntryW(Template, T9, 1, <object>)",
                     "GetObjectsDependOnW(Template, J1, <object>)", "RenameW(Template, T9, T10)",
                     "EraseEntryW(Template, T10)", "GetEntryW(Template, T10, 1, <object>)"}));
}

// A property's bytes come over as they are: a template's text byte for byte (a byte that is
// no UTF-8 too, which a UTF-16 answer cannot carry), other properties as their text, none
// for an unknown one; a buffer too small for the value is left alone and told the count.
TEST_F(ServerDriversTest, PropertyBytesComeOverAsTheyAre)
{
    DbObjectDriver object(DbObjectDriver::kProgId);
    ASSERT_TRUE(object.CreateDbObject("CTemplate"));
    // The literal is split before the "e" because a hex escape takes every hex digit that follows
    // and would read 9Fe as one number. The text has 20 bytes, ö and ß taking two each.
    const std::string stored = "Text(\"Gr\xC3\xB6\xC3\x9F" "e\") // \xFF";
    struct Row {
        const char* property;
        std::string text;  // set first when given
        bool found;
        std::string bytes;
    };
    // The rows share one object, so their order counts: the first reads the template's text before
    // the second sets it.
    const Row rows[] = {
        {"TemplateString", "", true, ""},
        {"TemplateString", stored, true, stored},
        {"Classname", "", true, "CTemplate"},
        {"NoSuchProperty", "", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property + (" " + row.text));
        if (!row.text.empty()) {
            ASSERT_TRUE(object.SetPropertyFromPtr(row.property, row.text));
        }
        std::string value = "old";
        EXPECT_EQ(object.GetPropertyToPtr(row.property, value), row.found);
        EXPECT_TRUE(value == row.bytes) << value;
    }

    char small[4] = {'a', 'b', 'c', 'd'};
    const std::u16string name = u"TemplateString";
    // Goes past the driver's own GetPropertyToPtr to hand over a buffer of 4 bytes. The answer is
    // 20, the whole length of the stored text.
    EXPECT_EQ(object.CallLong(IActiveDbObject::GetPropertyToPtr,
                              {Variant(name), Variant(ByteBuffer{small, sizeof small}), Variant(int32_t{4})}, -2),
              static_cast<int32_t>(stored.size()));
    EXPECT_EQ(std::string(small, 4), "abcd");
}

// The bytes fail in different ways: FF and FE occur nowhere in UTF-8, C3 lacks the byte that must
// follow it, and 80 continues a character that never began.
TEST_F(ServerDriversTest, NamesThatAreNoUtf8AreRefusedBeforeTheCall)
{
    OpenFile();
    DatabaseControlDriver control;
    control.AttachDispatch(DispatchPtr(fileControl.Get()));
    DbObjectDriver object(DbObjectDriver::kProgId);
    ListDriver list(ListDriver::kProgId);
    EXPECT_FALSE(control.EraseEntryW("Order", "J\xFF"));
    EXPECT_FALSE(control.RenameW("Order", "J1", "J\xC3"));
    EXPECT_FALSE(control.GetEntryW("Order", "\x80", object));
    EXPECT_FALSE(control.GetObjectsDependOnW("Order", "\xFE", list));
    EXPECT_FALSE(control.InsertDbObjectW(object, "Order", "\xFF"));
    EXPECT_FALSE(object.SetPropertyW("Text", "\xFF"));
    EXPECT_TRUE(fileControl->Calls().empty());
    EXPECT_NE(local.GetEntry("Order", "J1"), nullptr);
}

TEST_F(ServerDriversTest, AnEmptyNameNeverStandsForTheCategory)
{
    OpenFile();
    DatabaseControlDriver control;
    control.AttachDispatch(DispatchPtr(fileControl.Get()));
    DbObjectDriver object(DbObjectDriver::kProgId);
    // A real template, so that the refused insert below is down to the empty name.
    ASSERT_TRUE(object.CreateDbObject("CTemplate"));
    EXPECT_FALSE(control.EraseEntryW("Order", ""));
    EXPECT_FALSE(control.RenameW("Order", "", "J9"));
    EXPECT_FALSE(control.RenameW("Order", "J1", ""));
    EXPECT_FALSE(control.GetEntryW("Order", "", object));
    EXPECT_FALSE(control.InsertDbObjectW(object, "Order", ""));
    EXPECT_TRUE(fileControl->Calls().empty());
    EXPECT_EQ(ServerProperty(*fileControl, "Job", "J1", "Template"), "J1") << "the jobs all there";
}

// No driver here has an interface. The calls answer false, 0 or null, and GetPropertyW still
// empties the caller's text.
TEST_F(ServerDriversTest, WithoutAnObjectEveryCallFails)
{
    DatabaseControlDriver control;
    DbObjectDriver object;
    ListDriver list;
    ConnectionControlDriver connection;
    VariableControlDriver variables;
    std::string text = "old";
    EXPECT_FALSE(control.GetEntries("Job", list));
    EXPECT_FALSE(object.CreateDbObject("CTextString"));
    EXPECT_FALSE(object.GetPropertyW("Text", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(list.StepFirst());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FetchDispatch(), nullptr);
    EXPECT_FALSE(connection.SendAndWaitForAnswerW("GetState:", text));
    EXPECT_EQ(connection.FetchDispatch(), nullptr);
    EXPECT_FALSE(variables.SetValueW("J1", "v", "1"));
}

TEST_F(ServerDriversTest, TheConnectionControlAnswersAndHandsOutItself)
{
    OpenOnline();
    ConnectionControlDriver connection;
    connection.AttachDispatch(DispatchPtr(onlineConnection.Get()));
    std::string answer;
    EXPECT_TRUE(connection.SendAndWaitForAnswerW("GetState:", answer));
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(connection.FetchDispatch(), onlineConnection->Inner());
    EXPECT_EQ(onlineConnection->Calls(), (Names{"SendAndWaitForAnswerW(GetState:, , &)", "GetDispatch()"}));
}

}  // namespace
}  // namespace qx::test
