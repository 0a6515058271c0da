#include "app/configbase/pset/CParameterDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QTest>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "app/screen/DeviceColours.h"
#include "tests/app/shell/FixtureServices.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ControlHost.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/persist/CTextString.h"
#include "core/persist/NumberText.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

struct ChangeLog final : qx::test::QuietFileManager {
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

std::string ControlText(const QWidget* control)
{
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string("<none>");
}

// Types into a field as the user would: the text, then the field's edit notification.
void Type(QWidget& dialog, int id, const std::string& text)
{
    auto* edit = FindControl<QLineEdit>(&dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(qx::ui::ToQString(text));
    Q_EMIT edit->textEdited(edit->text());
}

void Click(QWidget& dialog, int id)
{
    auto* button = FindControl<QAbstractButton>(&dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

void AddLaserEntry(CPerDatabase& db, const char* name, const std::string& text)
{
    auto* entry = new CTextString(&db);
    entry->SetAttribute("Text", text.c_str());
    db.InsertEntry(entry, "Laser", name);
}

// The rows' values that start with the text.
bool HasValue(const CParameterDlg::PrintPage& page, const std::string& label, const std::string& value)
{
    for (const auto& row : page.rows)
        if (row.label == label && row.value == value)
            return true;
    return false;
}

#ifdef QX_PDFTOTEXT
// The program's standard output; the program started with its argument list.
std::string RunCapture(const QStringList& command)
{
    QProcess process;
    process.start(command.front(), command.mid(1));
    process.waitForFinished(20000);
    return process.readAllStandardOutput().toStdString();
}
#endif

int PdfPages(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class ParameterDlgTest : public qx::test::ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        own = std::make_unique<qx::test::FixtureServices>(Client(), hooks->uiHooks);
    }
    // The services the dialog is made with: the test's own over the fixture's client.
    const qx::shell::AppServices& Services() const { return own->Get(); }
    // A fresh client and services (a table's next case starts anew).
    void Renew()
    {
        own.reset();
        client = std::make_unique<CDatabaseClient>(hooks->uiHooks);
        own = std::make_unique<qx::test::FixtureServices>(*client, hooks->uiHooks);
    }
    // The known database, with the "Laser" "TYPE" given (none: no entry), P1 of that many
    // levels, and whatever more adds.
    void Open(std::optional<std::string> type = {}, int levels = 1,
              const std::function<void(CPerDatabase&)>& more = {})
    {
        Renew();
        OpenFile([&](CPerDatabase& db) {
            qx::test::FillKnownDatabase(db);
            if (type)
                AddLaserEntry(db, "TYPE", *type);
            auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "P1"));
            for (int level = 2; level <= levels; ++level)
                set->SetParameter(set->NewParameter(), level);
            if (more)
                more(db);
        });
        BindFileSide();
        Client().SetFileManager(&files);
        Client().SetActualJobName("J1");
        ModalHost::Reset();
    }
    CParameterSet* LocalP1() { return dynamic_cast<CParameterSet*>(local.GetEntry("PSet", "P1")); }
    std::string LocalValue(const char* property)
    {
        std::string value;
        LocalP1()->GetAttribute(property, value);
        return value;
    }
    void TearDown() override
    {
        Client().SetFileManager(nullptr);
        own.reset();
        ClientFixture::TearDown();
    }
    ChangeLog files;
    std::unique_ptr<qx::test::FixtureServices> own;
};

TEST_F(ParameterDlgTest, ApplyStoresTheEditedLevelOnBothSides)
{
    Open();
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(ControlText(FindControl(&dialog, 12273)), "Schließen");
    EXPECT_FALSE(FindControl(&dialog, 12272)->isEnabled());
    EXPECT_EQ(ControlText(FindControl(&dialog, 12138)), "Der Parametersatz hat 1 Indexstufen");

    Type(dialog, CParameterDlg::IDC_JUMP_DELAY, "400");
    Type(dialog, CParameterDlg::IDC_INTENSITY, "42");
    EXPECT_EQ(ControlText(FindControl(&dialog, 12273)), "Abbrechen");
    EXPECT_TRUE(FindControl(&dialog, 12272)->isEnabled());
    EXPECT_TRUE(FindControl(&dialog, 12274)->isEnabled());

    Click(dialog, CParameterDlg::IDC_APPLY);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "400");
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "MarkingIntensity"), "42");
    EXPECT_EQ(LocalValue("JumpDelay"), "400");
    EXPECT_NE(std::find(files.calls.begin(), files.calls.end(), "OnObjectChanged(PSet, P1)"), files.calls.end());
    EXPECT_EQ(ControlText(FindControl(&dialog, 12273)), "Schließen");
    EXPECT_FALSE(FindControl(&dialog, 12274)->isEnabled());
}

