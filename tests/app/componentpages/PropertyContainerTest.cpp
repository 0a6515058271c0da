#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/editcmds/CGraphComponentPage.h"
#include "app/editcmds/CGraphEllipsePP.h"
#include "app/editcmds/CGraphRectPP.h"
#include "app/editcmds/IPropertyPage.h"
#include "platform/diagram/Xform.h"
#include "platform/sys/Faults.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::diagram::Xform;

namespace {

// A page of another layer as the container sees it: it counts its refreshes and answers
// the proportion questions as told.
class CountingPage final : public QWidget, public IPropertyPage {
public:
    void SetHost(IPropertyHost* h) override { host = h; }
    void RefreshPage() override { ++refreshes; }
    bool IsKeepRatio() const override { return keep; }
    bool IsFreeResize() const override { return free; }
    IPropertyHost* host = nullptr;
    int refreshes = 0;
    bool keep = false, free = true;
};

// What a page's controls show: each named control's text, choice, check and enabled state.
std::vector<std::string> ControlStates(const QWidget* page)
{
    std::vector<std::string> states;
    for (const QWidget* control : page->findChildren<QWidget*>()) {
        std::string state = control->objectName().toStdString() + (control->isEnabled() ? " on" : " off");
        if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            state += " text " + edit->text().toStdString();
        else if (const auto* list = qobject_cast<const QComboBox*>(control))
            state += " choice " + std::to_string(list->currentIndex()) + "/" + std::to_string(list->count()) + " " +
                     list->currentText().toStdString();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            state += button->isChecked() ? " checked" : " unchecked";
        else
            continue;
        states.push_back(state);
    }
    return states;
}

class PropertyContainer : public qx::test::PageFixture {
protected:
    // A new container whose slot takes a counting page.
    CountingPage* Rebuild(int slot)
    {
        host->DestroyWindow();
        CountingPage* made = nullptr;
        CGraphPropertyContainer::SetPageFactory(slot, [&made] {
            auto page = std::make_unique<CountingPage>();
            made = page.get();
            return page;
        });
        host = new CGraphPropertyContainer;
        host->Create(nullptr);
        host->CreatePages();
        CGraphPropertyContainer::SetPageFactory(slot, nullptr);
        return made;
    }
};

TEST_F(PropertyContainer, DestroyWindowEndsItAndANewOneStartsEmpty)
{
    QPointer<CGraphPropertyContainer> watched(host);
    QPointer<QWidget> page(host->GetPage(CGraphPropertyContainer::kSelection));
    ASSERT_FALSE(page.isNull());
    host->DestroyWindow();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(page.isNull()) << "its pages go with it";
    host = new CGraphPropertyContainer;
    // A fresh container: no pages yet, no active page.
    EXPECT_EQ(host->GetPageCount(), 0);
    EXPECT_EQ(host->GetActivePage(), nullptr);
}

TEST_F(PropertyContainer, MakesTwelvePagesInTableOrderWithTheSelectionPageActive)
{
    // The container's own pages, the zoom page by its template number; the matrix bar, whose
    // factory this test leaves out, an empty page by the bar's name.
    const char* names[] = {"CGraphTextPP",    "CGraphTextOutlinePP", "CGraphSelectionPP", "17113",
                           "CGraphLinePP",    "CGraphRectPP",        "CGraphEllipsePP",   "CGraphBBSplinePP",
                           "CGraphBarcodePP", "CGraphIDMatrixPP",    "CGraphLogoPP",      "CGraphMatrixPP"};
    ASSERT_EQ(host->GetPageCount(), 12);
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(host->GetPage(i), nullptr);
        EXPECT_EQ(host->GetPage(i)->objectName().toStdString(), names[i]) << i;
        EXPECT_EQ(host->GetPage(i)->parentWidget(), host);
        EXPECT_EQ(host->GetPage(i)->pos(), QPoint(0, 0));
    }
    EXPECT_EQ(host->GetActiveIndex(), 2);
}

