// Drawings from a CAD program imported in the file manager as the plant's logos.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <fstream>
#include <cstdint>
#include <string>

#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

// A frame of 20 x 10 mm drawn at x 10 to 30 and y 5 to 15, four LINEs.
std::string WriteFrameDxf(const std::string& folder)
{
    const std::string path = folder + "/rahmen.dxf";
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n";
    const double corners[5][2] = {{10, 5}, {30, 5}, {30, 15}, {10, 15}, {10, 5}};
    for (int i = 0; i < 4; ++i)
        out << "0\nLINE\n8\n0\n10\n" << corners[i][0] << "\n20\n" << corners[i][1] << "\n11\n" << corners[i + 1][0]
            << "\n21\n" << corners[i + 1][1] << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return path;
}

// The file manager's import of a file with the chooser's filter that starts so.
void ImportFile(Rig& rig, const std::string& path, const char* filterStart, const std::string& step)
{
    rig.Tab(1);
    rig.AnswerMenu("Datei importieren");
    rig.AnswerDialog([path, filterStart](QWidget& shown) {
        auto& chooser = dynamic_cast<QFileDialog&>(shown);
        for (const QString& filter : chooser.nameFilters())
            if (filter.startsWith(QString::fromUtf8(filterStart)))
                chooser.selectNameFilter(filter);
        if (auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(path));
    }, 1);
    rig.AnswerDialog([](QWidget&) {}, 1);  // the name as offered
    rig.Click(Control::Id(CQuorvantixFileDialog::IDC_IMPORT), step);
}

// The drawing lies inside the marking field, so it stays where it was drawn: the logo runs
// from 10 to 30 mm across and from 5 to 15 mm up, as drawn. The converted drawing's wrapper
// parts its scale and move by a comma, which the SVG reader refused: every DXF import warned
// of an unread "transform" (and a wrapper's move other than 0 was dropped). The converter
// mirrored y inside the drawing's box and the SVG reader turned it about 0: the frame came
// in at y -15 to -5.
TEST(DrawingImport, ADxfDrawingStaysWhereItWasDrawnWithoutAWarning)
{
    Rig rig("drawing-import-dxf");
    ASSERT_TRUE(rig.Start());
    ImportFile(rig, WriteFrameDxf(rig.Home().Work()), "Logo", "import-dxf");
    // A warning would be a message box nobody expected: the rig fails the step on it.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    rig.WithController([&](sim::SimController& c) {
        auto* logo = dynamic_cast<CGraphObject*>(c.Database().GetEntry("Logo", "rahmen"));
        ASSERT_NE(logo, nullptr) << "the imported logo";
        logo->GetXExtent(minX, maxX, 0.0f, nullptr);
        logo->GetYExtent(minY, maxY, 0.0f, nullptr);
    });
    // A logo's units are micrometres.
    EXPECT_NEAR(minX, 10000.0f, 50.0f);
    EXPECT_NEAR(maxX, 30000.0f, 50.0f);
    EXPECT_NEAR(minY, 5000.0f, 50.0f);
    EXPECT_NEAR(maxY, 15000.0f, 50.0f);
}

// The same drawing as a template: what it marks lies where the frame was drawn.
TEST(DrawingImport, ADxfTemplateMarksWhereTheDrawingWasDrawn)
{
    Rig rig("drawing-import-dxf-template");
    ASSERT_TRUE(rig.Start());
    ImportFile(rig, WriteFrameDxf(rig.Home().Work()), "Vorlage", "import-dxf-template");
    std::string text;
    rig.WithController([&](sim::SimController& c) { text = Rig::TemplateText(c.Database(), "rahmen"); });
    ASSERT_NE(text, "<none>") << "the imported template";
    // Every record of the build, through the measuring device.
    std::int32_t box[4] = {0, 0, 0, 0};
    rig.WithController([&](sim::SimController& c) {
        CTemplate measured(&c.Database(), text.c_str(), static_cast<int>(text.size()));
        ASSERT_TRUE(measured.Build(true)) << text;
        measured.CalcExtent();
        measured.GetExtent(box[0], box[1], box[2], box[3]);
        measured.Release();
    });
    // The records are lines of the default width: their extent is the frame's, within 0.05 mm.
    EXPECT_NEAR(box[0], 100000, 500) << text;
    EXPECT_NEAR(box[1], 50000, 500) << text;
    EXPECT_NEAR(box[2], 300000, 500) << text;
    EXPECT_NEAR(box[3], 150000, 500) << text;
    // Opened in the layout editor through "Vorlage öffnen": the frame shows where it was drawn
    // (the grab).
    rig.Tab(3);
    rig.AnswerDialog([&rig](QWidget&) { rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), "rahmen"); }, 1);
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "open-template");
    rig.Grab("template-in-the-editor");
}

}  // namespace
}  // namespace qx::workflow