// Keys typed into a field count as the slider does: the slider follows, OK and Apply come
// on, and OK stores the typed value.
TEST_F(ParameterDlgTest, KeysTypedIntoAFieldAreStoredByOk)
{
    Open();
    CParameterDlg dialog(Services(), "P1");
    ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                      auto* edit = FindControl<QLineEdit>(&shown, CParameterDlg::IDC_INTENSITY);
                                      ASSERT_NE(edit, nullptr);
                                      edit->setFocus();
                                      edit->selectAll();
                                      QTest::keyClicks(edit, "80");
                                      EXPECT_EQ(edit->text().toStdString(), "80");
                                      EXPECT_EQ(FindControl<QSlider>(&shown, CParameterDlg::IDC_INTENSITY_SLIDER)->value(), 80);
                                      EXPECT_TRUE(FindControl(&shown, CParameterDlg::IDC_APPLY)->isEnabled());
                                      EXPECT_TRUE(FindControl(&shown, CParameterDlg::IDC_OK)->isEnabled());
                                      Click(shown, CParameterDlg::IDC_OK);
                                  }});
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "MarkingIntensity"), "80");
    EXPECT_EQ(LocalValue("MarkingIntensity"), "80");
}

TEST_F(ParameterDlgTest, OkWithAValueOutOfRangeStoresNothingAndStaysOpen)
{
    Open();
    CParameterDlg dialog(Services(), "P1");
    ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                      Type(shown, CParameterDlg::IDC_JUMP_DELAY, "6000");
                                      ModalHost::Expect(qx::ui::IDOK);  // the range message
                                      Click(shown, CParameterDlg::IDC_OK);
                                      EXPECT_TRUE(shown.isVisible());
                                      EXPECT_NE(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "6000");
                                      Type(shown, CParameterDlg::IDC_JUMP_DELAY, "500");
                                      Click(shown, CParameterDlg::IDC_APPLY);
                                      Click(shown, CParameterDlg::IDC_CANCEL);
                                  }});
    // Cancel after an Apply ends with IDOK.
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "500");
    bool rangeMessage = false;
    for (const auto& request : ModalHost::Log())
        rangeMessage |= request.kind == qx::ui::ModalKind::MessageBox && request.text.find("5000") != std::string::npos;
    EXPECT_TRUE(rangeMessage);
}

TEST_F(ParameterDlgTest, ProposedNamesAndNewSet)
{
    Open();
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.ProposeNewName(), "Parameter neu_0");
    ModalHost::Expect(ModalAnswer{-1, {}, [](QWidget& shown) { Click(shown, 12277); }});
    Click(dialog, CParameterDlg::IDC_NEW);
    EXPECT_EQ(dialog.GetShownName(), "Parameter neu_0");
    auto* copy = dynamic_cast<CParameterSet*>(local.GetEntry("PSet", "Parameter neu_0"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetUuid(), LocalP1()->GetUuid());
    EXPECT_EQ(dialog.ProposeNewName(), "Parameter neu_1");
}

