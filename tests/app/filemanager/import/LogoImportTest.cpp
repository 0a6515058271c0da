// Logos: drawings placed in the marking field, pictures as scalable bitmaps, GIF frames,
// traced pictures, and what a failed store says.
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <filesystem>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dialogs/CBitmapDialog.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/model/CHead.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/filemanager/import/ImporterFixture.h"
#include "tests/app/ui/dialogs/GifWriter.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// Adds readers for the left pane's local copy and a two-tone picture. The readers dereference the
// local database unchecked, so MakeLeft has to come first.
class LogoImportTest : public ImporterTest {
protected:
    // The x extent of the local copy's logo in micrometres.
    std::pair<float, float> LogoX(const std::string& name)
    {
        // A missing entry and one of another class both end as a null pointer here and give the
        // extent 0 to 0.
        auto* logo = dynamic_cast<CGraphObject*>(panel->GetLocalDatabase(true)->GetEntry("Logo", name.c_str()));
        if (!logo)
            return {0.0f, 0.0f};
        // The range starts inverted, so that any real coordinate lies below the minimum and above
        // the maximum.
        float minX = 1e30f, maxX = -1e30f;
        logo->GetXExtent(minX, maxX, 0.0f, nullptr);
        return {minX, maxX};
    }
    std::string TemplateText(const std::string& name)
    {
        auto* text = dynamic_cast<CTemplate*>(panel->GetLocalDatabase(true)->GetEntry("Template", name.c_str()));
        // A missing template or a null text gives an empty string; std::string must not be built
        // from null.
        return text && text->GetTemplateString() ? text->GetTemplateString() : "";
    }
    // A picture file: black on the left, mid grey on the right.
    std::string Bmp(const std::string& name)
    {
        // Columns 0 to 3 are black and 4 to 7 have the value 128, so x = 1 and x = 6 sample one
        // half each.
        return File(name, MakeBmp(8, 4, 24, [](int x, int) { return x < 4 ? 0 : 128; }));
    }
};

TEST_F(LogoImportTest, DrawingsAreScaledIntoTheFieldAndCentredOnYes)
{
    MakeLeft();
    constexpr int kNotAsked = -1;
    const struct {
        const char* what;
        double x0, x1;  // the drawing runs from (x0, 0) to (x1, 50)
        int type;       // 3 logo, 1 template
        int answer;
        float minX, maxX;     // logo: micrometres
        const char* point;    // template: a point of its text
    } rows[] = {
        {"wide logo, Yes", 0, 120, 3, kYes, -50000, 50000, ""},
        {"wide logo, No", 0, 120, 3, kNo, 0, 100000, ""},
        {"logo in the field, not asked", 10, 31, 3, kNotAsked, 10000, 31000, ""},
        {"logo beyond the field's side, Yes", 40, 61, 3, kYes, -10000, 11000, ""},
        {"wide template, Yes", 0, 120, 1, kYes, 0, 0, "-50.0000,20.8333"},
        {"wide template, No", 0, 120, 1, kNo, 0, 0, "120.0000,-50.0000"},
        {"template in the field, not asked", 10, 31, 1, kNotAsked, 0, 0, "31.0000,-50.0000"},
        {"template beyond the field's side, Yes", 40, 61, 1, kYes, 0, 0, "-10.0000,25.0000"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModalHost::Reset();
        // Each row stores under a new name, so no row meets an entry left by the one before.
        const std::string name = "d" + std::to_string(n++);
        ModalHost::Expect(Prompt(name));
        // The name prompt is queued first and the centring question second. A row that must not
        // ask queues no second answer.
        if (row.answer != kNotAsked)
            ModalHost::Expect(row.answer);
        ASSERT_TRUE(Import(File(name + ".svg", Drawing(row.x0, 0, row.x1, 50)), row.type));
        // Only a drawing that lies beyond the field is offered the centre.
        if (row.answer == kNotAsked) {
            EXPECT_TRUE(Boxes().empty());
        } else {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0], "Der Inhalt befindet sich weit außerhalb des Markierfeldes.\nSoll der Inhalt zentriert werden?");
        }
        if (row.type == 3) {
            const auto [minX, maxX] = LogoX(name);
            // The 2 micrometres leave room for float rounding in scaling and shifting.
            EXPECT_NEAR(minX, row.minX, 2.0f);
            EXPECT_NEAR(maxX, row.maxX, 2.0f);
        } else {
            EXPECT_NE(TemplateText(name).find(row.point), std::string::npos) << TemplateText(name);
        }
    }

    // The default head's field (50 mm) wins over the editor's for logos.
    auto* head = new CHead(panel->GetLocalDatabase(true));
    // This field runs from -25 to 25 mm. The 60 mm drawing is then scaled by 50/60 and ends at
    // 50000 micrometres; the editor's 100 mm field would have left it unscaled, ending at 60000.
    ASSERT_TRUE(head->SetAttribute("UserMarkingRect", "x1=-25,x2=25,y1=-25,y2=25"));
    ASSERT_TRUE(panel->GetLocalDatabase(true)->InsertEntry(head, "Heads", "HF"));
    Client().SetDefault("Heads", "HF", false);
    ModalHost::Reset();
    ModalHost::Expect(Prompt("small"));
    // The drawing starts at 0 and so reaches past the field's right side, which brings up the
    // question. No keeps its left end at 0.
    ModalHost::Expect(kNo);
    ASSERT_TRUE(Import(File("small.svg", Drawing(0, 0, 60, 10)), 3));
    EXPECT_NEAR(LogoX("small").second, 50000.0f, 2.0f);
}

