// Drawings from a CAD program imported in the file manager as the plant's logos.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <fstream>
#include <string>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "ctrlsim/SimController.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

// A frame of 10 x 10 mm drawn at x 10 to 20 and y 5 to 15, four LINEs.
std::string WriteFrameDxf(const std::string& folder)
{
    const std::string path = folder + "/rahmen.dxf";
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n";
    const double corners[5][2] = {{10, 5}, {20, 5}, {20, 15}, {10, 15}, {10, 5}};
    for (int i = 0; i < 4; ++i)
        out << "0\nLINE\n8\n0\n10\n" << corners[i][0] << "\n20\n" << corners[i][1] << "\n11\n" << corners[i + 1][0]
            << "\n21\n" << corners[i + 1][1] << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return path;
}

// The drawing lies inside the marking field, so it stays where it was drawn: the logo runs
// from 10 to 20 mm. The converted drawing's wrapper parts its scale and move by a comma,
// which the SVG reader refused: every DXF import warned of an unread "transform" (and a
// wrapper's move other than 0 was dropped).
TEST(DrawingImport, ADxfDrawingStaysWhereItWasDrawnWithoutAWarning)
{
    Rig rig("drawing-import-dxf");
    ASSERT_TRUE(rig.Start());
    const std::string dxf = WriteFrameDxf(rig.Home().Work());
    rig.Tab(1);
    rig.AnswerMenu("Datei importieren");
    rig.AnswerDialog([dxf](QWidget& shown) {
        auto& chooser = dynamic_cast<QFileDialog&>(shown);
        for (const QString& filter : chooser.nameFilters())
            if (filter.startsWith(QStringLiteral("Logo")))
                chooser.selectNameFilter(filter);
        if (auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(dxf));
    }, 1);
    rig.AnswerDialog([](QWidget&) {}, 1);  // the logo's name as offered
    rig.Click(Control::Id(CQuorvantixFileDialog::IDC_IMPORT), "import-dxf");
    // A warning would be a message box nobody expected: the rig fails the step on it.
    float minX = 1e30f, maxX = -1e30f;
    rig.WithController([&](sim::SimController& c) {
        auto* logo = dynamic_cast<CGraphObject*>(c.Database().GetEntry("Logo", "rahmen"));
        ASSERT_NE(logo, nullptr) << "the imported logo";
        logo->GetXExtent(minX, maxX, 0.0f, nullptr);
    });
    EXPECT_NEAR(minX, 10000.0f, 50.0f);
    EXPECT_NEAR(maxX, 20000.0f, 50.0f);
}

}  // namespace
}  // namespace qx::workflow
