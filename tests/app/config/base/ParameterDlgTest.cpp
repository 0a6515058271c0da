/*
 * Drives the parameter set dialog through its real controls against a test database, and checks
 * what reaches the server side and the local copy. The fixture opens the file, registers a
 * recording file manager and sets the job name before a test creates its dialog. Edits go through
 * small helpers that find a control by its id and raise the signals a user would cause. Modal
 * windows are answered by expectations, which have to be queued before the click that opens the
 * window. One test looks at the pixels of a grab and another at the bytes of a printed PDF.
 */
#include "app/config/base/pset/CParameterDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QLineEdit>
#include <QPrinter>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CTextString.h"
#include "core/persist/NumberText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalHost.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WindowText.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// Stands in for the file manager and keeps the calls in order as text, so that a test can search
// them.
struct ChangeLog final : qx::IFileManager {
    void OnObjectChanged(const std::string& category, const std::string& name) override
    {
        calls.push_back("OnObjectChanged(" + category + ", " + name + ")");
    }
    int AutoSave(bool) override
    {
        calls.push_back("AutoSave");
        return 0;
    }
    std::vector<std::string> calls;
};

std::string TextOf(const QWidget* control)
{
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string("<none>");
}

// Types into a field as the user would: the text, then the field's edit notification.
void Type(QWidget& dialog, int id, const std::string& text)
{
    auto* edit = FindControl<QLineEdit>(&dialog, id);
    // A fatal failure leaves only this helper; the calling test goes on.
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(qx::ui::ToQString(text));
    // setText doesn't emit textEdited, as Qt keeps that signal for user input, so the dialog would
    // otherwise not notice the change.
    Q_EMIT edit->textEdited(edit->text());
}

void Click(QWidget& dialog, int id)
{
    auto* button = FindControl<QAbstractButton>(&dialog, id);
    ASSERT_NE(button, nullptr) << id;
    // Qt ignores click() on a disabled button, so the dialog must have enabled it by then.
    button->click();
}

class ParameterDlgTest : public qx::test::ClientFixture {
protected:
    // The known database, with the "Laser" entries given (none: no entry).
    void Open(std::optional<std::string> type = {}, int levels = 1)
    {
        OpenFile([&](CPerDatabase& db) {
            qx::test::FillKnownDatabase(db);
            if (type) {
                auto* entry = new CTextString(&db);
                entry->SetAttribute("Text", type->c_str());
                db.InsertEntry(entry, "Laser", "TYPE");
            }
            auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "P1"));
            // P1 already has its first level, so the loop starts at 2: with levels at 3 it adds
            // levels 2 and 3, with 1 none.
            for (int level = 2; level <= levels; ++level)
                set->SetParameter(set->NewParameter(), level);
        });
        BindFileSide();
        Client().SetFileManager(&files);
        Client().SetActualJobName("J1");
        ModalHost::Reset();
    }
    // Looked up anew on each call, so a test sees the entry the local database has at that moment.
    // The result is null if P1 is absent or of another type.
    CParameterSet* LocalP1() { return dynamic_cast<CParameterSet*>(local.GetEntry("PSet", "P1")); }
    std::string LocalValue(const char* property)
    {
        std::string value;
        LocalP1()->GetAttribute(property, value);
        return value;
    }
    void TearDown() override
    {
        // The client must let go of the file manager before the fixture, which owns it, is
        // destroyed.
        Client().SetFileManager(nullptr);
        ClientFixture::TearDown();
    }
    ChangeLog files;
};

// The first edit turns the button text from "Schließen" to "Abbrechen", as there is now something
// to discard; Apply turns it back.
TEST_F(ParameterDlgTest, ApplyStoresTheEditedLevelOnBothSides)
{
    Open();
    CParameterDlg dialog("P1");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(TextOf(FindControl(&dialog, 12273)), "Schließen");
    EXPECT_FALSE(FindControl(&dialog, 12272)->isEnabled());
    EXPECT_EQ(TextOf(FindControl(&dialog, 12138)), "Der Parametersatz hat 1 Indexstufen");

    Type(dialog, CParameterDlg::IDC_JUMP_DELAY, "400");
    Type(dialog, CParameterDlg::IDC_INTENSITY, "42");
    EXPECT_EQ(TextOf(FindControl(&dialog, 12273)), "Abbrechen");
    EXPECT_TRUE(FindControl(&dialog, 12272)->isEnabled());
    EXPECT_TRUE(FindControl(&dialog, 12274)->isEnabled());

    Click(dialog, CParameterDlg::IDC_APPLY);
    // Apply has to reach the server's entry as well as the local copy, so the two are read
    // separately.
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "400");
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "MarkingIntensity"), "42");
    EXPECT_EQ(LocalValue("JumpDelay"), "400");
    EXPECT_NE(std::find(files.calls.begin(), files.calls.end(), "OnObjectChanged(PSet, P1)"), files.calls.end());
    EXPECT_EQ(TextOf(FindControl(&dialog, 12273)), "Schließen");
    EXPECT_FALSE(FindControl(&dialog, 12274)->isEnabled());
}

