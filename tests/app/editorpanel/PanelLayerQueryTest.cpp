// The layer queries on a template outside the editor answer alike whether the template's
// text is read whole or only for its LAYER statements (once its build read it without
// error): every getter, for texts with layers in various places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/ShellMessages.h"
#include "core/persist/CPerDatabase.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/databasecontrol/CDatabaseControl.h"
#include "tests/app/editorpanel/PanelFixture.h"

namespace qx::test {
namespace {

using namespace qx::shell;

class PanelLayerQueryTest : public PanelTest {
protected:
    CTemplate& Layout()
    {
        auto* layout = dynamic_cast<CTemplate*>(local.GetEntry("Template", "Plain"));
        EXPECT_NE(layout, nullptr);
        return *layout;
    }

    // The template in the database the client's mirrors (the pane's database control's).
    CTemplate& Original()
    {
        auto* active = dynamic_cast<CActiveDatabaseControl*>(fileControl->Inner().Get());
        CPerDatabase* database = active ? active->GetControl().GetDatabase() : nullptr;
        auto* layout = database ? dynamic_cast<CTemplate*>(database->GetEntry("Template", "Plain")) : nullptr;
        EXPECT_NE(layout, nullptr);
        return *layout;
    }

    std::string Ask(unsigned msg)
    {
        Request().m_strOrderName = "Plain";
        const std::intptr_t result = Send(msg);
        std::string reply = std::to_string(result);
        if (result == 0)
            reply += msg == WM_QX_GET_LAYER_NAMES || msg == WM_QX_GET_LAYER_BY_VSEQ ? " " + Request().m_strLayerName
                     : msg == WM_QX_GET_LAYER_SCRIPT                               ? " " + Request().m_strValue
                                                                                   : " " + Request().m_strLayers;
        return reply + "\n";
    }

    // Every getter's answer: the lists, then each place of the visible order and the
    // settings and scripts of the layer there (one place past the last too).
    std::string Answers()
    {
        std::string all = Ask(WM_QX_GET_LAYERS) + Ask(WM_QX_GET_LAYER_NAMES);
        for (int place = 1; place <= 6; ++place) {
            Request().m_nLayerValue = place;
            const std::string at = Ask(WM_QX_GET_LAYER_BY_VSEQ);
            all += at;
            if (at.rfind("0 ", 0) != 0)
                break;
            const std::string name = Request().m_strLayerName;
            all += Ask(WM_QX_GET_LAYER_ATTRIBUTES);
            for (int which : {1, 2}) {
                Request().m_strLayerName = name;
                Request().m_nLayerValue = which;
                all += Ask(WM_QX_GET_LAYER_SCRIPT);
            }
        }
        Request().m_strLayerName = "Nowhere";
        return all + Ask(WM_QX_GET_LAYER_ATTRIBUTES);
    }
};

struct Case {
    const char* what;
    std::string text;
    bool builds;  // the template builds: its layers are read from their statements alone
};

// Texts with layers in various places, and two the reader refuses.
std::vector<Case> LayerCases()
{
    const std::string rect = "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    const std::string block = "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"Layer(\"\"No\"\") (1)\" END_TEXTCOMP\n";
    const std::string top = LayerText("Top", 1, 1);
    const std::string bottom = LayerText("Bottom", 2, 2, true);
    return {
        {"layers first", top + "\n" + bottom + "\n" + rect + block, true},
        {"layers between and after components", rect + bottom + "\n" + block + top + "\n" + rect, true},
        {"marking order against the written order",
         "Layer(\"B\",ON,OFF,OFF,ON,3,1,2,\"\",\"\",5,4,255,40,7)\n" + rect +
             "Layer(\"A\",OFF,ON,ON,OFF,1,3,1,\"\",\"\",0,1,65280,255,8)\n" +
             "layer (\"C\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,16711680,128,9)\n",
         true},
        {"scripts with parentheses, quotes, colons and hashes",
         "# Layer(\"Ghost\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255)\n" + rect +
             "Layer(\"S\",ON,ON,ON,OFF,1,1,1,\"go(1) \"\"a:b\"\" # c\",\"end)\",0,1,0,255, # why (\n 4)\n",
         true},
        {"a layer inside a text block, one by its number, an empty one",
         "BEG_TEXTCOMP(uid=\"t2\",HL,VB,-1) Layer(\"In\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,3) \"x\" "
         "END_TEXTCOMP\nLAYER(3)\n" +
             rect + "LAYER()\n" + rect,
         true},
        {"two layers of one number and one sequence", top + "\n" + LayerText("Again", 1, 1) + "\n" + rect, true},
        {"no layers", rect + block, true},
        {"a statement the reader refuses", top + "\n" + rect + "NOSUCH(1)\n", false},
        {"a quoted text that does not end", top + "\n" + rect + "\"open\n", false},
    };
}

TEST_F(PanelLayerQueryTest, TheLayersOfTheStatementsAloneAreThoseOfTheWholeText)
{
    for (const Case& c : LayerCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Layout().SetTemplateString(c.text.c_str(), static_cast<int>(c.text.size())), 1);
        panel->GetRequests().SetLayersFromStatements(false);
        const std::string whole = Answers();
        EXPECT_FALSE(Layout().IsBuilt()) << "read whole, not built";
        panel->GetRequests().SetLayersFromStatements(true);
        EXPECT_EQ(Answers(), whole);
        EXPECT_EQ(Layout().IsBuilt() && Layout().GetPathList(), c.builds);
        if (c.builds)
            EXPECT_EQ(whole.rfind("0 ", 0), 0u) << whole;
        else
            EXPECT_EQ(whole.rfind("0 ", 0), std::string::npos) << whole;
    }
}

// A build of the same text in the database the client's mirrors (the controller's jobs build
// their templates as the connection comes up) spares the mirror's own build and answers
// alike; an original that holds another text, or does not build, vouches for nothing, so a
// text the reader refuses keeps its error.
TEST_F(PanelLayerQueryTest, TheOriginalsBuildOfTheSameTextSparesTheCopysBuildAndAnswersAlike)
{
    const std::vector<Case> cases = LayerCases();
    const std::string other = "Rect(uid=\"r9\",1.000,1.000:2.000:2.000:0,0)\n";
    for (const Case& c : cases) {
        for (const bool sameText : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (sameText ? ", the original the same" : ", the original another"));
            const std::string& original = sameText ? c.text : other;
            ASSERT_GE(Original().SetTemplateString(original.c_str(), static_cast<int>(original.size())), 0);
            Original().Build();
            ASSERT_GE(Layout().SetTemplateString(c.text.c_str(), static_cast<int>(c.text.size())), 0);
            Layout().ClearPrepared();
            panel->GetRequests().SetLayersFromStatements(false);
            const std::string whole = Answers();
            panel->GetRequests().SetLayersFromStatements(true);
            EXPECT_EQ(Answers(), whole);
            const bool vouched = sameText && c.builds;
            EXPECT_EQ(Layout().IsBuilt(), !vouched && c.builds) << "the copy built only when nothing vouched";
            EXPECT_EQ(whole.rfind("0 ", 0) == 0, c.builds) << whole;
            Original().ClearPrepared();
        }
    }
    ExpectNoViolations(fileControl.Get());
}

}  // namespace
}  // namespace qx::test
