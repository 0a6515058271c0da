/*
 * Tests a dispatch wrapper for a mark control at two levels. The first level swaps the control for
 * a recording object, so identifiers, flags, argument kinds and text conversion can be checked
 * without a window. The second hosts the real control in a Qt parent, fed from a small database
 * file that the fixture writes and opens through a connection object. There the tests draw, look
 * at pixels, and then take wrapper, control, window and parent apart in different orders. Teardown
 * finally checks that no control is left alive.
 */
#include "app/shell/CActiveMarkControl.h"

#include "controls/markview/CMarkViewWidget.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/markview/CMarkView.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using qx::DispatchPtr;
using qx::VarKind;
using qx::Variant;
using Wrapper = qx::shell::CActiveMarkControl;

// Keeps every call: its identifier, flags and argument kinds; answers with a set result and
// writes "answer" into a by-reference text.
class RecordingObject : public qx::Dispatch {
public:
    // Both lists run parallel to the arguments. The bool beside a kind means "by reference", and
    // an argument that is no text still adds an empty string, so an index into texts is the
    // argument's position.
    struct Call {
        qx::DispId id = 0;
        uint16_t flags = 0;
        std::vector<std::pair<VarKind, bool>> kinds;
        std::vector<std::u16string> texts;
    };
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        Call call{id, flags, {}, {}};
        for (Variant& arg : args) {
            call.kinds.emplace_back(arg.GetKind(), arg.IsByRef());
            call.texts.push_back(arg.GetKind() == VarKind::BStr ? arg.GetBStr() : std::u16string());
            // The incoming text has been copied into the record by now, so the overwrite does not
            // alter it. The identifier check leaves other by-reference texts, such as the second
            // one of DrawDbEntryW, as the caller sent them.
            if (arg.GetKind() == VarKind::BStr && arg.IsByRef() && id == IActiveMarkControl::GetPropertyW)
                *arg.RefTarget<std::u16string>() = u"Antwort ä";
        }
        calls.push_back(call);
        // Refusal comes after the recording, so a refused call is counted as well.
        if (fail)
            return qx::DISP_E_EXCEPTION;
        // A caller that wants no return value may pass null here.
        if (result)
            *result = answer;
        return qx::S_OK;
    }
    std::vector<Call> calls;
    Variant answer = Variant(int32_t{7});
    bool fail = false;
};

