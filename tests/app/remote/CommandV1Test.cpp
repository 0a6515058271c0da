// Parsing of messages and the argument rules of the handlers.
#include <sys/stat.h>

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/remote/CommandV1.h"
#include "tests/support/TestSupport.h"

namespace {

// Each row goes through Parse twice, once as pointer and length and once as a moved vector, and
// both ways must give the same code, name, arguments and raw tail.
TEST(CommandParse, Table)
{
    struct Row {
        std::string message;
        int result;
        const char* name;
        const char* arguments;
    };
    // The text before the first colon is skipped unchecked: "x" passes, and "9" need not match the
    // length. The name runs to the next colon and the rest is the arguments with their closing
    // colon, so "9:Version:3:x:" gives "Version" and "3:x:". A rest of just ":" counts as no
    // arguments. Without the closing colon the result is 11, and name and arguments stay empty.
    const Row rows[] = {
        {"000000012:StartLaser:", 0, "StartLaser", ""},
        {"000000013:StartLaser::", 0, "StartLaser", ""},
        {"3:::", 0, "", ""},
        {"x:Version:3:", 0, "Version", "3:"},
        {"9:Version:3:x:", 0, "Version", "3:x:"},
        {"9:Version:3", 11, "", ""},
        {"9:", 11, "", ""},
        {"9::", 11, "", ""},
        {"", 11, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        CommandV1 command;
        EXPECT_EQ(command.Parse(row.message.data(), row.message.size()), row.result);
        EXPECT_EQ(command.GetCommand(), row.name);
        EXPECT_EQ(command.GetArguments(), row.arguments);
        // A received message handed over: the same answers, read from the command's own
        // bytes after the sender's buffer is gone; Clear forgets them.
        CommandV1 taken;
        {
            // Parse takes this form by move, so the row's text is copied into a vector of its own
            // first.
            std::vector<char> received(row.message.begin(), row.message.end());
            EXPECT_EQ(taken.Parse(std::move(received)), row.result);
        }
        EXPECT_EQ(taken.GetCommand(), row.name);
        EXPECT_EQ(taken.GetArguments(), row.arguments);
        EXPECT_EQ(taken.RawTail(), command.RawTail());
        taken.Clear();
        EXPECT_EQ(taken.GetCommand(), "");
        EXPECT_EQ(taken.GetArguments(), "");
    }
}

TEST(CommandParse, TableHasEveryCommandOnce)
{
    const auto& names = CommandV1::CommandNames();
    EXPECT_EQ(names.size(), 103u);
    // A set drops duplicates, so the same size here as above proves that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 103u);
    EXPECT_STREQ(names.front(), "ImportAi");
    EXPECT_STREQ(names.back(), "SetTemplateList");
    // Names match by exact case. A known name is accepted even with a null handler.
    EXPECT_FALSE(CommandV1::RegisterHandler("startlaser", nullptr));
    EXPECT_TRUE(CommandV1::RegisterHandler("StartLaser", nullptr));
}

// Fields read by the cursor, from the argument text of "9:Cmd:<arguments>".
std::vector<std::string> Fields(const std::string& arguments, int count, std::string* tail = nullptr)
{
    CommandV1 command;
    const std::string message = "9:Cmd:" + arguments;
    EXPECT_EQ(command.Parse(message.data(), message.size()), 0);
    std::vector<std::string> fields;
    std::string field;
    // The count is tested before NextField: the other way round, one field too many would be
    // consumed and be missing from the tail.
    for (int i = 0; i < count && command.NextField(field); ++i)
        fields.push_back(field);
    if (tail)
        *tail = command.RawTail();
    return fields;
}

TEST(CommandArguments, CursorAndRawTail)
{
    using V = std::vector<std::string>;
    // Empty fields are skipped, so five are asked for but the cursor ends after two.
    EXPECT_EQ(Fields("x::y:", 5), (V{"x", "y"}));
    EXPECT_EQ(Fields("::x:", 5), (V{"x"}));
    std::string tail;
    EXPECT_EQ(Fields("n:C:\\a:b:", 1, &tail), (V{"n"}));
    // The tail keeps its inner colons and loses only the last one, so a path with a drive letter
    // survives as a final argument.
    EXPECT_EQ(tail, "C:\\a:b");
    EXPECT_EQ(Fields("", 3, &tail), V{});
    EXPECT_EQ(tail, "");
}

TEST(CommandArguments, Conversions)
{
    // Leading blanks are skipped, reading stops at the first character that is no digit, text
    // without a number gives 0, and values out of range are clamped to the limits of int.
    const std::pair<const char*, int> ints[] = {{" -12x", -12}, {"abc", 0}, {"99999999999", 2147483647},
                                                {"-99999999999", -2147483647 - 1}, {"+7", 7}, {"", 0}};
    for (const auto& [text, value] : ints) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CommandV1::ToInt(text), value);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(CommandV1::ToReal("3.01")), 3.01f);
    EXPECT_DOUBLE_EQ(CommandV1::ToReal(" 2.5x"), 2.5);
    EXPECT_DOUBLE_EQ(CommandV1::ToReal("abc"), 0.0);
    bool flag = false;
    EXPECT_TRUE(CommandV1::ToFlag("1", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(CommandV1::ToFlag("true", flag));
    // Starts at the other side, so that kOffline below can only come from ToSide.
    CommandV1::Side side = CommandV1::kOnline;
    EXPECT_TRUE(CommandV1::ToSide("offline", false, side));
    EXPECT_EQ(side, CommandV1::kOffline);
    // "actual" is accepted only when the second argument is true; the case of the word counts
    // either way.
    EXPECT_FALSE(CommandV1::ToSide("actual", false, side));
    EXPECT_TRUE(CommandV1::ToSide("actual", true, side));
    EXPECT_FALSE(CommandV1::ToSide("Online", true, side));
}

TEST(CommandArguments, ObjectNames)
{
    EXPECT_TRUE(CommandV1::CheckObjectName(std::string(29, 'a'), true));
    // The limit of 29 bytes holds in both forms, whereas the characters below are refused only
    // when the second argument is true.
    EXPECT_FALSE(CommandV1::CheckObjectName(std::string(30, 'a'), false));
    EXPECT_FALSE(CommandV1::CheckObjectName("", false));
    for (char c : std::string("|\"<>/\\:?*")) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(CommandV1::CheckObjectName(std::string("a") + c + "b", true));
        EXPECT_TRUE(CommandV1::CheckObjectName(std::string("a") + c + "b", false));
    }
    // Names are UTF-8: a Latin-1 byte or a cut sequence fails both forms, a whole one passes.
    for (const char* name : {"K\xe4se", "L\xff", "AB\xe2\x82", "\xc3(", "\xc0\xaf"}) {
        SCOPED_TRACE(name);
        // Among these are a lead byte followed by "(" and the overlong two-byte form of "/", which
        // a check of the plain characters alone would miss.
        EXPECT_FALSE(CommandV1::CheckObjectName(name, false));
        EXPECT_FALSE(CommandV1::CheckObjectName(name, true));
    }
    EXPECT_TRUE(CommandV1::CheckObjectName("K\xc3\xa4se \xe2\x82\xac", true));
}

TEST(CommandArguments, FileExists)
{
    qx::test::TempDir dir;
    const std::string readable = dir.file("r.txt");
    std::ofstream(readable) << "x";
    EXPECT_TRUE(CommandV1::FileExists(readable.c_str()));
    EXPECT_FALSE(CommandV1::FileExists(dir.file("missing").c_str()));
    EXPECT_FALSE(CommandV1::FileExists(dir.path().c_str()));
    const std::string locked = dir.file("locked.txt");
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // permissions are removed.
    std::ofstream(locked) << "x";
    ::chmod(locked.c_str(), 0);
    if (::geteuid() != 0) {  // root reads any file
        EXPECT_FALSE(CommandV1::FileExists(locked.c_str()));
    }
    EXPECT_FALSE(CommandV1::FileExists(nullptr));
}

}  // namespace
