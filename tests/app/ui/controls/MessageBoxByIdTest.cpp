/*
 * Runs the message boxes and the text lookups by number against a scripted modal host, so no box
 * waits for a user. A box test queues the answer first, then makes the call, then reads the single
 * logged entry for text, caption and style. Message sink, product name and catalogue are
 * selections that outlast a call, so the tests put them back through scoped objects or by
 * selecting the default again at the end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/ProductName.h"
#include "core/graphics/fonts/UniMessageBox.h"
#include "core/persist/CQxConfig.h"
#include "uikit/ModalHost.h"
#include "uikit/UiApplication.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::ui::ModalHost;
using namespace qx::ui;

namespace {

// The program's sink while the test runs; the test environment's again afterwards.
class ScopedUniSink {
public:
    ScopedUniSink() { qx::SetMessageSink(qx::appui::UniMessageSink()); }
    // Installs the default sink rather than the one found on entry, so two of these must not be
    // nested: the inner one's end would also end the outer one's effect.
    ~ScopedUniSink() { qx::SetMessageSink(UiApplication::DefaultSink()); }
};

// One call with its script and its expected trace: answer is queued in the host before show runs,
// result is what show must return.
struct BoxRow {
    const char* call;
    std::function<int()> show;
    int answer;
    const char* text;
    // Without MB_TASKMODAL, which the loop adds to each row's expectation.
    unsigned style;
    int result;
};

}  // namespace

TEST(MessageBoxById, BoxesShowTheirTextWithTheProductNameAndTaskModalStyle)
{
    qx::test::ScopedCatalogue catalogue;
    ScopedUniSink sink;
    // The row for 59999 has no text in the catalogue: the box is still shown and logged, with an
    // empty text.
    const BoxRow rows[] = {
        {"UniMessageBoxId(9001, MB_YESNO)", [] { return UniMessageBoxId(9001, MB_YESNO); }, IDYES, "Ωμέγα Zeile",
         MB_YESNO, IDYES},
        {"UniMessageBoxId(59999, MB_OK)", [] { return UniMessageBoxId(59999, MB_OK); }, IDOK, "", MB_OK, IDOK},
        {"UniMessageBox(u\"Ω\", MB_OKCANCEL)", [] { return UniMessageBox(u"Ω", MB_OKCANCEL | MB_ICONWARNING); },
         IDCANCEL, "Ω", MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
        {"UniMessageBoxA(\"äöü\", MB_OK)", [] { return UniMessageBoxA("äöü", MB_OK); }, IDOK, "äöü", MB_OK, IDOK},
    };
    std::u16string product;
    CQxConfig::Instance()->GetProductName(product);
    // The captions below are compared with this literal, so another configured name ends the test
    // here instead of failing in every row.
    ASSERT_EQ(u"Quorvantix", product);
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(row.call);
        // Empties the log of the row before; otherwise the size check and entry 0 would not belong
        // to this row.
        ModalHost::Reset();
        ModalHost::Expect(row.answer);
        EXPECT_EQ(row.result, row.show());
        ASSERT_EQ(1u, ModalHost::Log().size());
        const auto& box = ModalHost::Log()[0];
        EXPECT_EQ(ModalKind::MessageBox, box.kind);
        EXPECT_EQ(row.text, box.text);
        EXPECT_EQ("Quorvantix", box.caption);
        EXPECT_EQ(row.style | MB_TASKMODAL, box.style);
    }
}

// The program selects the product name from its configuration once at start-up; a box and
// the product button show the name of that configuration's edition.
TEST(MessageBoxById, TheCaptionIsTheProductNameOfTheEdition)
{
    const struct {
        int edition;
        const char* caption;
    } rows[] = {{2, "Drevka Draw"}, {4, "OlvendDraw"}, {0, "Quorvantix"}};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx_edition_" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    std::filesystem::create_directories(folder);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edition);
        const std::filesystem::path file = folder / ("qxconfig" + std::to_string(row.edition) + ".xml");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before CQxConfig reads it on the next line.
        std::ofstream(file) << "<QXConf><Edition>" << row.edition << "</Edition></QXConf>\n";
        qx::appui::SelectProductName(CQxConfig(file));
        ModalHost::Reset();
        ModalHost::Expect(IDOK);
        UniMessageBoxId(59999, MB_OK);
        ASSERT_EQ(1u, ModalHost::Log().size());
        EXPECT_EQ(row.caption, ModalHost::Log()[0].caption);
        EXPECT_EQ("", ModalHost::Log()[0].text);
        CUnicodeDialog dialog;
        auto* product = new CBackgroundButton;
        // The button is given no caption by the test; it gets the product name from being placed
        // under kProductNameId.
        dialog.Place(product, CBackgroundButton::kProductNameId, 7, 7, 60, 14);
        EXPECT_EQ(QString::fromUtf8(row.caption), QString::fromStdU16String(product->GetCaption()));
    }
    // The selected name would outlive this test, so the default configuration's name is selected
    // again for the tests after it.
    qx::appui::SelectProductName(CQxConfig());
    std::filesystem::remove_all(folder);
}

TEST(MessageBoxById, SetDlgItemTextFromIdLocalisesOneControl)
{
    qx::test::ScopedCatalogue catalogue;
    CUnicodeDialog dialog;
    dialog.Place(new QLabel("alt"), 9001, 7, 7, 100, 10);
    dialog.Place(new QPushButton("bleibt"), 9002, 7, 20, 50, 14);
    EXPECT_EQ(-1, SetDlgItemTextFromId(nullptr, 9001));
    // No control has the number 9003, which fails just as the null dialog does.
    EXPECT_EQ(-1, SetDlgItemTextFromId(&dialog, 9003));
    EXPECT_EQ(0, SetDlgItemTextFromId(&dialog, 9001));
    EXPECT_EQ(QString::fromUtf8("Ωμέγα Zeile"), dialog.Item<QLabel>(9001)->text());
    // 9002 has a control but loads an empty text: the call still succeeds with 0 and the control
    // keeps what it showed.
    EXPECT_EQ(0, SetDlgItemTextFromId(&dialog, 9002));
    EXPECT_EQ(QString("bleibt"), dialog.Item<QPushButton>(9002)->text());
}

// The program selects the catalogue once at start-up, a test as it likes: each form of a text
// reads the selection in use when it is asked, not one it saw earlier.
TEST(ControlText, EveryFormOfATextReadsTheCatalogueSelectedNow)
{
    // Both expectations come from one UTF-8 literal, so the two forms are held to the same text.
    const auto expect = [](int id, const char* utf8) {
        SCOPED_TRACE(id);
        EXPECT_EQ(utf8, qx::appui::LoadText(id));
        EXPECT_EQ(QString::fromUtf8(utf8).toStdU16String(), qx::appui::LoadTextW(id));
    };
    // Number 1 shows that the built-in texts do not fill the gaps of a selected catalogue: it is
    // empty while the language file is in use and OK only afterwards.
    const struct {
        int id;
        const char* language;  // in the language file below
        const char* builtIn;
    } rows[] = {
        {9001, "Ωμέγα Zeile", ""},
        {9002, "", ""},
        {1, "", "OK"},
        {59999, "", ""},
    };
    {
        // The line passed in comes on top of the usual entries, as 9001 still has its text in the
        // loop below.
        qx::test::ScopedCatalogue catalogue("9003\tZeile %d von %s\n");
        for (const auto& row : rows)
            expect(row.id, row.language);
        EXPECT_EQ("Zeile 3 von Ωμέγα", qx::appui::FormatText(9003, 3, "Ωμέγα"));
        // A number without a text formats to an empty string, whatever arguments come with it.
        EXPECT_EQ("", qx::appui::FormatText(59999, 3));
    }
    // The block has ended and the catalogue with it, so the same numbers now give the built-in
    // texts.
    for (const auto& row : rows)
        expect(row.id, row.builtIn);
    EXPECT_EQ("", qx::appui::FormatText(9003, 3, "Ωμέγα"));
}
