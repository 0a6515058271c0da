#include "tests/app/filemanager/import/ImporterFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/shell/CPromptDialog.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/PathHelpers.h"
#include "uikit/MessageBoxes.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

void ImporterTest::SetUp()
{
    FilePanelTest::SetUp();
    ModalHost::Reset();
    // The editor's field as the main window hands it to the panel.
    others.editorField = [](long& width, long& height) {
        // A field size of 1000000 stands for 100 mm, so 10000 units make one millimetre.
        width = height = 1000000;
        return true;
    };
    ASSERT_TRUE(GetTempDirectory(temp));
}

void ImporterTest::TearDown()
{
    // Both settings outlive the test object; left in place, a failing reader or a script in a test
    // folder would reach the next test.
    CFileImporter::SetPictureReader({});
    qx::SetConverterSetup({});
    FilePanelTest::TearDown();
}

void ImporterTest::MakeLeft()
{
    MakePanel();
    OpenLeftFile();
    panel->SetActivePane(true);
    // Drops what opening the database logged, so that Boxes and Modals count from the import on.
    ModalHost::Reset();
}

std::string ImporterTest::File(const std::string& name, const std::string& bytes)
{
    const std::string path = dir.file("in/" + name);
    std::filesystem::create_directories(dir.file("in"));
    WriteAll(path, bytes);
    return path;
}

bool ImporterTest::Import(const std::string& path, int type)
{
    // ImportFile has no parameter for the type; it travels through this profile entry, which must
    // be written before the import runs.
    profile.WriteProfileInt("File", "Filetype", type);
    CFileImporter importer(*panel);
    bool refreshed = false;
    return importer.ImportFile(path, refreshed);
}

bool ImporterTest::ServerHolds(bool left, std::string_view category, const std::string& name)
{
    qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
    try {
        // A dispatch exception counts as "not held", so a test can ask for an absent entry without
        // handling errors itself.
        return panel->GetDatabaseControl(left).GetEntryW(category, name, object);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

std::string ImporterTest::ServerClass(bool left, std::string_view category, const std::string& name)
{
    qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
    std::string value;
    try {
        // Without the entry, or after an exception, value is returned as it stands: empty unless
        // the property was already read.
        if (panel->GetDatabaseControl(left).GetEntryW(category, name, object))
            object.GetPropertyW("Classname", value);
    } catch (const qx::DispatchException&) {
    }
    return value;
}

std::string ImporterTest::ServerBytes(bool left, std::string_view category, const std::string& name)
{
    qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
    try {
        if (!panel->GetDatabaseControl(left).GetEntryW(category, name, object))
            return {};
        const long size = object.GetStoreSize();
        // The size is checked before the cast, because a negative long would turn into a huge
        // std::size_t.
        std::string bytes(size > 0 ? std::size_t(size) : 0, '\0');
        if (size <= 0 || !object.Store(size, bytes.data()))
            return {};
        return bytes;
    } catch (const qx::DispatchException&) {
        return {};
    }
}

bool ImporterTest::LocalHolds(bool left, const char* category, const std::string& name)
{
    const CPerDatabase* db = panel->GetLocalDatabase(left);
    // A pane without a local database answers false rather than dereferencing null.
    return db && db->GetEntry(category, name.c_str()) != nullptr;
}

std::vector<std::string> ImporterTest::Boxes() const
{
    std::vector<std::string> texts;
    for (const auto& request : ModalHost::Log())
        if (request.kind == ModalKind::MessageBox)
            texts.push_back(request.text);
    return texts;
}

std::vector<std::string> ImporterTest::Modals() const
{
    std::vector<std::string> kinds;
    for (const auto& request : ModalHost::Log()) {
        switch (request.kind) {
        case ModalKind::MessageBox: kinds.push_back("box"); break;
        case ModalKind::Dialog: kinds.push_back("dialog"); break;
        case ModalKind::FileChooser: kinds.push_back("chooser"); break;
        case ModalKind::Menu: kinds.push_back("menu"); break;
        }
    }
    return kinds;
}

ModalAnswer ImporterTest::Prompt(const std::string& name, std::string* offered)
{
    // The name is captured by value, but offered is a bare pointer, so the caller's string must
    // live until the prompt has been answered. The offered text is read before the new name
    // overwrites it.
    return ModalAnswer{qx::ui::IDOK, {}, [name, offered](QWidget& dialog) {
                           auto* edit = dialog.findChild<CFilteredEdit*>();
                           ASSERT_NE(edit, nullptr);
                           if (offered)
                               edit->GetTextUtf8(*offered, false);
                           edit->SetTextUtf8(name, false);
                       }};
}

ModalAnswer ImporterTest::CancelPrompt(std::string* offered)
{
    // A missing edit field is tolerated here, unlike in Prompt, since cancelling needs no input.
    return ModalAnswer{qx::ui::IDCANCEL, {}, [offered](QWidget& dialog) {
                           auto* edit = dialog.findChild<CFilteredEdit*>();
                           if (edit && offered)
                               edit->GetTextUtf8(*offered, false);
                       }};
}

void ImporterTest::UseRecordingConverter()
{
    const std::string script = dir.file("convert.sh");
    // The loop leaves the last argument in out, which the script takes as the output path. The log
    // line is written before the .dwg check, so failed runs are logged as well.
    std::string body = "#!/bin/sh\nfor a; do out=$a; done\n";
    body += "echo \"$@\" >> \"" + dir.file("converter.log") + "\"\n";
    body += "case \"$*\" in *.dwg*|*.DWG*) exit 1;; esac\n";
    // The quoted END keeps the shell from expanding anything inside the drawing.
    body += "case \"$out\" in\n*.svg) cat > \"$out\" <<'END'\n" + Drawing(10, 0, 31, 20) + "\nEND\n;;\n";
    body += "*) printf '%%!PS-Adobe-3.0\\n%%%%EndSetup\\n0 0 m\\n100 0 l\\nS\\n' > \"$out\";;\nesac\n";
    WriteAll(script, body);
    // WriteAll only writes the text; the execute bit lets the script be started as a program.
    chmod(script.c_str(), 0755);
    qx::SetConverterSetup({script, script});
}

std::string ImporterTest::ConverterLog() const
{
    // If the converter never ran there is no log, and the result is an empty string.
    std::ifstream in(dir.file("converter.log"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ImporterTest::Drawing(double x0, double y0, double x1, double y1)
{
    // std::to_string writes six decimals, so 10 becomes 10.000000.
    auto n = [](double v) { return std::to_string(v); };
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">"
           "<polyline fill=\"none\" stroke=\"black\" points=\"" +
           n(x0) + "," + n(y0) + " " + n(x1) + "," + n(y1) + "\"/></svg>";
}

}  // namespace qx::test
