// The gallery: the walk through every window of the program at each of the program's
// resolutions, each window grabbed the first time it shows into
// build/grabs/gallery/<resolution>/, with an index (window, the step that reached it, grab,
// what the check found). The check is a reviewer's: no control outside its window or
// parent, no two sibling controls over each other, no text cut or elided, no text id shown
// raw, every control a screen reader can name (docs/gallery.md).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <array>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "core/templatetext/CTemplate.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/IniProfile.h"
#include "tests/support/stack/TestStack.h"
#include "tests/support/ui/WindowCheck.h"
#include "tests/workflows/Crawler.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

// The offscreen and the X run of the gallery go to folders of their own: CTest runs them at
// the same time, and each empties its folder first.
std::string GalleryFolder(const std::string& resolution)
{
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return BuildFolder() + "/grabs/gallery" + (x11 ? "-x11/" : "/") + resolution;
}

namespace fs = std::filesystem;

// The file manager in "PC Modus", grabbed beside the walk's grabs of its resolution.
constexpr const char* kPcModeGrab = "pc-mode-file-manager.png";

struct Shot {
    std::string window;
    std::string reachedBy;
    std::string file;
    std::vector<std::string> faults;  // new ones only: a fault shown again is listed once
};

// Faults the gallery shows and does not fail on yet, each with why it stays: a part of a
// fault line, and the reason. None is left; a fault that must wait gets its line here.
struct KnownFault {
    const char* part;
    const char* reason;
};
constexpr std::array<KnownFault, 0> kKnownFaults{};

const KnownFault* Known(const std::string& fault)
{
    for (const KnownFault& known : kKnownFaults)
        if (fault.find(known.part) != std::string::npos)
            return &known;
    return nullptr;
}

std::string Sanitised(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out;
}

// A text for a cell of the index's table.
std::string Cell(std::string text)
{
    for (std::size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2)
        text.insert(at, "\\");
    return text;
}

void WriteIndex(const std::string& folder, const std::string& resolution, const std::vector<Shot>& shots)
{
    std::ofstream index(folder + "/index.md");
    index << "# Gallery at " << resolution << "\n\n| window | reached by | grab | check |\n|---|---|---|---|\n";
    for (const Shot& shot : shots) {
        index << "| " << shot.window << " | " << Cell(shot.reachedBy) << " | [" << shot.file << "](" << shot.file << ") | ";
        if (shot.faults.empty())
            index << "passes";
        for (std::size_t i = 0; i < shot.faults.size(); ++i) {
            index << (i ? "<br>" : "") << Cell(shot.faults[i]);
            if (const KnownFault* known = Known(shot.faults[i]))
                index << " (left: " << known->reason << ")";
        }
        index << " |\n";
    }
}

// Walks the program shown at that size; every fault the check finds fails the test.
void WalkAt(QSize size)
{
    const std::string resolution = std::to_string(size.width()) + "x" + std::to_string(size.height());
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("gallery-" + resolution, options);
    {
        // The program's own resolution setting, as a plant sets it.
        qx::platform::IniProfile profile(rig.Home().ProfilePath());
        profile.WriteProfileString("Resolution", "DefaultResolution", resolution);
    }
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(size, rig.Main().size());

    // The walk's grabs of an earlier run go; the file manager's in "PC Modus", made before
    // the walk in this run, stays.
    const std::string folder = GalleryFolder(resolution);
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != kPcModeGrab)
            fs::remove_all(entry.path());
    std::vector<Shot> shots;
    std::set<std::string> faultsSeen;
    Crawler crawler(rig);
    crawler.onNewWindow = [&](QWidget& window, const std::string& seen, const std::string& reachedBy) {
        QApplication::processEvents();
        std::ostringstream file;
        file << std::setw(3) << std::setfill('0') << shots.size() + 1 << "-" << Sanitised(seen) << ".png";
        Shot shot{seen, reachedBy, file.str(), {}};
        // Grabbed first: the drawing names the controls that draw their own captions.
        SaveGrab(window.grab().toImage(), folder + "/" + shot.file);
        for (const std::string& fault : qx::test::WindowFaults(window))
            if (faultsSeen.insert(fault).second)
                shot.faults.push_back(fault);
        shots.push_back(std::move(shot));
    };
    crawler.Run();
    WriteIndex(folder, resolution, shots);
    EXPECT_GE(shots.size(), 10u);
    for (const Shot& shot : shots)
        for (const std::string& fault : shot.faults)
            if (!Known(fault))
                ADD_FAILURE() << resolution << " " << shot.window << " (" << shot.file << "): " << fault;
}

// The file manager in "PC Modus" on a database with entries: the PC pane over the whole
// width, each category opened as a user opens it; the names read whole.
void FileManagerInPcModeAt(QSize size)
{
    const std::string resolution = std::to_string(size.width()) + "x" + std::to_string(size.height());
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = [](CPerDatabase& database) {
        FillMarkingLine(database);
        // A name as plants give them, longer than the category titles.
        const std::string body = "FONT(\"STAND-1L\") HEIGHT(2) \"4711\"\n";
        const char* const name = "Typenschild Baureihe 4711 links";
        EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, body.c_str(), int(body.size())), "Template", name));
        auto* order = new COrder(&database);
        order->SetTemplateName(name);
        order->SetParameterName("Paper");
        order->SetConfigName("Ostvalen");
        EXPECT_TRUE(database.InsertEntry(order, "Order", name));
    };
    Rig rig("gallery-pc-mode-" + resolution, options);
    {
        qx::platform::IniProfile profile(rig.Home().ProfilePath());
        profile.WriteProfileString("Resolution", "DefaultResolution", resolution);
        profile.WriteProfileInt("Mode", "Mode", 1);
    }
    ASSERT_TRUE(rig.Start());
    rig.Tab(1);
    rig.Settle(100ms);
    QWidget* pane = rig.Find(Control::Id(CQuorvantixFileDialog::IDC_LEFT_TREE));
    ASSERT_NE(pane, nullptr);
    auto* tree = pane->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0) << "the PC database shows no categories";
    // Opened one after the other, as a click on each arrow opens it.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->expandItem(tree->topLevelItem(i));
    rig.Settle(100ms);
    rig.Grab("pc-pane-opened");
    const std::string folder = GalleryFolder(resolution);
    fs::create_directories(folder);
    SaveGrab(rig.Main().grab().toImage(), folder + "/" + kPcModeGrab);

    bool named = false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* row = *it;
        if (row->isHidden() || (row->parent() && !row->parent()->isExpanded()))
            continue;
        named = named || row->text(0).toStdString() == "Typenschild Baureihe 4711 links";
        // The room the name column gives the row's text: its cell less the icon.
        const QRect cell = tree->visualItemRect(row).intersected(
            QRect(tree->header()->sectionViewportPosition(0), 0, tree->columnWidth(0), tree->viewport()->height()));
        const int icon = row->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const int text = tree->fontMetrics().horizontalAdvance(row->text(0));
        EXPECT_LE(text + icon, cell.width()) << resolution << ": \"" << row->text(0).toStdString() << "\" is cut";
    }
    EXPECT_TRUE(named) << "the long name is not shown";
}

}  // namespace

TEST(Gallery, FileManagerInPcModeShowsWholeNames)
{
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)})
        FileManagerInPcModeAt(size);
}

TEST(Gallery, At800x600) { WalkAt({800, 600}); }
TEST(Gallery, At1024x768) { WalkAt({1024, 768}); }
TEST(Gallery, At1280x1024) { WalkAt({1280, 1024}); }

}  // namespace qx::workflow
