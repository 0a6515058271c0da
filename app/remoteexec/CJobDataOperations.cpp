/*
 * Serves remote requests about jobs by running the work inside the executor's HandOver. Most
 * requests put their arguments into fields of the shared executor, send a message to the operation
 * panel and turn its answer into a result code. The fields outlive a request, so they are filled
 * before the message goes out, and an answer left in them is copied before the handed-over work
 * ends. The calculated marking time and the drawing need no panel message and work on the database
 * entries directly. Where a change is followed by refreshes, they are sent only once the panel has
 * answered qxcOk.
 */
#include "app/remoteexec/CJobDataOperations.h"

#include <string>

#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/remoteexec/JobSvg.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CTemplate.h"

using namespace qx::shell;

namespace {

// A window's answer as a result; a window that is not there gives qxcUndefinedError.
int WindowResult(const std::optional<std::intptr_t>& answer)
{
    // Tests whether an answer is present, not its value, so an answer of 0 is passed on as a
    // result code like the others.
    return answer ? static_cast<int>(*answer) : CQuorvantixCommands::qxcUndefinedError;
}

COrder* OrderOf(CPerDatabase& database, const std::string& job)
{
    // The cast gives null for an entry of another type as well as for a null entry, so callers
    // need only one test.
    return dynamic_cast<COrder*>(database.GetEntry("Order", job.c_str()));
}

}  // namespace

// --- job variables --------------------------------------------------------------------------------

int CJobDataOperations::SendJobVariable(unsigned msg, bool checkConnection, const std::string& variable,
                                        const std::string& value, const std::string* unit)
{
    // The lambda captures the arguments by reference, so they must stay alive until HandOver has
    // finished it. The casts to int give the returns one common type, which the deduced return
    // type of the lambda requires.
    return m_Executor.HandOver([&] {
        if (checkConnection) {
            if (!m_Executor.GetConnectionControl())
                return static_cast<int>(qxcConnectionError);
            // With an offline database it is enough that the connection control exists; a working
            // connection is demanded only when the database is online.
            if (m_Executor.IsDatabaseOnline() && m_Executor.CheckConnected() != qxcOk)
                return static_cast<int>(qxcConnectionError);
        }
        m_Executor.m_strField = variable;
        m_Executor.m_strValue = value;
        // A null unit leaves m_strFormat with the value of an earlier request, so a message sent
        // without a unit must not depend on that field.
        if (unit)
            m_Executor.m_strFormat = *unit;
        const int result = WindowResult(m_Executor.SendTo(m_Executor.m_pOperationPanel, msg));
        if (result != qxcOk)
            return result;
        // Reached only after qxcOk, so a refused value triggers no redraw. The answers to both
        // refreshes are ignored, because the variable has been accepted by then and the request
        // counts as done.
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        return static_cast<int>(qxcOk);
    });
}

int CJobDataOperations::SetDate(const std::string& variable, const std::string& unit, const std::string& amount)
{
    return SendJobVariable(WM_QX_SET_DATE, true, variable, amount, &unit);
}

int CJobDataOperations::SetTime(const std::string& variable, const std::string& unit, const std::string& amount)
{
    return SendJobVariable(WM_QX_SET_TIME, true, variable, amount, &unit);
}

int CJobDataOperations::SetSerial(const std::string& variable, const std::string& value)
{
    // Unlike date, time and extern text, a serial value skips the connection test and reaches the
    // panel even without a connection control.
    return SendJobVariable(WM_QX_SET_SERIAL, false, variable, value, nullptr);
}

int CJobDataOperations::SetExternText(const std::string& variable, const std::string& value)
{
    return SendJobVariable(WM_QX_SET_EXTERN_TEXT, true, variable, value, nullptr);
}

int CJobDataOperations::SetVarList(const std::string& side, const std::string& job, const std::string& list)
{
    return m_Executor.HandOver([&] {
        // Only the exact text "online" asks for a connection. Other side values go to the panel
        // unchecked.
        if (side == "online" && m_Executor.CheckConnected() != qxcOk)
            return static_cast<int>(qxcConnectionError);
        m_Executor.m_strSide = side;
        m_Executor.m_strOrderName = job;
        m_Executor.m_strVarList = list;
        const int result = WindowResult(m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_SET_VAR_LIST));
        if (result != qxcOk)
            return result;
        const bool online = m_Executor.IsDatabaseOnline();
        // Redraws only if the changed list belongs to what is in use. For example, a list stored
        // with side "offline" while the database is online causes no refresh, even when the job
        // name matches the actual job.
        if (job == m_Executor.GetActualJobName() && side == (online ? "online" : "offline")) {
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        }
        return static_cast<int>(qxcOk);
    });
}

