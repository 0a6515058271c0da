#pragma once
// The whole program running for a test: the main window with its real panels, the file
// manager on a database file with a job "J1" of two rectangles (actual job), the remote
// endpoint on 127.0.0.1, every modal scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/program/CQuorvantixUIApp.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CHead.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/ModalHost.h"
#include "server/dbobject/CActiveDbObject.h"
#include "tests/app/program/ProgramWorld.h"

namespace qx::test {

// Two rectangles of 10 × 5 mm at x 0 and x 20 mm.
inline const std::string kTwoRects =
    "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\nRect(uid=\"r2\",20.000,0.000:10.000:5.000:0,0)\n";

// The default head "Ostvalen" with a rectangular field of 60 × 60 mm, its configuration,
// and the job "J1" (parameter set "P9") of two rectangles.
inline void FillEditorDatabase(CPerDatabase& db)
{
    auto* head = new CHead(&db);
    ASSERT_TRUE(head->SetAttribute("UserMarkingRect", "x1=-30,x2=30,y1=-30,y2=30"));
    ASSERT_TRUE(head->SetAttribute("UseEllipticMarkingField", "false"));
    ASSERT_TRUE(db.InsertEntry(head, "Heads", "Ostvalen"));
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
    ASSERT_TRUE(conf->SetHeadName("Ostvalen"));
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "Ostvalen"));
    ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, kTwoRects.c_str(), int(kTwoRects.size())), "Template", "J1"));
    auto* order = new COrder(&db);
    order->SetTemplateName("J1");
    order->SetParameterName("P9");
    order->SetConfigName("Ostvalen");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "J1"));
}

class RunningProgram {
public:
    RunningProgram() : world(FillEditorDatabase) {}
    ~RunningProgram() { Stop(); }

    // Starts the program as a user with every right, shows the file manager (which opens
    // the database file) and makes "J1" the actual job.
    void Start()
    {
        qx::ui::ModalHost::Reset();
        app = std::make_unique<CQuorvantixUIApp>(world.Options());
        app->GetAccessRights().SetLevel(0);
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(Main(), nullptr);
        Main()->OnFileTab();
        ASSERT_NE(Files(), nullptr);
        ASSERT_NE(Files()->GetLocalDatabase(true), nullptr);
        CDatabaseClient::GetInstance()->SetActualJobName("J1");
    }
    void Stop()
    {
        if (!app)
            return;
        // The session's end is handed to the main window: served while the program ends.
        session.reset();
        if (Main())
            Main()->CloseWithoutQuestions();
        app->ExitInstance();
        app.reset();
        qx::ui::ModalHost::Reset();
    }

    CQuorvantixUIDlg* Main() const { return app ? app->GetMainWindow() : nullptr; }
    CLayoutEditGraphDialog* Editor() const
    {
        return Main() ? dynamic_cast<CLayoutEditGraphDialog*>(Main()->GetLayoutPanel()) : nullptr;
    }
    CQuorvantixFileDialog* Files() const
    {
        return Main() ? dynamic_cast<CQuorvantixFileDialog*>(Main()->GetFilePanel()) : nullptr;
    }
    // Requests of one remote client whose session stays open until Stop.
    std::vector<std::string> Remote(const std::vector<std::string>& bodies)
    {
        if (!session)
            session = std::make_unique<RemoteSession>(world.port);
        return session->Ask(bodies);
    }

    // The template text in the file pane's local copy and on its server; "<none>" without.
    std::string LocalText(const std::string& name) const
    {
        auto* text = dynamic_cast<CTemplate*>(Files()->GetLocalDatabase(true)->GetEntry("Template", name.c_str()));
        return text && text->GetTemplateString() ? text->GetTemplateString() : "<none>";
    }
    std::string ServerProperty(std::string_view category, const std::string& name, std::string_view property) const
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        std::string value = "<none>";
        try {
            if (Files()->GetDatabaseControl(true).GetEntryW(category, name, object))
                object.GetPropertyW(property, value);
        } catch (const qx::DispatchException&) {
        }
        return value;
    }
    std::string ServerText(const std::string& name) const { return ServerProperty("Template", name, "TemplateString"); }

    ProgramWorld world;
    std::unique_ptr<CQuorvantixUIApp> app;
    std::unique_ptr<RemoteSession> session;
};

}  // namespace qx::test
