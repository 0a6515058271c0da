// A large template as a user meets it in the layout editor: a job whose template a host
// stored with a text of a megabyte is opened and saved. The window shows how far the reading
// and the storing are while they last (grabbed while they run), and the controller holds the
// whole template afterwards.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "client/api/CQuorvantix.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "uikit/WaitCursor.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace {

using qx::workflow::Control;
using qx::workflow::Rig;
using Files = CQuorvantixFileDialog;
using namespace std::chrono_literals;

constexpr std::size_t kTextComponents = 6000;

// About a megabyte: rectangles, each followed by a text of 100 characters at its own place.
std::string BigText()
{
    std::string text = "Layer(\"Big\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-big\")\n";
    const std::string content(100, 'X');
    for (std::size_t i = 0; i < kTextComponents; ++i) {
        const std::string n = std::to_string(i);
        const std::string x = std::to_string(i % 100) + ".000", y = std::to_string(i / 100 % 100) + ".000";
        text += "Rect(uid=\"r" + n + "\"," + x + "," + y + ":1.000:1.000:0,0)\n";
        text += "BEG_TEXTCOMP(uid=\"t" + n + "\",HL,VB,-1) \"" + content + "\" END_TEXTCOMP\n";
    }
    return text;
}

void FillBigJob(CPerDatabase& database)
{
    qx::workflow::FillMarkingLine(database);
    const std::string text = BigText();
    EXPECT_EQ(database.EraseEntry("Template", qx::workflow::kJob), 1);
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template",
                                     qx::workflow::kJob));
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Grabs the windows while the progress window is up (timers run between the work's steps;
// a window shown at once, for work that serves no events, is seen as it shows): the labels
// it showed, in order.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(Rig& rig) : m_rig(rig)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(100);
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    const std::vector<std::string>& Labels() const { return m_labels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "LongWorkProgress")
            Look();
        return false;
    }

private:
    void Look()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(top);
            if (!progress || !progress->isVisible() || progress->objectName() != "LongWorkProgress")
                continue;
            const std::string label = progress->labelText().toStdString();
            if (!m_labels.empty() && m_labels.back() == label && progress->value() == m_lastValue)
                return;
            // One grab per label and value, so that the grabs show it going on.
            m_labels.push_back(label);
            m_lastValue = progress->value();
            m_rig.Grab("progress " + std::to_string(m_lastValue / 10) + " percent");
        }
    }
    Rig& m_rig;
    QTimer m_timer;
    std::vector<std::string> m_labels;
    int m_lastValue = -1;
};

bool Saw(const std::vector<std::string>& labels, const std::string& part)
{
    for (const std::string& label : labels)
        if (label.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(BigTemplate, AMegabyteTemplateOpenedAndSavedShowsItsProgressAndIsStoredWhole)
{
    Rig::Options options;
    options.fillController = FillBigJob;
    // Connecting prepares the megabyte job; on a loaded two-core machine that alone may take
    // longer than an ordinary step.
    options.stepLimit = std::chrono::seconds(300);
    Rig rig("big-template-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    ProgressWatch watch(rig);
    rig.Tab(3);  // the layout editor
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), qx::workflow::kJob); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "opened");
    EXPECT_TRUE(Saw(watch.Labels(), " wird geladen")) << "the progress while the editor reads it";
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE), "saved");
    EXPECT_TRUE(Saw(watch.Labels(), "Vorlage Muster wird gespeichert")) << "the progress while it is stored";
    EXPECT_FALSE(qx::ui::LongWork::Busy());

    std::string stored;
    rig.WithController([&](qx::sim::SimController& controller) {
        stored = Rig::TemplateText(controller.Database(), qx::workflow::kJob);
    });
    EXPECT_EQ(Count(stored, "BEG_TEXTCOMP"), kTextComponents) << "every text stored";
    EXPECT_EQ(Count(stored, "Rect("), kTextComponents) << "every rectangle stored";
    EXPECT_NE(stored.find("\"t5999\""), std::string::npos) << "the last one too";
}

// The texts of the controller's tree row of an item, column by column; empty without it.
std::vector<std::string> TreeRow(Rig& rig, const std::string& item)
{
    QWidget* tree = rig.Find(Control::Id(Files::IDC_RIGHT_TREE));
    auto* view = tree ? qobject_cast<QAbstractItemView*>(tree) : nullptr;
    if (tree && !view)
        view = tree->findChild<QAbstractItemView*>();
    if (!view)
        return {};
    const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                      QString::fromStdString(item), 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return {};
    std::vector<std::string> row;
    for (int column = 0; column < view->model()->columnCount(hits.front().parent()); ++column)
        row.push_back(hits.front().siblingAtColumn(column).data().toString().toStdString());
    return row;
}

// Started again with the megabyte template on the controller: the window comes up with the
// controller's tree, the job in it with the figures it showed before, and a client going
// online (which asks for every template's layers) reads the template's layer.
TEST(BigTemplate, ARestartWithAMegabyteTemplateOnTheControllerShowsItsTreeAndServesAClient)
{
    Rig::Options options;
    options.fillController = FillBigJob;
    options.stepLimit = std::chrono::seconds(300);
    Rig rig("big-template-restart", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(1);
    const std::vector<std::string> before = TreeRow(rig, qx::workflow::kJob);
    ASSERT_FALSE(before.empty()) << "the job in the controller's tree";

    ASSERT_TRUE(rig.Restart(false));
    rig.Tab(1);
    ASSERT_NE(rig.Files(), nullptr);
    const std::vector<std::string> after = TreeRow(rig, qx::workflow::kJob);
    EXPECT_EQ(after, before) << "the job's row, its time and vectors included";

    std::atomic<bool> done = false;
    int online = 0, layers = 0, repeat = 0;
    double onlineSeconds = 0;
    std::string name;
    std::thread client([&] {
        qx::client::CQuorvantix q;
        q.put_m_iCommandTimeout(60);
        if (q.Connect("TCP", "127.0.0.1", std::to_string(rig.RemotePort())) == 1) {
            const auto start = std::chrono::steady_clock::now();
            online = q.ConnectOnlineDB("LoopBack");
            onlineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::string job = qx::workflow::kJob;
            std::string layer = "Big";
            layers = q.get_m_LayerNumber(0, job);
            name = q.get_m_LayerName(0, job, 1);
            repeat = q.GetLayerRepeat(0, job, layer);
            q.Disconnect();
        }
        done = true;
    });
    rig.WaitUntil([&] { return done.load(); }, "the client online", 90s);
    client.join();
    std::fprintf(stderr, "[ figures  ] the client was online after %.2f s\n", onlineSeconds);
    EXPECT_EQ(online, 1);
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(name, "Big");
    EXPECT_EQ(repeat, 1);
    rig.Settle();
    rig.Grab("after-the-client");
    EXPECT_EQ(TreeRow(rig, qx::workflow::kJob), before) << "the tree again after the connection the client made";
}

}  // namespace
