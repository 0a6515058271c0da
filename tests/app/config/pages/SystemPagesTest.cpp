// The controller properties, program settings and service information pages against the
// automation server's controls, online over the controller simulator or on a database file.
#include "app/config/pages/CConfigurationPropertiesDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/config/pages/CConfigurationServiceInfoDialog.h"
#include "app/config/pages/CIpAddressCtrl.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ControlHost.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/MemoryProfile.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "tests/app/shell/QuietPanels.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/ui/access/AccessTestSupport.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/app/shell/FixtureServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSlider>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qx::test {
namespace {

using qx::ui::ModalHost;
using Props = CConfigurationPropertiesDialog;
using Program = CConfigurationQuorvantixDialog;
using Info = CConfigurationServiceInfoDialog;

// The configuration the program reads once per process: service centres with a text far
// too large for its box, a laser with the IOEB board, a small stand-by maximum.
const std::string kLongLine = "Quorvantix Service, Industriestrasse 12345, D-99999 Irgendwo am Rande der Welt";
// One fixed file beside the test program, not one per process in /tmp: the cases end with
// _exit in processes forked from one server, so nothing would remove it. Written under a name
// of its own and renamed, so that a parallel run of this program never reads it half written.
[[maybe_unused]] const bool kConfigWritten = [] {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path file = folder / "system-pages-config.xml";
    // The process id gives each running process its own part file. It stands in the same folder as
    // the target because a rename swaps a file in one step only within one file system.
    const std::filesystem::path part = folder / ("system-pages-config.xml." + std::to_string(::getpid()));
    // The stream is a temporary object: it is flushed and closed at the end of this statement,
    // before the rename below. Later cases lean on these values: 3600 bounds the stand-by delay,
    // so 3601 is refused, "Fiber IOEB" is the laser that shows the board's address field, and
    // &#10; is a line feed, which gives the first centre three lines.
    std::ofstream(part) << "<?xml version=\"1.0\"?>\n<QXConf>\n"
                        << "<MinMax><MaxStandbyDelay>3600</MaxStandbyDelay></MinMax>\n"
                        << "<IOEB><Laser>Fiber IOEB</Laser></IOEB>\n"
                        << "<ServiceInternational><Header>Service International</Header><Content>"
                        << kLongLine << "&#10;" << kLongLine << "&#10;Tel. +49 1234 5678</Content></ServiceInternational>\n"
                        << "<ServiceLocal><Header>Service UK</Header><Content>Tel. +44 20 1234</Content></ServiceLocal>\n"
                        << "</QXConf>\n";
    std::filesystem::rename(part, file);
    ::setenv("QX_CONFIG_FILE", file.c_str(), 1);
    // The lambda runs while the program's static objects are set up, before the tests, so
    // QX_CONFIG_FILE is in place when TestConfig() first reads it; the bool itself serves only to
    // make it run.
    return true;
}();

// The pages' own configuration, read from that file as the program reads its one.
CQxConfig& TestConfig()
{
    // Built once, on the first call, and then shared by the cases that run in this process. The
    // environment variable must be set by then, since getenv gives null for a missing one and no
    // path can be made from null.
    static CQxConfig config{std::filesystem::path(std::getenv("QX_CONFIG_FILE"))};
    return config;
}

std::string PageText(unsigned id)
{
    return CStringWToUtf8(qx::appui::LoadTextW(id));
}

std::vector<std::string> Items(const QComboBox* combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(qx::ui::ToUtf8(combo->itemText(i)));
    return items;
}

// The production panel's laser: a pilot laser on ("LaserMask" 3) and the masks written.
class PilotLaser final : public ScriptedObject {
public:
    // Plays a laser with one property. Text() and SetText() work on the call's arguments: the
    // first holds the property's name, the second takes the value back on a read and carries it on
    // a write. The callbacks capture this, so the object must stay where it is.
    PilotLaser()
    {
        On(IActiveLaserControl::GetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            if (Text(args[0]) != "LaserMask")
                return Variant::FromBool(false);
            SetText(args[1], mask);
            return Variant::FromBool(true);
        });
        On(IActiveLaserControl::SetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            writes.push_back(Text(args[0]) + "=" + Text(args[1]));
            // A write is kept as the new mask whatever its name, so a later read gives what was
            // written last. Clearing the pilot laser turns 3 into 1, which the save test finds in
            // writes as "LaserMask=1".
            mask = Text(args[1]);
            return Variant::FromBool(true);
        });
    }
    std::string mask = "3";
    std::vector<std::string> writes;
};

class UnitModel final : public IGraphModel {
public:
    void SetDatabase(CPerDatabase*) override {}
    CSysFontPool* GetFontPool() override { return nullptr; }
    void ShiftParameterReferences(int, int, int) override {}
    void SetUnit(int unit) override { units.push_back(unit); }
    std::vector<int> units;
};

