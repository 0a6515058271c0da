/*
 * Runs the access rights against real files in a temporary folder: an XML file that grants or
 * denies rights by level, and a password file with a line for each level and an ON or OFF switch.
 * A typical test writes one of them, makes a rights object, calls Load, logs in and asks what that
 * level may do. Load may write as well: a missing, legacy or unreadable password file is replaced
 * by one in the current format, so some tests load a second object to see what was really stored.
 * Levels run from 0 to 3, and -1 answers a text that opens none.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/UiHooks.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/access/PasswordHash.h"
#include "core/persist/CQxConfig.h"
#include "uikit/IdDialog.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/app/ui/access/AccessTestSupport.h"
#include "tests/support/HostileXml.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/SanitizerScale.h"

using qx::test::TempConfigFolder;
using qx::test::TestAccessRights;

namespace {

namespace fs = std::filesystem;

// With this rights file level 0 asks for a password of its own; otherwise the empty text opens it.
constexpr const char* kPasswordAtStart = "<AccessRights><Level0><Password>true</Password></Level0></AccessRights>";

// Takes ints because values above 0x7f would be a narrowing error in a braced list of signed
// chars. Zero bytes are kept too, which a string made from a C literal would end at.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int v : values)
        bytes += char(v);
    return bytes;
}

// The legacy lines of the acceptance checks, each "04848", "16262", "29595", "37093",
// "31234" enciphered; the switches "ON" and "OFF".
const std::string kLegacy0 = Bytes({0x9e, 0xb4, 0x68, 0xbd, 0x30});
const std::string kLegacy1 = Bytes({0x9f, 0xb6, 0x62, 0xbf, 0x3a});
const std::string kLegacy2 = Bytes({0x9c, 0xb9, 0x65, 0xb0, 0x3d});
const std::string kLegacy3BuiltIn = Bytes({0x9d, 0xb7, 0x60, 0xb0, 0x3b});
// Unlike the built-in code in the line above, this level-3 password makes level 3 editable once
// the file is read.
const std::string kLegacy3Own = Bytes({0x9d, 0xb1, 0x62, 0xba, 0x3c});
const std::string kLegacyOn = Bytes({0xe1, 0xce});
const std::string kLegacyOff = Bytes({0xe1, 0xc6, 0x16});

// Puts a newline between lines but none after the last: three lines give two newlines, and an
// empty list gives an empty string.
std::string LegacyFile(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i)
        bytes += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return bytes;
}

// Keeps the nine read, write and execute bits and drops the set-id and sticky bits, so the result
// can be compared with a plain mask.
fs::perms Mode(const std::string& path)
{
    return fs::status(path).permissions() & fs::perms::all;
}

TEST(AccessRights, RightsFromTheRightsFile)
{
    struct Case {
        const char* name;
        std::string xml;  // empty: no file
        bool jobSelectAtOne;
        bool passwordAtStart;
        bool level3Editable;
    };
    // A right the file does not name keeps its built-in value. The value is compared whole, so
    // "true" with a blank behind it denies, and element names count with their case, so jobselect
    // leaves JobSelect as it was. Password has its effect under Level0, not under Level1.
    const Case cases[] = {
        {"no file", "", true, false, false},
        {"malformed", "<AccessRights><Level1>", true, false, false},
        {"True granted", "<AccessRights><Level1><JobSelect>True</JobSelect></Level1></AccessRights>", true, false,
         false},
        {"denied", "<AccessRights><Level1><JobSelect>false</JobSelect></Level1></AccessRights>", false, false, false},
        {"a trailing blank denies", "<AccessRights><Level1><JobSelect>true </JobSelect></Level1></AccessRights>", false,
         false, false},
        {"password at start", kPasswordAtStart, true, true, false},
        {"password under Level1 and an unknown element",
         "<AccessRights><Level1><Password>true</Password><Unknown>false</Unknown><jobselect>false</jobselect>"
         "</Level1></AccessRights>",
         true, false, false},
        {"editable level-3 password", "<AccessRights><Level3><EditPassword>true</EditPassword></Level3></AccessRights>",
         true, false, true},
        {"another root", "<Rights><Level1><JobSelect>false</JobSelect></Level1></Rights>", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfigFolder folder;
        if (!c.xml.empty())
            folder.WriteRights(c.xml);
        TestAccessRights rights;
        rights.Load();
        EXPECT_EQ(c.passwordAtStart, rights.IsPasswordAtStart());
        EXPECT_EQ(c.level3Editable, rights.IsLevel3PasswordEditable());
        // The rights asked for next are those of the level just opened, so a log-in that fails
        // must end the test here.
        ASSERT_EQ(1, rights.Login("6262"));
        EXPECT_EQ(c.jobSelectAtOne, rights.CanSelectJob());
        ASSERT_EQ(0, rights.Login(c.passwordAtStart ? "4848" : ""));
        // No case grants or denies a right at level 0, so its built-in ones must show each time:
        // no template editing, but changing variables.
        EXPECT_FALSE(rights.CanEditTemplate());
        EXPECT_TRUE(rights.CanChangeVariables());
    }
}

// A rights file that is there but gives no rights is named (the main window shows it), and
// nothing of it holds: a grant before the damage neither.
TEST(AccessRights, ARightsFileThatCannotBeReadIsNamedAndGivesTheBuiltInRights)
{
    struct Case {
        const char* name;
        std::string xml;  // empty: no file; "/": a folder in its place
        const char* problem;  // empty: read
    };
    // 2 << 20 is 2,097,152 blanks inside the right root element, so the size alone is the reason
    // to refuse this file.
    const std::string huge = "<AccessRights>" + std::string(2 << 20, ' ') + "</AccessRights>";
    const Case cases[] = {
        {"no file", "", ""},
        {"read", "<AccessRights><Level0><TplEdit>true</TplEdit></Level0></AccessRights>", ""},
        {"cut off", "<AccessRights><Level0><TplEdit>true</TplEdit></Level0><Level1><VarCh", "not well-formed XML (line 1)"},
        {"another root", "<Rights><Level0><TplEdit>true</TplEdit></Level0></Rights>",
         "its root element is not AccessRights"},
        {"a folder", "/", "not a regular file"},
        {"too large", huge, "the file is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfigFolder folder;
        if (c.xml == "/")
            fs::create_directories(folder.Root() + "/AccessRights.xml");
        else if (!c.xml.empty())
            folder.WriteRights(c.xml);
        TestAccessRights rights;
        // Load also reports the problem on stderr; the capture lets the test check that text and
        // keeps it out of the test's output.
        testing::internal::CaptureStderr();
        rights.Load();
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string problem = c.problem;
        if (problem.empty()) {
            EXPECT_EQ(rights.GetRightsFileProblem(), "");
            continue;
        }
        // Only a part of the message is looked for, so the words around it may change without
        // breaking the test.
        EXPECT_NE(rights.GetRightsFileProblem().find(problem), std::string::npos) << rights.GetRightsFileProblem();
        EXPECT_NE(said.find(problem), std::string::npos) << said;
        // The damaged files grant template editing at level 0, which the built-in rights deny, so
        // a false answer below shows that nothing of the file was kept.
        ASSERT_EQ(0, rights.Login(""));
        EXPECT_FALSE(rights.CanEditTemplate()) << "only the built-in rights";
        ASSERT_EQ(1, rights.Login("6262"));
        EXPECT_TRUE(rights.CanChangeVariables());
        // Loaded again with the file mended, the problem is gone.
        fs::remove_all(folder.Root() + "/AccessRights.xml");
        // Mending here means removing, since a missing file is no problem. The same object is
        // loaded again, so Load has to clear the earlier problem and not just set new ones.
        rights.Load();
        EXPECT_EQ(rights.GetRightsFileProblem(), "");
    }
}

// The password file of a first run by start.sh, which gives no password (and the one it
// wrote before, with empty lines for the levels): levels 1 and 2 get their first start's
// passwords and the file is written in full, so the empty log-in text opens level 0 only.
TEST(AccessRights, AFirstRunFileWithoutPasswordsGetsTheFirstStartsPasswords)
{
    struct Case {
        const char* bytes;
        bool on;
    };
    // Both switch values are tried with no level lines at all and with bare ones, where a digit
    // with nothing behind it means that the level has no hash. The switch must survive the filling
    // in.
    for (const Case& c : {Case{"QXSEC 2\nOFF\n", false}, Case{"QXSEC 2\n0\n1\n2\nOFF\n", false},
                          Case{"QXSEC 2\nON\n", true}, Case{"QXSEC 2\n0\n1\n2\nON\n", true}}) {
        SCOPED_TRACE(c.bytes);
        TempConfigFolder folder;
        qx::test::WriteAll(folder.PasswordFile(), c.bytes);
        TestAccessRights rights;
        testing::internal::CaptureStderr();
        rights.Load();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.on, rights.IsAccessControl());
        EXPECT_EQ(0, rights.GetLevelForPassword(""));
        EXPECT_EQ(1, rights.GetLevelForPassword("6262"));
        EXPECT_EQ(2, rights.GetLevelForPassword("9595"));
        const std::string file = qx::test::ReadAll(folder.PasswordFile());
        // Level 0 stays a bare digit because it needs no password here, while levels 1 and 2 have
        // their hash straight after the digit.
        EXPECT_TRUE(file.starts_with("QXSEC 2\n0\n1$argon2id$")) << file;
        EXPECT_NE(file.find("\n2$argon2id$"), std::string::npos) << file;
        EXPECT_TRUE(file.ends_with(c.on ? "ON\n" : "OFF\n")) << file;
        // Read again: the passwords as written, nothing filled in anew.
        TestAccessRights again;
        again.Load();
        EXPECT_EQ(file, qx::test::ReadAll(folder.PasswordFile()));
        EXPECT_EQ(1, again.GetLevelForPassword("6262"));
    }
}

TEST(AccessRights, WithoutRightsFileOnlyTemplateEditingIsDeniedAtLevelZero)
{
    TempConfigFolder folder;
    TestAccessRights rights;
    rights.Load();
    using R = CAccessRights;
    // Member pointers let one loop ask for all the rights. CanEditTemplate must stay first: the
    // loop below takes index 0 for the one right that level 0 lacks. A new right belongs in this
    // list and in the count after it.
    const std::vector<bool (R::*)() const> getters = {
        &R::CanEditTemplate,    &R::CanAdjustMove,       &R::CanAdjustRotate,      &R::CanSelectJob,
        &R::CanEditJumpSpeed,   &R::CanEditMarkSpeed,    &R::CanEditJumpDelay,     &R::CanEditMarkDelay,
        &R::CanEditStrokeDelay, &R::CanEditLaserOnDelay, &R::CanEditLaserOffDelay, &R::CanEditLineWidth,
        &R::CanEditOverlap,     &R::CanEditMinVector,    &R::CanEditMaxVector,     &R::CanEditPower,
        &R::CanEditFrequency,   &R::CanEditQSWidth,      &R::CanEditFPSCorrection, &R::CanEditGreyScale,
        &R::CanEditComment,     &R::CanChangeVariables,
    };
    ASSERT_EQ(22u, getters.size());
    for (const char* password : {"", "6262", "9595", "7093"}) {
        const int level = rights.Login(password);
        SCOPED_TRACE(level);
        // At level 0 the expected answer is false for i = 0 and true for i = 1 to 21; at levels 1
        // to 3 it is true for all 22.
        for (std::size_t i = 0; i < getters.size(); ++i)
            EXPECT_EQ(level > 0 || i > 0, (rights.*getters[i])()) << i;
        EXPECT_TRUE(rights.CanEditAnyParameter());
    }
}

TEST(AccessRights, EveryRightIsReadByItsElementName)
{
    std::string xml = "<AccessRights><Level2>";
    // The flags are taken in steps of three, one step for each right, and the value at the start
    // of a step gives the element name. Building the XML from GetRightName ties the test to the
    // names the class itself knows.
    for (int base = 0; base < CAccessRights::kRightFlagCount; base += 3)
        xml += std::string("<") + CAccessRights::GetRightName(CAccessRights::Right(base)) + ">false</" +
               CAccessRights::GetRightName(CAccessRights::Right(base)) + ">";
    xml += "</Level2></AccessRights>";
    TempConfigFolder folder;
    folder.WriteRights(xml);
    TestAccessRights rights;
    rights.Load();
    ASSERT_EQ(2, rights.Login("9595"));
    // HasRight is given the same starting value whatever the level and answers for the level
    // logged in. The denials stand under Level2, so each must come back false here.
    for (int base = 0; base < CAccessRights::kRightFlagCount; base += 3)
        EXPECT_FALSE(rights.HasRight(CAccessRights::Right(base))) << base;
    EXPECT_FALSE(rights.CanEditAnyParameter());
    // The neighbouring levels are asked as well, to show that a denial for level 2 does not spill
    // over to 1 or 3.
    ASSERT_EQ(1, rights.Login("6262"));
    EXPECT_TRUE(rights.CanEditPower());
    ASSERT_EQ(3, rights.Login("7093"));
    EXPECT_TRUE(rights.CanEditPower());
    EXPECT_TRUE(rights.CanEditAnyParameter());
}

TEST(AccessRights, ControlsEnabledByLevel)
{
    TempConfigFolder folder;
    folder.WriteRights(
        "<AccessRights><Level0><JobSelect>false</JobSelect></Level0>"
        "<Level1><JobSelect>false</JobSelect></Level1></AccessRights>");
    TestAccessRights rights;
    rights.Load();
    ASSERT_TRUE(rights.IsAccessControl());
    qx::ui::IdDialog dialog;
    const std::vector<int> ids = {2057, 7103, 9129, 9130, 9131, 9221, 13104};
    for (const int id : ids)
        dialog.Place(new QPushButton, id, 0, 0, 10, 10);
    // Logs in, then has each control enabled or disabled and checks that the answer matches the
    // widget's real state. The result keeps the order of ids, so whole lists can be compared. The
    // log-in stays in force after the call.
    const auto enabledAt = [&](const char* password) {
        rights.Login(password);
        std::vector<int> enabled;
        for (const int id : ids) {
            const bool state = rights.EnableDlgItem(&dialog, id);
            EXPECT_EQ(state, dialog.GetDlgItem(id)->isEnabled()) << id;
            if (state)
                enabled.push_back(id);
        }
        return enabled;
    };
    // With this rights file 2057 is open from level 0, 7103 and 9129 from level 1, and the other
    // four from level 2.
    EXPECT_EQ((std::vector<int>{2057, 7103, 9129}), enabledAt("6262"));
    EXPECT_EQ((std::vector<int>{2057}), enabledAt(""));
    EXPECT_EQ(ids, enabledAt("9595"));
    EXPECT_EQ(2, rights.GetControlLevel(9221));
    EXPECT_EQ(1, rights.GetControlLevel(9129));

    rights.Login("");
    // Without access control the level stays 0, yet each listed control is enabled.
    rights.SetAccessControl(false);
    EXPECT_EQ(0, rights.GetLevel());
    EXPECT_EQ(ids, enabledAt(""));

    rights.SetAccessControl(true);
    // Switching access control on from off raises the level to 2, so level 0 has to be logged in
    // again before the denials below can show.
    ASSERT_EQ(0, rights.Login(""));
    // This id is not in the dialog either, yet the answer is true: the table of ids is asked
    // before the control is looked for. An id the table restricts gives false when its control is
    // missing, but a null dialog gives true even for such an id.
    EXPECT_TRUE(rights.EnableDlgItem(&dialog, 4711)) << "an id outside the table";
    EXPECT_FALSE(rights.EnableDlgItem(&dialog, 13105)) << "a missing control";
    EXPECT_FALSE(rights.EnableDlgItem(&dialog, 13104));
    EXPECT_FALSE(dialog.GetDlgItem(13104)->isEnabled());
    EXPECT_TRUE(rights.EnableDlgItem(nullptr, 13104)) << "no dialog";
}

TEST(AccessRights, AnyParameterRightButTheComment)
{
    std::string denied;
    // Gathers a denial for each parameter right but the comment. The end is inclusive, and the
    // comment's own turn is skipped by the test inside, so its right keeps the built-in grant.
    for (int base = CAccessRights::kPSetJumpSpeed; base <= CAccessRights::kPSetComment; base += 3) {
        const std::string name = CAccessRights::GetRightName(CAccessRights::Right(base));
        if (base != CAccessRights::kPSetComment)
            denied += "<" + name + ">false</" + name + ">";
    }
    TempConfigFolder folder;
    folder.WriteRights("<AccessRights><Level1>" + denied + "</Level1></AccessRights>");
    {
        TestAccessRights rights;
        rights.Load();
        ASSERT_EQ(1, rights.Login("6262"));
        // The comment can still be edited, but that right alone does not count as being able to
        // edit a parameter.
        EXPECT_TRUE(rights.CanEditComment());
        EXPECT_FALSE(rights.CanEditAnyParameter());
        ASSERT_EQ(3, rights.Login("7093"));
        EXPECT_TRUE(rights.CanEditAnyParameter());
    }
    // The first object's Load left a password file behind; without it the second half begins as a
    // first start again.
    std::filesystem::remove(folder.PasswordFile());
    // The grant for PSetPower comes after the denials in the same level, and the later element
    // holds. One granted parameter is enough for the answer to turn true.
    folder.WriteRights("<AccessRights><Level1>" + denied + "<PSetPower>true</PSetPower></Level1></AccessRights>");
    TestAccessRights rights;
    rights.Load();
    ASSERT_EQ(1, rights.Login("6262"));
    EXPECT_TRUE(rights.CanEditAnyParameter());
}

TEST(AccessRights, LogInWithTheDefaultPasswords)
{
    struct Case {
        const char* text;
        int withoutPasswordAtStart;
        int withPasswordAtStart;
    };
    // The two columns differ only for the empty text and for level 0's own default password: each
    // opens level 0 in one setting and nothing in the other. The last row is the service code,
    // which opens no level at all.
    const Case cases[] = {
        {"9595", 2, 2}, {"6262", 1, 1}, {"7093", 3, 3}, {"", 0, -1}, {"x", -1, -1}, {"4848", -1, 0}, {"6417", -1, -1},
    };
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart);
        // Each pass needs a fresh folder, since Load writes a password file that depends on the
        // rights file.
        TempConfigFolder folder(atStart ? kPasswordAtStart : nullptr);
        TestAccessRights rights;
        rights.Load();
        for (const Case& c : cases)
            EXPECT_EQ(atStart ? c.withPasswordAtStart : c.withoutPasswordAtStart, rights.GetLevelForPassword(c.text))
                << c.text;
        if (atStart) {
            // An empty password for level 0 takes the demand away again: the empty text opens the
            // level and the earlier default opens nothing.
            EXPECT_TRUE(rights.SetPassword(0, ""));
            EXPECT_EQ(0, rights.GetLevelForPassword(""));
            EXPECT_EQ(-1, rights.GetLevelForPassword("4848"));
        }
    }
    TempConfigFolder folder;
    TestAccessRights rights;
    rights.Load();
    // Load leaves level 2 open without any log-in. A log-in that fails answers -1 and leaves the
    // level as it was, so the return value and GetLevel can differ.
    EXPECT_EQ(2, rights.GetLevel());
    EXPECT_EQ(-1, rights.Login("x"));
    EXPECT_EQ(2, rights.GetLevel());
    EXPECT_EQ(1, rights.Login("6262"));
    EXPECT_EQ(1, rights.GetLevel());
    EXPECT_TRUE(rights.IsServiceCode("6417"));
    // The service code is a check of its own: neither the empty text nor the level-3 code passes
    // it.
    EXPECT_FALSE(rights.IsServiceCode(""));
    EXPECT_FALSE(rights.IsServiceCode("6418"));
    EXPECT_FALSE(rights.IsServiceCode("7093"));
}

TEST(AccessRights, TheCodesAreSettings)
{
    // The codes are handed over as hashes, not as clear text, and made at the least cost to keep
    // the test quick.
    const std::string level3 = *qx::appui::HashPassword("A1b2", qx::appui::LeastHashCost());
    const std::string service = *qx::appui::HashPassword("S3rv", qx::appui::LeastHashCost());
    TempConfigFolder folder;
    CAccessRights rights(CAccessRights::CodeHashes{level3, service});
    // The plain class is used here, so the test lowers the hash cost itself. That comes before
    // Load, which hashes the default passwords on a first start.
    rights.SetHashCost(qx::appui::LeastHashCost());
    rights.Load();
    EXPECT_EQ(3, rights.GetLevelForPassword("A1b2"));
    // A configured code replaces the built-in one and does not stand beside it.
    EXPECT_EQ(-1, rights.GetLevelForPassword("7093"));
    EXPECT_TRUE(rights.IsServiceCode("S3rv"));
    EXPECT_FALSE(rights.IsServiceCode("6417"));
    // Made over a configuration, they take its codes: the defaults, or the file's.
    const CQxConfig defaults;
    // This object loads the password file the first one wrote and still follows its own codes, so
    // that file does not carry the level-3 code along.
    CAccessRights configured(defaults);
    configured.SetHashCost(qx::appui::LeastHashCost());
    configured.Load();
    EXPECT_EQ(3, configured.GetLevelForPassword("7093"));
    EXPECT_TRUE(configured.IsServiceCode("6417"));
    const std::filesystem::path file = std::filesystem::path(folder.Root()) / "qxconfig.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the configuration reads it.
    std::ofstream(file) << "<QXConf><Access><Level3Code>" << level3 << "</Level3Code><ServiceCode>" << service
                        << "</ServiceCode></Access></QXConf>\n";
    const CQxConfig fromFile(file);
    CAccessRights fileCodes(fromFile);
    fileCodes.SetHashCost(qx::appui::LeastHashCost());
    fileCodes.Load();
    EXPECT_EQ(3, fileCodes.GetLevelForPassword("A1b2"));
    EXPECT_EQ(-1, fileCodes.GetLevelForPassword("7093"));
    EXPECT_TRUE(fileCodes.IsServiceCode("S3rv"));
}

TEST(AccessRights, FirstStartWritesAPrivateFileOfHashes)
{
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart);
        TempConfigFolder folder(atStart ? kPasswordAtStart : nullptr);
        TestAccessRights rights;
        rights.Load();
        EXPECT_TRUE(rights.IsAccessControl());
        EXPECT_EQ(2, rights.GetLevel());
        ASSERT_TRUE(fs::exists(folder.PasswordFile()));
        // Exactly mode 0600: any bit for the group or others fails the comparison.
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, Mode(folder.PasswordFile()));
        const std::string file = qx::test::ReadAll(folder.PasswordFile());
        for (const char* clear : {"4848", "6262", "9595", "7093", "6417"})
            EXPECT_EQ(std::string::npos, file.find(clear)) << clear;
        EXPECT_TRUE(file.starts_with("QXSEC 2\n")) << file;
        EXPECT_TRUE(file.ends_with("ON\n")) << file;
        // Level 0 has a hash in the file only when a password is wanted at the start; otherwise
        // its line is the bare digit.
        EXPECT_EQ(atStart, file.find("\n0$argon2id$") != std::string::npos) << file;

        // A second object has nothing in memory from the first, so its answers come from the file
        // alone.
        TestAccessRights again;
        again.Load();
        EXPECT_TRUE(again.IsAccessControl());
        EXPECT_EQ(atStart ? 0 : -1, again.GetLevelForPassword("4848"));
        EXPECT_EQ(atStart ? -1 : 0, again.GetLevelForPassword(""));
        EXPECT_EQ(1, again.GetLevelForPassword("6262"));
        EXPECT_EQ(2, again.GetLevelForPassword("9595"));
    }
}

TEST(AccessRights, SettingPasswords)
{
    TempConfigFolder folder;
    TestAccessRights rights;
    rights.Load();
    EXPECT_TRUE(rights.SetPassword(1, "abc1"));
    {
        TestAccessRights reloaded;
        reloaded.Load();
        EXPECT_EQ(1, reloaded.GetLevelForPassword("abc1"));
        EXPECT_EQ(-1, reloaded.GetLevelForPassword("6262"));
    }
    const std::string before = qx::test::ReadAll(folder.PasswordFile());
    const int writes = rights.writes;
    // Level 3 is not editable here, so the new text is dropped, yet the call answers true because
    // the write succeeded. The same bytes before and after show that the other levels' hashes were
    // carried over and not made anew.
    EXPECT_TRUE(rights.SetPassword(3, "zz9")) << "not editable: unchanged, the file written";
    EXPECT_EQ(writes + 1, rights.writes);
    EXPECT_EQ(3, rights.GetLevelForPassword("7093"));
    EXPECT_EQ(-1, rights.GetLevelForPassword("zz9"));
    EXPECT_EQ(before, qx::test::ReadAll(folder.PasswordFile()));
    // Levels outside 0 to 3 are refused before anything is written, which is why the counter below
    // does not move.
    EXPECT_FALSE(rights.SetPassword(4, "x"));
    EXPECT_FALSE(rights.SetPassword(-1, "x"));
    EXPECT_EQ(writes + 1, rights.writes);

    // The answer tells whether the password was stored, not whether it holds: after a failed write
    // it is false, but this object already accepts the new text.
    rights.failWrites = true;
    EXPECT_FALSE(rights.SetPassword(2, "neu2"));
    EXPECT_EQ(2, rights.GetLevelForPassword("neu2")) << "held in memory";
    rights.failWrites = false;

    rights.SetAccessControl(false);
    EXPECT_TRUE(qx::test::ReadAll(folder.PasswordFile()).ends_with("OFF\n"));
    // Level 1 is opened while protection is off, so the rise to 2 below can only come from
    // switching it on.
    ASSERT_EQ(1, rights.Login("abc1"));
    rights.SetAccessControl(true);
    EXPECT_EQ(2, rights.GetLevel()) << "switched on from off";
    EXPECT_TRUE(qx::test::ReadAll(folder.PasswordFile()).ends_with("ON\n"));
}

TEST(AccessRights, AnEditableLevelThreePassword)
{
    TempConfigFolder folder;
    folder.WriteRights("<AccessRights><Level3><EditPassword>true</EditPassword></Level3></AccessRights>");
    TestAccessRights rights;
    rights.Load();
    // An editable level 3 gets a line of its own, but a bare one: the code from the settings goes
    // on applying until SetPassword stores another in its place.
    EXPECT_TRUE(qx::test::ReadAll(folder.PasswordFile()).find("\n3\n") != std::string::npos)
        << "the built-in code stays in the settings";
    EXPECT_TRUE(rights.SetPassword(3, "Chef3"));
    EXPECT_EQ(3, rights.GetLevelForPassword("Chef3"));
    EXPECT_EQ(-1, rights.GetLevelForPassword("7093"));
    // Its own level-3 password makes it editable even without the rights file's word.
    std::filesystem::remove(folder.Root() + "/AccessRights.xml");
    TestAccessRights reloaded;
    reloaded.Load();
    EXPECT_TRUE(reloaded.IsLevel3PasswordEditable());
    // The rights file is gone by now, so both the password and the right to change it come from
    // the password file.
    EXPECT_EQ(3, reloaded.GetLevelForPassword("Chef3"));
    EXPECT_EQ(-1, reloaded.GetLevelForPassword("7093"));
}

TEST(AccessRights, Rc4OfTheLegacyFile)
{
    std::string line = "04848";
    // Rc4Crypt works in place and returns the number of bytes it handled, 5 for the level digit
    // and the four characters of the password.
    EXPECT_EQ(5, CAccessRights::Rc4Crypt(reinterpret_cast<unsigned char*>(line.data()), 5));
    EXPECT_EQ(kLegacy0, line);
    // Each call starts the key stream afresh, so a second pass over the enciphered bytes gives the
    // text back. This is why one function serves for both directions.
    CAccessRights::Rc4Crypt(reinterpret_cast<unsigned char*>(line.data()), 5);
    EXPECT_EQ("04848", line);
}

TEST(AccessRights, ALegacyFileIsReadOnceAndRewritten)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool on;
        bool editable;
        const char* level3;  // opens 3
    };
    // A level-3 line is optional in the legacy file. When it holds the built-in code it counts as
    // none; only another password makes level 3 editable and shuts the built-in code out.
    const Case cases[] = {
        {"plain", {kLegacy0, kLegacy1, kLegacy2, kLegacyOn}, true, false, "7093"},
        {"the built-in level-3 code", {kLegacy0, kLegacy1, kLegacy2, kLegacy3BuiltIn, kLegacyOn}, true, false, "7093"},
        {"an own level-3 password", {kLegacy0, kLegacy1, kLegacy2, kLegacy3Own, kLegacyOn}, true, true, "1234"},
        {"protection off", {kLegacy0, kLegacy1, kLegacy2, kLegacyOff}, false, false, "7093"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfigFolder folder;
        // Level 0 must ask for a password here, or the one in the legacy file's first line could
        // not be checked.
        folder.WriteRights(kPasswordAtStart);
        const std::string legacy = LegacyFile(c.lines);
        qx::test::WriteAll(folder.PasswordFile(), legacy);
        // Round 0 converts the legacy file and round 1 reads what was written. Both must give the
        // same answers, so nothing may get lost in the rewriting.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            TestAccessRights rights;
            rights.Load();
            EXPECT_EQ(0, rights.GetLevelForPassword("4848"));
            EXPECT_EQ(1, rights.GetLevelForPassword("6262"));
            EXPECT_EQ(2, rights.GetLevelForPassword("9595"));
            EXPECT_EQ(3, rights.GetLevelForPassword(c.level3));
            if (c.editable) {
                EXPECT_EQ(-1, rights.GetLevelForPassword("7093"));
            }
            EXPECT_EQ(c.on, rights.IsAccessControl());
            EXPECT_EQ(c.editable, rights.IsLevel3PasswordEditable());
            const std::string file = qx::test::ReadAll(folder.PasswordFile());
            EXPECT_TRUE(file.starts_with("QXSEC 2\n"));
            // Neither the enciphered lines nor the passwords in the clear may be left in the new
            // file.
            for (const std::string& part : {kLegacy0, kLegacy1, kLegacy2, std::string("4848"), std::string("6262"),
                                            std::string("9595"), std::string("1234")})
                EXPECT_EQ(std::string::npos, file.find(part));
        }
    }
}

TEST(AccessRights, AnUnreadablePasswordFileGivesTheDefaults)
{
    // One hash serves for all the damaged files. Its password must open no level below, which
    // shows that not even the sound lines of a refused file are used.
    const std::string hash = *qx::appui::HashPassword("abc", qx::appui::LeastHashCost());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Most rows break one rule of the format: a level line or the switch is missing, a password is
    // not hashed, a line or the version is unknown. The last two rows follow neither the current
    // format nor the legacy one.
    const Case cases[] = {
        {"empty", ""},
        {"cut after the marker", "QXSEC 2\n0\n1" + hash + "\n"},
        {"no switch", "QXSEC 2\n0\n1" + hash + "\n2" + hash + "\n"},
        {"a password in the clear", "QXSEC 2\n0\n1abc\n2" + hash + "\nON\n"},
        {"an unknown line", "QXSEC 2\n0\n1" + hash + "\n2" + hash + "\n7x\nOFF\n"},
        {"another version", "QXSEC 3\n0\n1" + hash + "\n2" + hash + "\nOFF\n"},
        {"legacy cut short", LegacyFile({kLegacy0, kLegacy1})},
        {"legacy without switch", LegacyFile({kLegacy0, kLegacy1, kLegacy2})},
        {"garbage", Bytes({0x00, 0x1a, 0xff, 0x0a, 0x0a, 0x0a, 0x0a, 0x41})},
        {"text", "hello\nworld\nthree\nfour\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfigFolder folder;
        qx::test::WriteAll(folder.PasswordFile(), c.bytes);
        TestAccessRights rights;
        testing::internal::CaptureStderr();
        rights.Load();
        testing::internal::GetCapturedStderr();
        // Two of the files end in OFF, yet protection must be on: the switch of a refused file
        // counts for nothing either.
        EXPECT_TRUE(rights.IsAccessControl());
        EXPECT_EQ(0, rights.GetLevelForPassword(""));
        EXPECT_EQ(-1, rights.GetLevelForPassword("abc"));
        EXPECT_EQ(1, rights.GetLevelForPassword("6262"));
        EXPECT_EQ(2, rights.GetLevelForPassword("9595"));
        // The refused file has been replaced by now, so the next start finds one it can read.
        EXPECT_TRUE(qx::test::ReadAll(folder.PasswordFile()).starts_with("QXSEC 2\n"));
    }
    // A file written with Windows line ends is read all the same.
    TempConfigFolder folder;
    qx::test::WriteAll(folder.PasswordFile(), "QXSEC 2\r\n0\r\n1" + hash + "\r\n2" + hash + "\r\nOFF\r\n");
    TestAccessRights rights;
    rights.Load();
    EXPECT_FALSE(rights.IsAccessControl());
    // Levels 1 and 2 share this hash, and the answer is 2: when a password fits more than one
    // level, the higher one wins.
    EXPECT_EQ(2, rights.GetLevelForPassword("abc"));
}

TEST(AccessRights, AnOpenPasswordFileBecomesPrivate)
{
    TempConfigFolder folder;
    {
        TestAccessRights rights;
        rights.Load();
    }
    // Opens the existing file to mode 0644, as a copy or a careless umask might leave it.
    fs::permissions(folder.PasswordFile(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    TestAccessRights rights;
    rights.Load();
    // Writing the password must bring the mode back from 0644 to 0600; keeping the old file's mode
    // would fail the check below.
    EXPECT_TRUE(rights.SetPassword(1, "neu1"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, Mode(folder.PasswordFile()));
}

}  // namespace

namespace {

TEST(AccessRights, TheApplicationsRightsComeThroughTheHook)
{
    TempConfigFolder folder;
    qx::UiHooks hooks;
    TestAccessRights own;
    // The hook hands out an address and own is never loaded, so only the identity of the object is
    // compared here.
    hooks.accessRights = [&] { return &own; };
    EXPECT_EQ(&own, &qx::appui::GetAccessRights(hooks));
    // Unset: one made and loaded on first use, the same ever after.
    hooks.accessRights = nullptr;
    CAccessRights& made = qx::appui::GetAccessRights(hooks);
    EXPECT_NE(&own, &made);
    // Asked with other, empty hooks, the same object comes back, so it is not kept inside the
    // hooks.
    EXPECT_EQ(&made, &qx::appui::GetAccessRights(qx::UiHooks()));
    EXPECT_EQ(2, made.GetLevel());
    EXPECT_TRUE(made.IsAccessControl());
    // The shared object is loaded once, on its first use. This test must therefore be the first in
    // its process to ask with the hook unset, or the password file would not appear in this
    // folder.
    EXPECT_TRUE(fs::exists(folder.PasswordFile()));
}

}  // namespace

// A rights file whose entity references stand for a gigabyte of text is refused like a
// malformed one (the built-in rights hold), within a second and a few megabytes; so is a
// named pipe in its place.
TEST(AccessRights, HostileRightsFileGivesTheBuiltInRights)
{
    for (const qx::test::EntityBomb bomb : qx::test::AllEntityBombs()) {
        SCOPED_TRACE(qx::test::Name(bomb));
        TempConfigFolder folder;
        // The references stand in front of the word false, so a parser that accepted the file,
        // whether it expanded or dropped them, would deny JobSelect. The right still granted at
        // level 1 below shows that the file was refused as a whole.
        folder.WriteRights(qx::test::Document(bomb, "AccessRights",
                                              "<AccessRights><Level1><JobSelect>" + qx::test::References(bomb) +
                                                  "false</JobSelect></Level1></AccessRights>"));
        TestAccessRights rights;
        const qx::test::StepCost cost = qx::test::MeasureStep([&] { rights.Load(); });
        // The time limit grows with the sanitizer scale, as instrumented code runs slower. The
        // memory limit of 100 MiB is fixed and lies about ten times below what the expanded text
        // would take.
        EXPECT_LT(cost.seconds, 1.0 * qx::test::kSanitizerScale);
        EXPECT_LT(cost.peakGrowth, 100 * qx::test::kMiB);
        ASSERT_EQ(1, rights.Login("6262"));
        EXPECT_TRUE(rights.CanSelectJob());
    }
    TempConfigFolder folder;
    fs::create_directories(folder.Root());
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. Load must not wait on it, or the test would hang instead of failing.
    ASSERT_EQ(::mkfifo((folder.Root() + "/AccessRights.xml").c_str(), 0600), 0);
    TestAccessRights rights;
    rights.Load();  // returns: a pipe is no rights file
    ASSERT_EQ(1, rights.Login("6262"));
    EXPECT_TRUE(rights.CanSelectJob());
}