TEST_F(ParameterDlgTest, AddAndRemoveLevels)
{
    Open({}, 3, [](CPerDatabase& db) {
        auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "P1"));
        set->SetAttribute("ActualIndex", "2");
        set->SetAttribute("JumpDelay", "222");
    });
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.GetMaxUsedIndex(), 3);
    auto* levels = FindControl<QComboBox>(&dialog, CParameterDlg::IDC_LEVEL_LIST);
    ASSERT_EQ(levels->count(), 3);
    EXPECT_EQ(levels->itemText(2).toStdString(), " Index 3");

    // Only the last level can go.
    ModalHost::Expect(qx::ui::IDOK);
    Click(dialog, CParameterDlg::IDC_REMOVE_LEVEL);
    EXPECT_EQ(ModalHost::Log().back().text, "Es kann nur die letzte Indexstufe gelöscht werden.");
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 3);

    levels->setCurrentIndex(1);
    Q_EMIT levels->activated(1);
    Click(dialog, CParameterDlg::IDC_ADD_LEVEL);
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 4);
    EXPECT_EQ(dialog.GetCurrentLevel(), 4);
    EXPECT_EQ(LocalP1()->GetCount(), 4);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "MaxUsedIndex"), "4");
    // The new last level is a copy of the one shown when it was added.
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_JUMP_DELAY)), "222");
    LocalP1()->SetAttribute("ActualIndex", "4");
    EXPECT_EQ(LocalValue("JumpDelay"), "222");

    levels->setCurrentIndex(3);
    Q_EMIT levels->activated(3);
    Click(dialog, CParameterDlg::IDC_REMOVE_LEVEL);
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 3);
    EXPECT_EQ(LocalP1()->GetCount(), 3);
}

TEST_F(ParameterDlgTest, FieldRulesInTheDialog)
{
    Open();
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    Type(dialog, CParameterDlg::IDC_QSWITCH, "20");
    ModalHost::Expect(qx::ui::IDOK);
    Type(dialog, CParameterDlg::IDC_FREQUENCY, "50000");
    ASSERT_FALSE(ModalHost::Log().empty());
    EXPECT_NE(ModalHost::Log().back().text.find("47500"), std::string::npos);
    EXPECT_EQ(FindControl<QSlider>(&dialog, CParameterDlg::IDC_QSWITCH_SLIDER)->maximum(), 19);

    ModalHost::Expect(qx::ui::IDOK);
    Type(dialog, CParameterDlg::IDC_QSWITCH, "30");
    EXPECT_NE(ModalHost::Log().back().text.find(" 19,"), std::string::npos);
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_QSWITCH)), "19.000");

    // Letters in the grey value bring the working value back; FPS moves its slider.
    Type(dialog, CParameterDlg::IDC_GREY, "ab");
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_GREY)), qx::FormatInt(dialog.GetWorking().grey));
    Type(dialog, CParameterDlg::IDC_FPS, "1.25");
    EXPECT_EQ(FindControl<QSlider>(&dialog, CParameterDlg::IDC_FPS_SLIDER)->value(), 125);
}

TEST_F(ParameterDlgTest, RowsFollowTheLaserType)
{
    struct Case {
        const char* name;
        std::optional<std::string> type;
        bool qSwitchShown;
    } cases[] = {{"no type", {}, true}, {"co2", "CO2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.type);
        CParameterDlg dialog(Services(), "P1");
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.GetLaserKind().qSwitched, c.qSwitchShown);
        const QImage grab = qx::test::SaveGrab(dialog, std::string("parameter_dlg_") + (c.type ? "co2" : "notype"));
        const QWidget* qSwitch = FindControl(&dialog, CParameterDlg::IDC_QSWITCH);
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
    }
}