// Shared ground for the page cases. SetUp makes the services, an in-memory profile and the access
// rights; a case may then call BindOnline() or open a database file, builds its page and queues an
// answer with ModalHost::Expect() ahead of the step that raises a question. Answers are used in
// the order queued. Afterwards Boxes(), Sent(), Server() and the profile tell what the page asked,
// sent and stored. Profile, modal host and controller connection are process-wide, so TearDown
// puts them back.
class SystemPagesTest : public ClientFixture {
protected:
    // The services a page is made with: the test's own over the fixture's database client.
    const qx::shell::AppServices& Services() const { return own->Get(); }
    std::unique_ptr<qx::test::FixtureServices> own;

protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        own = std::make_unique<qx::test::FixtureServices>(Client(), hooks->uiHooks, &TestConfig());
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt")));
        // Settings the pages write land in this member, not in a file, and start empty in each
        // test. SetAppProfile is given a pointer to it, so TearDown takes that back before the
        // member goes.
        SetAppProfile(&profile);
        rights.Load();
        hooks->uiHooks.accessRights = [this] { return &rights; };
        ModalHost::Reset();
    }
    void TearDown() override
    {
        // An answer is queued for each box a case expects. One left over means that the box did
        // not appear, even where the case itself compared no texts.
        EXPECT_EQ(0u, ModalHost::PendingAnswers()) << "an expected question was not asked";
        // The page class holds this pointer statically. It must be cleared before connection is
        // destroyed, or a later page would use a dead object.
        CConfigurationPage::SetControllerConnection(nullptr);
        connection.reset();
        fileManager.controllerControl = {};
        // Needs own, so it stands before own.reset(); the laser status must not stay operable, as
        // the properties page refuses to save then.
        own->LaserStatus().SetLaserOperable(false);
        objects.reset();
        SetAppProfile(nullptr);
        own.reset();
        ClientFixture::TearDown();
    }
    // Lists what has been asked since the last Reset(), message boxes and dialogs alike, in order.
    // Cases compare the whole list, so they call Reset() between steps; an unexpected extra box
    // then fails the comparison too.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            texts.push_back(request.text);
        return texts;
    }
    // Online over the simulator: the controller's database and connection, the local copy
    // with the texts given, and the pages' controller connection.
    void BindOnline(const std::vector<std::array<const char*, 3>>& texts = {})
    {
        OpenOnline();
        FillKnownDatabase(local);
        objects = std::make_unique<ScopedDbObjectLog>();
        fileManager.controllerControl = DispatchPtr(onlineControl.Get());
        Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
        Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
        Client().SetDatabase(&local);
        Client().SetFileManager(&fileManager);
        Client().SetOnline(true);
        for (const auto& [category, name, text] : texts)
            ASSERT_TRUE(Client().CreateTextEntry(category, name, text)) << name;
        connection = std::make_unique<qx::shell::CActiveConnectionControl>();
        connection->AttachDispatch(onlineConnection->Inner());
        CConfigurationPage::SetControllerConnection(connection.get());
        // The set-up above may have left calls and commands in both logs. They are cleared last,
        // so that Calls() and Sent() report what the page does.
        onlineControl->Clear();
        sim->Recorder().Clear();
    }
    // Takes the commands that went into the simulator, in the order sent; answers and other
    // channels are left out. The order counts where a case checks that one command precedes
    // another.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> commands;
        for (const auto& record : sim->Recorder().Snapshot())
            if (record.channel == "cmd" && record.dir == sim::SimRecord::Dir::In)
                commands.push_back(record.bytes);
        return commands;
    }
    bool WasSent(const std::string& command) const
    {
        for (const std::string& sent : Sent())
            if (sent.find(command) != std::string::npos)
                return true;
        return false;
    }
    // The stores of a whole "Laser" category through the file side's control.
    std::vector<std::string> LaserInserts() const
    {
        // The call log writes a call as text, with a placeholder for the object. rfind with
        // position 0 looks at the start alone, so it is a prefix test: the category must be Laser,
        // and what follows it may be anything.
        std::vector<std::string> calls;
        for (const std::string& call : fileControl->Calls("InsertDbObjectW"))
            if (call.rfind("InsertDbObjectW(<object>, Laser,", 0) == 0)
                calls.push_back(call);
        return calls;
    }
    // Asks the controller's database directly, past the client, so comparing the result with
    // Client().GetText() tells whether a save reached both places.
    std::string Server(const char* category, const char* name) const
    {
        return ServerProperty(*onlineControl, category, name, "Text");
    }

    TempConfigFolder config;
    TestAccessRights rights;
    qx::platform::MemoryProfile profile;
    FakeFileManager fileManager;
    std::unique_ptr<ScopedDbObjectLog> objects;
    std::unique_ptr<qx::shell::CActiveConnectionControl> connection;
};

// --- service information ---------------------------------------------------------------------------

TEST_F(SystemPagesTest, ServicePageOnline)
{
    BindOnline({{"Laser", "NAME", "Fiber 20"},
                {"Laser", "TYPE", "fiber"},
                {"EEPROM", "SER_NR", "S-17"},
                {"EEPROM", "IP_ADDR", "192.168.0.10"}});
    struct Case {
        const char* version;
        const char* absolute;
        const char* relative;
        const char* pump;
        std::array<std::string, 4> shown;  // laser hours, pump hours, pump serial, FM
    };
    // Laser hours come in tenths and pump hours in seconds, both cut, not rounded: 12345 gives
    // 1234, 3599 gives 0 and 7199 gives 1. The version answer may start with "V:OS:" or do without
    // it, and its two PN fields share one box as PN1-PN2. In the last row both counter answers are
    // unusable, one an error, the other with the wrong name in front, so both boxes stay empty; a
    // missing or refused pump serial shows dashes.
    const Case cases[] = {
        {"V:OS:5.0:SP1:F2:PN1:PN2:SW3:F4", "OTAbs:35990", "OTRel:3599", "PCSer:P-4711", {"3599", "0", "P-4711", "PN1-PN2"}},
        {"5.0:SP1:F2:PN1:PN2:SW3:F4", "OTAbs:12345", "OTRel:7199", "0 E10001", {"1234", "1", "- - - -", "PN1-PN2"}},
        {"5.0:SP1:F2:PN1:PN2:SW3:F4", "0 E1", "OTAbs:1", "PCSer:", {"", "", "- - - -", "PN1-PN2"}},
    };
    for (const Case& c : cases) {
        // The answers are laid down before the page exists, because the page asks for them by
        // itself while it is created and shown.
        sim->Script("PCSer:", {c.pump});
        sim->Script("OTAbs:", {c.absolute});
        sim->Script("OTRel:", {c.relative});
        sim->Script("V:", {c.version}, 2);
        Info page(Services());
        page.resize(Info::DluX(405), Info::DluY(254));
        page.show();
        EXPECT_EQ("Fiber 20", page.FieldText(Info::IDC_LASER_NAME));
        EXPECT_EQ("FIBER", page.FieldText(Info::IDC_LASER_TYPE));
        EXPECT_EQ("S-17", page.FieldText(Info::IDC_SERIAL));
        EXPECT_EQ("192.168.0.10", page.FieldText(Info::IDC_IP_ADDRESS));
        EXPECT_EQ(c.shown[0], page.FieldText(Info::IDC_LASER_HOURS)) << c.absolute;
        EXPECT_EQ(c.shown[1], page.FieldText(Info::IDC_PUMP_HOURS)) << c.relative;
        EXPECT_EQ(c.shown[2], page.FieldText(Info::IDC_PUMP_SERIAL)) << c.pump;
        std::vector<std::string> versions;
        for (const int id : Info::kVersionFields)
            versions.push_back(page.FieldText(id));
        EXPECT_EQ((std::vector<std::string>{"5.0", "SP1", "F2", c.shown[3], "SW3", "F4"}), versions) << c.version;
        EXPECT_EQ("10.9", page.FieldText(Info::IDC_PROGRAM_VERSION));
        page.hide();
    }
    // A 5000-character answer is read whole, without a fixed buffer.
    sim->Script("PCSer:", {"PCSer:" + std::string(5000, '7')});
    sim->Script("OTAbs:", {"OTAbs:" + std::string(5000, '7')});
    Info page(Services());
    page.show();
    EXPECT_EQ(std::string(5000, '7'), page.FieldText(Info::IDC_PUMP_SERIAL));
    EXPECT_EQ("", page.FieldText(Info::IDC_LASER_HOURS)) << "a number past 64 bits does not qualify";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SystemPagesTest, ServicePageWithoutConnection)
{
    OpenFile();
    BindFileSide();
    struct Case {
        bool control;
        const char* pump;
    };
    // Without a control, and with one that was created but never connected, the page must look the
    // same: dashes in the fields, "disconnected" for the pump serial, no question.
    for (const Case c : {Case{false, "disconnected"}, Case{true, "disconnected"}}) {
        // A connection control that was never connected.
        qx::shell::CActiveConnectionControl idle;
        if (c.control) {
            ASSERT_TRUE(idle.Create(7152, "Zentrivo.ActiveConnectionControl.1"));
            CConfigurationPage::SetControllerConnection(&idle);
        }
        Info page(Services());
        page.show();
        for (const int id : {Info::IDC_LASER_NAME, Info::IDC_LASER_TYPE, Info::IDC_SERIAL, Info::IDC_IP_ADDRESS,
                             Info::IDC_LASER_HOURS, Info::IDC_PUMP_HOURS})
            EXPECT_EQ("- - - -", page.FieldText(id)) << id;
        for (const int id : Info::kVersionFields)
            EXPECT_EQ("- - - -", page.FieldText(id)) << id;
        EXPECT_EQ(c.pump, page.FieldText(Info::IDC_PUMP_SERIAL));
        page.hide();
        // idle ends with this pass of the loop, so the page class must let go of it here.
        CConfigurationPage::SetControllerConnection(nullptr);
    }
    EXPECT_TRUE(Boxes().empty()) << "no message";
}