// Each row gets a fresh recorder and wrapper, so the count of one call belongs to that row alone.
TEST(MarkControlWrapper, EachMemberIsOneMethodCallByItsIdentifier)
{
    using Kinds = std::vector<std::pair<VarKind, bool>>;
    const auto dispatch = std::make_pair(VarKind::Dispatch, false);
    const auto flag = std::make_pair(VarKind::Bool, false);
    const auto text = std::make_pair(VarKind::BStr, false);
    const auto textRef = std::make_pair(VarKind::BStr, true);
    struct Case {
        const char* name;
        qx::DispId id;
        Kinds kinds;
        std::function<void(Wrapper&)> call;
    } cases[] = {
        {"SetConnection", 1, {dispatch}, [](Wrapper& w) { w.SetConnection(DispatchPtr()); }},
        {"SetOutput", 2, {flag, flag}, [](Wrapper& w) { w.SetOutput(true, false); }},
        {"Begin", 3, {}, [](Wrapper& w) { w.Begin(); }},
        {"End", 4, {}, [](Wrapper& w) { w.End(); }},
        {"DrawDbEntryW", 6, {text, textRef, flag}, [](Wrapper& w) { w.DrawDbEntryW("Template", "Jö", true); }},
        {"DrawDbObject", 7, {dispatch}, [](Wrapper& w) { w.DrawDbObject(DispatchPtr()); }},
        {"SetPropertyW", 11, {text, textRef}, [](Wrapper& w) { w.SetPropertyW("Config", "C"); }},
        {"GetPropertyW", 12, {text, textRef}, [](Wrapper& w) {
             std::string value;
             w.GetPropertyW("LastError", value);
         }},
        {"Fit", 16, {}, [](Wrapper& w) { w.Fit(); }},
        {"ZoomFactor", 18, {{VarKind::Double, false}}, [](Wrapper& w) { w.ZoomFactor(150.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = qx::MakeRef<RecordingObject>();
        Wrapper wrapper;
        wrapper.AttachDispatch(DispatchPtr(object.Get()));
        c.call(wrapper);
        // Stops the test when nothing was recorded, because the next lines index the first call.
        ASSERT_EQ(object->calls.size(), 1u);
        EXPECT_EQ(object->calls[0].id, c.id);
        EXPECT_EQ(object->calls[0].flags, qx::DISPATCH_METHOD);
        EXPECT_EQ(object->calls[0].kinds, c.kinds);

        // A refused call throws.
        object->fail = true;
        // Runs the row a second time. That adds another record, which is why the checks on the
        // first one come before it.
        EXPECT_THROW(c.call(wrapper), qx::DispatchException);
        wrapper.ReleaseDispatch();
    }
}

// Narrow texts are UTF-8: "Jö" is three bytes and arrives as two UTF-16 units. On the way back the
// nine units of "Antwort ä" become ten bytes.
TEST(MarkControlWrapper, TextsGoOverAsUtf16AndAnswersComeBack)
{
    auto object = qx::MakeRef<RecordingObject>();
    Wrapper wrapper;
    wrapper.AttachDispatch(DispatchPtr(object.Get()));
    EXPECT_EQ(wrapper.DrawDbEntryW("Template", "Jö", true), 7);
    EXPECT_EQ(object->calls.back().texts[0], u"Template");
    EXPECT_EQ(object->calls.back().texts[1], u"Jö");
    // Starts non-empty to show that the answer replaces the old content and is not appended to it.
    std::string value = "in";
    object->answer = Variant::FromBool(true);
    EXPECT_TRUE(wrapper.GetPropertyW("LastError", value));
    EXPECT_EQ(value, "Antwort ä");

    // With no object attached the calls return false or 0 and do not throw, unlike a call the
    // object refuses.
    Wrapper empty;
    EXPECT_FALSE(empty.Begin());
    EXPECT_EQ(empty.DrawDbEntryW("Template", "T1", false), 0);
    empty.Fit();
}

class HostedMarkControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        RegisterConnectionControl();
        RegisterDbObjectControls();
        RegisterMarkControl();
        const std::string path = dir.file("db.ydb");
        {
            // The inner scope destroys this database once it is written, before the connection
            // opens the file.
            CPerDatabase db;
            qx::test::AddTickFont(db);
            auto* set = new CParameterSet(&db);
            ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
            ASSERT_TRUE(db.InsertEntry(set, "PSet", "P1"));
            ASSERT_TRUE(db.InsertEntry(new CHead(&db), "Heads", "H"));
            auto* conf = new CProductConf(&db);
            // Refers by name to the head inserted just above. The drawing test later selects this
            // product through the "Config" property.
            ASSERT_TRUE(conf->SetHeadName("H"));
            ASSERT_TRUE(db.InsertEntry(conf, "Product", "C"));
            const std::string text = "Line(-20,-20:20,20)";
            ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T1"));
            std::string error;
            ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
        }
        ASSERT_TRUE(connection.CreateDispatch("Zentrivo.ActiveConnectionControl.1"));
        // Needs to be a named variable: the call below receives a reference to it, so it must live
        // until that call returns.
        std::u16string name = Utf8ToCStringW(path);
        ASSERT_TRUE(connection.CallBool(IActiveConnectionControl::ConnectW, {std::u16string(u"Database"), Variant::Ref(&name)}));
    }
    void TearDown() override
    {
        // The fixture's own reference has to go first, or the unload check would count it.
        // Wrappers local to the test body are already destroyed at this point.
        connection.ReleaseDispatch();
        EXPECT_TRUE(DllCanUnloadNow()) << "every control the test made is gone";
    }

    qx::test::TempDir dir;
    qx::DispatchDriver connection;
};

TEST_F(HostedMarkControlTest, TheHostedControlDrawsIntoItsWindow)
{
    QWidget parent;
    parent.resize(400, 400);
    Wrapper wrapper;
    ASSERT_TRUE(wrapper.Create(&parent));
    ASSERT_NE(wrapper.GetWindow(), nullptr);
    wrapper.GetWindow()->setGeometry(0, 0, 400, 400);
    parent.show();
    // Lets Qt deliver the pending show and resize events before the control is used.
    qx::test::ProcessEvents();

    std::string error;
    EXPECT_TRUE(wrapper.GetPropertyW("LastError", error));
    ASSERT_TRUE(wrapper.SetConnection(connection.GetDispatch()));
    ASSERT_TRUE(wrapper.SetPropertyW("Config", "C"));
    ASSERT_TRUE(wrapper.SetPropertyW("Parameterset", "P1"));
    ASSERT_TRUE(wrapper.SetOutput(true, false));
    ASSERT_TRUE(wrapper.Begin());
    EXPECT_EQ(wrapper.DrawDbEntryW("Template", "T1", false), 1);
    wrapper.End();
    wrapper.Fit();
    qx::test::ProcessEvents();

    const QImage image = qx::test::SaveGrab(*wrapper.GetWindow(), "mark_control_wrapper");
    const qx::test::Rgb white{255, 255, 255};
    const qx::test::Rgb blue{0, 0, 255};
    // Along the diagonal through the field's centre, away from the centre cross, the line
    // is drawn.
    const int cx = wrapper.GetWindow()->GetClientWidth() / 2;
    const int cy = wrapper.GetWindow()->GetClientHeight() / 2;
    int drawn = 0;
    // Covers 300 columns. The 15 nearest the centre are skipped, which leaves 285 that can count.
    for (int x = cx - 150; x < cx + 150; ++x) {
        if (std::abs(x - cx) < 8)
            continue;
        // Allows two pixels either way for rounding and line width; the break counts a column once
        // at most.
        for (const int d : {-2, -1, 0, 1, 2}) {
            // Pixel rows grow downwards, so the height falls as x rises: at x = cx - 150 the row
            // is cy + 150, the lower left.
            const qx::test::Rgb pixel = qx::test::PixelAt(image, x, cx + cy - x + d);
            // Blue is left out along with the white background, so blue pixels do not pass for the
            // line.
            if (pixel != white && pixel != blue) {
                ++drawn;
                break;
            }
        }
    }
    // At this column the line runs at cy + 100, so a mirrored drawing would hit this point and
    // fail.
    EXPECT_EQ(qx::test::PixelAt(image, cx - 100, cy - 100), white) << "nothing off the line";
    EXPECT_GT(drawn, 250) << "the line from bottom left to top right";

    // The wrapper goes first: the control lives on without a window.
    DispatchPtr kept = wrapper.GetDispatch();
    wrapper.Destroy();
    EXPECT_EQ(wrapper.GetWindow(), nullptr);
    // The leading :: picks the control's own class, not the wrapper of the same name in qx::shell.
    auto* control = dynamic_cast<::CActiveMarkControl*>(kept.Get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetView().GetWindow(), nullptr);
    // These two have no result to check; they must simply get through with no window.
    control->GetView().RedrawView();
    control->GetView().Fit();
}

// The control goes while its window stays (let go, or another attached in its place): the
// window lives on without it, resized and shown like any child, and goes with the wrapper.
TEST_F(HostedMarkControlTest, AControlLetGoUnderItsWindowLeavesTheWindowWithoutAView)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another control attached" : "let go");
        QWidget parent;
        parent.resize(300, 300);
        Wrapper wrapper;
        ASSERT_TRUE(wrapper.Create(&parent));
        parent.show();
        qx::test::ProcessEvents();
        // QPointer turns null when the widget is deleted, so the last check can ask about the
        // window without touching freed memory.
        QPointer<CMarkViewWidget> window = wrapper.GetWindow();
        ASSERT_TRUE(window);
        // The replacement comes from the same program id, yet the old window is not bound to it:
        // both branches must end without a view.
        if (replaced)
            wrapper.AttachDispatch(qx::DispatchDriver(Wrapper::kProgId).GetDispatch());
        else
            wrapper.ReleaseDispatch();
        EXPECT_FALSE(window->HasView());
        // From here on, resizing, hiding, showing and painting reach a window whose view is gone.
        // The grab forces a paint, and its image is not needed.
        window->resize(250, 180);
        parent.resize(500, 400);
        window->Show(false);
        window->Show(true);
        qx::test::ProcessEvents();
        (void)window->grab();
        wrapper.Destroy();
        EXPECT_FALSE(window) << "the window went with the wrapper";
    }
}

TEST_F(HostedMarkControlTest, AParentThatGoesFirstTakesTheWindowWithIt)
{
    // Declared outside the block so that it outlives the parent, whose destructor deletes its
    // child widgets. The wrapper must then report no window instead of a dangling pointer, and Fit
    // must still be callable.
    Wrapper wrapper;
    {
        QWidget parent;
        ASSERT_TRUE(wrapper.Create(&parent));
    }
    EXPECT_EQ(wrapper.GetWindow(), nullptr);
    wrapper.Fit();
}

}  // namespace
