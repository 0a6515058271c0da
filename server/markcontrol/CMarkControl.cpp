/*
 * Runs marking sessions over a bound connection, whose database supplies the objects to draw.
 * SetConnection comes first because it clears the selected product configuration and parameter
 * set; then follow the selection, SetOutput, Begin, the drawing calls and End. Begin prepares the
 * parse context and opens the chosen outputs, and Output passes an object to the direct channel
 * and then to the view. Polygons are gathered as text and drawn as a template once their last
 * point arrives. The begun flag and the sequence number tie these calls together.
 */
#include "server/markcontrol/CMarkControl.h"

#include <algorithm>

#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PHead.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CParseContext.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"
#include "server/markchannel/CDirectMarkChannel.h"
#include "server/markcontrol/internal/MarkControlText.h"

CMarkControl::CMarkControl(CActiveMarkControl* owner)
    : m_pOwner(owner), m_pChannel(std::make_unique<CDirectMarkChannel>(this)), m_pView(std::make_unique<CMarkView>(this))
{
    // The lambda holds a raw this, which stays valid because the channel is owned here and is
    // destroyed in the destructor.
    m_pChannel->SetVariableUpdater([this](const std::string& job) { return UpdateVariables(job); });
}

CMarkControl::~CMarkControl()
{
    // The connection is unbound last, because the channel borrows it from this control and may
    // still need it while closing.
    if (m_pContext)
        m_pContext->ReleaseObjects();
    m_pContext.reset();
    if (m_pChannel)
        m_pChannel->Close();
    m_pChannel.reset();
    m_pView.reset();
    m_serialValues.clear();
    m_pMarkingOrder.reset();
    Unbind();
}

void CMarkControl::SetChannelClock(DirectMarkClock clock) { m_pChannel->SetClock(std::move(clock)); }

bool CMarkControl::SetConnection(qx::Dispatch* connectionControl)
{
    return Bound(PControl::SetConnection(connectionControl));
}

bool CMarkControl::SetConnection(CActiveConnection* connection) { return Bound(PControl::SetConnection(connection)); }

bool CMarkControl::Bound(bool bound)
{
    if (bound)
        ResetContext();
    // The selections are dropped even when binding failed, since they may point into a database
    // that is no longer the bound one. The remembered names are not touched here.
    m_pProductConf = nullptr;
    m_pParameterSet = nullptr;
    return bound;
}

CPerDatabase* CMarkControl::Database() const
{
    CActiveConnection* connection = GetConnection();
    return connection ? connection->GetDatabase() : nullptr;
}

void CMarkControl::ResetContext()
{
    CPerDatabase* database = Database();
    if (!m_pContext) {
        m_pContext = std::make_unique<CParseContext>(database);
        return;
    }
    // An existing context is reset in place, so its address stays the same: owned objects go
    // first, then the settings of a new context are copied in. The database is assigned explicitly
    // so that the context follows a change of connection.
    m_pContext->ReleaseObjects();
    const CParseContext fresh(database);
    m_pContext->CopySettings(fresh);
    m_pContext->m_pDatabase = database;
}

bool CMarkControl::SelectParameter(const CParameterSet& set, int index)
{
    PParameter* entry = set.GetParameter(index);
    // Without an entry at this index, the parameter selected before stays in force.
    if (!entry || !m_pContext)
        return false;
    // The copy replaces (and so deletes) an object the context owned before.
    m_pContext->OwnParameter(entry->Clone());
    return true;
}

bool CMarkControl::SetOutput(bool view, bool directMark)
{
    // The outputs are fixed while a session runs, because End closes just those whose flags are
    // set. A switch in between would leave the channel or the view open.
    const bool accepted = !m_bBegun;
    if (accepted) {
        m_bView = view;
        m_bDirectMark = directMark;
    }
    // This also runs when the new modes were refused, so the window can change during a session.
    if (IMarkViewWindow* window = m_pView->GetWindow()) {
        window->Show(view);
        window->Repaint();
    }
    return accepted;
}