TEST_F(SystemPagesTest, ServiceCentreTextsFitTheirBoxes)
{
    Info page(Services());
    page.resize(Info::DluX(405), Info::DluY(254));
    page.show();
    auto* text = page.Item<QLabel>(Info::IDC_CENTRE_INTERNATIONAL);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Service International", qx::ui::ToUtf8(page.Item<QGroupBox>(Info::IDC_GROUP_INTERNATIONAL)->title()));
    EXPECT_LT(QFontInfo(text->font()).pixelSize(), QFontInfo(page.font()).pixelSize()) << "the long text shrinks";
    const QImage image = SaveGrab(page, "configuration_service_page");
    const QRect box = text->geometry();
    const QRect inner = box.adjusted(3, 3, -3, -3);
    int dark = 0, outside = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const Rgb pixel = PixelAt(image, x, y);
            // Dark means that the three channels add up to less than 300. The page colour 212,
            // 208, 200 adds up to 620, so a background in that colour does not count and dark
            // letters do.
            if (pixel.r + pixel.g + pixel.b < 300) {
                ++dark;
                if (!inner.contains(x, y))
                    ++outside;
            }
        }
    EXPECT_GT(dark, 50) << "the text is drawn";
    EXPECT_EQ(0, outside) << "every dark pixel lies within the box less 3 pixels";
    EXPECT_EQ("", ClippedTexts(page));

    // The short text keeps a readable size.
    const auto* local = page.Item<QLabel>(Info::IDC_CENTRE_LOCAL);
    EXPECT_EQ(QFontInfo(page.font()).pixelSize(), QFontInfo(local->font()).pixelSize());
    // Cancelling the notice ends the printing there: the single entry in Boxes() shows that no
    // print dialog came after it.
    ModalHost::Expect(qx::ui::IDCANCEL);
    page.DispatchCommand(Info::IDC_PRINT);
    EXPECT_EQ((std::vector<std::string>{"Die Angaben zum Markiersystem werden gedruckt."}), Boxes());
}

// "Drucken" prints the page as shown on the printer chosen in the print dialog (a PDF file
// here); a printer that takes no job is named, never reported as printed.
TEST_F(SystemPagesTest, PrintPutsThePageOnTheChosenPrinter)
{
    BindOnline({{"Laser", "NAME", "Fiber 20"}});
    Info page(Services());
    page.resize(Info::DluX(405), Info::DluY(254));
    page.show();
    // Queues the answers in the order the page asks: OK to the notice, then the print dialog,
    // whose callback sends the job to a PDF file, and for a failing printer OK to the message that
    // reports it. They must be queued before the command, which runs through to the end.
    auto printTo = [&](const std::string& file, bool fails) {
        ModalHost::Expect(qx::ui::IDOK);
        ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [file](QWidget& shown) {
                                          auto& dialog = dynamic_cast<QPrintDialog&>(shown);
                                          dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
                                          dialog.printer()->setOutputFileName(QString::fromStdString(file));
                                      }});
        if (fails)
            ModalHost::Expect(qx::ui::IDOK);
        page.DispatchCommand(Info::IDC_PRINT);
    };
    // The modal log holds dialogs as well, so the message boxes are picked out by kind instead of
    // using Boxes().
    auto messages = [] {
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            if (request.kind == qx::ui::ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    };
    const std::string pdf = dir.file("info.pdf");
    printTo(pdf, false);
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes.starts_with("%PDF")) << "nothing printed";
    EXPECT_GT(bytes.size(), 2000u) << "an empty page";
    EXPECT_EQ(messages(), std::vector<std::string>{"Die Angaben zum Markiersystem werden gedruckt."});

    ModalHost::Reset();
    printTo(dir.file("no-such-folder") + "/info.pdf", true);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages().back().find("konnten nicht gedruckt werden"), std::string::npos) << messages().back();
}

// --- controller properties -----------------------------------------------------------------------------

const std::vector<std::array<const char*, 3>> kControllerTexts = {
    {"EEPROM", "NAME", "Linie 3"},           {"EEPROM", "IP_ADDR", "192.168.0.10"},
    {"EEPROM", "SUBNET_MASK", "255.255.255.0"}, {"EEPROM", "AGING_CONTROL", "0.25"},
    {"EEPROM", "PILOTLASER", "1"},            {"EEPROM", "TIMEZONE", "cet"},
    {"EEPROM", "LANGUAGE", "XX"},             {"Laser", "NAME", "Fiber 20"},
    {"Laser", "TYPE", "yag"},                 {"Config", "STANDBY_DELAY", "600"},
    {"Config", "POWER_CHANGE_DELAY", "10.000"}, {"Config", "FILTERAUX1", "20"},
};