// The grey half has the value 128: a threshold of 90 leaves it unmarked, 255 marks it. The black
// half is marked either way.
TEST_F(LogoImportTest, ABmpBecomesAScalableBitmapAtTheChosenIntensity)
{
    MakeLeft();
    const struct {
        int shown;       // the threshold set in the dialog's bar
        bool greyDark;   // the grey half marked
    } rows[] = {{90, false}, {255, true}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        ModalHost::Reset();
        const std::string name = "b" + std::to_string(n++);
        // The handler refers to the loop's row, which is sound because the dialog is answered
        // inside the Import call of the same round.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& dialog) {
                                          auto* bar = dialog.findChild<QScrollBar*>(QString::number(CBitmapDialog::IDC_INTENSITY));
                                          ASSERT_NE(bar, nullptr);
                                          bar->setValue(row.shown);
                                          // setValue alone does not emit actionTriggered; this
                                          // call does, as a user's drag of the bar would.
                                          bar->triggerAction(QAbstractSlider::SliderMove);
                                      }});
        std::string offered;
        ModalHost::Expect(Prompt(name, &offered));
        ASSERT_TRUE(Import(Bmp("pic.bmp"), 3));
        // The prompt offers the file's name without its extension, whatever name is then entered.
        EXPECT_EQ(offered, "pic");
        EXPECT_EQ(ServerClass(true, "Logo", name), "CScaleBitmap");
        auto* bitmap = dynamic_cast<CScaleBitmap*>(panel->GetLocalDatabase(true)->GetEntry("Logo", name.c_str()));
        ASSERT_NE(bitmap, nullptr);
        // The class was read from the server; the pixels come from the local copy, so both stores
        // are covered.
        EXPECT_TRUE(bitmap->GetPixel(1, 1));
        EXPECT_EQ(bitmap->GetPixel(6, 1), row.greyDark);
    }
    // The first frame of a picture without any dialog.
    CFileImporter importer(*panel);
    ModalHost::Reset();
    // Nothing is queued after the reset, as this way in takes the name as an argument and shows no
    // dialog.
    EXPECT_TRUE(importer.ImportBitmapFile("first", Bmp("y.bmp"), "127", ""));
    EXPECT_EQ(ServerClass(true, "Logo", "first"), "CScaleBitmap");
    EXPECT_FALSE(importer.ImportBitmapFile("none", File("none.bmp", "no picture"), "127", ""));
    // An unreadable picture must not leave an empty entry behind under its name.
    EXPECT_FALSE(ServerHolds(true, "Logo", "none"));
}

