// The executor's operations on the layout editor's selection and on job data: each stores
// its request in the record and sends one message to the window that does the work, all
// on the user-interface thread.
#include <string>

#include "app/editorpanel/CEditorRequests.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"

using namespace qx::shell;

namespace {

// A window's answer as a result; a window that is not there gives qxcUndefinedError.
int ResultOf(const std::optional<std::intptr_t>& answer)
{
    return answer ? static_cast<int>(*answer) : CQuorvantixCommands::qxcUndefinedError;
}

}  // namespace

// --- layout editor ----------------------------------------------------------------------------------

int CQuorvantixUICommands::CenterXY(float x, float y)
{
    // The lambda captures by reference, so the hand-over must not return before the lambda has
    // ended. The same holds for the other operations here, several of which write to the caller's
    // output parameters.
    return HandOver([&] {
        // Scales to layout units, of which 10000 make one millimetre: 1.5 is stored as 15000. The
        // integer setters below store their values unscaled.
        m_fCenterX = x * 10000.0f;
        m_fCenterY = y * 10000.0f;
        return ResultOf(SendTo(m_pLayoutPanel, WM_QX_CENTER_XY));
    });
}

int CQuorvantixUICommands::SetCompPosition(std::int32_t x, std::int32_t y)
{
    return HandOver([&] {
        m_nPosX = x;
        m_nPosY = y;
        return ResultOf(SendTo(m_pLayoutPanel, WM_QX_SET_COMP_POSITION));
    });
}

int CQuorvantixUICommands::SetCompSize(std::int32_t width, std::int32_t height)
{
    return HandOver([&] {
        m_nWidth = width;
        m_nHeight = height;
        return ResultOf(SendTo(m_pLayoutPanel, WM_QX_SET_COMP_SIZE));
    });
}

int CQuorvantixUICommands::SetCompRotation(std::int32_t tenths)
{
    // The angle travels as the last message argument, so this request leaves no field behind in
    // the record.
    return HandOver([&] { return ResultOf(SendTo(m_pLayoutPanel, WM_QX_SET_COMP_ROTATION, 0, tenths)); });
}

// The layout editor panel of the main window; null without one.
CLayoutEditGraphDialog* CQuorvantixUICommands::GetEditorPanel() const
{
    // The cast also gives null when the main window has no layout panel or has one of another
    // type, so callers need to test just the returned pointer.
    return m_pMainWindow ? dynamic_cast<CLayoutEditGraphDialog*>(m_pMainWindow->GetLayoutPanel()) : nullptr;
}

// Plays the commands into the editor as if chosen there and then has the layout panel store the
// template. The result is that of the storing, since the commands themselves report nothing back
// here.
int CQuorvantixUICommands::RunEditorCommands(std::initializer_list<int> commands)
{
    return HandOver([&] {
        CLayoutEditGraphDialog* panel = GetEditorPanel();
        if (!panel)
            return static_cast<int>(qxcUndefinedError);
        // The commands run in list order, which matters when one builds on the selection made by
        // the one before it.
        for (int id : commands)
            panel->SendToController(id, false);
        return ResultOf(SendTo(m_pLayoutPanel, WM_QX_STORE_TEMPLATE));
    });
}

int CQuorvantixUICommands::GroupSelectedComps() { return RunEditorCommands({ID_GROUP}); }

// Select-all has to come first, because grouping works on the current selection.
int CQuorvantixUICommands::GroupAllComps() { return RunEditorCommands({ID_ACCEL_SELECT_ALL, ID_GROUP}); }

int CQuorvantixUICommands::UnGroupComps() { return RunEditorCommands({ID_UNGROUP}); }