TEST_F(SystemPagesTest, PropertiesLoadTheControllersEntriesAndCounters)
{
    BindOnline(kControllerTexts);
    Props page(Services());
    page.resize(Props::DluX(405), Props::DluY(254));
    page.show();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ("Linie 3", qx::ui::ToUtf8(page.Item<QLineEdit>(Props::IDC_NAME)->text()));
    EXPECT_EQ("192.168.0.10", page.Item<CIpAddressCtrl>(Props::IDC_IP)->GetAddress());
    EXPECT_EQ("Mittel-Europa", qx::ui::ToUtf8(page.Item<QComboBox>(Props::IDC_TIME_ZONE)->currentText()));
    EXPECT_EQ("Deutsch", qx::ui::ToUtf8(page.Item<QComboBox>(Props::IDC_LANGUAGE)->currentText()));
    // The aging factor 0.25 stands on the slider in hundredths, hence 25.
    EXPECT_EQ(25, page.Item<QSlider>(Props::IDC_AGING_SLIDER)->value());
    EXPECT_TRUE(page.Item<QCheckBox>(Props::IDC_PILOT)->isChecked());
    EXPECT_EQ("YAG", page.GetDlgItemText(Props::IDC_LASER_TYPE));
    EXPECT_TRUE(page.GetDlgItem(Props::IDC_AGING_SLIDER)->isVisible()) << "YAG shows the aging factor";
    EXPECT_TRUE(page.GetDlgItem(Props::IDC_RESET_COUNTER)->isVisible()) << "and, connected, the counter reset";
    EXPECT_FALSE(page.GetDlgItem(Props::IDC_IOEB_IP)->isVisible()) << "the laser has no IOEB board";
    EXPECT_EQ("1234 h", page.GetDlgItemText(Props::IDC_LASER_HOURS)) << "12345 tenths";
    EXPECT_EQ("1 h", page.GetDlgItemText(Props::IDC_PUMP_HOURS)) << "3600 seconds";
    EXPECT_TRUE(WasSent("GetDSTCustomTime:"));
    EXPECT_EQ(PageText(13335), page.GetDlgItemText(Props::IDC_DAYLIGHT)) << "the simulator reports winter time";
    // Filling the fields while loading must not count as a change, or leaving an untouched page
    // would ask to save.
    EXPECT_FALSE(page.HasChanges());
    EXPECT_TRUE(page.QueryApplyChanges()) << "nothing changed: no question";

    // Counters: refused answers, then a reset the controller accepts reads both again.
    sim->Script("OTAbs:", {"0 E1"});
    // An answer with the right name but no digits is as bad as an error. This page then writes
    // "Error", while the service page leaves its hours empty after a refused answer.
    sim->Script("OTRel:", {"OTRel:"});
    page.ReadCounters();
    EXPECT_EQ("Error", page.GetDlgItemText(Props::IDC_LASER_HOURS));
    EXPECT_EQ("Error", page.GetDlgItemText(Props::IDC_PUMP_HOURS));
    // ReadCounters() used up the two scripted answers, so the values after the reset come from the
    // simulator's own counters. The total of 12345 tenths stays; the reset touches the pump
    // counter alone.
    page.DispatchCommand(Props::IDC_RESET_COUNTER);
    EXPECT_TRUE(WasSent("OTReset:"));
    EXPECT_EQ("1234 h", page.GetDlgItemText(Props::IDC_LASER_HOURS));
    EXPECT_EQ("0 h", page.GetDlgItemText(Props::IDC_PUMP_HOURS)) << "the pump counter starts again";

    // Clock answers.
    struct Clock {
        const char* answer;
        bool taken;
        unsigned daylight;
    };
    // The answer holds year, month, day, hour, minute, second and a summer-time flag, which
    // selects text 13336 for 1 and 13335 for 0. One field too many, the years 1969 and 2038, and
    // month 13 make the whole answer invalid.
    const Clock clocks[] = {
        {"GetDSTCustomTime:2024:5:1:12:0:0:1:0:", false, 0},
        {"GetDSTCustomTime:2024:5:1:12:0:0:1:", true, 13336},
        {"GetDSTCustomTime:2024:5:1:12:0:0:0:", true, 13335},
        {"GetDSTCustomTime:1969:5:1:12:0:0:1:", false, 0},
        {"GetDSTCustomTime:2038:5:1:12:0:0:1:", false, 0},
        {"GetDSTCustomTime:2024:13:1:12:0:0:1:", false, 0},
    };
    // A date and time found in no answer. Fields that still show it after a refused answer were
    // left alone, not set to some default.
    const QDateTime marker(QDate(2030, 3, 3), QTime(3, 3, 3));
    for (const Clock& c : clocks) {
        page.Item<QDateTimeEdit>(Props::IDC_TIME)->setDateTime(marker);
        page.Item<QDateTimeEdit>(Props::IDC_DATE)->setDateTime(marker);
        page.SetDlgItemText(Props::IDC_DAYLIGHT, "");
        sim->Script("GetDSTCustomTime:", {c.answer});
        page.ReadClock();
        const QDateTime expected = c.taken ? QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)) : marker;
        EXPECT_EQ(expected.date(), page.Item<QDateTimeEdit>(Props::IDC_DATE)->date()) << c.answer;
        EXPECT_EQ(expected.time(), page.Item<QDateTimeEdit>(Props::IDC_TIME)->time()) << c.answer;
        EXPECT_EQ(c.taken ? PageText(c.daylight) : "", page.GetDlgItemText(Props::IDC_DAYLIGHT)) << c.answer;
    }
    // A change asked about on leaving the page; No reloads.
    Q_EMIT page.Item<QLineEdit>(Props::IDC_NAME)->textEdited(QStringLiteral("Neu"));
    // setText() does not emit textEdited, which Qt keeps for the user's own typing, so the signal
    // is emitted by hand next to it.
    page.Item<QLineEdit>(Props::IDC_NAME)->setText(QStringLiteral("Neu"));
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
    EXPECT_EQ((std::vector<std::string>{PageText(13321)}), Boxes());
    EXPECT_EQ("Linie 3", qx::ui::ToUtf8(page.Item<QLineEdit>(Props::IDC_NAME)->text()));
    EXPECT_FALSE(page.HasChanges());
}