TEST_F(LogoImportTest, AJpegBecomesAScalableBitmapLogo)
{
    MakeLeft();
    // Qt writes the JPEG; the import reads it back through its own loader.
    QImage picture(16, 8, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::black);
    const std::string path = dir.file("in/photo.jpg");
    // The picture does not go through File, which would otherwise make the folder; save does not
    // create it.
    fs::create_directories(dir.file("in"));
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPG"));
    // The bitmap dialog is accepted with its own settings, then the name prompt follows.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(Prompt("photo"));
    ASSERT_TRUE(Import(path, 3));
    EXPECT_EQ(ServerClass(true, "Logo", "photo"), "CScaleBitmap");
}

TEST_F(LogoImportTest, WithQtFailingTheBmpComesThroughImageMagickWithTheSameBits)
{
    MakeLeft();
    // A reader that always reports failure forces the second way of reading. It is static, so it
    // holds for every importer until it is replaced.
    CFileImporter::SetPictureReader([](const std::string&, const std::string&) { return false; });
    CFileImporter importer(*panel);
    std::string viaMagick;
    ASSERT_TRUE(importer.CopyBitmapToTemp(Bmp("m.bmp"), viaMagick));
    // The pixels are loaded at once, so the second copy of m.bmp cannot alter them even if it
    // reuses the path.
    const QImage magick(QString::fromStdString(viaMagick), "BMP");
    CFileImporter::SetPictureReader({});
    CFileImporter direct(*panel);
    std::string viaQt;
    ASSERT_TRUE(direct.CopyBitmapToTemp(Bmp("m.bmp"), viaQt));
    const QImage qt(QString::fromStdString(viaQt), "BMP");
    // Two null images compare equal, so without this check the comparison could pass with nothing
    // read.
    ASSERT_FALSE(qt.isNull());
    // Both are brought to one format, so that only the colours count and not the depth each way
    // wrote.
    EXPECT_EQ(magick.convertToFormat(QImage::Format_RGB888), qt.convertToFormat(QImage::Format_RGB888));
    // Neither reads a file that is no picture.
    CFileImporter::SetPictureReader([](const std::string&, const std::string&) { return false; });
    std::string none;
    // The text begins with BM like a real bitmap, so the failure has to come from the contents and
    // not from the first two bytes.
    EXPECT_FALSE(importer.CopyBitmapToTemp(File("bad.bmp", "BM no picture"), none));
}

TEST_F(LogoImportTest, GifFramesAreStoredUnderNumberedNames)
{
    MakeLeft();
    // Each frame is 4 by 2 pixels with one byte per pixel: 0 is black and 1 is white.
    const std::vector<std::uint8_t> black(4 * 2, 0), white(4 * 2, 1);
    // Three frames; the first and the third chosen.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& dialog) {
                                      auto* slider = dialog.findChild<QSlider*>(QString::number(CBitmapDialog::IDC_FRAME_SLIDER));
                                      auto* thisFrame = dialog.findChild<QCheckBox*>(QString::number(CBitmapDialog::IDC_THIS_FRAME));
                                      auto* allFrames = dialog.findChild<QCheckBox*>(QString::number(CBitmapDialog::IDC_ALL_FRAMES));
                                      ASSERT_TRUE(slider && thisFrame && allFrames);
                                      allFrames->click();
                                      allFrames->click();
                                      slider->setValue(1);
                                      // The slider counts from 0, so value 1 is the second frame.
                                      // Clicking there takes it out and leaves the first and the
                                      // third.
                                      thisFrame->click();
                                  }});
    ModalHost::Expect(Prompt("x"));
    ASSERT_TRUE(Import(File("three.gif", MakeGif(4, 2, {black, white, black})), 3));
    // The suffix is the frame's position in the file, not a count of the chosen ones: the third
    // frame becomes x_3 although only two are stored. One prompt serves them all.
    EXPECT_TRUE(ServerHolds(true, "Logo", "x_1"));
    EXPECT_FALSE(ServerHolds(true, "Logo", "x_2"));
    EXPECT_TRUE(ServerHolds(true, "Logo", "x_3"));
    EXPECT_TRUE(LocalHolds(true, "Logo", "x_3"));

    // One frame: the name as entered.
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(Prompt("one"));
    ASSERT_TRUE(Import(File("one.gif", MakeGif(4, 2, {black})), 3));
    EXPECT_TRUE(ServerHolds(true, "Logo", "one"));
    // A picture of a single frame gets no suffix at all.
    EXPECT_FALSE(ServerHolds(true, "Logo", "one_1"));
}

