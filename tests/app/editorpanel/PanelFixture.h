#pragma once
// The layout editor panel over a database file bound to the automation server's real
// controls (behind recording doubles), its local mirror selected in the database client.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CLayer.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/templatetext/CTemplate.h"
#include "platform/diagram/History.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ControlHost.h"
#include "tests/app/shell/FixtureServices.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {

// The panel with its set-up step open to the tests; made with the test's services.
class TestPanel : public CLayoutEditGraphDialog {
public:
    using CLayoutEditGraphDialog::CLayoutEditGraphDialog;
    using CLayoutEditGraphDialog::OnInitDialog;
};

inline std::string LayerText(const char* name, int number, int sequence, bool active = false)
{
    CLayer layer;
    layer.m_strName = name;
    layer.m_strUuid = std::string("u-") + name;
    layer.m_iNumber = number;
    layer.m_iVSeq = sequence;
    layer.m_iMSeq = sequence;
    layer.m_bActive = active;
    return layer.GetTemplateText();
}

// The known database, and: "L3", a job whose template has three layers (marking order
// Front, Back, Default Layer); "Plain", whose template has no Layer statement; "NoSet",
// whose order names a parameter set that is missing; "Bare", without parameter set;
// "Empty", whose template has no text at all.
void FillPanelDatabase(CPerDatabase& db);

// The controller link as the laser status cache sees it: connected, marking a job; the
// laser control records its Stop.
class MarkingLaser {
public:
    MarkingLaser(CLaserStatus& laserStatus, const std::string& job) : m_status(laserStatus)
    {
        connectionObject = MakeRef<ScriptedObject>();
        laserObject = MakeRef<ScriptedObject>();
        laserObject->On(3, [this](std::span<Variant>) {
            ++stops;
            return std::optional<Variant>(Variant::FromBool(true));
        });
        connection.AttachDispatch(DispatchPtr(connectionObject.Get()));
        laser.AttachDispatch(DispatchPtr(laserObject.Get()));
        CLaserStatus* status = &m_status;
        status->SetConnectionControl(&connection);
        status->SetLaserControl(&laser);
        status->SetActualJob(job);
        status->SetMarkingActive(true);
    }
    ~MarkingLaser()
    {
        CLaserStatus* status = &m_status;
        status->SetConnectionControl(nullptr);
        status->SetLaserControl(nullptr);
        status->SetActualJob("");
    }
    RefPtr<ScriptedObject> connectionObject, laserObject;
    qx::shell::CActiveConnectionControl connection;
    DispatchDriver laser;
    int stops = 0;

private:
    CLaserStatus& m_status;
};

class PanelTest : public ClientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The actual job and a full reload of its template into the editor.
    void Load(const std::string& job);
    // Moves every component by dx (one undoable command).
    void MoveAll(int dx);
    // One undoable command: the commands layer's text command over every component (a
    // field-width change; the templates here hold no text, so only the history changes),
    // or else a move.
    void Edit(bool text);
    // The template text of the local database and of the server.
    std::string LocalText(const std::string& name);
    std::string ServerText(const std::string& name);
    qx::diagram::History* History() { return &panel->GetModel().GetHistory(); }
    // Sends a request through the message hub as the executor does.
    std::intptr_t Send(unsigned msg, std::intptr_t lParam = 0);
    CQuorvantixCommands& Request() { return panel->GetServices().Commands(); }

    // The services the panels are made with: the test's own over the fixture's client.
    const qx::shell::AppServices& Services() const { return own->Get(); }

    qx::platform::MemoryProfile profile;
    std::unique_ptr<FixtureServices> own;
    std::unique_ptr<TestPanel> panel;
    qx::ui::TargetId target = 0;
};

}  // namespace qx::test