TEST_F(SystemPagesTest, PropertiesSaveToTheControllerAndTheLocalCopy)
{
    BindOnline(kControllerTexts);
    // The operator page as the configuration panel hands it over, its production panel on
    // a laser with the pilot laser on.
    COperationBaseDialog operatorPage(Services(), nullptr,
                                      [](QWidget*, const qx::shell::AppServices&) -> std::unique_ptr<qx::shell::IOperationJobPanel> {
                                          return nullptr;
                                      });
    auto laser = qx::MakeRef<PilotLaser>();
    operatorPage.GetProductionPanel().GetLaserControl().AttachDispatch(DispatchPtr(laser));
    Props page(Services());
    // The page gets a function, not the object, and the lambda refers to a local: operatorPage is
    // declared first and so outlives the page.
    page.SetOperatorPage([&] { return &operatorPage; });
    page.show();
    ASSERT_TRUE(Boxes().empty());
    const QDateTime when(QDate(2024, 6, 12), QTime(10, 5, 7));
    page.Item<QDateTimeEdit>(Props::IDC_DATE)->setDateTime(when);
    page.Item<QDateTimeEdit>(Props::IDC_TIME)->setDateTime(when);
    auto* zone = page.Item<QComboBox>(Props::IDC_TIME_ZONE);
    // setCurrentIndex() does not emit activated, which Qt sends for a user's choice, so it follows
    // by hand. Row 5 is the zone stored and sent as MET.
    zone->setCurrentIndex(5);
    Q_EMIT zone->activated(5);
    page.Item<QLineEdit>(Props::IDC_NAME)->setText(QStringLiteral("Linie 4"));
    page.Item<QLineEdit>(Props::IDC_AGING)->setText(QStringLiteral("0.5"));
    page.Item<QComboBox>(Props::IDC_LANGUAGE)->setCurrentIndex(1);
    page.Item<QCheckBox>(Props::IDC_PILOT)->setChecked(false);
    page.Item<QLineEdit>(Props::IDC_POWER_CHANGE)->setText(QStringLiteral("12.5"));
    page.Item<QLineEdit>(Props::IDC_STANDBY)->setText(QStringLiteral("900"));
    ASSERT_TRUE(page.HasChanges());

    // With the key switch open (laser operable) nothing goes out.
    own->LaserStatus().SetLaserOperable(true);
    ModalHost::Expect(qx::ui::IDOK);
    page.DispatchCommand(Props::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{PageText(6325)}), Boxes());
    EXPECT_FALSE(WasSent("SetCustomTime:"));
    EXPECT_TRUE(onlineControl->Calls("InsertDbObjectW").empty());
    own->LaserStatus().SetLaserOperable(false);

    ModalHost::Reset();
    // Loading the page has already sent GetDSTCustomTime:. Without the clearing that early command
    // would stand before SetCustomTime: and upset the order check below.
    sim->Recorder().Clear();
    page.DispatchCommand(Props::IDC_APPLY);
    EXPECT_TRUE(Boxes().empty()) << "the addresses stayed as they were";
    EXPECT_TRUE(WasSent("SetCustomTime:2024:6:12:10:5:7:"));
    EXPECT_TRUE(WasSent("SetTimeZone:MET"));
    const std::vector<std::string> sent = Sent();
    // Gives the position of the first command that contains the text; one that was not sent gets
    // sent.size(), a position past the last.
    const auto at = [&](const std::string& command) {
        return std::find_if(sent.begin(), sent.end(),
                            [&](const std::string& s) { return s.find(command) != std::string::npos; }) -
               sent.begin();
    };
    EXPECT_LT(at("SetCustomTime:"), at("GetDSTCustomTime:")) << "the clock is read back";
    EXPECT_EQ("MET", Client().GetText("EEPROM", "TIMEZONE"));
    EXPECT_EQ("MET", Server("EEPROM", "TIMEZONE"));
    // The values show the stored form of each field: 0.5 becomes "0.50", list row 1 becomes "EN"
    // and an unticked box "0". Each must stand in the local copy and at the controller.
    const std::pair<const char*, const char*> written[] = {
        {"NAME", "Linie 4"}, {"AGING_CONTROL", "0.50"}, {"LANGUAGE", "EN"}, {"PILOTLASER", "0"}};
    for (const auto& [name, value] : written) {
        EXPECT_EQ(value, Client().GetText("EEPROM", name)) << name;
        EXPECT_EQ(value, Server("EEPROM", name)) << name;
    }
    EXPECT_EQ("900", Server("Config", "STANDBY_DELAY"));
    EXPECT_EQ("12.500", Server("Config", "POWER_CHANGE_DELAY"));
    for (const char* filter : qx::config::kFilterEntries)
        EXPECT_EQ("500", Server("Config", filter)) << filter;
    // The mask goes from 3 to 1: the bit worth 2 is cleared and the lowest bit stays. One write is
    // expected, so a repeated one would fail as well.
    EXPECT_EQ(std::vector<std::string>{"LaserMask=1"}, laser->writes)
        << "no pilot laser: the production panel switches it off";
    // The save command is recognised by its ending "S:"; commands with Time in them are left out
    // so that they are not taken for it.
    EXPECT_NE(std::find_if(sent.begin(), sent.end(), [](const std::string& s) { return s.ends_with("S:") && s.find("Time") == std::string::npos; }), sent.end())
        << "the controller's database saved";
    EXPECT_FALSE(page.HasChanges());
    EXPECT_FALSE(page.GetDlgItem(Props::IDC_APPLY)->isEnabled());

    // An address change is saved with the restart notice.
    page.Item<CIpAddressCtrl>(Props::IDC_IP)->SetAddress("192.168.0.11");
    ModalHost::Expect(qx::ui::IDOK);
    page.DispatchCommand(Props::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{PageText(13331)}), Boxes());
    EXPECT_EQ("192.168.0.11", Server("EEPROM", "IP_ADDR"));

    // The program closing with a change: Yes saves, and hiding the page asks no more.
    ModalHost::Reset();
    page.Item<QLineEdit>(Props::IDC_NAME)->setText(QStringLiteral("Linie 5"));
    Q_EMIT page.Item<QLineEdit>(Props::IDC_NAME)->textEdited(QStringLiteral("Linie 5"));
    ModalHost::Expect(qx::ui::IDYES);
    // QueryApplyChanges() asks, saves on Yes and returns true, meaning that the program may close.
    // With nothing left to save, the hide() below finds no change, and Boxes() holds the one
    // question.
    EXPECT_TRUE(page.QueryApplyChanges());
    EXPECT_EQ("Linie 5", Server("EEPROM", "NAME"));
    page.hide();
    EXPECT_EQ((std::vector<std::string>{PageText(13321)}), Boxes());
}