TEST_F(ParameterDlgTest, OkWithAValueOutOfRangeStoresNothingAndStaysOpen)
{
    Open();
    CParameterDlg dialog("P1");
    // The function runs while DoModal is waiting, so the whole user session is queued beforehand.
    ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                      Type(shown, CParameterDlg::IDC_JUMP_DELAY, "6000");
                                      // The message opens inside the click on OK, so its answer
                                      // must be ready before that click.
                                      ModalHost::Expect(qx::ui::IDOK);  // the range message
                                      Click(shown, CParameterDlg::IDC_OK);
                                      EXPECT_TRUE(shown.isVisible());
                                      EXPECT_NE(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "6000");
                                      // A valid value after the refused one shows that the dialog
                                      // still works; 500 is then the value that stays stored.
                                      Type(shown, CParameterDlg::IDC_JUMP_DELAY, "500");
                                      Click(shown, CParameterDlg::IDC_APPLY);
                                      Click(shown, CParameterDlg::IDC_CANCEL);
                                  }});
    // Cancel after an Apply ends with IDOK.
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "500");
    // The log can hold other requests too, so it is searched for a message box that names the
    // limit 5000, which 6000 exceeds.
    bool rangeMessage = false;
    for (const auto& request : ModalHost::Log())
        rangeMessage |= request.kind == qx::ui::ModalKind::MessageBox && request.text.find("5000") != std::string::npos;
    EXPECT_TRUE(rangeMessage);
}

TEST_F(ParameterDlgTest, ProposedNamesAndNewSet)
{
    Open();
    CParameterDlg dialog("P1");
    dialog.show();
    QApplication::processEvents();
    // Asking for a name reserves nothing: New still gets "neu_0", and only once that set exists
    // does the proposal move on to "neu_1".
    EXPECT_EQ(dialog.ProposeNewName(), "Parameter neu_0");
    ModalHost::Expect(ModalAnswer{-1, {}, [](QWidget& shown) { Click(shown, 12277); }});
    Click(dialog, CParameterDlg::IDC_NEW);
    EXPECT_EQ(dialog.GetShownName(), "Parameter neu_0");
    auto* copy = dynamic_cast<CParameterSet*>(local.GetEntry("PSet", "Parameter neu_0"));
    ASSERT_NE(copy, nullptr);
    // The new set must have an identity of its own, not the UUID of P1.
    EXPECT_NE(copy->GetUuid(), LocalP1()->GetUuid());
    EXPECT_EQ(dialog.ProposeNewName(), "Parameter neu_1");
}

TEST_F(ParameterDlgTest, AddAndRemoveLevels)
{
    Open({}, 3);
    CParameterDlg dialog("P1");
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.GetMaxUsedIndex(), 3);
    auto* levels = FindControl<QComboBox>(&dialog, CParameterDlg::IDC_LEVEL_LIST);
    ASSERT_EQ(levels->count(), 3);
    EXPECT_EQ(levels->itemText(2).toStdString(), " Index 3");

    // Only the last level can go.
    ModalHost::Expect(qx::ui::IDOK);
    // The dialog has just opened and isn't on level 3, so the removal is refused with a message
    // and the count stays at 3.
    Click(dialog, CParameterDlg::IDC_REMOVE_LEVEL);
    EXPECT_EQ(ModalHost::Log().back().text, "Es kann nur die letzte Indexstufe gelöscht werden.");
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 3);

    levels->setCurrentIndex(1);
    // setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice, so the dialog
    // has to be told by hand.
    Q_EMIT levels->activated(1);
    Click(dialog, CParameterDlg::IDC_ADD_LEVEL);
    // Index 1 is level 2, yet the new level goes behind the last one as level 4 and becomes the
    // current one. It reaches both sides without a click on Apply.
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 4);
    EXPECT_EQ(dialog.GetCurrentLevel(), 4);
    EXPECT_EQ(LocalP1()->GetCount(), 4);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "MaxUsedIndex"), "4");

    // Index 3 is level 4, now the last, so this time the removal goes through.
    levels->setCurrentIndex(3);
    Q_EMIT levels->activated(3);
    Click(dialog, CParameterDlg::IDC_REMOVE_LEVEL);
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 3);
    EXPECT_EQ(LocalP1()->GetCount(), 3);
}