TEST_F(ParameterDlgTest, PrintsOnePageOfTheWorkingValuesToPdf)
{
    Open({}, 1, [](CPerDatabase& db) { AddLaserEntry(db, "MAXIMUM_LASER_PULSE_WIDTH", "200"); });
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    // Unapplied edits are printed.
    Type(dialog, CParameterDlg::IDC_JUMP_DELAY, "444");
    Type(dialog, CParameterDlg::IDC_INTENSITY, "50");
    ASSERT_TRUE(dialog.ReadFields());
    const CParameterDlg::PrintPage page = dialog.CurrentPrintPage();
    EXPECT_EQ(page.setName, "P1");
    EXPECT_EQ(page.levelText, " Index 1");
    EXPECT_EQ(page.rows.size(), 22u);  // Q-switched with a pulse width
    EXPECT_TRUE(HasValue(page, "Jump-Delay", "444 µs"));
    EXPECT_TRUE(HasValue(page, "Markierintensität", "50.0 %"));
    EXPECT_TRUE(HasValue(page, "Linienbreite", "0.01 mm"));
    EXPECT_TRUE(HasValue(page, "CW-Betrieb", "q (OFF) "));
    EXPECT_TRUE(page.rows[12].label == "Pulsweite" && page.rows[13].label == "On-Delay");

    auto* comment = FindControl<CGraphEditCtrl>(&dialog, CParameterDlg::IDC_COMMENT);
    comment->SetTextUtf8(std::string(600, 'w'), false);
    const std::string file = dir.file("parameters.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    ASSERT_TRUE(dialog.PrintCurrentPage(printer));
    EXPECT_EQ(PdfPages(file), 1);
#ifdef QX_PDFTOTEXT
    // With poppler's tools: the text as a reader sees it.
    const std::string text = RunCapture({QX_PDFTOTEXT, "-layout", QString::fromStdString(file), "-"});
    EXPECT_NE(text.find("P1"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("\\d\\d:\\d\\d +\\w+, \\w+ \\d\\d, \\d{4}")));
    EXPECT_NE(text.find("50.0 %"), std::string::npos);
    EXPECT_NE(text.find("0.01 mm"), std::string::npos);
    EXPECT_NE(RunCapture({QX_PDFINFO, QString::fromStdString(file)}).find("Title:           Parameters"), std::string::npos);
#endif
}

TEST_F(ParameterDlgTest, PrintsChosenLevelsFromTheDatabase)
{
    Open("CO2", 3);
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    const auto pages = dialog.LevelPrintPages({"1", "2", "3"});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].levelText, " Index 3");
    EXPECT_EQ(pages[0].rows.size(), 18u);
    EXPECT_TRUE(HasValue(pages[0], "CW-Betrieb", "q (OFF) "));
    const std::string file = dir.file("levels.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    ASSERT_TRUE(dialog.PrintLevels(printer, {"1", "2", "3"}));
    EXPECT_EQ(PdfPages(file), 3);
}

TEST_F(ParameterDlgTest, CwLevelKeepsItsFrequencyWhenWritten)
{
    Open({}, 1, [](CPerDatabase& db) {
        auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "P1"));
        set->SetAttribute("ActualIndex", "1");
        set->SetAttribute("OperatingMode", "c");
        set->SetAttribute("LaserFrequency", "12345");
        set->SetAttribute("Queueswitch", "7");
    });
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(FindControl<QAbstractButton>(&dialog, CParameterDlg::IDC_CW)->isChecked());
    for (const int id : {CParameterDlg::IDC_FREQUENCY, CParameterDlg::IDC_QSWITCH, CParameterDlg::IDC_FREQUENCY_SLIDER,
                         CParameterDlg::IDC_QSWITCH_SLIDER})
        EXPECT_FALSE(FindControl(&dialog, id)->isEnabled()) << id;
    std::string defaultFrequency = qx::test::ServerProperty(*fileControl, "PSet", "P1", "DefaultLaserFrequency");
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_FREQUENCY)), defaultFrequency);
    Type(dialog, CParameterDlg::IDC_JUMP_DELAY, "310");
    Click(dialog, CParameterDlg::IDC_APPLY);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay"), "310");
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "LaserFrequency"), "12345");
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "Queueswitch"), "7");
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "OperatingMode"), "c");
}