int CQuorvantixUICommands::GetCompProps(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                                        std::int32_t& height, std::int32_t& rotation)
{
    // Read on the user-interface thread: the selection may change under a reader elsewhere.
    return HandOver([&] {
        CLayoutEditGraphDialog* panel = GetEditorPanel();
        if (!panel)
            return static_cast<int>(qxcUndefinedError);
        qx::diagram::IntRect bounds{};
        int tenths = 0;
        // Bounds and angle go into locals first, so the caller's five outputs keep their old
        // values when the request fails.
        const int result = panel->GetRequests().GetSelectedComponentProps(bounds, tenths);
        if (result != qxcOk)
            return result;
        left = bounds.left;
        top = bounds.top;
        // The editor reports edges while the caller wants a size: left 100 and right 350 give
        // width 250.
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
        // The editor's angle is in tenths of a degree, so 900, a quarter turn, becomes 900000.
        rotation = tenths * 1000;  // 1/10000 degree
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SaveMode(const std::string& mode)
{
    return HandOver([&] {
        // Only the exact text "0" switches the mode off; any other text, such as "1" or "off",
        // switches it on.
        m_bPreviewFollows = mode != "0" ? 1 : 0;
        // The editor is told in both directions, before the early return below, so that switching
        // off reaches it too. Without an editor panel the flag is still kept in the record.
        if (CLayoutEditGraphDialog* panel = GetEditorPanel())
            panel->GetRequests().SetStoreAfterRemoteChange(m_bPreviewFollows != 0);
        // Switching off ends here: nothing is redrawn and no template is stored.
        if (!m_bPreviewFollows)
            return static_cast<int>(qxcOk);
        if (IsEditorPreview()) {
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 2);
        }
        // Switching on stores the template at once, and the outcome of that storing is the result
        // of the whole operation.
        return ResultOf(SendTo(m_pLayoutPanel, WM_QX_STORE_TEMPLATE));
    });
}

// --- job variables --------------------------------------------------------------------------------

int CQuorvantixUICommands::SendJobVariable(unsigned msg, bool checkConnection, const std::string& variable,
                                           const std::string& value, const std::string* unit)
{
    return HandOver([&] {
        // Shared path of the four variable setters. The message number selects the work, and the
        // fields carry the variable, its value and, for date and time, the unit.
        if (checkConnection) {
            // The connection control has to exist even when the database is offline; the live
            // connection is tested in the next step, for an online database.
            if (!GetConnectionControl())
                return static_cast<int>(qxcConnectionError);
            if (IsDatabaseOnline() && CheckConnected() != qxcOk)
                return static_cast<int>(qxcConnectionError);
        }
        m_strField = variable;
        m_strValue = value;
        // A null unit leaves m_strFormat as an earlier request set it, so a handler of a message
        // sent without a unit must not read it.
        if (unit)
            m_strFormat = *unit;
        const int result = ResultOf(SendTo(m_pOperationPanel, msg));
        if (result != qxcOk)
            return result;
        // Views are refreshed after the panel has accepted the value; a refused value returns
        // above and leaves the display untouched.
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SetDate(const std::string& variable, const std::string& unit, const std::string& amount)
{
    // The amount goes into the value field and the unit into the format field, so the argument
    // order here differs from that of this method.
    return SendJobVariable(WM_QX_SET_DATE, true, variable, amount, &unit);
}

int CQuorvantixUICommands::SetTime(const std::string& variable, const std::string& unit, const std::string& amount)
{
    return SendJobVariable(WM_QX_SET_TIME, true, variable, amount, &unit);
}

int CQuorvantixUICommands::SetSerial(const std::string& variable, const std::string& value)
{
    // The one variable setter that skips the connection test, so it also goes through without a
    // connection control.
    return SendJobVariable(WM_QX_SET_SERIAL, false, variable, value, nullptr);
}

int CQuorvantixUICommands::SetExternText(const std::string& variable, const std::string& value)
{
    // Tests the connection like the date and time setters but passes no unit.
    return SendJobVariable(WM_QX_SET_EXTERN_TEXT, true, variable, value, nullptr);
}

int CQuorvantixUICommands::SetVarList(const std::string& side, const std::string& job, const std::string& list)
{
    return HandOver([&] {
        // A connection is needed for the online side alone; a request for another side goes on
        // without one.
        if (side == "online" && CheckConnected() != qxcOk)
            return static_cast<int>(qxcConnectionError);
        m_strSide = side;
        m_strOrderName = job;
        m_strVarList = list;
        const int result = ResultOf(SendTo(m_pOperationPanel, WM_QX_SET_VAR_LIST));
        if (result != qxcOk)
            return result;
        const bool online = IsDatabaseOnline();
        // Redraws only if the change touched what is on show: the job must be the actual one and
        // the side must match the database in use. With an online database, a change on the
        // "offline" side succeeds without a refresh.
        if (job == GetActualJobName() && side == (online ? "online" : "offline")) {
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        }
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetVarList(const std::string& side, const std::string& job, std::string& list)
{
    return HandOver([&] {
        if (side == "online" && CheckConnected() != qxcOk)
            return static_cast<int>(qxcConnectionError);
        m_strSide = side;
        m_strOrderName = job;
        // Cleared first, because the field is shared with SetVarList: if the window writes
        // nothing, the caller gets an empty list instead of the one from an earlier request.
        m_strVarList.clear();
        const int result = ResultOf(SendTo(m_pOperationPanel, WM_QX_GET_VAR_LIST));
        // Copied out whatever the result, so on failure the caller's text is overwritten as well;
        // the return value decides whether it counts.
        list = m_strVarList;
        return result;
    });
}

int CQuorvantixUICommands::GetMarkingTimeLaser(std::string& text)
{
    return HandOver([&] {
        // Both conditions are required: a working connection does not help while the program works
        // on an offline database.
        if (CheckConnected() != qxcOk || !IsDatabaseOnline())
            return static_cast<int>(qxcConnectionError);
        // Here the answer is the marking time itself and not a result code, so it must not go
        // through ResultOf; a missing window is therefore handled separately.
        const std::optional<std::intptr_t> answer = SendTo(m_pOperationPanel, WM_QX_GET_MARKING_TIME_LASER);
        if (!answer)
            return static_cast<int>(qxcUndefinedError);
        text = std::to_string(*answer);
        return static_cast<int>(qxcOk);
    });
}

// --- layers of a job's template ---------------------------------------------------------------------

int CQuorvantixUICommands::CheckJob(const std::string& job)
{
    // Makes no hand-over of its own; its callers run it inside theirs, directly before they fill
    // the record, so a request for an unknown job changes no field.
    CPerDatabase* database = GetDatabase();
    if (!database)
        return qxcConnectionError;
    // Tests that an entry exists but not its type, unlike GetTemplateAdjust, which also requires a
    // COrder.
    return database->GetEntry("Order", job.c_str()) ? qxcOk : qxcTemplateNotFound;
}

int CQuorvantixUICommands::GetLayerNames(const std::string& job, std::string& text)
{
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        m_strOrderName = job;
        // The name field serves as output here, while SendLayerChange and other requests use it as
        // input, so an old layer name has to be removed before the message.
        m_strLayerName.clear();
        const int result = ResultOf(SendTo(m_pLayoutPanel, WM_QX_GET_LAYER_NAMES));
        text = m_strLayerName;
        return result;
    });
}

int CQuorvantixUICommands::GetLayers(const std::string& job, std::string& text)
{
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        m_strOrderName = job;
        // This reply comes back in m_strLayers, not in the name field that GetLayerNames uses.
        m_strLayers.clear();
        const int result = ResultOf(SendTo(m_pLayoutPanel, WM_QX_GET_LAYERS));
        text = m_strLayers;
        return result;
    });
}

// Common path of the layer setters: check the job, fill the shared fields, let the store callback
// add what the particular request needs, send the message, then update the preview.
int CQuorvantixUICommands::SendLayerChange(unsigned msg, const std::string& job, const std::string& layer,
                                           const std::function<void()>& store)
{
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        m_strOrderName = job;
        m_strLayerName = layer;
        // Runs inside the hand-over and after the job check, so the extra fields are written on
        // the user-interface thread and only for a job that exists. It must come before the
        // message that reads them.
        store();
        const int result = ResultOf(SendTo(m_pLayoutPanel, msg));
        if (result != qxcOk)
            return result;
        // The laser's own job is redrawn from the controller; the editor's preview only
        // when it follows layer changes.
        if (IsActualJob(job))
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 1);
        else if (IsEditorPreview())
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 2);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SetLayerRepeat(const std::string& job, const std::string& layer, int count)
{
    // The count shares m_nLayerValue with the index level, the visible place and the script
    // number; the message number tells the window which of them is meant.
    return SendLayerChange(WM_QX_SET_LAYER_REPEAT, job, layer, [&] { m_nLayerValue = count; });
}

int CQuorvantixUICommands::SetLayerDelay(const std::string& job, const std::string& layer, int delay)
{
    return SendLayerChange(WM_QX_SET_LAYER_DELAY, job, layer, [&] { m_nLayerDelay = delay; });
}

int CQuorvantixUICommands::SetLayerLocked(const std::string& job, const std::string& layer, bool locked)
{
    // Flags are kept in the record as 1 or 0.
    return SendLayerChange(WM_QX_SET_LAYER_LOCKED, job, layer, [&] { m_bLayerLocked = locked ? 1 : 0; });
}

int CQuorvantixUICommands::SetLayerPrint(const std::string& job, const std::string& layer, bool print)
{
    return SendLayerChange(WM_QX_SET_LAYER_PRINT, job, layer, [&] { m_bLayerPrint = print ? 1 : 0; });
}

int CQuorvantixUICommands::CreateLayer(const std::string& job, const std::string& layer)
{
    // Job and layer name say everything, so the callback stores nothing; deleting a layer works
    // the same way.
    return SendLayerChange(WM_QX_CREATE_LAYER, job, layer, [] {});
}

int CQuorvantixUICommands::DeleteLayer(const std::string& job, const std::string& layer)
{
    return SendLayerChange(WM_QX_DELETE_LAYER, job, layer, [] {});
}

int CQuorvantixUICommands::RenameLayer(const std::string& job, const std::string& layer, const std::string& newName)
{
    // The layer field keeps the present name, by which the layer is found, and the new one travels
    // in m_strValue.
    return SendLayerChange(WM_QX_RENAME_LAYER, job, layer, [&] { m_strValue = newName; });
}

int CQuorvantixUICommands::SetLayerAttributes(const std::string& job, const std::string& layer,
                                              const std::string& pairs)
{
    return SendLayerChange(WM_QX_SET_LAYER_ATTRIBUTES, job, layer, [&] { m_strValue = pairs; });
}

int CQuorvantixUICommands::SetLayerScriptCode(const std::string& job, const std::string& layer, int script,
                                              const std::string& text)
{
    return SendLayerChange(WM_QX_SET_LAYER_SCRIPT, job, layer, [&] {
        // This request needs two extra fields, the script number and its text; GetLayerScriptCode
        // reads the text back through the same pair.
        m_nLayerValue = script;
        m_strValue = text;
    });
}

int CQuorvantixUICommands::GetLayerAttributes(const std::string& job, const std::string& layer, std::string& text)
{
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        m_strOrderName = job;
        m_strLayerName = layer;
        // The attributes come back in m_strLayers, since the name field is taken by the layer
        // asked for.
        m_strLayers.clear();
        const int result = ResultOf(SendTo(m_pLayoutPanel, WM_QX_GET_LAYER_ATTRIBUTES));
        text = m_strLayers;
        return result;
    });
}

int CQuorvantixUICommands::GetNumberOfLayers(const std::string& job, std::string& text)
{
    // The count the layer names begin with.
    std::string names;
    const int result = GetLayerNames(job, names);
    // The text up to the first colon is the count: a reply starting "3:" gives "3". A reply
    // without a colon is taken whole, because find then returns npos. On failure the caller's text
    // stays as it was.
    if (result == qxcOk)
        text = names.substr(0, names.find(':'));
    return result;
}

int CQuorvantixUICommands::GetLayerByVisibleSequence(const std::string& job, int place, std::string& name)
{
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        m_strOrderName = job;
        // The place goes in through the value field and the name found comes back in the name
        // field, which is why that one is cleared.
        m_nLayerValue = place;
        m_strLayerName.clear();
        const int result = ResultOf(SendTo(m_pLayoutPanel, WM_QX_GET_LAYER_BY_VSEQ));
        name = m_strLayerName;
        return result;
    });
}