TEST_F(SystemPagesTest, PropertiesRefuseBadAddressesAndDelays)
{
    BindOnline(kControllerTexts);
    Props page(Services());
    page.show();
    struct Case {
        const char* ip;
        const char* mask;
        unsigned message;
    };
    const Case cases[] = {
        {"0.0.0.0", "255.255.255.0", 13317},     {"10.0.0.1", "255.255.0.254", 13318},
        {"10.0.0.1", "0.255.255.0", 13318},      {"10.0.0.1", "255.255.255.1", 13318},
    };
    for (const Case& c : cases) {
        ModalHost::Reset();
        page.Item<CIpAddressCtrl>(Props::IDC_IP)->SetAddress(c.ip);
        page.Item<CIpAddressCtrl>(Props::IDC_MASK)->SetAddress(c.mask);
        ASSERT_TRUE(page.HasChanges());
        onlineControl->Clear();
        ModalHost::Expect(qx::ui::IDOK);
        page.DispatchCommand(Props::IDC_APPLY);
        EXPECT_EQ((std::vector<std::string>{PageText(c.message)}), Boxes()) << c.ip << " " << c.mask;
        EXPECT_TRUE(onlineControl->Calls("InsertDbObjectW").empty()) << "nothing written";
    }
    page.Item<CIpAddressCtrl>(Props::IDC_IP)->SetAddress("10.0.0.1");
    page.Item<CIpAddressCtrl>(Props::IDC_MASK)->SetAddress("255.255.255.0");
    // Delays out of range keep the focus in their field.
    struct Delay {
        int id;
        const char* text;
    };
    // The stand-by maximum in the test's configuration is 3600, so 3601 is one too many, and 0 is
    // refused as well. 2147.483648 is one millionth above the power change delay accepted below,
    // and "x" is no number.
    for (const Delay d : {Delay{Props::IDC_STANDBY, "0"}, Delay{Props::IDC_STANDBY, "3601"},
                          Delay{Props::IDC_POWER_CHANGE, "2147.483648"}, Delay{Props::IDC_POWER_CHANGE, "x"}}) {
        ModalHost::Reset();
        onlineControl->Clear();
        auto* edit = page.Item<QLineEdit>(d.id);
        edit->setText(QString::fromUtf8(d.text));
        ModalHost::Expect(qx::ui::IDOK);
        page.DispatchCommand(Props::IDC_APPLY);
        EXPECT_EQ(1u, Boxes().size()) << d.text;
        // A platform without an active window may give no widget the focus; then there is nothing
        // to compare and the check passes.
        EXPECT_TRUE(edit->hasFocus() || QApplication::focusWidget() == nullptr) << d.text;
        EXPECT_TRUE(onlineControl->Calls("InsertDbObjectW").empty()) << d.text;
        edit->setText(d.id == Props::IDC_STANDBY ? QStringLiteral("600") : QStringLiteral("10.000"));
    }
    ModalHost::Reset();
    // The upper end of the range, accepted: its digits, 2147483647, are the greatest signed 32-bit
    // integer.
    page.Item<QLineEdit>(Props::IDC_POWER_CHANGE)->setText(QStringLiteral("2147.483647"));
    ModalHost::Expect(qx::ui::IDOK);
    page.DispatchCommand(Props::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{PageText(13331)}), Boxes()) << "the address changed: restart notice";
    ModalHost::Reset();
    EXPECT_EQ("2147.484", Server("Config", "POWER_CHANGE_DELAY")) << "written \"%.3f\"";
    // Not connected: "OTReset:" reports the lost connection.
    CConfigurationPage::SetControllerConnection(nullptr);
    qx::shell::CActiveConnectionControl idle;
    ASSERT_TRUE(idle.Create(7152, "Zentrivo.ActiveConnectionControl.1"));
    CConfigurationPage::SetControllerConnection(&idle);
    ModalHost::Expect(qx::ui::IDOK);
    page.DispatchCommand(Props::IDC_RESET_COUNTER);
    EXPECT_EQ((std::vector<std::string>{PageText(13334)}), Boxes());
    // idle ends before page does, as locals go in reverse order, so the page class must drop the
    // pointer at the end of the case.
    CConfigurationPage::SetControllerConnection(nullptr);
}