TEST_F(ParameterDlgTest, MixedJobListsTheLevelsOfEverySet)
{
    Open({}, 1, [](CPerDatabase& db) {
        for (const auto& [name, count] : {std::pair{"A", 2}, std::pair{"B", 1}}) {
            auto* set = new CParameterSet(&db);
            for (int level = 1; level <= count; ++level)
                set->SetParameter(set->NewParameter(), level);
            db.InsertEntry(set, "PSet", name);
        }
        auto* b = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "B"));
        b->SetAttribute("ActualIndex", "1");
        b->SetAttribute("JumpDelay", "777");
        auto* job = dynamic_cast<COrder*>(db.GetEntry("Order", "J1"));
        job->SetParameterName("");
        job->GetRealOrder()->SetMultiParameterSetMode(true);
        job->GetRealOrder()->AddParameterSetName("A");
        job->GetRealOrder()->AddParameterSetName("B");
        job->GetRealOrder()->SetPrepared(true);
    });
    ModalHost::Expect(qx::ui::IDOK);  // no name, but a job: nothing asked; spare answer unused
    CParameterDlg dialog(Services());
    dialog.show();
    QApplication::processEvents();
    ModalHost::Reset();
    auto* sets = FindControl<QComboBox>(&dialog, CParameterDlg::IDC_SET_LIST);
    EXPECT_EQ(sets->currentText().toStdString(), "(mixed parameter set)");
    auto* levels = FindControl<QComboBox>(&dialog, CParameterDlg::IDC_LEVEL_LIST);
    ASSERT_EQ(levels->count(), 3);
    EXPECT_EQ(levels->itemText(0).toStdString(), " Index 1 (A)");
    EXPECT_EQ(levels->itemText(1).toStdString(), " Index 2 (A)");
    EXPECT_EQ(levels->itemText(2).toStdString(), " Index 3 (B)");
    EXPECT_FALSE(FindControl(&dialog, CParameterDlg::IDC_REMOVE_LEVEL)->isEnabled());
    levels->setCurrentIndex(2);
    Q_EMIT levels->activated(2);
    EXPECT_EQ(dialog.GetOpenSetName(), "B");
    EXPECT_EQ(dialog.GetCurrentLevel(), 1);
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_JUMP_DELAY)), "777");

    const auto pages = dialog.LevelPrintPages({"1", "3"});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].levelText, " Index 3 (B)");
    EXPECT_TRUE(HasValue(pages[1], "Jump-Delay", "777 µs"));
}

TEST_F(ParameterDlgTest, AccessRightsDisableFieldsButNotTheArrows)
{
    const CAccessRights::Right parameterRights[] = {
        CAccessRights::kPSetJumpSpeed,  CAccessRights::kPSetMarkSpeed,     CAccessRights::kPSetJumpDelay,
        CAccessRights::kPSetMarkDelay,  CAccessRights::kPSetStrokeDelay,   CAccessRights::kPSetLaserOnDelay,
        CAccessRights::kPSetLaserOffDelay, CAccessRights::kPSetLineWidth,  CAccessRights::kPSetOverlap,
        CAccessRights::kPSetMinVector,  CAccessRights::kPSetMaxVector,     CAccessRights::kPSetPower,
        CAccessRights::kPSetFrequency,  CAccessRights::kPSetQSWidth,       CAccessRights::kPSetFPSCorrection,
        CAccessRights::kPSetGreyScale};
    struct Case {
        const char* name;
        std::vector<CAccessRights::Right> denied;
        std::vector<int> disabled, enabled;
    } cases[] = {
        {"no power",
         {CAccessRights::kPSetPower},
         {CParameterDlg::IDC_INTENSITY, CParameterDlg::IDC_INTENSITY_SLIDER},
         {CParameterDlg::IDC_PULSE_WIDTH, CParameterDlg::IDC_JUMP_DELAY, CParameterDlg::IDC_FREQUENCY_SLIDER}},
        {"no parameter at all",
         {std::begin(parameterRights), std::end(parameterRights)},
         {CParameterDlg::IDC_PULSE_WIDTH, CParameterDlg::IDC_PULSE_WIDTH_SLIDER, CParameterDlg::IDC_JUMP_DELAY},
         {CParameterDlg::IDC_JUMP_DELAY_SPIN, CParameterDlg::IDC_ON_DELAY_SPIN, CParameterDlg::IDC_MARK_SPEED_SPIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open({}, 1, [](CPerDatabase& db) { AddLaserEntry(db, "MAXIMUM_LASER_PULSE_WIDTH", "200"); });
        qx::test::TempDir config;
        qx::test::ScopedEnv home("XDG_CONFIG_HOME", config.path().string());
        std::string xml = "<AccessRights><Level2>";
        for (const CAccessRights::Right right : c.denied) {
            const std::string element = CAccessRights::GetRightName(right);
            xml += "<" + element + ">false</" + element + ">";
        }
        xml += "</Level2></AccessRights>";
        std::filesystem::create_directories(config.file("quorvantix"));
        std::ofstream(config.file("quorvantix/AccessRights.xml")) << xml;
        CAccessRights rights{CQxConfig()};
        rights.Load();  // level 2
        hooks->uiHooks.accessRights = [&rights] { return &rights; };
        CParameterDlg dialog(Services(), "P1");
        dialog.show();
        QApplication::processEvents();
        for (const int id : c.disabled)
            EXPECT_FALSE(FindControl(&dialog, id)->isEnabled()) << id;
        for (const int id : c.enabled)
            EXPECT_TRUE(FindControl(&dialog, id)->isEnabled()) << id;
        hooks->uiHooks.accessRights = nullptr;
        dialog.close();
    }
}

TEST_F(ParameterDlgTest, RefreshShowsWhatTheDatabaseHoldsNow)
{
    Open();
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    Type(dialog, CParameterDlg::IDC_JUMP_DELAY, "401");
    ASSERT_TRUE(Client().SetParameterSetValue("P1", 1, "JumpDelay", "1234"));
    static_cast<qx::shell::IParameterDialog&>(dialog).ReloadValues();
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_JUMP_DELAY)), "1234");
    EXPECT_EQ(ControlText(FindControl(&dialog, 12273)), "Schließen");
    EXPECT_FALSE(FindControl(&dialog, CParameterDlg::IDC_APPLY)->isEnabled());
}

