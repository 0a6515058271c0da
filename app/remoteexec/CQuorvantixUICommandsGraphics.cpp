// The executor's operations on a job's index levels per layer, its markable matrix cells,
// its calculated marking time and its drawing as SVG, all on the user-interface thread.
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

// An empty answer becomes qxcUndefinedError; an answer that did arrive is already a result code
// and is only narrowed to int.
int WindowResult(const std::optional<std::intptr_t>& answer)
{
    return answer ? static_cast<int>(*answer) : CQuorvantixCommands::qxcUndefinedError;
}

// Gives null both when the database has no such entry and when the entry is not a COrder, because
// dynamic_cast of null yields null; callers therefore need a single test.
COrder* OrderOf(CPerDatabase& database, const std::string& job)
{
    return dynamic_cast<COrder*>(database.GetEntry("Order", job.c_str()));
}

}  // namespace

// The job panel may show another job than the actual one; without an operator page the
// actual job is the one shown.
std::string CQuorvantixUICommands::GetShownJobName()
{
    IOperatorPanel* panel = GetOperatorPanel();
    if (!panel)
        return GetActualJobName();
    // The panel fills the name through the reference; if it writes nothing, the caller gets an
    // empty string, which GetMarkingTimeCalc refuses.
    std::string name;
    panel->GetJobPanelJobName(name);
    return name;
}

int CQuorvantixUICommands::SetIndexLevelForLayer(const std::string& job, const std::string& layer, int level)
{
    return HandOver([&] {
        CParameterSet* set = nullptr;
        int maxUsed = 0;
        qx::remote::CParameterSetOperations operations(GetSetServices());
        if (const int rc = operations.FindJobSet(job, set, maxUsed); rc != qxcOk)
            return rc;
        // The highest used level is itself valid: with maxUsed 3, levels 0 to 3 pass, while -1 and
        // 4 are refused before anything is stored or sent.
        if (level < 0 || level > maxUsed)
            return static_cast<int>(qxcParemeterIndexNotFoundError);
        // The message carries no arguments, so job, layer and level have to be in these fields
        // before it is sent.
        m_strOrderName = job;
        m_strLayerName = layer;
        m_nLayerValue = level;
        const int result = WindowResult(SendTo(m_pLayoutPanel, WM_QX_SET_INDEX_LEVEL_FOR_LAYER));
        if (result != qxcOk)
            return result;
        // What is redrawn depends on where the job is in use. The actual job with the database
        // online refreshes the job view and the preview in mode 1, and with it offline just the
        // job view. Another job touches the preview, in mode 2, and only while the editor preview
        // is on.
        const bool actual = job == GetActualJobName();
        if (actual && IsDatabaseOnline()) {
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 1);
        } else if (actual) {
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        } else if (IsEditorPreview()) {
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 2);
        }
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SetMarkableMatrixCells(const std::string& side, const std::string& job,
                                                  const std::string& flags)
{
    // Refused on the calling thread, before any hand-over, so a wrong side changes nothing.
    if (side != "actual")
        return qxcCommandError;
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        COrder* order = OrderOf(*database, job);
        if (!order)
            return static_cast<int>(qxcTemplateNotFound);
        const std::vector<std::int32_t> cells = qx::remote::CellFlags(flags);
        // The order takes the parsed flags before the message goes out, so it already holds them
        // when the operation panel handles the request and when the views are redrawn below.
        order->SetMarkableCells(cells.data(), static_cast<int>(cells.size()));
        m_strOrderName = job;
        m_strCellFlags = flags;
        const int result = WindowResult(SendTo(m_pOperationPanel, WM_QX_SET_MARKABLE_MATRIX_CELLS));
        if (result != qxcOk)
            return result;
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetMarkingTimeCalc(std::string& text)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        const std::string name = GetShownJobName();
        auto* layout = dynamic_cast<CTemplate*>(database->GetEntry("Template", name.c_str()));
        COrder* order = OrderOf(*database, name);
        // An empty name, a missing template and a missing order share one result. The template and
        // the order are stored as two entries under the same job name, and the sum below needs
        // both.
        if (name.empty() || !layout || !order)
            return static_cast<int>(qxcUndefinedError);
        // Both in microseconds; the reply is in milliseconds.
        const std::int64_t total = layout->Measure() + order->GetExtraMarkingTime();
        // Integer division drops the remainder: 12345678 microseconds become "12345".
        text = qx::FormatInt(total / 1000);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetGraphics(const std::string& side, const std::string& job, std::string& svg, int left,
                                       int top, int width, int height, const std::string& flags)
{
    if (side != "actual")
        return qxcCommandError;
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        COrder* order = OrderOf(*database, job);
        if (!order)
            return static_cast<int>(qxcTemplateNotFound);
        // Stays null unless the database is a file, so the renderer gets a pool in that one case.
        CSysFontPool* fontPool = nullptr;
        if (IsFileDatabase()) {
            // A database file draws its TrueType texts from this pool, kept between requests.
            if (!m_pFontPool)
                m_pFontPool = new CSysFontPool(database);
            m_pFontPool->SetDatabase(database);  // another file may be open by now
            fontPool = m_pFontPool;
        }
        const std::vector<std::int32_t> cells = qx::remote::CellFlags(flags);
        // Empty flags are passed as null rather than as an empty list, so the renderer can tell a
        // request without flags from one that names cells.
        if (!qx::remote::RenderJobSvg(*order, database, fontPool, {left, top, width, height},
                                      flags.empty() ? nullptr : &cells, svg))
            return static_cast<int>(qxcUndefinedError);
        return static_cast<int>(qxcOk);
    });
}
