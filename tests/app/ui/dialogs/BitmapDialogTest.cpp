/*
 * Drives the bitmap import dialog through its controls, from loading a picture to the answer that
 * closes it. A test writes a picture into a data root of its own, loads it, queues a callback with
 * ModalHost::Expect and then calls DoModal, which runs the callback on the shown dialog and ends
 * with the queued answer; the queueing has to come first. Under the Standard filter the picture is
 * turned black and white by a threshold, under Pixeltrace it goes to an outside converter, for
 * which a shell script stands in. The last test shows the dialog without a modal loop and measures
 * what it paints.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <clocale>
#include <filesystem>
#include <sys/stat.h>

#include "app/ui/controls/CNumEdit.h"
#include "app/ui/dialogs/CBitmapDialog.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/PathHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "tests/app/ui/dialogs/DialogsTestSupport.h"
#include "tests/app/ui/dialogs/GifWriter.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::test::TextOf;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using Dlg = CBitmapDialog;

namespace {

// A BMP of the size and resolution in the test's folder.
std::string WriteBmp(const qx::test::ScopedDataRoot& root, const std::string& name, int w, int h, int bits,
                     int xPelsPerMeter, int yPelsPerMeter, const std::function<int(int, int)>& grey)
{
    std::string bmp = qx::test::MakeBmp(w, h, bits, grey);
    // The resolution is patched into the header of the finished file. 11811 pixels per metre are
    // 300 dpi (11811 × 0.0254 = 299.9994), 2835 are 72 and 1575 are 40.
    qx::test::SetBmpResolution(bmp, xPelsPerMeter, yPelsPerMeter);
    const std::string path = root.File(name);
    qx::test::WriteAll(path, bmp);
    return path;
}

// A database client of the test's own, without a database: the dialog only previews and
// converts, and no test touches the process's client.
struct OwnClient {
    // Stands before the client, which is built from it: members are made in the order of their
    // declaration.
    qx::UiHooks hooks;
    CDatabaseClient client{hooks};
};

int White(int, int)
{
    return 255;
}

// The field gives a float. Values a float holds exactly, such as 50 or 300, can be compared as
// doubles, others such as 152.4 need a tolerance. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value.
double Value(QWidget& dialog, int id)
{
    float value = 0;
    bool ok = false;
    FindControl<CNumEdit>(&dialog, id)->GetValue(value, ok);
    EXPECT_TRUE(ok) << id;
    return value;
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint event and 0 for any other.
        count += event->type() == QEvent::Paint;
        // False lets the event go on to the widget, which would otherwise no longer paint.
        return false;
    }
};

TEST(BitmapDialog, SizesComeFromTheResolutionOfTheHeader)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    struct Case {
        int w, h, xppm, yppm, unit;
        const char* x;
        const char* y;
        double dpi;
    };
    // A size is pixels over dpi: 600 at 300 dpi are 2 inches or 50.8 mm. Without a resolution, or
    // with one too coarse, 72 dpi is taken, and 600 pixels become 8.333 inches or 211.667 mm. The
    // picture that would be 138.9 inches wide is brought down to 16.5 with its 2:1 shape kept,
    // while the resolution field goes on showing 72.
    const Case cases[] = {
        {600, 300, 11811, 11811, 0, "50.800", "25.400", 300},
        {10000, 5000, 2835, 2835, 1, "16.500", "8.250", 72},  // 138.9 inches would be too wide
        {600, 300, 0, 0, 0, "211.667", "105.833", 72},       // no resolution in the header
        {600, 300, 11811, 1575, 1, "8.333", "4.167", 72},    // 40 dpi is too coarse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " × " + std::to_string(c.h) + " at " + std::to_string(c.xppm));
        // Set before the dialog is built and put back after each case, as the unit applies beyond
        // this dialog.
        qx::test::ScopedUnit unit(c.unit);
        CBitmapDialog dialog(own.client);
        ASSERT_TRUE(dialog.LoadDib(WriteBmp(root, "p.bmp", c.w, c.h, 1, c.xppm, c.yppm, White)));
        // Only queued here; the callback runs inside DoModal below, while the case and the dialog
        // it refers to are still alive.
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(c.x, TextOf(FindControl<QWidget>(&shown, Dlg::IDC_SIZE_X)));
                                          EXPECT_EQ(c.y, TextOf(FindControl<QWidget>(&shown, Dlg::IDC_SIZE_Y)));
                                          EXPECT_DOUBLE_EQ(c.dpi, Value(shown, Dlg::IDC_DPI));
                                          const char* unitText = c.unit == 1 ? "inch" : "mm";
                                          EXPECT_EQ(unitText, TextOf(FindControl<QWidget>(&shown, Dlg::IDC_UNIT_X)));
                                          EXPECT_EQ(unitText, TextOf(FindControl<QWidget>(&shown, Dlg::IDC_UNIT_Y)));
                                      }});
        EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
    }
}

TEST(BitmapDialog, TypedSizesLinkTheOtherSizeAndTheResolution)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    qx::test::ScopedUnit unit(0);
    CBitmapDialog dialog(own.client);
    ASSERT_TRUE(dialog.LoadDib(WriteBmp(root, "p.bmp", 600, 300, 24, 11811, 11811, White)));
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
        EXPECT_EQ("Bildgröße: 600 x 300\tFarbtiefe: 24 Bit", TextOf(FindControl<QWidget>(&shown, Dlg::IDC_INFO)));
        EXPECT_EQ("Standard", qx::ui::ToUtf8(FindControl<QComboBox>(&shown, Dlg::IDC_FILTER)->currentText()));
        for (const int id : {Dlg::IDC_SIZE_X, Dlg::IDC_SIZE_Y, Dlg::IDC_DPI})
            EXPECT_TRUE(FindControl<QWidget>(&shown, id)->isHidden()) << id;
        EXPECT_FALSE(FindControl<QWidget>(&shown, Dlg::IDC_INTENSITY)->isHidden());
        EXPECT_EQ("Bitmap importieren", qx::ui::ToUtf8(shown.windowTitle()));

        // The filter decides which controls show: Pixeltrace works with sizes and a resolution,
        // Standard with the threshold bar.
        FindControl<QComboBox>(&shown, Dlg::IDC_FILTER)->setCurrentIndex(Dlg::kPixeltrace);
        EXPECT_FALSE(FindControl<QWidget>(&shown, Dlg::IDC_SIZE_X)->isHidden());
        EXPECT_TRUE(FindControl<QWidget>(&shown, Dlg::IDC_INTENSITY)->isHidden());

        auto* x = FindControl<CNumEdit>(&shown, Dlg::IDC_SIZE_X);
        auto* y = FindControl<CNumEdit>(&shown, Dlg::IDC_SIZE_Y);
        // The picture is 600 × 300, so a width of 100 mm makes the height 50, and the resolution
        // is 600 × 25.4 / 100 = 152.4 dpi.
        qx::test::TypeInto(*x, "100");
        EXPECT_DOUBLE_EQ(50.0, Value(shown, Dlg::IDC_SIZE_Y));
        EXPECT_NEAR(152.4, Value(shown, Dlg::IDC_DPI), 1e-4);
        // "%.4f" written, the field's 3 decimals kept.
        EXPECT_EQ("152.400", TextOf(FindControl<QWidget>(&shown, Dlg::IDC_DPI)));

        // Now the height leads: 10 mm make the width 20, and 300 × 25.4 / 10 gives 762 dpi.
        qx::test::TypeInto(*y, "10");
        EXPECT_DOUBLE_EQ(20.0, Value(shown, Dlg::IDC_SIZE_X));
        EXPECT_NEAR(762.0, Value(shown, Dlg::IDC_DPI), 1e-3);

        // A size of 0 links nothing (its resolution would be infinite).
        qx::test::TypeInto(*y, "0");
        // The 20 is left from the height typed before; a linked width would have gone to 0.
        EXPECT_DOUBLE_EQ(20.0, Value(shown, Dlg::IDC_SIZE_X));

        // A typed resolution sets both sizes anew.
        qx::test::TypeInto(*FindControl<CNumEdit>(&shown, Dlg::IDC_DPI), "300");
        EXPECT_EQ("50.800", TextOf(x));
        EXPECT_EQ("25.400", TextOf(y));

        // A value the program sets links nothing.
        x->clearFocus();
        y->clearFocus();
        FindControl<CNumEdit>(&shown, Dlg::IDC_DPI)->clearFocus();
        // Lets the loss of focus take effect, so that the text set next does not count as typed.
        // If it did, the height would follow the width of 10 and become 5.
        QApplication::processEvents();
        x->setText("10");
        EXPECT_EQ("25.400", TextOf(y));
    }});
    EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
}

// A pixel turns black when its grey lies below the threshold. At the starting value of 127 that
// holds for 126 but not for 127; one step up, at 128, both are black.
TEST(BitmapDialog, TheThresholdFollowsTheScrollBar)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    CBitmapDialog dialog(own.client);
    // Grey 127 and 126 side by side.
    ASSERT_TRUE(dialog.LoadDib(WriteBmp(root, "g.bmp", 2, 1, 24, 0, 0, [](int x, int) { return x == 0 ? 127 : 126; })));
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
        auto* bar = FindControl<QScrollBar>(&shown, Dlg::IDC_INTENSITY);
        EXPECT_EQ(127, bar->value());
        auto bitmap = dialog.MakeThresholdBitmap();
        ASSERT_NE(nullptr, bitmap);
        EXPECT_FALSE(bitmap->GetPixel(0, 0));
        EXPECT_TRUE(bitmap->GetPixel(1, 0));

        QWidget* preview = FindControl<QWidget>(&shown, Dlg::IDC_BITMAP);
        // Paintings still due from the opening of the dialog are done before the counter starts.
        QApplication::processEvents();
        PaintCounter paints(preview);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(128, bar->value());
        int threshold = 0;
        // The dialog's own threshold has to follow the bar at once, since the bitmap is made from
        // it.
        dialog.GetThreshold(threshold);
        EXPECT_EQ(128, threshold);
        EXPECT_TRUE(dialog.MakeThresholdBitmap()->GetPixel(0, 0));
        QApplication::processEvents();
        EXPECT_GE(paints.count, 1) << "drawn again";

        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(128, bar->value()) << "page moves change nothing";
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(127, bar->value());
        // The step back to 127 has a painting of its own, which must be over before the count is
        // reset.
        QApplication::processEvents();
        paints.count = 0;
        bar->triggerAction(QAbstractSlider::SliderMove);  // to where it is
        QApplication::processEvents();
        EXPECT_EQ(0, paints.count) << "nothing new to draw";
    }});
    EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
}

// Every loader answers false on a file it cannot read, and with nothing loaded there is no
// threshold bitmap either. The same dialog takes a good picture at the end, so the failures before
// it leave nothing behind that gets in the way.
TEST(BitmapDialog, BrokenAndHugePicturesFailToLoad)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    CBitmapDialog dialog(own.client);
    qx::test::WriteAll(root.File("broken.bmp"), "BM broken");
    EXPECT_FALSE(dialog.LoadDib(root.File("broken.bmp")));
    EXPECT_FALSE(dialog.LoadDib(root.File("missing.bmp")));
    EXPECT_FALSE(dialog.LoadJpeg(root.File("broken.bmp")));
    EXPECT_EQ(nullptr, dialog.MakeThresholdBitmap());
    // A header of 100000 × 100000 pixels is refused before anything is allocated.
    std::string huge = qx::test::MakeBmp(8, 1, 1, White);
    // Width and height stand at bytes 18 and 22 of a BMP, lowest byte first: A0 86 01 is 0x186A0,
    // or 100000. The fourth byte of each is already 0.
    for (int at : {18, 22}) {
        huge[std::size_t(at)] = char(0xA0), huge[std::size_t(at) + 1] = char(0x86), huge[std::size_t(at) + 2] = 1;
    }
    qx::test::WriteAll(root.File("huge.bmp"), huge);
    EXPECT_FALSE(dialog.LoadDib(root.File("huge.bmp")));
    // A variable and not a temporary, because LoadImageFrames writes the path of the first frame
    // back into it.
    std::string path = root.File("huge.gif");
    std::string gif = qx::test::MakeGif(2, 1, {{0, 1}});
    // Bytes 6 to 9 of a GIF hold the width and height of its canvas, which become 65535 each.
    gif[6] = gif[7] = gif[8] = gif[9] = char(0xFF);
    qx::test::WriteAll(path, gif);
    EXPECT_FALSE(dialog.LoadImageFrames(path));

    // A JPEG loads as well (Qt's writer, the dialog's decoder).
    QImage jpeg(40, 20, QImage::Format_RGB32);
    jpeg.fill(Qt::white);
    ASSERT_TRUE(jpeg.save(qx::ui::ToQString(root.File("w.jpg")), "JPG"));
    EXPECT_TRUE(dialog.LoadJpeg(root.File("w.jpg")));
    EXPECT_EQ(root.File("w.jpg"), dialog.GetFile());
}

TEST(BitmapDialog, FramesOfAGifFileGoIntoTheEmptiedTemporaryFolder)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    // A file that was in the temporary folder before; loading the frames has to clear it away.
    const std::string stray = root.Temp() + "/left over.txt";
    qx::test::WriteAll(stray, "x");
    // Frames: black, grey 127, white.
    const std::vector<std::vector<std::uint8_t>> frames = {std::vector<std::uint8_t>(8, 0),
                                                           std::vector<std::uint8_t>(8, 2),
                                                           std::vector<std::uint8_t>(8, 1)};
    std::string path = root.File("anim.gif");
    qx::test::WriteAll(path, qx::test::MakeGif(4, 2, frames));
    CBitmapDialog dialog(own.client);
    ASSERT_TRUE(dialog.LoadImageFrames(path));
    // The caller's path now names the first frame's file and no longer the GIF.
    EXPECT_EQ(root.Temp() + "/_0.bmp", path);
    EXPECT_FALSE(std::filesystem::exists(stray));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.Temp()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"_0.bmp", "_1.bmp", "_2.bmp"}), names);
    ASSERT_EQ(3, dialog.GetFrameCount());
    EXPECT_TRUE(dialog.IsMultiFrame());
    for (int i = 0; i < 3; ++i) {
        // After loading, only the first frame is marked for insertion, and each frame starts with
        // a threshold of its own at 127.
        EXPECT_EQ(i == 0 ? 1 : 0, dialog.GetFrames()[i].nInsert) << i;
        EXPECT_EQ(127, dialog.GetFrames()[i].nThreshold) << i;
    }
    std::string name;
    dialog.GetFrameFileName(name, 2);
    EXPECT_EQ(root.Temp() + "/_2.bmp", name);

    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
        auto* slider = FindControl<QSlider>(&shown, Dlg::IDC_FRAME_SLIDER);
        auto* bar = FindControl<QScrollBar>(&shown, Dlg::IDC_INTENSITY);
        auto* thisFrame = FindControl<QCheckBox>(&shown, Dlg::IDC_THIS_FRAME);
        auto* allFrames = FindControl<QCheckBox>(&shown, Dlg::IDC_ALL_FRAMES);
        EXPECT_FALSE(slider->isHidden());
        EXPECT_EQ(2, slider->maximum());
        EXPECT_TRUE(thisFrame->isChecked());
        EXPECT_TRUE(dialog.MakeThresholdBitmap()->GetPixel(0, 0)) << "frame 0 is black";

        // "All" first: cleared, then set again.
        allFrames->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0, dialog.GetFrames()[i].nInsert);
        // The box for the shown frame follows the flag that "all" has just changed.
        EXPECT_FALSE(allFrames->isChecked());
        EXPECT_FALSE(thisFrame->isChecked());
        allFrames->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(1, dialog.GetFrames()[i].nInsert);
        EXPECT_TRUE(allFrames->isChecked());

        bar->setSliderPosition(100);  // dragged
        EXPECT_EQ(100, bar->value());
        // Changing the frame stores the bar's threshold in the frame being left before the new one
        // is loaded. Reversing that would give frame 2 the 100 set for frame 0. The slider counts
        // from 0 and the number beside it from 1, so value 2 shows as "3".
        slider->setValue(2);
        EXPECT_EQ("3", TextOf(FindControl<QWidget>(&shown, Dlg::IDC_FRAME_NUMBER)));
        EXPECT_EQ(100, dialog.GetFrames()[0].nThreshold) << "frame 0 saved";
        EXPECT_EQ(1, dialog.GetFrames()[0].nInsert);
        EXPECT_EQ(127, bar->value()) << "frame 2 loaded";
        EXPECT_EQ(root.Temp() + "/_2.bmp", dialog.GetFile());
        EXPECT_FALSE(dialog.MakeThresholdBitmap()->GetPixel(0, 0)) << "frame 2 is white";

        thisFrame->click();  // the shown frame's flag inverted, "all" cleared
        EXPECT_EQ(0, dialog.GetFrames()[2].nInsert);
        EXPECT_EQ(1, dialog.GetFrames()[1].nInsert);
        EXPECT_FALSE(allFrames->isChecked());
        EXPECT_FALSE(thisFrame->isChecked());
        // Stays in the bar for now: no change of frame follows, so it is OK that has to store it.
        bar->setSliderPosition(90);

        auto* filter = FindControl<QComboBox>(&shown, Dlg::IDC_FILTER);
        filter->setCurrentIndex(Dlg::kPixeltrace);
        QApplication::processEvents();
        qx::test::SaveGrab(shown, "bitmap_dialog_frames_pixeltrace");
        EXPECT_EQ("", qx::test::ClippedTexts(shown));
        // Back to Standard before the dialog closes, because OK under Pixeltrace would start the
        // converter.
        filter->setCurrentIndex(Dlg::kStandard);
    }});
    EXPECT_EQ(qx::ui::IDOK, dialog.DoModal());
    EXPECT_EQ(90, dialog.GetFrames()[2].nThreshold) << "OK saves the shown frame";
    EXPECT_EQ(0, dialog.GetFrames()[2].nInsert);

    // A single frame is "_0.bmp" too.
    path = root.File("still.gif");
    qx::test::WriteAll(path, qx::test::MakeGif(4, 2, {frames[0]}));
    CBitmapDialog still(own.client);
    ASSERT_TRUE(still.LoadImageFrames(path));
    EXPECT_EQ(root.Temp() + "/_0.bmp", path);
    EXPECT_EQ(1, still.GetFrameCount());
    EXPECT_TRUE(std::filesystem::exists(root.Temp() + "/_0.bmp"));
    // The second frame of the animation before is gone, as each load empties the folder.
    EXPECT_FALSE(std::filesystem::exists(root.Temp() + "/_1.bmp"));
    qx::test::WriteAll(root.File("no.gif"), "GIF89a but nothing");
    path = root.File("no.gif");
    EXPECT_FALSE(still.LoadImageFrames(path));
}

// A converter that records the options file and its arguments, then writes its output, or
// fails.
class StubConverter {
public:
    // Writes the script and makes it the converter for the whole process until the destructor
    // resets it. The log lies in the data root, so the root has to outlive the checks made on it.
    StubConverter(const qx::test::ScopedDataRoot& root, bool succeed) : m_log(root.File("converter.log"))
    {
        const std::string script = root.File(succeed ? "good.sh" : "bad.sh");
        // The loop leaves the last argument in "out", which the script takes as the name of its
        // output file.
        std::string body = "#!/bin/sh\nfor a; do out=$a; done\n";
        // The options file is copied while the converter runs, and it comes first in the log; the
        // arguments are appended after it.
        body += "cat \"" + qx::GetDataRoot() + "/pstoedit/aiimport.cmd\" > \"" + m_log + "\"\n";
        body += "echo >> \"" + m_log + "\"\necho \"$@\" >> \"" + m_log + "\"\n";
        // The shell's printf turns the doubled percent sign into one, so the output reads "%!PS".
        // The failing script writes no output and ends with status 1.
        body += succeed ? "printf '%%!PS' > \"$out\"\n" : "exit 1\n";
        qx::test::WriteAll(script, body);
        // The script has to be executable before it can be run as a program.
        chmod(script.c_str(), 0755);
        qx::SetConverterSetup({script, script});
    }
    ~StubConverter() { qx::SetConverterSetup({}); }
    std::string Log() const { return qx::test::ReadAll(m_log); }
    // Copying the options creates the log before the script can fail, so a failed run counts as
    // well.
    bool Ran() const { return std::filesystem::exists(m_log); }

private:
    std::string m_log;
};

// The options file needs millimetres with a decimal point whatever the user's unit and locale are.
// The fields show 2.000 and 1.000 inches, the file must say 50.80 and 25.40, and a German locale
// would print a comma if the number were formatted with it.
TEST(BitmapDialog, PixeltraceRunsTheConverterWithTheSizeInMillimetres)
{
    OwnClient own;
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // Where the German locale is not installed, the call changes nothing and the second round
        // repeats the first.
        std::setlocale(LC_ALL, locale);
        for (const bool succeed : {true, false}) {
            SCOPED_TRACE(std::string(locale) + (succeed ? " success" : " failure"));
            qx::test::ScopedDataRoot root;
            qx::test::ScopedUnit inch(1);
            StubConverter converter(root, succeed);
            CBitmapDialog dialog(own.client);
            const std::string picture = WriteBmp(root, "p.bmp", 600, 300, 24, 11811, 11811, White);
            ASSERT_TRUE(dialog.LoadDib(picture));
            ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                              FindControl<QComboBox>(&shown, Dlg::IDC_FILTER)->setCurrentIndex(0);
                                              EXPECT_EQ("2.000", TextOf(FindControl<QWidget>(&shown, Dlg::IDC_SIZE_X)));
                                              EXPECT_EQ("1.000", TextOf(FindControl<QWidget>(&shown, Dlg::IDC_SIZE_Y)));
                                          }});
            // A failed conversion does not keep the dialog open; the caller learns of it from
            // GetTracedFile alone.
            EXPECT_EQ(qx::ui::IDOK, dialog.DoModal()) << "OK in both cases";
            const std::string log = converter.Log();
            EXPECT_EQ(0u, log.find("-f PIXELTRACE -size 50.80 25.40\n")) << log;
            EXPECT_NE(std::string::npos, log.find(picture)) << "the picture is one argument";
            std::string traced;
            EXPECT_EQ(succeed, dialog.GetTracedFile(traced));
            if (succeed) {
                EXPECT_EQ(root.Temp() + "/__bmptmp.ai", traced);
            }
            // The size is handed out in millimetres although the dialog shows inches, and after a
            // failed conversion too.
            EXPECT_FLOAT_EQ(50.8f, dialog.GetSizeX());
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(BitmapDialog, PixeltraceRefusesAResolutionOutside60To4800AndStandardTracesNothing)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    qx::test::ScopedUnit millimetres(0);
    StubConverter converter(root, true);
    const std::string picture = WriteBmp(root, "p.bmp", 600, 300, 24, 11811, 11811, White);
    // One value lies below the range and one above it.
    for (const char* dpi : {"50", "5000"}) {
        CBitmapDialog dialog(own.client);
        ASSERT_TRUE(dialog.LoadDib(picture));
        bool stayedOpen = false;
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                                          FindControl<QComboBox>(&shown, Dlg::IDC_FILTER)->setCurrentIndex(0);
                                          qx::test::TypeInto(*FindControl<CNumEdit>(&shown, Dlg::IDC_DPI), dpi);
                                          // Queued inside the running callback, because OK opens
                                          // the range message on top of the dialog and that needs
                                          // an answer of its own. The outer IDCANCEL closes the
                                          // dialog later.
                                          ModalHost::Expect(qx::ui::IDOK);  // the range message
                                          dialog.DispatchCommand(qx::ui::IDOK);
                                          stayedOpen = shown.isVisible();
                                      }});
        EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
        EXPECT_TRUE(stayedOpen) << dpi;
        EXPECT_EQ("Geben Sie eine Zahl zwischen 60 und 4800 ein.", ModalHost::Log().back().text);
    }
    // Neither refused resolution got as far as the converter.
    EXPECT_FALSE(converter.Ran());

    CBitmapDialog standard(own.client);
    ASSERT_TRUE(standard.LoadDib(picture));
    // With the filter left at Standard, OK closes the dialog without a conversion, and GetFile
    // still names the picture itself.
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(qx::ui::IDOK, standard.DoModal());
    std::string traced;
    EXPECT_FALSE(standard.GetTracedFile(traced));
    EXPECT_FALSE(converter.Ran());
    EXPECT_EQ(picture, standard.GetFile());
}

TEST(BitmapDialog, GrabOfAHalfBlackPicture)
{
    OwnClient own;
    qx::test::ScopedDataRoot root;
    CBitmapDialog dialog(own.client);
    ASSERT_TRUE(dialog.LoadDib(WriteBmp(root, "half.bmp", 200, 100, 24, 2835, 2835,
                                        [](int x, int) { return x < 100 ? 0 : 255; })));
    dialog.show();
    QApplication::processEvents();
    const QImage grab = qx::test::SaveGrab(dialog, "bitmap_dialog");
    EXPECT_EQ("", qx::test::ClippedTexts(dialog));

    // Left: fitted to the width, centred vertically.
    const QRect left = FindControl<QWidget>(&dialog, Dlg::IDC_IMAGE)->geometry();
    // A border of one pixel on each side is taken off.
    const int innerW = left.width() - 2, innerH = left.height() - 2;
    // Fitting to the width holds only while the preview is less than twice as wide as high, the
    // shape of the picture.
    ASSERT_LT(double(innerW) / innerH, 2.0) << "the picture is wider than the preview";
    // With an inner area of 200 × 160 the picture is 100 high and starts 30 below the border.
    const int shownH = 100 * innerW / 200;
    const int top = left.top() + 1 + (innerH - shownH) / 2;
    const int middle = top + shownH / 2;
    EXPECT_EQ((qx::test::Rgb{0, 0, 0}), qx::test::PixelAt(grab, left.left() + 3, middle));
    EXPECT_EQ((qx::test::Rgb{255, 255, 255}), qx::test::PixelAt(grab, left.right() - 3, middle));
    EXPECT_NE((qx::test::Rgb{0, 0, 0}), qx::test::PixelAt(grab, left.left() + 3, top - 3)) << "above the picture";
    EXPECT_NE((qx::test::Rgb{0, 0, 0}), qx::test::PixelAt(grab, left.left() + 3, top + shownH + 3)) << "below it";

    // Right: the black half drawn, the white half left white.
    const QRect right = FindControl<QWidget>(&dialog, Dlg::IDC_BITMAP)->geometry();
    const int rw = right.width() - 2, rh = right.height() - 2;
    const int bandH = 100 * rw / 200;
    const int bandTop = right.top() + 1 + (rh - bandH) / 2;
    // Both areas keep clear of the edges and of the middle, where scaling may mix black and white.
    // With an inner width of 200, black is measured from 4 to 95 and white from 106 to 195.
    const QRect blackHalf(right.left() + 4, bandTop + 4, rw / 2 - 8, bandH - 8);
    const QRect whiteHalf(right.left() + rw / 2 + 6, bandTop + 4, rw / 2 - 10, bandH - 8);
    const int area = blackHalf.width() * blackHalf.height();
    // The dark half need not be solid black, so less than half of it may be white; the white half
    // must not have a single other pixel.
    EXPECT_LT(qx::test::CountPixels(grab, blackHalf, {255, 255, 255}), area / 2) << "drawn";
    EXPECT_EQ(whiteHalf.width() * whiteHalf.height(), qx::test::CountPixels(grab, whiteHalf, {255, 255, 255}));
    dialog.hide();

    // A picture dark in its upper half draws dark in the upper half on the right.
    CBitmapDialog upper(own.client);
    // A BMP usually stores its lowest row first. The picture before is the same in every row and
    // would look right even upside down; this one would not.
    ASSERT_TRUE(upper.LoadDib(WriteBmp(root, "upper.bmp", 100, 100, 24, 2835, 2835,
                                       [](int, int y) { return y < 50 ? 0 : 255; })));
    upper.show();
    QApplication::processEvents();
    const QImage upperGrab = qx::test::SaveGrab(upper, "bitmap_dialog_upper_half");
    const QRect r = FindControl<QWidget>(&upper, Dlg::IDC_BITMAP)->geometry();
    // The square picture takes the shorter side of the preview and is centred along the longer
    // one: in 202 × 162 it is 160 wide and starts 21 from the left.
    const int side = std::min(r.width(), r.height()) - 2;
    const QRect square(r.left() + 1 + (r.width() - 2 - side) / 2, r.top() + 1 + (r.height() - 2 - side) / 2, side, side);
    // Each half is measured 4 pixels in from its edges, which leaves out the seam between dark and
    // white.
    const QRect topHalf(square.left() + 4, square.top() + 4, side - 8, side / 2 - 8);
    const QRect bottomHalf(square.left() + 4, square.top() + side / 2 + 4, side - 8, side / 2 - 8);
    EXPECT_LT(qx::test::CountPixels(upperGrab, topHalf, {255, 255, 255}), topHalf.width() * topHalf.height() / 2);
    EXPECT_EQ(bottomHalf.width() * bottomHalf.height(), qx::test::CountPixels(upperGrab, bottomHalf, {255, 255, 255}));
    upper.hide();
}

}  // namespace