// The controller's link as the laser status sees it: connected, nothing else.
class ConnectedLink final : public qx::shell::CActiveConnectionControl {
public:
    bool IsConnectedToLaser() override { return true; }
};

TEST_F(ParameterDlgTest, ApplyWhileTheJobsSetIsMarkedAsksFirst)
{
    struct Case {
        const char* name;
        int answer;
        bool stored;
        int result;
    } cases[] = {{"declined", qx::ui::IDCANCEL, false, qx::ui::IDCANCEL}, {"stop and apply", qx::ui::IDOK, true, qx::ui::IDOK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Client().SetOnline(true);
        ConnectedLink link;
        CLaserStatus* status = &own->LaserStatus();
        status->SetConnectionControl(&link);
        status->SetActualJob("J1");
        status->SetMarkingActive(true);
        CParameterDlg dialog(Services(), "P1");
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          Type(shown, CParameterDlg::IDC_JUMP_DELAY, "321");
                                          ModalHost::Expect(c.answer);
                                          Click(shown, CParameterDlg::IDC_APPLY);
                                          Click(shown, CParameterDlg::IDC_CANCEL);
                                      }});
        EXPECT_EQ(dialog.DoModal(), c.result);
        bool warned = false;
        for (const auto& request : ModalHost::Log())
            warned |= request.caption == "Hinzufügen";
        EXPECT_TRUE(warned);
        EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "JumpDelay") == "321", c.stored);
        status->SetConnectionControl(nullptr);
    }
}

TEST_F(ParameterDlgTest, OpenedForTheJobApplyMakesThePickedSetTheJobs)
{
    Open();
    CParameterDlg dialog(Services());
    dialog.show();
    QApplication::processEvents();
    auto* sets = FindControl<QComboBox>(&dialog, CParameterDlg::IDC_SET_LIST);
    EXPECT_EQ(sets->currentText().toStdString(), "P1");
    const int p2 = sets->findText("P2");
    ASSERT_GE(p2, 0);
    sets->setCurrentIndex(p2);
    Q_EMIT sets->activated(p2);
    // Another set picked: OK and Apply on, Cancel still "Schließen".
    EXPECT_TRUE(FindControl(&dialog, CParameterDlg::IDC_APPLY)->isEnabled());
    EXPECT_EQ(ControlText(FindControl(&dialog, 12273)), "Schließen");
    Click(dialog, CParameterDlg::IDC_APPLY);
    EXPECT_EQ(Client().GetJobParameterSet("J1"), "P2");
}

