// The file manager's "Datei importieren" as a plant engineer uses it for several drawings in
// a row: the chooser does not keep the kind of the import before, a DXF chosen as a template
// becomes a template (with its job), and what a drawing held that a logo cannot take is named
// as the drawing names it.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <fstream>
#include <string>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/ui/controls/CBmpButton.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Rig.h"

// Its own namespace: other scenario files in its batch have helpers of the same names.
namespace qx::workflow::import_dialog {
namespace {

using Files = CQuorvantixFileDialog;

// A frame of 10 x 10 mm (four LINEs) and, with a label, a TEXT inside it.
std::string WriteDxf(const std::string& path, bool withText)
{
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n";
    const double corners[5][2] = {{10, 5}, {20, 5}, {20, 15}, {10, 15}, {10, 5}};
    for (int i = 0; i < 4; ++i)
        out << "0\nLINE\n8\n0\n10\n" << corners[i][0] << "\n20\n" << corners[i][1] << "\n11\n" << corners[i + 1][0]
            << "\n21\n" << corners[i + 1][1] << "\n";
    if (withText)
        out << "0\nTEXT\n8\n0\n10\n12\n20\n8\n40\n2.5\n1\nLOT\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return path;
}

bool OnController(const Rig& rig, const char* category, const std::string& name)
{
    bool held = false;
    rig.WithController([&](sim::SimController& c) { held = c.Database().GetEntry(category, name.c_str()) != nullptr; });
    return held;
}

// "Datei importieren" with the chooser answered: the file typed, the filter starting with
// `kind` chosen unless empty; `shown` gets the filter the chooser showed first; `message`:
// a message follows the import (what was left out), answered "OK".
void Import(Rig& rig, const std::string& path, const std::string& kind, std::string& shown, const std::string& step,
            bool message = false)
{
    rig.AnswerMenu("Datei importieren");
    rig.AnswerDialog([path, kind, &shown](QWidget& dialog) {
        auto& chooser = dynamic_cast<QFileDialog&>(dialog);
        shown = chooser.selectedNameFilter().toStdString();
        for (const QString& filter : chooser.nameFilters())
            if (!kind.empty() && filter.startsWith(QString::fromStdString(kind)))
                chooser.selectNameFilter(filter);
        if (auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(path));
    }, 1);
    rig.AnswerDialog([](QWidget&) {}, 1);  // the name as offered
    if (message)
        rig.Answer(qx::ui::IDOK);
    rig.Click(Control::Id(Files::IDC_IMPORT), step);
}

// A logo first; then a DXF chosen as a template: the chooser shows no kind kept from the
// logo's import, and the drawing becomes a template with its job (it became a logo).
TEST(ImportDialog, ADxfChosenAsTemplateAfterALogoBecomesATemplate)
{
    Rig rig("import-dxf-template-after-logo");
    ASSERT_TRUE(rig.Start());
    const std::string logo = WriteDxf(rig.Home().Work() + "/zeichen.dxf", false);
    const std::string label = WriteDxf(rig.Home().Work() + "/schild.dxf", true);
    rig.Tab(1);
    std::string shown;
    Import(rig, logo, "Logo", shown, "import-logo");
    rig.WaitUntil([&] { return OnController(rig, "Logo", "zeichen"); }, "the logo reaches the controller");

    Import(rig, label, "Vorlage", shown, "import-template");
    EXPECT_EQ(shown.rfind("Logo", 0), std::string::npos) << "the chooser kept the logo's kind: " << shown;
    // The button's menu closed: the button looks as before (its lit frame stayed).
    auto* button = dynamic_cast<CBmpButton*>(rig.Find(Control::Id(Files::IDC_IMPORT)));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsHover() || button->IsPressed()) << "the import button looks pressed";
    rig.WaitUntil([&] { return OnController(rig, "Template", "schild"); }, "the template reaches the controller");
    EXPECT_TRUE(OnController(rig, "Order", "schild")) << "a template comes with its job";
    EXPECT_FALSE(OnController(rig, "Logo", "schild")) << "the drawing meant as a template became a logo";
    std::string text;
    rig.WithController([&](sim::SimController& c) { text = Rig::TemplateText(c.Database(), "schild"); });
    EXPECT_NE(text.find("LOT"), std::string::npos) << "the template holds the drawing's text:\n" << text;
}

// The same drawing with its TEXT imported as a logo, which takes no texts: the message names
// the DXF's entity, as its author knows it (it named "<text>", the converter's SVG element).
TEST(ImportDialog, WhatALogoLeavesOutIsNamedAsTheDxfNamesIt)
{
    Rig rig("import-dxf-logo-names-entities");
    ASSERT_TRUE(rig.Start());
    const std::string label = WriteDxf(rig.Home().Work() + "/schild.dxf", true);
    rig.Tab(1);
    std::string shown;
    Import(rig, label, "Logo", shown, "import-logo", true);
    rig.WaitUntil([&] { return OnController(rig, "Logo", "schild"); }, "the logo reaches the controller");
    const auto modals = rig.Modals();
    ASSERT_FALSE(modals.empty());
    const std::string message = modals.back().text;
    EXPECT_NE(message.find("TEXT: 1"), std::string::npos) << message;
    EXPECT_EQ(message.find("<text>"), std::string::npos) << message;
}

}  // namespace
}  // namespace qx::workflow::import_dialog