TEST_F(ParameterDlgTest, FieldRulesInTheDialog)
{
    Open();
    CParameterDlg dialog("P1");
    dialog.show();
    QApplication::processEvents();
    // The two fields limit each other. With 20 here the message names 47500 as the frequency
    // limit, and at 50000 the limit here is 19: 20 * 47500 and 19 * 50000 both give 950000.
    Type(dialog, CParameterDlg::IDC_QSWITCH, "20");
    ModalHost::Expect(qx::ui::IDOK);
    Type(dialog, CParameterDlg::IDC_FREQUENCY, "50000");
    ASSERT_FALSE(ModalHost::Log().empty());
    EXPECT_NE(ModalHost::Log().back().text.find("47500"), std::string::npos);
    EXPECT_EQ(FindControl<QSlider>(&dialog, CParameterDlg::IDC_QSWITCH_SLIDER)->maximum(), 19);

    ModalHost::Expect(qx::ui::IDOK);
    Type(dialog, CParameterDlg::IDC_QSWITCH, "30");
    // The blank and the comma keep the search from matching a 19 inside a longer number. The field
    // itself falls back to the limit, not to the earlier value.
    EXPECT_NE(ModalHost::Log().back().text.find(" 19,"), std::string::npos);
    EXPECT_EQ(TextOf(FindControl(&dialog, CParameterDlg::IDC_QSWITCH)), "19.000");

    // Letters in the grey value bring the working value back; FPS moves its slider.
    Type(dialog, CParameterDlg::IDC_GREY, "ab");
    EXPECT_EQ(TextOf(FindControl(&dialog, CParameterDlg::IDC_GREY)), qx::FormatInt(dialog.GetWorking().grey));
    Type(dialog, CParameterDlg::IDC_FPS, "1.25");
    // The slider counts in hundredths, so 1.25 stands at 125.
    EXPECT_EQ(FindControl<QSlider>(&dialog, CParameterDlg::IDC_FPS_SLIDER)->value(), 125);
}

TEST_F(ParameterDlgTest, RowsFollowTheLaserType)
{
    struct Case {
        const char* name;
        // Without a value Open adds no "TYPE" entry at all, which is a different case from an
        // empty one.
        std::optional<std::string> type;
        bool qSwitchShown;
    } cases[] = {{"no type", {}, true}, {"co2", "CO2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.type);
        CParameterDlg dialog("P1");
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.GetLaserKind().qSwitched, c.qSwitchShown);
        const QImage grab = qx::test::SaveGrab(dialog, std::string("parameter_dlg_") + (c.type ? "co2" : "notype"));
        const QWidget* qSwitch = FindControl(&dialog, CParameterDlg::IDC_QSWITCH);
        // The field's position is relative to its parent, so it is mapped to the dialog, whose
        // picture is being read.
        const QRect area(qSwitch->mapTo(&dialog, QPoint(0, 0)), qSwitch->size());
        // A hidden row leaves the group's background: every pixel the colour of the first.
        const int plain = qx::test::CountPixels(grab, area, qx::test::PixelAt(grab, area.x(), area.y()));
        if (c.qSwitchShown) {
            EXPECT_LT(plain, area.width() * area.height());
        } else {
            EXPECT_EQ(plain, area.width() * area.height());
        }
        EXPECT_FALSE(FindControl(&dialog, CParameterDlg::IDC_FPS)->isVisible());
        EXPECT_EQ("", qx::test::ClippedTexts(dialog));
        dialog.close();
        // Each turn opens the database again, so the client of this turn has to go before the next
        // Open.
        CDatabaseClient::DestroyInstance();
    }
}

TEST_F(ParameterDlgTest, PrintsOnePageOfTheWorkingValuesToPdf)
{
    Open();
    CParameterDlg dialog("P1");
    dialog.show();
    QApplication::processEvents();
    Type(dialog, CParameterDlg::IDC_JUMP_DELAY, "444");
    // The typed text must be taken into the working values before printing; nothing is applied or
    // stored here.
    ASSERT_TRUE(dialog.ReadFields());
    const std::string file = dir.file("parameters.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // PDF output to a file needs no installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    ASSERT_TRUE(dialog.PrintCurrentPage(printer));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    // The last part leaves out the page tree, whose type is "/Pages", so only real pages are
    // counted.
    const std::regex page("/Type\\s*/Page[^s]");
    // The iterators keep pointers to the pattern and the text, so both have to be named variables
    // that outlive the count.
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 1);
    EXPECT_NE(pdf.find("/Title"), std::string::npos);
}

}  // namespace
