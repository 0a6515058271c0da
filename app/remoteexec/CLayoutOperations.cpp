/*
 * Serves remote requests for the layout editor and for the layers of a job. Arguments go into
 * fields of the shared executor, a message to the layout panel triggers the work, and text answers
 * are read back from those same fields, all within one HandOver call. Grouping and reading the
 * selection address the editor panel object directly instead. Layer changes share one path that
 * checks the job, fills the fields, sends the message and then picks the preview to redraw;
 * assigning an index level has its own path because its checks and refreshes differ.
 */
#include "app/remoteexec/CLayoutOperations.h"

#include <string>

#include "app/editorpanel/CEditorRequests.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/remoteexec/CParameterSetOperations.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"

using namespace qx::shell;

namespace {

// A window's answer as a result; a window that is not there gives qxcUndefinedError.
int ResultOf(const std::optional<std::intptr_t>& answer)
{
    // An answer of 0 is still an answer and is passed on; only an absent one becomes the error.
    return answer ? static_cast<int>(*answer) : CQuorvantixCommands::qxcUndefinedError;
}

}  // namespace

// --- layout editor ----------------------------------------------------------------------------------

int CLayoutOperations::CenterXY(float x, float y)
{
    return m_Executor.HandOver([&] {
        // Scales to the integer-sized layout units while staying in float: 12.5 becomes 125000.
        // Above 16777216 a float no longer holds each whole number, so very large positions lose
        // single units.
        m_Executor.m_fCenterX = x * 10000.0f;
        m_Executor.m_fCenterY = y * 10000.0f;
        return ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_CENTER_XY));
    });
}

int CLayoutOperations::SetCompPosition(std::int32_t x, std::int32_t y)
{
    return m_Executor.HandOver([&] {
        m_Executor.m_nPosX = x;
        m_Executor.m_nPosY = y;
        return ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_SET_COMP_POSITION));
    });
}

int CLayoutOperations::SetCompSize(std::int32_t width, std::int32_t height)
{
    return m_Executor.HandOver([&] {
        m_Executor.m_nWidth = width;
        m_Executor.m_nHeight = height;
        return ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_SET_COMP_SIZE));
    });
}

int CLayoutOperations::SetCompRotation(std::int32_t tenths)
{
    // The angle travels as a message parameter, so unlike position and size it leaves no value
    // behind in the executor.
    return m_Executor.HandOver(
        [&] { return ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_SET_COMP_ROTATION, 0, tenths)); });
}

// The layout editor panel of the main window; null without one.
CLayoutEditGraphDialog* CLayoutOperations::GetEditorPanel() const
{
    qx::shell::IMainWindow* mainWindow = m_Executor.GetMainWindowDlg();
    // The cast also gives null when the layout panel is of another type, so callers must test the
    // pointer. They call this inside HandOver, which keeps the use of the panel on the
    // user-interface thread.
    return mainWindow ? dynamic_cast<CLayoutEditGraphDialog*>(mainWindow->GetLayoutPanel()) : nullptr;
}

// Runs editor commands in the given order and then has the template stored. The list is captured
// by reference and its elements live only as long as the caller's expression, so the work must be
// finished when HandOver returns.
int CLayoutOperations::RunEditorCommands(std::initializer_list<int> commands)
{
    return m_Executor.HandOver([&] {
        CLayoutEditGraphDialog* panel = GetEditorPanel();
        if (!panel)
            return static_cast<int>(qxcUndefinedError);
        // The commands yield no result here. Only the answer to the store message tells the caller
        // how the request went.
        for (int id : commands)
            panel->SendToController(id, false);
        return ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_STORE_TEMPLATE));
    });
}

int CLayoutOperations::GroupSelectedComps() { return RunEditorCommands({ID_GROUP}); }

// The order matters: the group command works on the current selection, so everything has to be
// selected first.
int CLayoutOperations::GroupAllComps() { return RunEditorCommands({ID_ACCEL_SELECT_ALL, ID_GROUP}); }

int CLayoutOperations::UnGroupComps() { return RunEditorCommands({ID_UNGROUP}); }

int CLayoutOperations::GetCompProps(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                                    std::int32_t& height, std::int32_t& rotation)
{
    // Read on the user-interface thread: the selection may change under a reader elsewhere.
    return m_Executor.HandOver([&] {
        CLayoutEditGraphDialog* panel = GetEditorPanel();
        if (!panel)
            return static_cast<int>(qxcUndefinedError);
        qx::diagram::IntRect bounds{};
        int tenths = 0;
        const int result = panel->GetRequests().GetSelectedComponentProps(bounds, tenths);
        // On failure the caller's five values are left as they were; they are written only once
        // the read has succeeded.
        if (result != qxcOk)
            return result;
        left = bounds.left;
        top = bounds.top;
        // The editor delivers edges, the caller expects a size: left 10000 and right 35000 give a
        // width of 25000.
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
        // Tenths of a degree times 1000 give the finer unit: 45 degrees arrive as 450 and leave as
        // 450000.
        rotation = tenths * 1000;  // 1/10000 degree
        return static_cast<int>(qxcOk);
    });
}

