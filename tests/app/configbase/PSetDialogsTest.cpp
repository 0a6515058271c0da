#include "app/configbase/pset/CNewParameterNameDlg.h"
#include "app/configbase/pset/CParameterDlg.h"
#include "app/configbase/pset/CScriptingDefaultsDlg.h"
#include "app/ui/UiHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CTextString.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

TEST(NewParameterNameDlg, RefusesEmptyLongAndBadNames)
{
    struct Case {
        std::string name;
        std::string message;  // empty: accepted
    } cases[] = {
        {std::string(29, 'a'), ""},
        {std::string(30, 'a'), "Der eingegebene Name ist zu lang!"},
        {[] {
             std::string s;
             for (int i = 0; i < 15; ++i)
                 s += "\xC3\xA4";
             return s;
         }(),
         "Der eingegebene Name ist zu lang!"},
        {"a\\b", "Der Name darf folgende Zeichen nicht enthalten:\n| \" < > / : ? *"},
        {"", "Bitte geben Sie mindestens ein Zeichen ein!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qx::UiHooks hooks;  // no soft-keyboard switch: the keyboard is on
        CNewParameterNameDlg dialog(hooks, nullptr, nullptr);
        dialog.SetProposedName("x");
        ModalHost::Reset();
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(shown.windowTitle().toStdString(), "Neuer Parametersatz");
                                          auto* edit = FindControl<CGraphEditCtrl>(&shown, 12278);
                                          edit->SetTextUtf8(c.name, false);
                                          if (!c.message.empty())
                                              ModalHost::Expect(qx::ui::IDOK);
                                          FindControl<QAbstractButton>(&shown, 12277)->click();
                                          if (!c.message.empty()) {
                                              EXPECT_TRUE(shown.isVisible());
                                              FindControl<QAbstractButton>(&shown, 12276)->click();
                                          }
                                      }});
        const int result = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(result, qx::ui::IDOK);
            EXPECT_EQ(dialog.GetName(), c.name);
        } else {
            EXPECT_EQ(result, qx::ui::IDCANCEL);
            ASSERT_FALSE(ModalHost::Log().empty());
            EXPECT_EQ(ModalHost::Log().back().text, c.message);
        }
    }
}

TEST(NewParameterNameDlg, Grab)
{
    const qx::UiHooks hooks;
    CNewParameterNameDlg dialog(hooks, nullptr, nullptr);
    dialog.SetProposedName("Parameter neu_0");
    dialog.show();
    QApplication::processEvents();
    qx::test::SaveGrab(dialog, "new_parameter_name");
    EXPECT_EQ("", qx::test::ClippedTexts(dialog));
}

class ScriptingDefaults : public qx::test::ClientFixture {
protected:
    // A fresh client of the test's own (a table's next case starts anew), bound to a file
    // of the known database with these scripts.
    void Open(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        client = std::make_unique<CDatabaseClient>(hooks->uiHooks);
        OpenFile([&](CPerDatabase& db) {
            qx::test::FillKnownDatabase(db);
            for (const auto& [name, text] : entries) {
                auto* entry = new CTextString(&db);
                entry->SetAttribute("Text", text.c_str());
                db.InsertEntry(entry, "LayerScript", name.c_str());
            }
        });
        BindFileSide();
        fileControl->Clear();
    }
    // The LayerScript stores the dialog made.
    std::vector<std::string> Stores() const
    {
        std::vector<std::string> stores;
        for (const std::string& call : fileControl->Calls("InsertDbObjectW"))
            if (call.find("LayerScript") != std::string::npos)
                stores.push_back(call);
        return stores;
    }
};

TEST_F(ScriptingDefaults, WritesOnlyWhatChanged)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string header, footer, extension;  // typed; "<same>" keeps the field
        std::size_t stores;
        std::string stored;  // the entry that is stored, when one is
        bool refused;
    } cases[] = {
        {"no entries, nothing typed", {}, "<same>", "<same>", "<same>", 0, "", false},
        {"only the extension", {{"Header", "h"}, {"Footer", "f"}, {"Extension", "txt"}}, "<same>", "<same>", "lsc", 1, "Extension", false},
        {"restored text", {{"Header", "h"}}, "h", "<same>", "<same>", 0, "", false},
        {"extension with a folder", {}, "<same>", "<same>", "../x", 0, "", true},
        {"extension with a slash", {}, "<same>", "<same>", "a/b", 0, "", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.entries);
        CScriptingDefaultsDlg dialog(Client());
        ModalHost::Reset();
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          auto* header = FindControl<QPlainTextEdit>(&shown, 15379);
                                          auto* extension = FindControl<QLineEdit>(&shown, 15381);
                                          if (&c == &cases[0]) {
                                              EXPECT_TRUE(header->toPlainText().isEmpty() && extension->text().isEmpty());
                                          }
                                          if (c.header != "<same>") {
                                              header->setPlainText("changed");
                                              header->setPlainText(QString::fromStdString(c.header));
                                          }
                                          if (c.extension != "<same>")
                                              extension->setText(QString::fromStdString(c.extension));
                                          if (c.refused)
                                              ModalHost::Expect(qx::ui::IDOK);
                                          FindControl<QAbstractButton>(&shown, 1)->click();
                                          if (c.refused) {
                                              EXPECT_TRUE(shown.isVisible());
                                              FindControl<QAbstractButton>(&shown, 2)->click();
                                          }
                                      }});
        EXPECT_EQ(dialog.DoModal(), c.refused ? qx::ui::IDCANCEL : qx::ui::IDOK);
        const auto stores = Stores();
        EXPECT_EQ(stores.size(), c.stores);
        if (!c.stored.empty() && !stores.empty()) {
            EXPECT_NE(stores.front().find(c.stored), std::string::npos) << stores.front();
        }
        if (c.refused) {
            EXPECT_EQ(ModalHost::Log().back().text.substr(0, 16), "Der Name darf fo");
        }
    }
}

TEST_F(ScriptingDefaults, Grab)
{
    Open({{"Header", "; start\nG90"}, {"Extension", "lsc"}});
    CScriptingDefaultsDlg dialog(Client());
    dialog.show();
    QApplication::processEvents();
    qx::test::SaveGrab(dialog, "scripting_defaults");
    EXPECT_EQ("", qx::test::ClippedTexts(dialog));
}

}  // namespace
