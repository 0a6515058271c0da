/*
 * Drives the dialog that edits a connection list through its real widgets and checks the text file
 * it leaves behind. The fixture registers the automation classes, creates a connection control and
 * points its ConfigFile property at a temporary file. Each test opens the dialog modally, and
 * ModalHost runs a callback while the window is shown. Within a callback the answer to a nested
 * box has to be queued before the click that raises it. A list file holds a count line and then
 * one colon-separated line for each entry, so the checks compare whole file contents.
 */
#include "app/config/pages/CConfigConnectionsDlg.h"

#include "app/config/pages/CIpAddressCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "server/connection/ConnectionFile.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qx::test::FindControl;
using qx::test::ReadAll;
using qx::test::WriteAll;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using Dlg = CConfigConnectionsDlg;

std::string Text(unsigned id)
{
    return CStringWToUtf8(qx::appui::LoadTextW(id));
}

class ConfigConnectionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        // The catalogue supplies the texts that the tests look up by id, so nothing can run
        // without it.
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        // Both registrations come before CreateDispatch, which looks the control up by its program
        // name.
        RegisterConnectionControl();
        RegisterDbObjectControls();
        ASSERT_TRUE(control.CreateDispatch("Zentrivo.ActiveConnectionControl.1"));
        path = dir.file("Connections.txt");
        // A count of zero with no entry lines is a valid, empty list.
        WriteAll(path, "0\n");
        ASSERT_TRUE(SetControlFile(path));
        // The remembered folder belongs to the dialog class, not to one dialog, so a folder left
        // by an earlier test would still be there.
        Dlg::ResetRememberedFolder();
        ModalHost::Reset();
    }
    void TearDown() override
    {
        // The writer is set for the whole program. An empty one brings normal writing back after a
        // test that installed a failing writer.
        qx::connection::SetConnectionFileWriter({});
        control.ReleaseDispatch();
    }

    bool SetControlFile(const std::string& file)
    {
        // The control gets a reference to this local string, so the string has to live until the
        // call returns.
        std::u16string value = Utf8ToCStringW(file);
        return control.CallBool(IActiveConnectionControl::SetPropertyW,
                                {qx::Variant(std::u16string(u"ConfigFile")), qx::Variant::Ref(&value)});
    }
    // The control writes its answer through the reference into value. The call's own result is not
    // looked at, so a call that writes nothing shows up as an empty path.
    std::string ControlFile()
    {
        std::u16string value;
        control.CallBool(IActiveConnectionControl::GetPropertyW,
                         {qx::Variant(std::u16string(u"ConfigFile")), qx::Variant::Ref(&value)});
        return CStringWToUtf8(value);
    }

    // Opens the dialog, runs drive while it is shown and ends with result (if still open).
    int Run(Dlg& dialog, int result, const std::function<void(QWidget&)>& drive)
    {
        // The answer is queued first, because DoModal does not return until the dialog has ended.
        ModalHost::Expect(ModalAnswer{result, {}, drive});
        return dialog.DoModal();
    }

    static void Click(QWidget& shown, int id) { FindControl<QAbstractButton>(&shown, id)->click(); }
    static QComboBox* Names(QWidget& shown) { return FindControl<QComboBox>(&shown, Dlg::IDC_NAMES); }
    static QLineEdit* Name(QWidget& shown) { return FindControl<QLineEdit>(&shown, Dlg::IDC_NAME); }
    static CIpAddressCtrl* Address(QWidget& shown) { return FindControl<CIpAddressCtrl>(&shown, Dlg::IDC_ADDRESS); }
    // Real key presses make the line edit send textEdited, which setText does not. An empty name
    // types nothing and just leaves the field cleared.
    static void TypeName(QWidget& shown, const char* name)
    {
        Name(shown)->selectAll();
        Name(shown)->del();
        QTest::keyClicks(Name(shown), name);
    }
    // No selection is reported as an empty string, so one comparison covers both a missing and a
    // wrong selection.
    static std::string Selected(QWidget& shown)
    {
        return Names(shown)->currentIndex() < 0 ? "" : Names(shown)->currentText().toStdString();
    }

    qx::test::TempDir dir;
    // The dialogs work on this same control, so a test can read its ConfigFile while a dialog is
    // open.
    qx::DispatchDriver control;
    std::string path;
};