int CJobDataOperations::GetVarList(const std::string& side, const std::string& job, std::string& list)
{
    return m_Executor.HandOver([&] {
        if (side == "online" && m_Executor.CheckConnected() != qxcOk)
            return static_cast<int>(qxcConnectionError);
        m_Executor.m_strSide = side;
        m_Executor.m_strOrderName = job;
        // Cleared first so that a list left by an earlier request cannot be returned as this job's
        // list.
        m_Executor.m_strVarList.clear();
        const int result = WindowResult(m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_GET_VAR_LIST));
        // Copied whatever the result is, so the caller's text is overwritten even when the panel
        // reports an error; after a connection error above it stays untouched.
        list = m_Executor.m_strVarList;
        return result;
    });
}

int CJobDataOperations::GetMarkingTimeLaser(std::string& text)
{
    return m_Executor.HandOver([&] {
        if (m_Executor.CheckConnected() != qxcOk || !m_Executor.IsDatabaseOnline())
            return static_cast<int>(qxcConnectionError);
        // Here the answer is the time itself and not a result code, so it must not go through
        // WindowResult. Only a missing answer counts as a failure, and an answer of 0 is returned
        // as "0".
        const std::optional<std::intptr_t> answer =
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_GET_MARKING_TIME_LASER);
        if (!answer)
            return static_cast<int>(qxcUndefinedError);
        text = std::to_string(*answer);
        return static_cast<int>(qxcOk);
    });
}

// --- template adjustment ------------------------------------------------------------------------------

int CJobDataOperations::SetTemplateAdjust(const std::string& job, int x, int y, int rotation)
{
    // Layout units (600 mm) and 1/10000 degree (one turn).
    constexpr int kMaxOffset = 6000000;
    // Both limits are inclusive. 6000000 units for 600 mm means 10000 units per mm, and 3600000 /
    // 10000 is 360 degrees, so a rotation of 3600000 passes and 3600001 is refused.
    constexpr int kMaxRotation = 3600000;
    return m_Executor.HandOver([&] {
        if (const int rc = m_Executor.CheckJob(job); rc != qxcOk)
            return rc;
        // Handed over before the range checks, so the executor receives refused values too. With
        // both offset and rotation out of range, the position error wins because it is tested
        // first.
        m_Executor.SetTemplateAdjustResult(x, y, rotation);
        if (x < -kMaxOffset || x > kMaxOffset || y < -kMaxOffset || y > kMaxOffset)
            return static_cast<int>(qxcObjectPositionError);
        if (rotation < -kMaxRotation || rotation > kMaxRotation)
            return static_cast<int>(qxcObjectRotationError);
        m_Executor.m_strOrderName = job;
        return WindowResult(m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_SET_TEMPLATE_ADJUST));
    });
}

int CJobDataOperations::GetTemplateAdjust(const std::string& job, std::string& text)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        if (!dynamic_cast<COrder*>(database->GetEntry("Order", job.c_str())))
            return static_cast<int>(qxcTemplateNotFound);
        // This message takes the job from m_strName, whereas setting the adjustment uses
        // m_strOrderName.
        m_Executor.m_strName = job;
        const int result = WindowResult(m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_GET_TEMPLATE_ADJUST));
        // The three fields are joined as x:y:rotation, for example 10000, -5000 and 900000 become
        // "10000:-5000:900000". The text is built for failing results as well, so the result code
        // decides whether it means anything.
        text = std::to_string(m_Executor.m_nAdjustX) + ':' + std::to_string(m_Executor.m_nAdjustY) + ':' +
               std::to_string(m_Executor.m_nAdjustRotation);
        return result;
    });
}

// The job panel may show another job than the actual one; without an operator page the
// actual job is the one shown.
std::string CJobDataOperations::GetShownJobName()
{
    IOperatorPanel* panel = m_Executor.GetOperatorPanel();
    if (!panel)
        return m_Executor.GetActualJobName();
    std::string name;
    // The name stays empty if the panel does not fill it in; GetMarkingTimeCalc tests for that.
    panel->GetJobPanelJobName(name);
    return name;
}