TEST_F(SystemPagesTest, OfflineLaserChoice)
{
    const std::string work = dir.file("work");
    std::filesystem::create_directories(work + "/comps");
    OpenFile();
    BindFileSide();
    objects = std::make_unique<ScopedDbObjectLog>();
    {
        // No laser file: an empty list and the message.
        Props page(Services());
        // The page looks for laser files in comps under this folder. The folder must be set before
        // show(), which fills the list.
        page.SetProgramFolder(work);
        ModalHost::Expect(qx::ui::IDOK);
        page.show();
        EXPECT_EQ((std::vector<std::string>{PageText(13316)}), Boxes());
        EXPECT_EQ(0, page.Item<QComboBox>(Props::IDC_LASERS)->count());
        EXPECT_EQ("- - -", page.GetDlgItemText(Props::IDC_LASER_HOURS));
        page.hide();
    }
    WriteAll(work + "/comps/a.las", "[LASER]\nNAME:Fiber IOEB\nTYPE:fiber\n");
    WriteAll(work + "/comps/b.las", "[LASER]\nNAME:Yag 50\nTYPE:yag\n");
    WriteAll(work + "/comps/c.las", "[LASER]\nNAME:Yag 50\nTYPE:yag\n");  // the same name once
    WriteAll(work + "/comps/d.las", "[LASER]\nNAME:Broken\nTYPE:yag\n");
    ModalHost::Reset();
    Props page(Services());
    page.SetProgramFolder(work);
    page.show();
    EXPECT_TRUE(Boxes().empty());
    // The rows follow the file names a, b and d, not the laser names. The list shows what the
    // files say; whether the server can build a laser comes out when it is chosen.
    EXPECT_EQ((std::vector<std::string>{"Fiber IOEB", "Yag 50", "Broken"}),
              Items(page.Item<QComboBox>(Props::IDC_LASERS)));
    EXPECT_FALSE(page.GetDlgItem(Props::IDC_NAME)->isEnabled()) << "offline the controller's fields rest";

    // The server builds lasers from its own working folder's comps: "Broken" is not there.
    const std::string serverFolder = dir.file("server");
    std::filesystem::create_directories(serverFolder + "/comps");
    WriteAll(serverFolder + "/comps/a.las", "[LASER]\nNAME:Fiber IOEB\nTYPE:fiber\n");
    WriteAll(serverFolder + "/comps/b.las", "[LASER]\nNAME:Yag 50\nTYPE:yag\n");
    qx::shell::CActiveConnectionControl fileSide;
    fileSide.AttachDispatch(fileConnection->Inner());
    ASSERT_TRUE(fileSide.SetPropertyW("WorkingDirectory", serverFolder));

    ModalHost::Expect(qx::ui::IDOK);
    // The name is in the page's list but not in the server's folder, so the choice gets as far as
    // the server and fails there.
    page.ChooseLaser("Broken");
    EXPECT_EQ((std::vector<std::string>{PageText(11329)}), Boxes());
    EXPECT_FALSE(page.IsLaserChosen()) << "a failed choice is dropped";
    fileControl->Clear();
    // A delay within range, so that its check cannot be the reason why no laser is stored.
    page.Item<QLineEdit>(Props::IDC_STANDBY)->setText(QStringLiteral("600"));
    page.Save();
    EXPECT_TRUE(LaserInserts().empty()) << "no stale laser saved";

    ModalHost::Reset();
    page.ChooseLaser("Yag 50");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(page.IsLaserChosen());
    EXPECT_EQ("YAG", page.GetDlgItemText(Props::IDC_LASER_TYPE));
    EXPECT_TRUE(page.GetDlgItem(Props::IDC_AGING_SLIDER)->isVisible());
    EXPECT_FALSE(page.GetDlgItem(Props::IDC_RESET_COUNTER)->isVisible()) << "not connected";
    EXPECT_FALSE(page.GetDlgItem(Props::IDC_IOEB_IP)->isVisible());

    // A second choice replaces the first. The board's address field appears because this name
    // matches the Laser entry under IOEB in the test's configuration.
    page.ChooseLaser("Fiber IOEB");
    EXPECT_EQ("FIBER", page.GetDlgItemText(Props::IDC_LASER_TYPE));
    EXPECT_FALSE(page.GetDlgItem(Props::IDC_AGING_SLIDER)->isVisible()) << "other types hide the aging factor";
    EXPECT_TRUE(page.GetDlgItem(Props::IDC_IOEB_IP)->isVisible()) << "listed under IOEB";
    EXPECT_EQ(QSize(140, 20), page.GetDlgItem(Props::IDC_IOEB_IP)->size());
    fileControl->Clear();
    // Saving stores the laser's category and uses the choice up: IsLaserChosen() is false
    // afterwards.
    page.Save();
    EXPECT_FALSE(LaserInserts().empty());
    EXPECT_EQ("Fiber IOEB", Client().GetText("Laser", "NAME")) << "the local copy holds the chosen laser";
    EXPECT_FALSE(page.IsLaserChosen());
    // After this direct Save(), leaving the page still asks. The answer must be queued, and
    // TearDown would report it if the question did not come.
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
}

// --- program settings ---------------------------------------------------------------------------------

class ProgramPageTest : public SystemPagesTest {
protected:
    void SetUp() override
    {
        SystemPagesTest::SetUp();
        languages = dir.file("languages");
        std::filesystem::create_directories(languages);
        // The text catalogue is one object for the whole process. Its folder is kept and put back
        // in TearDown, or later tests would look for languages in this test's folder.
        savedFolder = qx::platform::TextCatalog::Instance().GetLanguageFolder();
        qx::platform::TextCatalog::Instance().SetLanguageFolder(languages);
    }
    void TearDown() override
    {
        qx::platform::TextCatalog::Instance().SetLanguageFolder(savedFolder);
        SystemPagesTest::TearDown();
    }
    std::string languages, savedFolder;
};

TEST_F(ProgramPageTest, LanguagesAndResolutions)
{
    {
        Program page(Services());
        page.show();
        EXPECT_EQ(std::vector<std::string>{"German"}, Items(page.Item<QComboBox>(Program::IDC_LANGUAGE)))
            << "no language file: the program's own German, chosen";
        EXPECT_EQ("German", qx::ui::ToUtf8(page.Item<QComboBox>(Program::IDC_LANGUAGE)->currentText()));
        page.hide();
    }
    WriteAll(languages + "/QXLG_DEU.lang", "1\tOK\n");
    // File names on Linux distinguish case, and both spellings must be found. The name saved later
    // is QXLG_ENG.dll, in capitals although this file's name is not.
    WriteAll(languages + "/qxlg_eng.lang", "1\tOK\n");
    QWidget main;
    main.resize(1000, 700);
    Program page(Services());
    page.SetMainWindow(&main);
    // Fixes the screen size the page reckons with, so the list does not depend on the machine; the
    // first resolution offered is the work area itself.
    page.SetWorkArea(QSize(1280, 1024));
    page.show();
    const std::vector<std::string> rows = Items(page.Item<QComboBox>(Program::IDC_LANGUAGE));
    EXPECT_EQ((std::vector<std::string>{"English", "German"}), rows) << "no empty rows";
    EXPECT_EQ("German", qx::ui::ToUtf8(page.Item<QComboBox>(Program::IDC_LANGUAGE)->currentText()));
    EXPECT_EQ((std::vector<std::string>{"1280x1024", "1152x864", "1024x768", "800x600"}),
              Items(page.Item<QComboBox>(Program::IDC_RESOLUTION)));
    EXPECT_FALSE(page.GetDlgItem(Program::IDC_APPLY)->isEnabled());

    // The language already set: nothing written, no notice.
    profile.WriteProfileString("Language", "Language", "German");
    // German is both stored and selected. ResourceDLL still gives the empty default, so not even
    // the library's name was written.
    page.Apply();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ("", profile.GetProfileString("Language", "ResourceDLL", ""));

    // English: its library, the name, the flag and the notice with the product's name.
    page.Item<QComboBox>(Program::IDC_LANGUAGE)->setCurrentIndex(0);
    auto* resolution = page.Item<QComboBox>(Program::IDC_RESOLUTION);
    resolution->setCurrentIndex(3);
    EXPECT_TRUE(page.GetDlgItem(Program::IDC_APPLY)->isEnabled());
    ModalHost::Expect(qx::ui::IDOK);
    page.DispatchCommand(Program::IDC_APPLY);
    std::u16string product;
    own->Config().GetProductName(product);
    // The notice is built here as the page must build it: the catalogue text names the product and
    // holds a %s for the language. 10 is the length of the name replaced. If either were absent
    // from the text, find() would give npos and replace() would throw.
    std::string notice = PageText(13300);
    notice.replace(notice.find("Quorvantix"), 10, CStringWToUtf8(product));
    notice.replace(notice.find("%s"), 2, "English");
    EXPECT_EQ((std::vector<std::string>{notice}), Boxes());
    EXPECT_EQ("QXLG_ENG.dll", profile.GetProfileString("Language", "ResourceDLL", ""));
    EXPECT_EQ("English", profile.GetProfileString("Language", "Language", ""));
    EXPECT_EQ(1, profile.GetProfileInt("Language", "LanguageChanged", 0));
    EXPECT_EQ((QRect(0, 0, 800, 600)), main.geometry()) << "moved to 0,0 and resized";
    EXPECT_EQ("800x600", profile.GetProfileString("Resolution", "DefaultResolution", ""));
    EXPECT_EQ("0,0", profile.GetProfileString("Resolution", "Position", ""));
    EXPECT_FALSE(page.GetDlgItem(Program::IDC_APPLY)->isEnabled());
}