TEST_F(ParameterDlgTest, LevelsAtTheLimitOrInUseStay)
{
    Open({}, 10);
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.GetMaxIndex(), 10);
    auto* levels = FindControl<QComboBox>(&dialog, CParameterDlg::IDC_LEVEL_LIST);
    levels->setCurrentIndex(4);
    Q_EMIT levels->activated(4);
    EXPECT_FALSE(FindControl(&dialog, CParameterDlg::IDC_ADD_LEVEL)->isEnabled());
    dialog.OnAddLevel();
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 10);
    EXPECT_EQ(levels->currentIndex(), 0);
    EXPECT_EQ(dialog.GetCurrentLevel(), 1);

    // A job uses the last level.
    const auto saved = CParameterSet::SetHighestUsedLevelHook([](const CParameterSet&) { return 10; });
    levels->setCurrentIndex(9);
    Q_EMIT levels->activated(9);
    ModalHost::Expect(qx::ui::IDOK);
    Click(dialog, CParameterDlg::IDC_REMOVE_LEVEL);
    CParameterSet::SetHighestUsedLevelHook(saved);
    EXPECT_EQ(ModalHost::Log().back().text,
              "Die aktuelle Indestufe wird von folgenden Vorlagen\n verwendet und kann nicht gelöscht werden.\n\n");
    EXPECT_EQ(dialog.GetMaxUsedIndex(), 10);
}

TEST_F(ParameterDlgTest, DeleteErasesTheSelectedSetOnBothSides)
{
    Open();
    CParameterDlg dialog(Services(), "P2");
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(FindControl(&dialog, CParameterDlg::IDC_DELETE)->isVisible());
    ModalHost::Expect(qx::ui::IDYES);
    dialog.OnDeleteSet();
    EXPECT_EQ(local.GetEntry("PSet", "P2"), nullptr);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P2", "MaxUsedIndex"), "<none>");
    EXPECT_EQ(FindControl<QComboBox>(&dialog, CParameterDlg::IDC_SET_LIST)->findText("P2"), -1);
}

TEST_F(ParameterDlgTest, InchesShowAndKeepTheStoredValues)
{
    qx::platform::MemoryProfile profile;
    profile.WriteProfileInt("Unit", "Unit", 1);
    SetAppProfile(&profile);
    Open({}, 1, [](CPerDatabase& db) {
        auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "P1"));
        set->SetAttribute("ActualIndex", "1");
        set->SetAttribute("vJump", "2540");
        set->SetAttribute("LineWidth", "254");
    });
    CParameterDlg dialog(Services(), "P1");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_JUMP_SPEED)), "100.000");
    EXPECT_EQ(ControlText(FindControl(&dialog, 12156)), "in/s");
    EXPECT_EQ(ControlText(FindControl(&dialog, 12158)), "in");
    EXPECT_EQ(ControlText(FindControl(&dialog, CParameterDlg::IDC_LINE_WIDTH)), "0.01000");
    Type(dialog, CParameterDlg::IDC_MARK_DELAY, "5");
    Click(dialog, CParameterDlg::IDC_APPLY);
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "vJump"), "2540");
    EXPECT_EQ(qx::test::ServerProperty(*fileControl, "PSet", "P1", "LineWidth"), "254");
    SetAppProfile(nullptr);
}

TEST_F(ParameterDlgTest, WithoutDatabaseOrJobTheDialogSaysSo)
{
    ModalHost::Reset();
    ModalHost::Expect(ModalAnswer{-1, {}, [](QWidget& shown) {
                                      // The starting values, none of them out of range.
                                      EXPECT_EQ(ControlText(FindControl(&shown, CParameterDlg::IDC_JUMP_DELAY)), "300");
                                      Click(shown, CParameterDlg::IDC_CANCEL);
                                  }});
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(CParameterDlg::Edit(Services(), "", nullptr), qx::ui::IDCANCEL);
    bool told = false;
    for (const auto& request : ModalHost::Log())
        told |= request.text == "Keine Datenbank ausgewählt.";
    EXPECT_TRUE(told);
}

}  // namespace