// Drops a selected set that the database no longer holds. A set selected by name must still be an
// entry of "PSet"; one without a name must still belong to an order in "Order". Call this before
// using the pointer, because database entries can go away between calls. Without a database
// nothing can be compared, and the pointer is returned unchecked.
CParameterSet* CMarkControl::GetCheckedParameterSet()
{
    CPerDatabase* database = Database();
    if (!m_pParameterSet || !database)
        return m_pParameterSet;
    bool kept = false;
    if (!m_parameterSetName.empty()) {
        std::string category, name;
        kept = database->FindEntryName(m_pParameterSet, category, name) && category == "PSet";
    } else if (const CDbMap* orders = database->GetCategory("Order")) {
        for (const std::string& key : orders->GetKeys()) {
            auto* order = dynamic_cast<COrder*>(orders->Lookup(key));
            if (order && order->GetParameterSet() == m_pParameterSet) {
                kept = true;
                break;
            }
        }
    }
    if (!kept)
        m_pParameterSet = nullptr;
    return m_pParameterSet;
}

const CParameterSet* CMarkControl::GetViewParameterSet() const
{
    // The check may clear m_pParameterSet, so even this const call can change the object.
    return const_cast<CMarkControl*>(this)->GetCheckedParameterSet();
}

CMarkViewJob CMarkControl::ViewJob()
{
    CMarkViewJob job;
    job.pParameterSet = GetCheckedParameterSet();
    if (m_pContext) {
        job.currentParameter = m_pContext->m_Parameter;
        job.transform = m_pContext->m_Transform;
    }
    if (CActiveConnection* connection = GetConnection())
        job.pFontPool = connection->GetFontPool(false);
    // The order's name is looked up when the view calls this, not now. An order that the database
    // does not know is left as it is. The lambda holds this, so the job must not outlive the
    // control.
    job.refreshVariables = [this](COrder& order) {
        std::string category, name;
        if (CPerDatabase* database = Database(); database && database->FindEntryName(&order, category, name))
            UpdateVariables(name);
    };
    return job;
}

bool CMarkControl::Begin()
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = Database();
    // A second Begin without an End fails here and leaves the running session untouched.
    if (m_bBegun || !connection || !m_pProductConf || !database)
        return false;
    GetCheckedParameterSet();
    // An existing "Font" category is enough; otherwise one font must be fetched, which needs a
    // live connection.
    if (!database->GetCategory("Font")) {
        if (!connection->IsConnected() || !connection->GetObject("Font", "STAND-1L"))
            return false;
    }
    // The reset has to precede the selection, since it releases the context's objects and would
    // take the new parameter with them.
    ResetContext();
    if (m_pParameterSet)
        SelectParameter(*m_pParameterSet, 1);
    m_Info.Begin();
    m_iSequence = 0;

    // Stays false when no output is switched on, or when direct marking alone is on without a
    // parameter set; Begin then fails.
    bool result = false;
    if (m_bDirectMark) {
        if (m_pProductConf && m_pParameterSet) {
            if (!m_pChannel->Open(m_productConfName, m_parameterSetName)) {
                m_bBegun = false;
                return false;
            }
            result = true;
        }
    }
    if (m_bView)
        result = m_pView->Begin(m_pParameterSet);
    m_bBegun = result;
    return m_bBegun;
}

void CMarkControl::End()
{
    // There is no test of m_bBegun, so End also closes outputs after a Begin that failed halfway.
    if (m_bDirectMark)
        m_pChannel->Close();
    if (m_bView)
        m_pView->End();
    if (m_pContext)
        m_pContext->ReleaseObjects();
    m_bBegun = false;
    m_pMarkingOrder.reset();
}

bool CMarkControl::Output(PPersistent* object, std::int64_t markingTime)
{
    CActiveConnection* connection = GetConnection();
    if (!connection || !object)
        return false;
    // A database connection passes without being live; any other kind must be connected.
    if (!connection->IsDatabaseConnection() && !connection->IsConnected())
        return false;
    if (m_bDirectMark) {
        // Marking comes first and a failure returns at once, so the view does not show an object
        // whose marking failed.
        if (!m_pChannel->Mark(object, static_cast<long>(markingTime), static_cast<int>(m_iSequence), m_pProductConf))
            return false;
    }
    if (m_bView) {
        const CMarkViewJob job = ViewJob();
        // The fit is made only while the sequence number is still 0, as Begin left it. When no
        // zoom can be found, the old limit stays.
        if (m_bFitFirst && m_iSequence == 0)
            if (const std::optional<float> zoom = m_pView->FitZoomFor(*object, job))
                m_fMaxZoom = *zoom;
        if (!m_pView->Draw(*object, job))
            return false;
    }
    return true;
}

PPersistent* CMarkControl::Lookup(const char* category, const std::string& name) const
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = Database();
    if (!connection || !database || name.empty())
        return nullptr;
    // The database is asked first, which spares a request to the controller for entries already
    // there.
    if (PPersistent* object = database->GetEntry(category, name.c_str()))
        return object;
    return connection->IsConnected() ? connection->GetObject(category, name) : nullptr;
}

