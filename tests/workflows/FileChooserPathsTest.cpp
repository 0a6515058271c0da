// Paths a user types into a file chooser's name field: whatever folder they name, the
// chooser lists it and the window answers. A folder holding a file whose read never ends
// (/proc with its kmsg, a named pipe) froze the program for good; a step that does not come
// back ends the test program with its name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <string>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow::file_chooser_paths {
namespace {

TEST(FileChooserPaths, TypingAFolderOfEndlessFilesKeepsTheWindowAnswering)
{
    Rig rig("file-chooser-paths");
    ASSERT_TRUE(rig.Start());
    const std::string pipes = rig.Home().Work() + "/rohre";
    ASSERT_EQ(0, ::mkdir(pipes.c_str(), 0700));
    ASSERT_EQ(0, ::mkfifo((pipes + "/rohr").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo((pipes + "/rohr.txt").c_str(), 0600));
    rig.Tab(1);
    rig.AnswerMenu("Datei importieren");
    bool listed = false;
    rig.AnswerDialog([&](QWidget& shown) {
        auto& chooser = dynamic_cast<QFileDialog&>(shown);
        auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        for (const std::string& folder : {pipes + "/", std::string("/proc/")}) {
            rig.ClickAt(name, name->rect().center(), "click-name");
            rig.Key(Qt::Key_A, Qt::ControlModifier, "select-name");
            rig.Type(folder, "type-" + folder);
            rig.Settle(std::chrono::milliseconds(300));
            rig.Grab("listed-" + folder);
        }
        // The completer's model has read /proc: its entries are there, and the window answers.
        auto* model = chooser.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        listed = rig.WaitUntil([&] { return model->rowCount(model->index(QStringLiteral("/proc"))) > 0; },
                               "the entries of /proc listed");
    }, 2);
    rig.Click(Control::Id(CQuorvantixFileDialog::IDC_IMPORT), "import");
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace qx::workflow::file_chooser_paths