// A page is made when it is first shown: made after its component changed, it shows what a
// page made with the bar shows, and a value typed on it reaches the component.
TEST_F(PropertyContainer, APageMadeLateShowsWhatAnEarlyOneShowsAndApplies)
{
    struct Row {
        int slot;
        int idX;
        std::unique_ptr<Node> (*make)();
    } rows[] = {
        {CGraphPropertyContainer::kEllipse, CGraphEllipsePP::IDC_X,
         [] { return std::unique_ptr<Node>(qx::test::Ellipse(0, 0, 200000, 100000)); }},
        {CGraphPropertyContainer::kRect, CGraphRectPP::IDC_X,
         [] { return std::unique_ptr<Node>(qx::test::Rect(0, 0, 0, 300000, 100000)); }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.slot);
        // The bar's own page, made before there is any component, as the bar made them all.
        auto* early = dynamic_cast<CGraphComponentPage*>(host->GetPage(row.slot));
        ASSERT_NE(early, nullptr);
        Node* component = Add(row.make());
        host->SetComponent(component);
        host->SelectPage(row.slot);
        Type(early, row.idX, "5");
        early->ApplyPosition();
        ASSERT_EQ(component->GetBounds().left, 50000);
        host->SelectPage(CGraphPropertyContainer::kSelection);
        host->SelectPage(row.slot);

        auto* late = new CGraphPropertyContainer;
        late->Create(nullptr);
        late->CreatePages();
        late->SetModel(model.get());
        late->SetController(controller.get());
        EXPECT_EQ(late->FindPage(row.slot), nullptr) << "made before it was shown";
        late->SetComponent(component);
        late->SelectPage(row.slot);
        auto* page = dynamic_cast<CGraphComponentPage*>(late->FindPage(row.slot));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, row.idX), Text(early, row.idX));
        EXPECT_EQ(ControlStates(page), ControlStates(early));
        EXPECT_GT(ControlStates(page).size(), 10u);

        Type(page, row.idX, "7");
        page->ApplyPosition();
        EXPECT_EQ(component->GetBounds().left, 70000);
        late->DestroyWindow();
        host->SetComponent(nullptr);
    }
}

TEST_F(PropertyContainer, SelectPageOutsideTheTableThrowsAndKeepsTheActivePage)
{
    host->SelectPage(6);
    for (int bad : {12, -1, 1000})
        EXPECT_THROW(host->SelectPage(bad), std::invalid_argument) << bad;
    EXPECT_EQ(host->GetActiveIndex(), 6);
}

TEST_F(PropertyContainer, SelectingTheActivePageDoesNotReloadIt)
{
    CountingPage* page = Rebuild(11);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->host, host);
    host->SelectPage(11);
    EXPECT_EQ(page->refreshes, 1);
    EXPECT_TRUE(page->isVisibleTo(host));
    host->SelectPage(11);
    EXPECT_EQ(page->refreshes, 1);
    // Another page hides it; the component goes to the active page only.
    host->SelectPage(6);
    EXPECT_FALSE(page->isVisibleTo(host));
    host->SetComponent(nullptr);
    EXPECT_EQ(page->refreshes, 1);
    host->SelectPage(11);
    host->SetComponent(nullptr);
    EXPECT_EQ(page->refreshes, 3);
}

TEST_F(PropertyContainer, AnswersTheResizeQuestionsByItsPageTable)
{
    struct Case {
        int slot;
        bool keep, free;
    } cases[] = {{9, true, false}, {7, false, true}, {3, false, true}, {2, false, true}, {6, false, true}};
    for (const Case& c : cases) {
        host->SelectPage(c.slot);
        EXPECT_EQ(host->IsKeepRatio(), c.keep) << c.slot;
        EXPECT_EQ(host->IsFreeResize(), c.free) << c.slot;
    }
    // The page's own flags where the table says so.
    CountingPage* page = Rebuild(10);
    page->keep = true;
    page->free = false;
    host->SelectPage(10);
    EXPECT_TRUE(host->IsKeepRatio());
    EXPECT_FALSE(host->IsFreeResize());
    // Without an active page: FALSE and TRUE.
    host->DestroyWindow();
    host = new CGraphPropertyContainer;
    EXPECT_FALSE(host->IsKeepRatio());
    EXPECT_TRUE(host->IsFreeResize());
}