// Prefers the controller's head to the one held by the product configuration. Since null can mean
// either no connection or no such head, notConnected tells the two apart. With fallBack the
// configuration's own head is returned in both cases; on a database connection it is returned
// regardless of fallBack.
PHead* CMarkControl::FindHead(bool fallBack, bool& notConnected) const
{
    notConnected = false;
    CActiveConnection* connection = GetConnection();
    if (!m_pProductConf || !connection)
        return nullptr;
    if (connection->IsDatabaseConnection())
        return m_pProductConf->GetHead();
    if (!connection->IsConnected()) {
        notConnected = true;
        return fallBack ? m_pProductConf->GetHead() : nullptr;
    }
    if (auto* head = dynamic_cast<PHead*>(connection->GetObject("Heads", m_pProductConf->GetHeadName())))
        return head;
    return fallBack ? m_pProductConf->GetHead() : nullptr;
}

// --- polygons ---------------------------------------------------------------------


long CMarkControl::NewPolygon(long count, double x, double y)
{
    if (!m_bBegun || !GetConnection() || !m_pContext || !Database())
        return 0;
    // An unusable count gives -1, while 0 above means that there is no session to draw in.
    if (count <= 0)
        return -1;
    m_polygonText = "Line(" + FormatG(x) + "," + FormatG(y);
    // The first point is already in the text. A count of 3 leaves 2: after (0,0), adding (10,0)
    // and (10,5) gives "Line(0,0:10,0:10,5)".
    m_iPolygonPointsLeft = count - 1;
    return ++m_iSequence;
}

bool CMarkControl::AddPoint(double x, double y)
{
    if (m_iPolygonPointsLeft <= 0)
        return false;
    m_polygonText += ":" + FormatG(x) + "," + FormatG(y);
    // Points before the last are merely collected, so a failure to draw shows up only in the
    // result of the final call.
    if (--m_iPolygonPointsLeft > 0)
        return true;
    m_polygonText += ")";
    return Draw("Template", m_polygonText) > 0;
}

// --- messages ---------------------------------------------------------------------

namespace {

std::string PositionText(long x, long y, double angle, double scaleX, double scaleY)
{
    // For 100, 200, 45 and two scales of 1, the prefix is followed by
    // "100:200:45.0000:1.0000:1.0000:". Each field ends with a colon, which lets SetJobPosition
    // append another.
    return std::string(qx::ctrl::kSetPosition) + qx::FormatInt(x) + ":" + qx::FormatInt(y) + ":" +
           qx::FormatFixed(angle, 4) + ":" + qx::FormatFixed(scaleX, 4) + ":" + qx::FormatFixed(scaleY, 4) + ":";
}

}  // namespace

void CMarkControl::SetPosition(long x, long y, double angle, double scaleX, double scaleY)
{
    if (CActiveConnection* connection = GetConnection())
        connection->Send(PositionText(x, y, angle, scaleX, scaleY));
}

void CMarkControl::SetJobPosition(long x, long y, double angle, double, double, const std::string& name)
{
    CActiveConnection* connection = GetConnection();
    if (!connection)
        return;
    // The controller takes the job's own scale: both are always sent as 1.
    std::string text = PositionText(x, y, angle, 1.0, 1.0);
    // Without a name the message equals that of SetPosition with both scales at 1.
    if (!name.empty())
        text += name + ":";
    connection->Send(text);
}

bool CMarkControl::GetPosition(std::string& value)
{
    CActiveConnection* connection = GetConnection();
    if (!connection)
        return false;
    std::string reply;
    std::size_t length = 0;
    if (!connection->SendAndWaitForAnswer(std::string(qx::ctrl::kGetPosition), reply, length))
        return false;
    // The reported length decides how much of the reply counts: of 12 characters with a length of
    // 10, the first 10 are kept. An empty result counts as failure, though value has been
    // overwritten by then.
    value = reply.substr(0, std::min(length, reply.size()));
    return !value.empty();
}

void CMarkControl::SetMarkableMatrixCells(const std::string& templateName, const std::string& order)
{
    // Both fields keep their colon even when empty, so the order stays in second place. No answer
    // is awaited.
    if (CActiveConnection* connection = GetConnection())
        connection->Send(std::string(qx::ctrl::kSetMarkableCells) + templateName + ":" + order + ":");
}