int CLayoutOperations::SaveMode(const std::string& mode)
{
    return m_Executor.HandOver([&] {
        // Anything except the exact text "0" switches the mode on, even an empty string.
        m_Executor.m_bPreviewFollows = mode != "0" ? 1 : 0;
        // A missing editor panel is no error at this point; the mode is still kept in the
        // executor.
        if (CLayoutEditGraphDialog* panel = GetEditorPanel())
            panel->GetRequests().SetStoreAfterRemoteChange(m_Executor.m_bPreviewFollows != 0);
        // Switching off ends here, without a refresh or a store.
        if (!m_Executor.m_bPreviewFollows)
            return static_cast<int>(qxcOk);
        if (m_Executor.IsEditorPreview()) {
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 2);
        }
        // When switching on, the result is that of storing the template; the answers to the
        // refreshes before it are ignored.
        return ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_STORE_TEMPLATE));
    });
}

int CLayoutOperations::GetLayerNames(const std::string& job, std::string& text)
{
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        m_Executor.m_strOrderName = job;
        // Emptied so that a name left by an earlier layer request cannot pass for this job's
        // answer.
        m_Executor.m_strLayerName.clear();
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_GET_LAYER_NAMES));
        text = m_Executor.m_strLayerName;
        return result;
    });
}

int CLayoutOperations::GetLayers(const std::string& job, std::string& text)
{
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        m_Executor.m_strOrderName = job;
        m_Executor.m_strLayers.clear();
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_GET_LAYERS));
        // Assigned even after a failing answer, so the caller has to look at the result before
        // using the text.
        text = m_Executor.m_strLayers;
        return result;
    });
}

// Common path of the layer changes. The store callback writes the values that belong to one
// message, and the message must be one that reads exactly those fields, since several requests
// reuse the same ones.
int CLayoutOperations::SendLayerChange(unsigned msg, const std::string& job, const std::string& layer,
                                       const std::function<void()>& store)
{
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        m_Executor.m_strOrderName = job;
        m_Executor.m_strLayerName = layer;
        // Called inside the handed-over work and after the job check, so a refused job leaves the
        // value fields alone, and the fields are set on the same thread that sends the message.
        store();
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, msg));
        if (result != qxcOk)
            return result;
        // The laser's own job is redrawn from the controller; the editor's preview only
        // when it follows layer changes.
        if (m_Executor.IsActualJob(job))
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 1);
        else if (m_Executor.IsEditorPreview())
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 2);
        return static_cast<int>(qxcOk);
    });
}

int CLayoutOperations::SetLayerRepeat(const std::string& job, const std::string& layer, int count)
{
    // m_nLayerValue is shared: it also carries script numbers, visible places and index levels, so
    // its meaning depends on the message sent with it.
    return SendLayerChange(WM_QX_SET_LAYER_REPEAT, job, layer, [&] { m_Executor.m_nLayerValue = count; });
}

int CLayoutOperations::SetLayerDelay(const std::string& job, const std::string& layer, int delay)
{
    return SendLayerChange(WM_QX_SET_LAYER_DELAY, job, layer, [&] { m_Executor.m_nLayerDelay = delay; });
}

int CLayoutOperations::SetLayerLocked(const std::string& job, const std::string& layer, bool locked)
{
    return SendLayerChange(WM_QX_SET_LAYER_LOCKED, job, layer, [&] { m_Executor.m_bLayerLocked = locked ? 1 : 0; });
}

int CLayoutOperations::SetLayerPrint(const std::string& job, const std::string& layer, bool print)
{
    return SendLayerChange(WM_QX_SET_LAYER_PRINT, job, layer, [&] { m_Executor.m_bLayerPrint = print ? 1 : 0; });
}

int CLayoutOperations::CreateLayer(const std::string& job, const std::string& layer)
{
    // Job and layer name are all this message needs, so the callback is empty. The value fields
    // keep their earlier contents.
    return SendLayerChange(WM_QX_CREATE_LAYER, job, layer, [] {});
}

int CLayoutOperations::DeleteLayer(const std::string& job, const std::string& layer)
{
    return SendLayerChange(WM_QX_DELETE_LAYER, job, layer, [] {});
}