// Null is a normal outcome here, so callers have to pass it on or test it before use. The pool
// belongs to the executor, and callers must not delete it.
CSysFontPool* CJobDataOperations::FilePool(CPerDatabase* database)
{
    if (!m_Executor.IsFileDatabase())
        return nullptr;
    // A database file draws its TrueType texts from this pool, kept between requests.
    if (!m_Executor.m_pFontPool)
        m_Executor.m_pFontPool = new CSysFontPool(database);
    m_Executor.m_pFontPool->SetDatabase(database);  // another file may be open by now
    return m_Executor.m_pFontPool;
}

int CJobDataOperations::SetMarkableMatrixCells(const std::string& side, const std::string& job,
                                               const std::string& flags)
{
    // Refused before HandOver, so an unsupported side never reaches the user-interface thread.
    if (side != "actual")
        return qxcCommandError;
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        COrder* order = OrderOf(*database, job);
        if (!order)
            return static_cast<int>(qxcTemplateNotFound);
        const std::vector<std::int32_t> cells = qx::remote::CellFlags(flags);
        // The order gets the parsed cells directly, while the panel gets the original text through
        // m_strCellFlags. Both must come from the same flags, or the order and the panel would
        // disagree.
        order->SetMarkableCells(cells.data(), static_cast<int>(cells.size()));
        m_Executor.m_strOrderName = job;
        m_Executor.m_strCellFlags = flags;
        const int result =
            WindowResult(m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_SET_MARKABLE_MATRIX_CELLS));
        if (result != qxcOk)
            return result;
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        return static_cast<int>(qxcOk);
    });
}

int CJobDataOperations::GetMarkingTimeCalc(std::string& text)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        const std::string name = GetShownJobName();
        auto* layout = dynamic_cast<CTemplate*>(database->GetEntry("Template", name.c_str()));
        COrder* order = OrderOf(*database, name);
        // The template and the order are separate entries under the same name, and both are
        // needed: the template is measured and the order adds its extra time.
        if (name.empty() || !layout || !order)
            return static_cast<int>(qxcUndefinedError);
        // A job nobody prepared yet (its page never drew it) has no dry run and measured 0:
        // it is prepared as a drawing of it is, its placement kept.
        if (!layout->GetOwnerObject()) {
            // The pool is null unless the database is a file. Purging is suspended while the copy
            // is made and unused fonts are purged afterwards, so the two calls must stay paired
            // around CreateCopy.
            CSysFontPool* fontPool = FilePool(database);
            if (fontPool)
                fontPool->SuspendPurge();
            int assigned = 0;
            order->CreateCopy(database, assigned, fontPool, nullptr, true);
            if (fontPool)
                fontPool->PurgeUnused();
        }
        // Tests the same template object again, since CreateCopy is expected to have given it an
        // owner. If it has none, measuring would yield the misleading 0.
        if (!layout->GetOwnerObject())
            return static_cast<int>(qxcUndefinedError);  // no time known rather than a false zero
        // Both in microseconds; the reply is in milliseconds.
        const std::int64_t total = layout->Measure() + order->GetExtraMarkingTime();
        // Integer division drops the remainder: 2345678 microseconds become "2345", and 999 become
        // "0".
        text = qx::FormatInt(total / 1000);
        return static_cast<int>(qxcOk);
    });
}

int CJobDataOperations::GetGraphics(const std::string& side, const std::string& job, std::string& svg, int left,
                                    int top, int width, int height, const std::string& flags)
{
    if (side != "actual")
        return qxcCommandError;
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        COrder* order = OrderOf(*database, job);
        if (!order)
            return static_cast<int>(qxcTemplateNotFound);
        CSysFontPool* fontPool = FilePool(database);
        const std::vector<std::int32_t> cells = qx::remote::CellFlags(flags);
        // Empty flags are passed as a null pointer rather than an empty list, so the renderer can
        // tell that no cell selection was given.
        if (!qx::remote::RenderJobSvg(*order, database, fontPool, {left, top, width, height},
                                      flags.empty() ? nullptr : &cells, svg))
            return static_cast<int>(qxcUndefinedError);
        return static_cast<int>(qxcOk);
    });
}