TEST_F(LogoImportTest, NoToReplacingTheFirstTracedFrameEndsTheImport)
{
    MakeLeft();
    // Has to be set before the import, so that each trace leaves a line in the log.
    UseRecordingConverter();
    CPerDatabase* local = panel->GetLocalDatabase(true);
    ASSERT_TRUE(AddTestLogo(*local));
    // The name t entered below makes the first frame t_1, so this rename sets up the clash that
    // brings the replace question.
    local->RenameEntry("Logo", "lg", "t_1");
    ASSERT_TRUE(LocalHolds(true, "Logo", "t_1"));
    const std::vector<std::uint8_t> black(4 * 2, 0), white(4 * 2, 1);
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& dialog) {
                                      auto* filter = dialog.findChild<QComboBox*>(QString::number(CBitmapDialog::IDC_FILTER));
                                      ASSERT_NE(filter, nullptr);
                                      // Choosing this filter makes the dialog trace the picture
                                      // through the converter while it is still open.
                                      filter->setCurrentIndex(CBitmapDialog::kPixeltrace);
                                  }});
    ModalHost::Expect(Prompt("t"));
    ModalHost::Expect(kNo);
    // Declining to replace is the user's choice and not a failure, so the import still returns
    // true.
    ASSERT_TRUE(Import(File("two.gif", MakeGif(4, 2, {black, white})), 3));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(ServerHolds(true, "Logo", "t_2")) << "no frame after the first";
    EXPECT_TRUE(LocalHolds(true, "Logo", "t_1"));
    // Only the dialog's own trace ran.
    const std::string log = ConverterLog();
    // Each converter run ends its log entry with one newline, so counting newlines counts runs.
    // Tracing a frame for storage would add a second.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(LogoImportTest, AFailedStoreAfterTheDialogSaysSoTwice)
{
    MakeLeft();
    // The server takes no object: every store fails.
    panel->GetDbObjectControl().ReleaseDispatch();
    // Four answers in the order they are used: the bitmap dialog, the name prompt and the two
    // message boxes.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(Prompt("f"));
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(Import(Bmp("f.bmp"), 3));
    // The vector comparison fixes the order as well as the texts, including the blank at the end
    // of the second.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Unbekannter Fehler!", "Unbekannter Fehler beim importieren. "}));
}

TEST_F(LogoImportTest, TheControllerPaneTakesTheLogoIntoItsOwnCopyOnly)
{
    MakeLeft();
    ConnectRight();
    // The import stores into the active pane, so the right one is made active after it is
    // connected.
    panel->SetActivePane(false);
    std::string folder;
    ASSERT_TRUE(connection1.GetPropertyW("OfflineDBPath", folder));
    // A drawing from 0 to 5 mm lies inside the field, so the name prompt is the only modal to
    // answer.
    ModalHost::Expect(Prompt("onsim"));
    ASSERT_TRUE(Import(File("onsim.svg", Drawing(0, 0, 5, 5)), 3));
    EXPECT_TRUE(ServerHolds(false, "Logo", "onsim"));
    EXPECT_TRUE(LocalHolds(false, "Logo", "onsim"));
    EXPECT_FALSE(ServerHolds(true, "Logo", "onsim"));
    EXPECT_FALSE(LocalHolds(true, "Logo", "onsim"));
    // The folder belongs to the left pane's connection; a logo file there would mean that the
    // import had reached the wrong pane.
    EXPECT_FALSE(fs::exists(folder + "/onsim.lgo.gz"));
}

TEST_F(LogoImportTest, ALogoOfTheFilePaneGetsItsOwnFile)
{
    MakeLeft();
    std::string folder;
    ASSERT_TRUE(connection1.GetPropertyW("OfflineDBPath", folder));
    ModalHost::Expect(Prompt("own"));
    ASSERT_TRUE(Import(File("own.svg", Drawing(0, 0, 5, 5)), 3));
    // Besides the entry in the database, the logo is written as a file of its own next to it.
    EXPECT_TRUE(fs::exists(folder + "/own.lgo.gz"));
    // The import's working folder must be gone once it has finished.
    EXPECT_FALSE(fs::exists(temp + "/~import"));
}

}  // namespace
}  // namespace qx::test
