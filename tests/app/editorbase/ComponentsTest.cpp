/*
 * These tests pin the statement text that graphic components write and the state behind it:
 * transform, parameter index, line width, points, uid, fill and change flags. A test usually sets
 * values on a component, has its template text rebuilt and compares that text with the exact
 * expected string. The plain fixture supplies a database with a job but installs no editor
 * session, while the derived one installs a fake session through which the components reach
 * services and settings. Other tests send components through archives, duplication and the kit's
 * property command, to show that the text and the data survive together.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/EditorBase.h"
#include "app/editorbase/PropertyItems.h"
#include "app/shell/CDirtyFlags.h"
#include "platform/diagram/KitCommands.h"
#include "platform/sys/BinArchive.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/ui/RecordingDeviceContext.h"

using qx::diagram::IntPoint;
using qx::diagram::Xform;

namespace {

// Builds the expected fill part from the component's own fill property, so the rectangle and
// polygon tests need not spell out its defaults. The cast result is dereferenced unchecked, so the
// component must carry a CGraphFillProperties.
std::string FillLine(const CGraphTemplateComponent& c)
{
    std::string text;
    CGraphTemplateTextGenerator().WriteFillParam(*dynamic_cast<const CGraphFillProperties*>(
                                                     c.GetProperties().Find(CGraphFillProperties::kPropertyId)),
                                                 text);
    return text;
}

using Components = qx::test::EditorDatabase;

// The editor is there: its session answers for the components while the test runs.
class ComponentsInEditor : public qx::test::EditorDatabase {
protected:
    // The base fixture binds the database first, so the session only becomes visible once its
    // services lead to a filled database.
    void SetUp() override
    {
        EditorDatabase::SetUp();
        session.services = &services;
        qx::editor::SetEditorSession(&session);
    }
    // Runs in the reverse order of SetUp: the global session pointer is cleared before the
    // database client is unbound, and before the session member is destroyed.
    void TearDown() override
    {
        qx::editor::SetEditorSession(nullptr);
        EditorDatabase::TearDown();
    }
    qx::test::FakeEditorSession session;
};

}  // namespace

TEST_F(Components, TransMatrixTextAndRotation)
{
    CGraphTemplateComponent c;
    c.SetTemplateText("<text>");
    EXPECT_EQ(c.GetTransMatrixText(Xform{}),
              "TransMatrix(1.00000,0.00000,0.00000,1.00000,0.00000,0.00000)\n\n<text>TransMatrix()");
    // A move that rounds to nothing is written unsigned: a "-0.00000" made a second store
    // differ from the first.
    struct Move {
        // Offsets are rounded to whole units with halves going away from zero: 12.5 gives 13, -3.5
        // gives -4 and -0.5 gives -1, while -0.3 and -0.49 become zero.
        double dx, dy;
        const char* text;
    } moves[] = {{12.5, -3.5, "13.00000,-4.00000)"}, {-0.3, -0.49, "0.00000,0.00000)"}, {-0.5, 0.2, "-1.00000,0.00000)"}};
    for (const Move& m : moves) {
        // Only the first line is compared, because the template text and the closing TransMatrix()
        // follow after the line break.
        const std::string text = c.GetTransMatrixText(Xform::Translation(m.dx, m.dy));
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string("TransMatrix(1.00000,0.00000,0.00000,1.00000,") + m.text)
            << m.dx << " " << m.dy;
    }
    // A half turn's sine is -0 in one entry, and turns that add up to a quarter leave a
    // cosine a hair below zero (five of 18 degrees: -3e-8): neither is written "-0.00000".
    Xform quarter = Xform::Rotation(900);
    // Both cosine entries are forced to the tiny negative value, which five decimals would
    // otherwise print as a signed zero.
    quarter.m11 = quarter.m22 = -3e-8f;
    EXPECT_EQ(CGraphTemplateComponent::TransformStatement(Xform::Rotation(1800)),
              "TransMatrix(-1.00000,0.00000,0.00000,-1.00000,0.00000,0.00000)");
    EXPECT_EQ(CGraphTemplateComponent::TransformStatement(quarter),
              "TransMatrix(0.00000,-1.00000,1.00000,0.00000,0.00000,0.00000)");

    // Angles go in as tenths of a degree and come back in degrees from 0 upwards, so -900 reads as
    // 270. The uniform scaling by 2 is added to show that it doesn't disturb the angle.
    struct Case {
        int tenths;
        double degrees;
    } cases[] = {{-900, 270}, {900, 90}, {1800, 180}, {0, 0}, {450, 45}};
    for (const Case& k : cases) {
        c.SetTransform(Xform::Rotation(k.tenths).Then(Xform::Scaling(2.0, 2.0)));
        EXPECT_NEAR(c.GetRotation(false, false), k.degrees, 1e-3) << k.tenths;
        EXPECT_EQ(c.GetScaledRotation(true, false), static_cast<int>(k.degrees)) << k.tenths;
    }
}

TEST_F(ComponentsInEditor, ParameterIndexAboveTheSetsLastIsReset)
{
    // Five levels with MaxUsedIndex 5: index 7 lies above the last one and falls back to 1, not to
    // 5, while 5 itself is still accepted.
    AddParameterSet(5, "5");
    CGraphTemplateComponent c;
    c.SetParameterIndex(7, 0);
    EXPECT_TRUE(c.UpdateTemplate());
    EXPECT_EQ(c.GetParameterIndex(), 1);
    c.SetParameterIndex(5, 0);
    EXPECT_TRUE(c.UpdateTemplate());
    EXPECT_EQ(c.GetParameterIndex(), 5);

    // Without an actual job there is no parameter set to check against, so UpdateTemplate reports
    // false and leaves the index at 9 instead of resetting it.
    client->SetActualJobName("");
    c.SetParameterIndex(9, 0);
    EXPECT_FALSE(c.UpdateTemplate());
    EXPECT_EQ(c.GetParameterIndex(), 9);
}

TEST_F(ComponentsInEditor, LineWidthFromTheNearestLevelBelow)
{
    // The fixture gives level i the width 50 + 100 * i, so level 1 has 150. Indexes 3 and 5000
    // have no level of their own and both come down to it.
    AddParameterSet(1, nullptr);  // only level 1
    CGraphTemplateComponent c;
    c.SetParameterIndex(3, 0);
    EXPECT_EQ(c.GetLineWidth(), 150.0f);
    c.SetParameterIndex(5000, 0);
    EXPECT_EQ(c.GetLineWidth(), 150.0f);
    // With no job selected the width no longer comes from the database, and the fallback of 100
    // applies.
    client->SetActualJobName("");
    EXPECT_EQ(c.GetLineWidth(), 100.0f);
}

TEST_F(Components, ProjectionText)
{
    CGraphTemplateComponent c;
    auto* set = dynamic_cast<CGraphComponentProperties*>(c.GetProperties().Find(65600));
    ASSERT_NE(set, nullptr);
    // Each value as the reader takes it back (a projection lies in the field, wherever the
    // component is moved).
    const float values[] = {0, 1, 10.25f, 20, 30, 2, 3.5f, 4, 0, 0, 45, 1, -1};
    // Property ids start at 1, so values[0] is only a filler. SetFloat returns false for an id
    // that doesn't hold a float, and the value is then stored as an integer.
    for (std::uint32_t id = 1; id <= 12; ++id)
        if (!set->SetFloat(id, values[id]))
            set->SetInt(id, static_cast<std::int32_t>(values[id]));
    // The plane form takes ids 2 to 4 and 8 to 10. The sphere form below puts ids 5 to 7 between
    // them, with the 3.5 of id 6 written as -3.5.
    EXPECT_EQ(c.GetProjectionText(), "Project(Plane,10.25,20,30,0,0,45)\n");
    set->SetFloat(1, 2);
    EXPECT_EQ(c.GetProjectionText(), "Project(Sphere,10.25,20,30,2,-3.5,4,0,0,45)\n");
    // A kind other than the two above yields an empty string, so no projection statement is
    // written.
    set->SetFloat(1, 3);
    EXPECT_EQ(c.GetProjectionText(), "");
}

TEST_F(Components, ArchiveKeepsTheComponentWithoutAnEditor)
{
    CGraphRectComponent rect;
    rect.SetRect(0, 0, 100000, 50000);
    rect.SetLayerId(2, false);
    rect.m_strUid = "u1";
    rect.SetName("n");
    rect.m_fPosition = {1, 2, 3, 4, 5};
    // The text is built before storing, so the comparison after loading is made against a complete
    // statement and not an empty one.
    rect.UpdateTemplate();
    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&rect);
    qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
    auto loaded = in.ReadOwned<CGraphRectComponent>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTemplateText(), rect.GetTemplateText());
    EXPECT_EQ(loaded->m_fPosition, rect.m_fPosition);
    EXPECT_EQ(loaded->GetLayerId(), 2);
    EXPECT_EQ(loaded->m_strUid, "u1");
    EXPECT_EQ(loaded->GetComponentName(), "n");
    EXPECT_EQ(loaded->GetPoints(), rect.GetPoints());

    const std::vector<std::uint8_t>& bytes = out.GetBytes();
    // Cuts the archive at every seventh length, beginning with no bytes at all and staying below
    // the full size. Each shortened archive must throw ArchiveError rather than hand back a
    // half-read component.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        qx::platform::BinArchive partIn(part, qx::test::EditorFactory());
        EXPECT_THROW(partIn.ReadOwned<CGraphRectComponent>(), qx::platform::ArchiveError) << cut;
    }
}

TEST_F(ComponentsInEditor, PastedComponentsTakeANewUidWhenTheEditorAllows)
{
    CGraphPolygonComponent line;
    line.AddPoint(0, 0);
    line.AddPoint(1, 1);
    line.m_strUid = "u1";
    // The same line is stored and loaded twice, and only the session's switch differs: the uid
    // stays "u1" with it off and is replaced on loading with it on.
    for (bool renew : {false, true}) {
        session.renewUids = renew;
        qx::platform::BinArchive out(qx::test::EditorFactory());
        out.WriteObject(&line);
        qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
        auto loaded = in.ReadOwned<CGraphPolygonComponent>();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_strUid == "u1", !renew);
        if (renew) {
            EXPECT_EQ(loaded->m_strUid.size(), 37u);
            // The loaded statement must already carry the new uid; a text still naming the old one
            // would disagree with m_strUid.
            EXPECT_NE(loaded->GetTemplateText().find("uid=\"" + loaded->m_strUid + "\""), std::string::npos);
        }
    }
}

TEST_F(Components, RectangleStatementAndParameterLines)
{
    AddParameterSet(4, nullptr);
    CGraphRectComponent rect;
    rect.SetRect(0, 0, 100000, 50000);
    rect.SetLayerId(2, false);
    // Index 1 with second index 0 is the default and needs no Parameter lines. Other accepted
    // pairs are set before the statement and put back to Parameter(1) after it. An index of 2000
    // is written like the default, and a second index of 3000 is replaced by 1.
    struct Case {
        int index;
        int second;
        const char* before;
        const char* after;
    } cases[] = {
        {1, 0, "", ""},
        {3, 0, "Parameter(3)\n", "\nParameter(1)"},
        {2000, 0, "", ""},
        {1, 5, "Parameter(1,5)\n", "\nParameter(1)"},
        {2, 3000, "Parameter(2,1)\n", "\nParameter(1)"},
    };
    for (const Case& c : cases) {
        rect.SetParameterIndex(c.index, c.second);
        EXPECT_TRUE(rect.UpdateTemplate());
        // Coordinates are held in units of 1/10000 mm and written in millimetres, so 100000
        // becomes 10.000. After the size come the corner radius and the layer number.
        EXPECT_EQ(rect.GetTemplateText(),
                  std::string(c.before) + FillLine(rect) + "Rect(0.000,0.000:10.000:5.000:0,2)" + c.after)
            << c.index << "," << c.second;
    }
    rect.SetParameterIndex(1, 0);
    // No UpdateTemplate call follows: the text read after SetRadius must already show the new
    // radius.
    rect.SetRadius(3);
    EXPECT_NE(rect.GetTemplateText().find("Rect(0.000,0.000:10.000:5.000:3,2)"), std::string::npos);
    EXPECT_TRUE(rect.IsTemplateValid());
}

TEST_F(Components, PolygonStatementPointsAndVertices)
{
    CGraphPolygonComponent poly;
    poly.m_strUid = "u1";
    poly.SetName("n");
    poly.SetLayerId(1, false);
    poly.AddPoint(0, 0);
    poly.AddPoint(10, 0);
    poly.UpdateTemplate();
    EXPECT_EQ(poly.GetTemplateText(), FillLine(poly) + "Line(uid=\"u1\",name=\"n\",0.000,0.000:10.000,0.000,1)");
    // Closing the shape changes the keyword from Line to Polygon and keeps the points, again
    // without an explicit UpdateTemplate.
    poly.SetClosed(true);
    EXPECT_EQ(poly.GetTemplateText(), FillLine(poly) + "Polygon(uid=\"u1\",name=\"n\",0.000,0.000:10.000,0.000,1)");
    EXPECT_TRUE(poly.IsTemplateValid());

    // A quote inside a name is doubled in the statement, so a"b is written as a""b and the text
    // still counts as valid.
    poly.SetName("a\"b");
    poly.UpdateTemplate();
    EXPECT_NE(poly.GetTemplateText().find("name=\"a\"\"b\","), std::string::npos);
    EXPECT_TRUE(poly.IsTemplateValid());

    // SetVertex takes internal units, unlike AddPoint, which takes millimetres: 50000 and 20000
    // appear as 5.000 and 2.000.
    ASSERT_TRUE(poly.SetVertex(1, {50000, 20000}));
    EXPECT_NE(poly.GetTemplateText().find(":5.000,2.000,1)"), std::string::npos) << poly.GetTemplateText();

    CGraphPolygonComponent other;
    other.ResetPoints(1);
    other.AddPoint(0.00015, -2.55555);
    // The conversion to units cuts towards zero: 0.00015 mm is 1.5 units and gives 1, -2.55555 mm
    // is -25555.5 and gives -25555. The list holds just this point, so ResetPoints(1) adds none
    // itself.
    EXPECT_EQ(other.GetPoints(), (std::vector<IntPoint>{{1, -25555}}));
}

TEST_F(Components, DuplicateKeepsEverythingButTheUid)
{
    CGraphPolygonComponent poly;
    poly.m_strUid = "u1";
    poly.AddPoint(0, 0);
    poly.AddPoint(10, 5);
    poly.SetLayerId(4, false);
    poly.SetClosed(true);
    poly.GetFill()->SetInt(CGraphFillProperties::kFillingOn, 1);
    poly.SetTransform(Xform::Rotation(300));
    poly.SetParameterIndex(3, 2);
    // The true argument asks for a fresh uid. Every other value set above differs from its
    // default, so a member forgotten in the copy shows up in the checks below.
    auto copy = poly.Duplicate(true);
    auto* dup = dynamic_cast<CGraphPolygonComponent*>(copy.get());
    ASSERT_NE(dup, nullptr);
    EXPECT_NE(dup->m_strUid, "u1");
    EXPECT_EQ(dup->m_strUid.size(), 37u);
    EXPECT_EQ(dup->GetPoints(), poly.GetPoints());
    EXPECT_EQ(dup->GetLayerId(), 4);
    EXPECT_TRUE(dup->IsClosed());
    EXPECT_TRUE(dup->GetFill()->IsEqual(*poly.GetFill()));
    ASSERT_TRUE(dup->GetTransform().has_value());
    EXPECT_EQ(dup->GetTransform()->m12, poly.GetTransform()->m12);
    EXPECT_EQ(dup->GetParameterIndex(), 3);
    EXPECT_EQ(dup->GetSecondParameterIndex(), 2);

    // The radius belongs to the rectangle class alone, so this checks that Duplicate copies the
    // derived part as well as the common one.
    CGraphRectComponent rect;
    rect.SetRect(1, 2, 3, 4);
    rect.SetRadius(7);
    auto rectCopy = rect.Duplicate(false);
    EXPECT_EQ(dynamic_cast<CGraphRectComponent&>(*rectCopy).GetRadius(), 7);
    EXPECT_EQ(rectCopy->GetPoints(), rect.GetPoints());
}

TEST_F(ComponentsInEditor, BoundModeWidensTheRectangleRegion)
{
    CGraphRectComponent rect;
    rect.SetRect(0, 0, 100000, 50000);
    EXPECT_EQ(rect.GetBounds().left, 0);
    session.units.m_iBoundMode = 1;
    // The region is recomputed after the mode change. Each side moves out by 500 units, half of
    // the 1000 units that a line of width 100 covers.
    rect.UpdateRegion();  // no actual job's set: line width 100
    const auto bounds = rect.GetBounds();
    EXPECT_EQ(bounds.left, -500);
    EXPECT_EQ(bounds.right, 100500);
    // The smaller and larger values are taken because the test doesn't depend on which of top and
    // bottom is the lower number.
    EXPECT_EQ(std::min(bounds.top, bounds.bottom), -500);
    EXPECT_EQ(std::max(bounds.top, bounds.bottom), 50500);
}

TEST(PropertyItems, ComponentsListTheirPropertiesOnce)
{
    // Constructing the components brings their properties into the list. The second rectangle
    // repeats the ids of the first, and emplace would report a duplicate if they were entered
    // again.
    CGraphPolygonComponent polygon;
    CGraphRectComponent rect;
    CGraphRectComponent again;
    std::map<std::uint32_t, std::string> names;
    for (const qx::editor::PropertyItem& item : qx::editor::GetPropertyItems())
        EXPECT_TRUE(names.emplace(item.id, item.name).second) << item.id;
    EXPECT_EQ(names[65600], "Projektion");
    EXPECT_EQ(names[65577], "Parameter Property");
    EXPECT_EQ(names[65537], "Close Polygon");
    EXPECT_EQ(names[66610], "Fülleigenschaften");
    EXPECT_EQ(names[65554], "Edges");
}

// A property command of the kit rewrites the statement of the components it changes,
// and undo and redo rewrite it again.
TEST_F(Components, KitPropertyCommandRewritesTheStatement)
{
    // Level 3 exists in this set, so it is a real level that the parameter row selects.
    AddParameterSet(4, nullptr);
    auto fill = std::make_shared<CGraphFillProperties>();
    ASSERT_TRUE(fill->SetFloat(CGraphFillProperties::kLineDistance, 750.5f));
    struct Row {
        const char* what;
        std::shared_ptr<qx::diagram::Property> property;
        const char* written;
    };
    const Row rows[] = {
        {"radius", std::make_shared<qx::diagram::IntProperty>(CGraphRectComponent::kRadiusProperty, 7),
         "Rect(0.000,0.000:10.000:5.000:7,2)"},
        {"parameter", std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, 3, 0),
         "Parameter(3)\n"},
        {"fill", fill, " 750.500000, "},
    };
    for (const Row& row : rows) {
        // Each row gets its own document and rectangle, so a change from one row can't appear in
        // the text of the next.
        qx::diagram::Document doc;
        auto made = std::make_unique<CGraphRectComponent>();
        made->SetRect(0, 0, 100000, 50000);
        made->SetLayerId(2, false);
        made->UpdateTemplate();
        // The document takes ownership of the rectangle. The raw pointer stays usable because
        // neither command nor undo removes the node, and doc outlives cmd.
        auto* rect = static_cast<CGraphRectComponent*>(doc.Append(std::move(made)));
        const std::string before = rect->GetTemplateText();
        // The expected piece must be absent at first, or finding it after Execute would prove
        // nothing.
        ASSERT_EQ(before.find(row.written), std::string::npos) << row.what;

        qx::diagram::PropertyCmd cmd(doc, row.property, 0xFFFFFFFFu);
        cmd.AddNode(rect);
        ASSERT_TRUE(cmd.Execute()) << row.what;
        const std::string after = rect->GetTemplateText();
        EXPECT_NE(after.find(row.written), std::string::npos) << row.what << ": " << after;
        ASSERT_TRUE(cmd.Revert()) << row.what;
        EXPECT_EQ(rect->GetTemplateText(), before) << row.what;
        // Redo is a second Execute on the same command and must give exactly the text of the
        // first.
        ASSERT_TRUE(cmd.Execute()) << row.what;
        EXPECT_EQ(rect->GetTemplateText(), after) << row.what;
    }
}

// Every component's change word is in the process's registry while the component lives
// (copies too), starts clear, and a database change marks it until the next paint.
// The flags join the registry of the editor's services, not the program's.
TEST_F(ComponentsInEditor, ChangeFlagsJoinTheRegistryAndRebuildOnPaint)
{
    // The session is switched to these services before a component is constructed, since a
    // component joins the registry it finds then. The program's count is noted to show that it
    // stays untouched.
    qx::shell::AppServiceSet own;
    session.services = &own.Get();
    CDirtyFlagRegistry* registry = &own.DirtyFlags();
    const std::size_t before = registry->GetCount();
    const std::size_t program = CDirtyFlagRegistry::Instance()->GetCount();
    {
        // The inner scope ends the life of the rectangle and its clone before the last count,
        // which must be back at its starting value.
        CGraphRectComponent rect;
        rect.SetRect(0, 0, 100000, 50000);
        EXPECT_EQ(rect.GetDirtyFlags().GetValue(), 0);
        std::unique_ptr<qx::diagram::Node> copy = rect.Clone();
        EXPECT_EQ(registry->GetCount(), before + 2);

        registry->MarkAll(CGraphTemplateComponent::kRebuildFlag);
        auto& copied = static_cast<CGraphTemplateComponent&>(*copy);
        EXPECT_TRUE(rect.GetDirtyFlags().Test(CGraphTemplateComponent::kRebuildFlag));
        EXPECT_TRUE(copied.GetDirtyFlags().Test(CGraphTemplateComponent::kRebuildFlag));
        qx::test::RecordingDeviceContext dc;
        // Painting clears the rebuild flag of the painted component only; the clone keeps its own
        // mark until it is drawn itself.
        rect.Draw(dc);
        EXPECT_FALSE(rect.GetDirtyFlags().Test(CGraphTemplateComponent::kRebuildFlag));
        EXPECT_TRUE(copied.GetDirtyFlags().Test(CGraphTemplateComponent::kRebuildFlag));
        EXPECT_EQ(CDirtyFlagRegistry::Instance()->GetCount(), program);
    }
    EXPECT_EQ(registry->GetCount(), before);
}