// Takes one entry through its whole life in a single dialog session. Each step builds on the file
// the step before it wrote, so steps cannot be reordered on their own.
TEST_F(ConfigConnectionsDlgTest, EntriesAreStoredChangedRenamedAndDeletedThroughTheControl)
{
    const std::string chosen = dir.file("lab/Lasers.txt");
    // Only the folder is made. The file in it must not exist yet, since browsing to a missing file
    // is what raises the question about creating it.
    std::filesystem::create_directories(dir.file("lab"));
    Dlg dialog(control);
    const int result = Run(dialog, qx::ui::IDOK, [&](QWidget& shown) {
        EXPECT_EQ(qx::ui::ToUtf8(shown.windowTitle()), "Markiersysteme verwalten");
        EXPECT_EQ(Dlg::GetRememberedFolder(), dir.path().string() + "/");

        // A new file: created with "0" and a line feed once the user agrees.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, chosen, {}});
        // Answers are used in the order queued: the chosen path above goes to the file dialog,
        // this Yes to the question that follows.
        ModalHost::Expect(qx::ui::IDYES);
        Click(shown, Dlg::IDC_BROWSE);
        EXPECT_EQ(ModalHost::Log().back().text, Text(11324));
        EXPECT_EQ(ReadAll(chosen), "0\n");
        EXPECT_EQ(Names(shown)->count(), 0);
        EXPECT_FALSE(FindControl(&shown, Dlg::IDC_DELETE)->isEnabled());
        EXPECT_EQ(ControlFile(), path) << "a refresh puts the control's file back";
        EXPECT_EQ(Dlg::GetRememberedFolder(), dir.file("lab/"));

        Click(shown, Dlg::IDC_NEW);
        EXPECT_FALSE(Names(shown)->isVisible());
        TypeName(shown, "Lab");
        EXPECT_TRUE(FindControl(&shown, Dlg::IDC_APPLY)->isEnabled());
        Address(shown)->SetAddress("192.168.0.5");
        Click(shown, Dlg::IDC_APPLY);
        // Only the name and the address were entered; the dialog supplied the type and the port.
        // The count line went from 0 to 1.
        EXPECT_EQ(ReadAll(chosen), "1\nLab:Ethernet:192.168.0.5:2233:\n");
        EXPECT_EQ(Selected(shown), "Lab");
        EXPECT_TRUE(Names(shown)->isVisible());
        EXPECT_FALSE(FindControl(&shown, Dlg::IDC_APPLY)->isEnabled());
        EXPECT_EQ(ControlFile(), chosen) << "the reload after storing keeps the dialog's file";

        Address(shown)->SetAddress("10.0.0.7");
        Click(shown, Dlg::IDC_APPLY);
        EXPECT_EQ(ReadAll(chosen), "1\nLab:Ethernet:10.0.0.7:2233:\n");

        // A changed name replaces the selected entry and does not add a second one, so the count
        // stays 1.
        TypeName(shown, "Lab2");
        Click(shown, Dlg::IDC_APPLY);
        EXPECT_EQ(ReadAll(chosen), "1\nLab2:Ethernet:10.0.0.7:2233:\n");
        EXPECT_EQ(Selected(shown), "Lab2");

        // "Zurücksetzen" drops an edit and shows the stored entry again.
        TypeName(shown, "Other");
        Address(shown)->SetAddress("1.1.1.1");
        Click(shown, Dlg::IDC_RESET);
        EXPECT_EQ(Name(shown)->text(), "Lab2");
        EXPECT_EQ(Address(shown)->GetAddress(), "10.0.0.7");

        // The log still holds the boxes from browsing, so the check compares its size before and
        // after the click.
        const std::size_t asked = ModalHost::Log().size();
        Click(shown, Dlg::IDC_DELETE);
        EXPECT_EQ(ModalHost::Log().size(), asked) << "deleting asks nothing";
        EXPECT_EQ(ReadAll(chosen), "0\n");
        EXPECT_EQ(Names(shown)->count(), 0);
        EXPECT_EQ(Address(shown)->GetAddress(), "0.0.0.0");
    });
    EXPECT_EQ(result, qx::ui::IDOK);
    EXPECT_EQ(dialog.GetConfigFile(), chosen);
}