TEST_F(PropertyContainer, RotationAngleInTenthsOfADegree)
{
    struct Case {
        Xform transform;
        int tenths;
    } cases[] = {
        {Xform{}, 0},
        {Xform::Rotation(900), 900},
        {Xform::Rotation(1800), 1800},
        {Xform::Rotation(-1), 3599},
        {Xform::Scaling(3.0, 2.0).Then(Xform::Rotation(450)), 450},
        {Xform::Scaling(-1.0, 1.0), 0},
        {Xform::Scaling(2.0, 2.0).Then(Xform::Rotation(2700)), 2700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGraphPropertyContainer::GetRotationAngle(c.transform), c.tenths) << c.tenths;
}

TEST_F(PropertyContainer, LiveValuesMakeTheNextPositionOrSizeApplyPass)
{
    Node* ellipse = Add(qx::test::Ellipse(0, 0, 200000, 100000));
    auto* page = Show<CGraphEllipsePP>(6, ellipse);
    ASSERT_NE(page, nullptr);
    // The view writes live values while the user drags; they are not applied back.
    viewport->SetFeedbackControls(page);
    viewport->ShowFeedbackValues(page, 5.0, 10.0, CGraphViewport::kUnchanged, CGraphViewport::kUnchanged);
    EXPECT_EQ(host->GetSkipNextApply(), 1);
    page->ApplyPosition();
    EXPECT_EQ(host->GetSkipNextApply(), 0);
    EXPECT_EQ(ellipse->GetBounds().left, 0);
    EXPECT_EQ(Commands(), 0u);
    Type(page, CGraphEllipsePP::IDC_X, "5");
    page->ApplyPosition();
    EXPECT_EQ(ellipse->GetBounds().left, 50000);
    // The size apply consumes the flag as well; the rotation apply ignores it.
    host->SetSkipNextApply(1);
    Type(page, CGraphEllipsePP::IDC_WIDTH, "40");
    page->ApplySize();
    EXPECT_EQ(ellipse->GetBounds().right - ellipse->GetBounds().left, 200000);
    host->SetSkipNextApply(1);
    Type(page, CGraphEllipsePP::IDC_ROTATION, "90");
    page->ApplyRotation();
    EXPECT_EQ(page->GetRotation(), 900);
    EXPECT_EQ(host->GetSkipNextApply(), 1);
}

TEST_F(PropertyContainer, DraggingKeepsTwentyPixelsOnTheWorkArea)
{
    auto* page = dynamic_cast<CGraphComponentPage*>(host->GetPage(6));
    ASSERT_NE(page, nullptr);
    host->SelectPage(6);
    host->move(100, 100);
    host->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    page->BeginDrag(page->mapToGlobal(QPoint(10, 10)));
    // A step inside the area moves the bar.
    page->DragTo(QPoint(210, 160));
    EXPECT_EQ(host->pos(), QPoint(200, 150));
    // Its left edge would come within 20 pixels of the right edge: no move.
    page->DragTo(QPoint(area.right() - 5, 160));
    EXPECT_EQ(host->pos(), QPoint(200, 150));
    // Its right edge would come within 20 pixels of the left edge: no move.
    page->DragTo(QPoint(-page->width() + 25, 160));
    EXPECT_EQ(host->pos(), QPoint(200, 150));
    page->DragTo(QPoint(210, area.bottom() - 5));
    EXPECT_EQ(host->pos(), QPoint(200, 150));
    page->EndDrag();
    EXPECT_FALSE(page->IsDragging());
    host->hide();
}

TEST_F(PropertyContainer, OnlyTheMatrixBarWaitsForAFactoryAndItsAbsenceIsNamed)
{
    std::vector<std::string> named;
    const auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) {
        if (line.find("SetPageFactory") != std::string::npos)
            named.push_back(line);
    });
    host->DestroyWindow();
    host = new CGraphPropertyContainer;
    host->Create(nullptr);
    host->CreatePages();
    qx::platform::SetFaultWatcher(previous);
    EXPECT_EQ(named, std::vector<std::string>{"unfilled seam CGraphPropertyContainer::SetPageFactory CGraphMatrixPP"});
}

TEST_F(PropertyContainer, TheBarAndItsPagesNeverLockTheEditor)
{
    host->SelectPage(6);
    host->show();
    EXPECT_FALSE(host->IsEditorLock());
    for (int i = 0; i < host->GetPageCount(); ++i) {
        if (auto* page = dynamic_cast<CUnicodeDialog*>(host->GetPage(i))) {
            EXPECT_FALSE(page->IsEditorLock()) << i;
        }
    }
    host->hide();
}

TEST_F(PropertyContainer, UnitFactorComesFromThePanel)
{
    double factor = 0;
    host->GetUnitFactor(factor);
    EXPECT_EQ(factor, 1.0);
    QWidget panel;
    host->SetPanel(&panel, [] { return 2.5; });
    host->GetUnitFactor(factor);
    EXPECT_EQ(factor, 2.5);
    host->SetPanel(nullptr, nullptr);
}

}  // namespace