int CLayoutOperations::RenameLayer(const std::string& job, const std::string& layer, const std::string& newName)
{
    // The old name goes in m_strLayerName and the new one in m_strValue. Swapping them would
    // address a layer by the name it does not have yet.
    return SendLayerChange(WM_QX_RENAME_LAYER, job, layer, [&] { m_Executor.m_strValue = newName; });
}

int CLayoutOperations::SetLayerAttributes(const std::string& job, const std::string& layer,
                                          const std::string& pairs)
{
    return SendLayerChange(WM_QX_SET_LAYER_ATTRIBUTES, job, layer, [&] { m_Executor.m_strValue = pairs; });
}

int CLayoutOperations::SetLayerScriptCode(const std::string& job, const std::string& layer, int script,
                                          const std::string& text)
{
    // Number and text are set together before the single message, so the panel never sees a new
    // number with an old text.
    return SendLayerChange(WM_QX_SET_LAYER_SCRIPT, job, layer, [&] {
        m_Executor.m_nLayerValue = script;
        m_Executor.m_strValue = text;
    });
}

int CLayoutOperations::GetLayerAttributes(const std::string& job, const std::string& layer, std::string& text)
{
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        m_Executor.m_strOrderName = job;
        m_Executor.m_strLayerName = layer;
        // The attributes come back in m_strLayers, the same field that GetLayers uses, so it is
        // emptied first.
        m_Executor.m_strLayers.clear();
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_GET_LAYER_ATTRIBUTES));
        text = m_Executor.m_strLayers;
        return result;
    });
}

int CLayoutOperations::GetNumberOfLayers(const std::string& job, std::string& text)
{
    // The count the layer names begin with.
    std::string names;
    // Not wrapped in a HandOver of its own, because GetLayerNames already does that and only the
    // local copy is cut up afterwards.
    const int result = GetLayerNames(job, names);
    // An answer starting with "3:" gives "3". Without a colon, find returns npos and the whole
    // text is taken. On failure the caller's text is not touched.
    if (result == qxcOk)
        text = names.substr(0, names.find(':'));
    return result;
}

int CLayoutOperations::GetLayerByVisibleSequence(const std::string& job, int place, std::string& name)
{
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        m_Executor.m_strOrderName = job;
        // The place goes in through m_nLayerValue and the name comes back through m_strLayerName.
        // No range is checked here, so judging the place is left to the panel.
        m_Executor.m_nLayerValue = place;
        m_Executor.m_strLayerName.clear();
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_GET_LAYER_BY_VSEQ));
        name = m_Executor.m_strLayerName;
        return result;
    });
}

int CLayoutOperations::GetLayerScriptCode(const std::string& job, const std::string& layer, int script,
                                          std::string& text)
{
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        m_Executor.m_strOrderName = job;
        m_Executor.m_strLayerName = layer;
        m_Executor.m_nLayerValue = script;
        // m_strValue is only an output here, though the setters use it as input; without clearing,
        // a text set earlier could be returned as this script.
        m_Executor.m_strValue.clear();
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_GET_LAYER_SCRIPT));
        text = m_Executor.m_strValue;
        return result;
    });
}

int CLayoutOperations::SetIndexLevelForLayer(const std::string& job, const std::string& layer, int level)
{
    return m_Executor.HandOver([&] {
        CParameterSet* set = nullptr;
        int maxUsed = 0;
        qx::remote::CParameterSetOperations operations(m_Executor.GetSetServices());
        // Looks up the parameter set of the job and reports its highest used index in maxUsed.
        // This takes the place of CheckJob, so errors about the job come from here.
        if (const int rc = operations.FindJobSet(job, set, maxUsed); rc != qxcOk)
            return rc;
        // Both ends are allowed: with maxUsed 3, levels 0 to 3 pass, while -1 and 4 are refused
        // before a field is changed.
        if (level < 0 || level > maxUsed)
            return static_cast<int>(qxcParemeterIndexNotFoundError);
        m_Executor.m_strOrderName = job;
        m_Executor.m_strLayerName = layer;
        m_Executor.m_nLayerValue = level;
        const int result = ResultOf(m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_SET_INDEX_LEVEL_FOR_LAYER));
        if (result != qxcOk)
            return result;
        const bool actual = job == m_Executor.GetActualJobName();
        // Three cases follow a successful change. The actual job refreshes the job view, and with
        // an online database the laser preview too. Another job redraws only the editor's preview,
        // and only if that is active; otherwise nothing is redrawn.
        if (actual && m_Executor.IsDatabaseOnline()) {
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 1);
        } else if (actual) {
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        } else if (m_Executor.IsEditorPreview()) {
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 2);
        }
        return static_cast<int>(qxcOk);
    });
}