// A bad name is refused with the typed text kept and the focus back in the name field. A failed
// write instead makes the dialog read the list again, so the typed "New" gives way to the stored
// "Lab".
TEST_F(ConfigConnectionsDlgTest, RefusedEntriesLeaveTheFileAlone)
{
    struct Case {
        const char* name;
        // A colon separates the fields of an entry line, so a stored "a:b" would read back as the
        // name "a" followed by the type "b".
        const char* typed;
        bool failingWriter;
        unsigned message;
    } cases[] = {
        {"empty name", "", false, 11397},
        {"name with a colon", "a:b", false, 7391},
        {"file that cannot be written", "New", true, 11398},
    };
    const std::string before = "1\nLab:Ethernet:192.168.0.5:2233:\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, before);
        // The writer is set anew on each pass, so a case never inherits the one before it.
        qx::connection::SetConnectionFileWriter(
            c.failingWriter ? qx::connection::ConnectionFileWriter([](const std::string&, std::string_view) { return false; })
                            : qx::connection::ConnectionFileWriter());
        Dlg dialog(control);
        Run(dialog, qx::ui::IDCANCEL, [&](QWidget& shown) {
            // A failed ASSERT leaves only this callback; the dialog then still ends with IDCANCEL
            // and the loop goes on.
            ASSERT_EQ(Selected(shown), "Lab");
            TypeName(shown, c.typed);
            ModalHost::Expect(qx::ui::IDOK);
            Click(shown, Dlg::IDC_APPLY);
            EXPECT_EQ(ModalHost::Log().back().text, Text(c.message));
            EXPECT_EQ(ReadAll(path), before);
            if (c.failingWriter) {
                EXPECT_EQ(Names(shown)->count(), 1) << "the list is read again";
                EXPECT_EQ(Name(shown)->text(), "Lab");
            } else {
                EXPECT_EQ(Name(shown)->text(), c.typed);
                EXPECT_TRUE(Name(shown)->hasFocus());
            }
        });
    }
}

// OK while a new entry is being typed has to store that entry before closing, and must keep the
// dialog open if the entry is refused.
TEST_F(ConfigConnectionsDlgTest, OkDuringANewEntryStoresItFirst)
{
    // The count line alone decides here: it says 1001 although a single entry follows.
    WriteAll(path, "1001\nA:Ethernet:1.2.3.4:2233:\n");
    Dlg dialog(control);
    bool stayedOpen = false;
    const int result = Run(dialog, qx::ui::IDOK, [&](QWidget& shown) {
        EXPECT_EQ(Names(shown)->count(), 0) << "more than 1000 entries count as no file";
        // The file is replaced while the dialog is open, so the later store finds a valid empty
        // list to add to.
        WriteAll(path, "0\n");
        Click(shown, Dlg::IDC_NEW);
        ModalHost::Expect(qx::ui::IDOK);
        // Id 1 is the OK button. The new entry has no name yet, so the click brings the message
        // for an empty name.
        Click(shown, 1);
        EXPECT_EQ(ModalHost::Log().back().text, Text(11397));
        stayedOpen = shown.isVisible();
        TypeName(shown, "Line 3");
        Address(shown)->SetAddress("127.0.0.1");
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, qx::ui::IDOK);
    EXPECT_EQ(ReadAll(path), "1\nLine 3:Ethernet:127.0.0.1:2233:\n");
    EXPECT_EQ(dialog.GetConfigFile(), path);
}

TEST_F(ConfigConnectionsDlgTest, Grab)
{
    WriteAll(path, "2\nLab:Ethernet:192.168.0.5:2233:\nHalle 2:Ethernet:10.0.0.7:2233:\n");
    Dlg dialog(control);
    Run(dialog, qx::ui::IDCANCEL, [&](QWidget& shown) {
        // Pending layout and paint events are handled first, so the picture shows the finished
        // window.
        QApplication::processEvents();
        const QImage image = qx::test::SaveGrab(shown, "config_connections");
        EXPECT_EQ(qx::test::PixelAt(image, 2, 2), (qx::test::Rgb{234, 234, 234}));
        // The last column is width - 1, so width - 3 lies two pixels in from the edge, matching
        // the 2, 2 of the opposite corner.
        EXPECT_EQ(qx::test::PixelAt(image, image.width() - 3, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
        EXPECT_EQ("", qx::test::ClippedTexts(shown));
        for (int part = 0; part < 4; ++part)
            EXPECT_TRUE(Address(shown)->Part(part)->isVisible());
        EXPECT_EQ(Address(shown)->GetAddress(), "192.168.0.5");
    });
}

}  // namespace
