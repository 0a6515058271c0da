#pragma once
// The file import over the panel's real controls: the left pane on a database file, an
// editor field of 100 × 100 mm, a recording converter in place of the outside programs,
// every modal scripted.
#include <string>
#include <vector>

#include "app/filemanager/import/CFileImporter.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/filemanager/panel/PanelFixture.h"

namespace qx::test {

inline constexpr int kYes = qx::ui::IDYES;
inline constexpr int kNo = qx::ui::IDNO;

class ImporterTest : public FilePanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The panel with the left pane on the known database, active.
    void MakeLeft();
    // A file of the test folder.
    std::string File(const std::string& name, const std::string& bytes);
    // One file imported as the file dialog's type would have it.
    bool Import(const std::string& path, int type);

    // Whether the pane's server database and its local copy hold the entry.
    bool ServerHolds(bool left, std::string_view category, const std::string& name);
    bool LocalHolds(bool left, const char* category, const std::string& name);
    std::string ServerClass(bool left, std::string_view category, const std::string& name);
    // The entry's record as the server stores it; empty without the entry.
    std::string ServerBytes(bool left, std::string_view category, const std::string& name);

    // The texts of the message boxes shown so far, and the kinds of the modals in order
    // ("box", "dialog", "chooser", "menu").
    std::vector<std::string> Boxes() const;
    std::vector<std::string> Modals() const;

    // The name prompt answered with a name (noting what it offered), or cancelled.
    static qx::ui::ModalAnswer Prompt(const std::string& name, std::string* offered = nullptr);
    static qx::ui::ModalAnswer CancelPrompt(std::string* offered = nullptr);

    // The recording converter: each run appends "<args>\n" to the log; it writes an SVG
    // of the drawing below when the output ends in ".svg", else a small PostScript
    // drawing, and fails for ".dwg" input.
    void UseRecordingConverter();
    std::string ConverterLog() const;

    // A drawing in millimetres: a line from (x0, y0) to (x1, y1).
    static std::string Drawing(double x0, double y0, double x1, double y1);

    std::string temp;  // the program's temporary folder
};

}  // namespace qx::test