int CQuorvantixUICommands::GetLayerScriptCode(const std::string& job, const std::string& layer, int script,
                                              std::string& text)
{
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        m_strOrderName = job;
        m_strLayerName = layer;
        m_nLayerValue = script;
        // SetLayerScriptCode and the renaming leave their own text in this field, so it is emptied
        // before the window fills it.
        m_strValue.clear();
        const int result = ResultOf(SendTo(m_pLayoutPanel, WM_QX_GET_LAYER_SCRIPT));
        text = m_strValue;
        return result;
    });
}

// --- template adjustment ------------------------------------------------------------------------------

int CQuorvantixUICommands::SetTemplateAdjust(const std::string& job, int x, int y, int rotation)
{
    // Layout units (600 mm) and 1/10000 degree (one turn).
    constexpr int kMaxOffset = 6000000;
    // A full turn is 360 times 10000, and the offset limit is likewise 600 times 10000.
    constexpr int kMaxRotation = 3600000;
    return HandOver([&] {
        if (const int rc = CheckJob(job); rc != qxcOk)
            return rc;
        SetTemplateAdjustResult(x, y, rotation);
        // The limits themselves are allowed: 6000000 passes and 6000001 is refused. The position
        // is tested before the rotation, so a request wrong in both reports the position.
        if (x < -kMaxOffset || x > kMaxOffset || y < -kMaxOffset || y > kMaxOffset)
            return static_cast<int>(qxcObjectPositionError);
        if (rotation < -kMaxRotation || rotation > kMaxRotation)
            return static_cast<int>(qxcObjectRotationError);
        m_strOrderName = job;
        return ResultOf(SendTo(m_pOperationPanel, WM_QX_SET_TEMPLATE_ADJUST));
    });
}

int CQuorvantixUICommands::GetTemplateAdjust(const std::string& job, std::string& text)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        if (!dynamic_cast<COrder*>(database->GetEntry("Order", job.c_str())))
            return static_cast<int>(qxcTemplateNotFound);
        // This request names its job in m_strName, while SetTemplateAdjust uses m_strOrderName;
        // the handler of each message has to read the matching field.
        m_strName = job;
        const int result = ResultOf(SendTo(m_pOperationPanel, WM_QX_GET_TEMPLATE_ADJUST));
        // Joins the three numbers with colons, so 15000, -20000 and 900000 give
        // "15000:-20000:900000". The text is built whatever the result is.
        text = std::to_string(m_nAdjustX) + ':' + std::to_string(m_nAdjustY) + ':' + std::to_string(m_nAdjustRotation);
        return result;
    });
}