TEST_F(ProgramPageTest, UnitModeAndSwitches)
{
    UnitModel model;
    Program page(Services());
    page.SetGraphModelSource([&] { return static_cast<IGraphModel*>(&model); });
    page.SetWorkArea(QSize(1024, 768));
    page.show();
    EXPECT_TRUE(page.Item<QCheckBox>(Program::IDC_AUTOSAVE)->isChecked()) << "on by default";
    EXPECT_TRUE(page.Item<QCheckBox>(Program::IDC_SOFTKEY)->isChecked());
    page.Item<QComboBox>(Program::IDC_UNIT)->setCurrentIndex(1);
    page.Apply();
    EXPECT_TRUE(Boxes().empty()) << "a unit needs no restart";
    EXPECT_EQ(1, profile.GetProfileInt("Unit", "Unit", 0));
    EXPECT_EQ((std::vector<int>{1}), model.units) << "the editor's model switches at once";

    page.Item<QComboBox>(Program::IDC_MODE)->setCurrentIndex(1);
    page.Item<QCheckBox>(Program::IDC_AUTOSAVE)->setChecked(false);
    ModalHost::Expect(qx::ui::IDOK);
    page.Apply();
    std::u16string product;
    own->Config().GetProductName(product);
    std::string notice = PageText(13332);
    notice.replace(notice.find("Quorvantix"), 10, CStringWToUtf8(product));
    notice.replace(notice.find("%s"), 2, "PC Modus");
    EXPECT_EQ((std::vector<std::string>{notice}), Boxes());
    EXPECT_EQ(1, profile.GetProfileInt("Mode", "Mode", 0));
    // The default given here is 1, so the 0 can only come from the profile.
    EXPECT_EQ(0, profile.GetProfileInt("Autosave", "Autosave", 1));

    // Leaving with a change asks; No reloads the stored values.
    ModalHost::Reset();
    page.Item<QComboBox>(Program::IDC_MODE)->setCurrentIndex(2);
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
    EXPECT_EQ((std::vector<std::string>{PageText(13321)}), Boxes());
    EXPECT_EQ(1, page.Item<QComboBox>(Program::IDC_MODE)->currentIndex());
    EXPECT_EQ(1, profile.GetProfileInt("Mode", "Mode", 0));
}

TEST_F(ProgramPageTest, PasswordProtection)
{
    rights.SetAccessControl(false);
    int chained = 0;
    Program page(Services());
    page.SetAccessRightsChain([&] { ++chained; });
    page.show();
    auto* protection = page.Item<QCheckBox>(Program::IDC_PROTECTION);
    EXPECT_FALSE(protection->isChecked());
    EXPECT_FALSE(page.GetDlgItem(Program::IDC_LOGIN)->isEnabled());
    // click() acts like the user's mouse and emits clicked, which setChecked() does not. The two
    // buttons follow the box at once, before Apply.
    protection->click();
    EXPECT_TRUE(page.GetDlgItem(Program::IDC_LOGIN)->isEnabled());
    EXPECT_TRUE(page.GetDlgItem(Program::IDC_CHANGE_PASSWORD)->isEnabled());
    ModalHost::Expect(qx::ui::IDCANCEL);
    // Opening the log-in makes the ticked protection take effect first, so access control is on
    // even though the dialog is cancelled; the chain is not called for that.
    page.DispatchCommand(Program::IDC_LOGIN);
    EXPECT_TRUE(rights.IsAccessControl()) << "switched on before the log-in";
    ASSERT_EQ(1u, ModalHost::Log().size());
    EXPECT_NE(std::string::npos, ModalHost::Log()[0].text.find("CPasswordDlg"));
    EXPECT_EQ(0, chained) << "a cancelled log-in changes no rights";

    protection->click();
    EXPECT_FALSE(page.GetDlgItem(Program::IDC_LOGIN)->isEnabled());
    EXPECT_FALSE(page.GetDlgItem(Program::IDC_CHANGE_PASSWORD)->isEnabled());
    page.DispatchCommand(Program::IDC_APPLY);
    EXPECT_FALSE(rights.IsAccessControl());
    EXPECT_EQ(1, chained) << "applying refreshes every part's rights";
    ModalHost::Reset();
}

// --- the three pages as drawn ------------------------------------------------------------------------

TEST_F(SystemPagesTest, Grabs)
{
    BindOnline(kControllerTexts);
    Props props(Services());
    props.resize(Props::DluX(405), Props::DluY(254));
    props.show();
    SaveGrab(props, "configuration_system_page");
    EXPECT_EQ("", ClippedTexts(props));
    Program program(Services());
    // A fixed work area keeps the resolution list, and with it the picture, from depending on the
    // machine's screen.
    program.SetWorkArea(QSize(1280, 1024));
    program.resize(Program::DluX(405), Program::DluY(254));
    program.show();
    SaveGrab(program, "configuration_program_page");
    EXPECT_EQ("", ClippedTexts(program));
    Info info(Services());
    info.resize(Info::DluX(405), Info::DluY(254));
    info.show();
    const QImage image = SaveGrab(info, "configuration_info_page");
    EXPECT_EQ("", ClippedTexts(info));
    // The point lies near the lower left corner, 2 pixels from the left edge, where the bare page
    // shows.
    EXPECT_EQ((Rgb{212, 208, 200}), PixelAt(image, 2, image.height() - 2)) << "the page colour";
}

}  // namespace
}  // namespace qx::test
