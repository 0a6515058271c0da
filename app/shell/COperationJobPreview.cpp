// The job panel's preview: loading a job into the panel, drawing it in the mark control
// of the side in use, and the zoom.
#include <QLineEdit>

#include <cmath>

#include "app/shell/CDirectMarking.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/JobVariableEditor.h"
#include "app/shell/internal/PreviewNote.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/NumberText.h"
#include "uikit/WaitCursor.h"
#include "server/markcontrol/CActiveMarkControl.h"

#include <charconv>

namespace {

// Shows a job in the panel: ShowJob fetches the job's database object, sets the controls by job
// kind and user rights, clears the view and passes on to DrawJob, which gives the mark control a
// configuration, a parameter set and the content, then fits the view. The zoom handlers drive the
// same control and read the factor back from it, so m_dZoom follows what the control reports. A
// hidden panel draws nothing and passes changed variables to the database client instead.
constexpr int kJpSingleJob = 1;
constexpr int kJpMoveControls[] = {COperationJobDialog::IDC_UP, COperationJobDialog::IDC_DOWN, COperationJobDialog::IDC_LEFT,
                                 COperationJobDialog::IDC_RIGHT, COperationJobDialog::IDC_MOVE_FRAME};
constexpr int kJpRotateControls[] = {COperationJobDialog::IDC_CW, COperationJobDialog::IDC_CCW,
                                   COperationJobDialog::IDC_CW2, COperationJobDialog::IDC_CCW2,
                                   COperationJobDialog::IDC_ROTATE_FRAME};
constexpr int kJpVariableControls[] = {COperationJobDialog::IDC_VARIABLE,    COperationJobDialog::IDC_VARIABLE_FRAME,
                                     COperationJobDialog::IDC_APPLY,       COperationJobDialog::IDC_RESET,
                                     COperationJobDialog::IDC_VALUE_LABEL, COperationJobDialog::IDC_NUMBER,
                                     COperationJobDialog::IDC_SERIAL,      COperationJobDialog::IDC_PROMPT,
                                     COperationJobDialog::IDC_LOGO,        COperationJobDialog::IDC_UNIT};

// A number read from a property text in the C locale's form.
bool JpToNumber(const std::string& text, double& value)
{
    // from_chars ignores the locale, so the decimal sign is a point whatever the system language.
    // It skips no blanks itself, hence the loop. Text after the number is accepted, so " 12.5x"
    // gives 12.5. When no number is found, value keeps what the caller put in it, and SetZoom
    // relies on that.
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && *begin == ' ')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr != begin;
}

}  // namespace

void COperationJobDialog::ShowJob(std::string name)
{
    CDatabaseClient* client = &m_Services.database;
    if (!m_bVisible) {
        // A hidden panel only hands changed variables on, and never while direct marking
        // runs.
        qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking;
        // While direct marking runs the flag stays set, so a later call on the hidden panel still
        // hands the variables over.
        if (m_pVariables->m_bVariablesChanged && !(direct && direct->IsRunning()) && client) {
            client->SyncJobVariables(m_strShownJob, m_pVariableControl ? m_pVariableControl->GetDispatch() : qx::DispatchPtr(),
                                     client->IsOnline());
            m_pVariables->m_bVariablesChanged = false;
        }
        return;
    }
    if (!m_pMarkControl || !m_pDatabaseControl)
        return;
    qx::shell::CActiveDbObject object;
    try {
        if (!qx::shell::CreateHostedControl(object, qx::dbclient::DbObjectDriver::kProgId))
            return;
    } catch (...) {
        return;
    }
    m_strRequestedJob = name;
    const int kind = client ? client->GetOrderKind(name) : 0;
    try {
        m_pDatabaseControl->GetEntryW("Job", name, object);
    } catch (const qx::DispatchException&) {
    }
    // The position is read before the controls are shown, and just for a single job; other kinds
    // have their move, rotate and variable controls hidden below.
    const bool single = kind == kJpSingleJob;
    if (single)
        ReadJobPosition(name, object);
    ShowJobControls(single, name);
    // Cleared before the test for an empty name, so that choosing no job leaves an empty view
    // instead of the previous drawing.
    ClearView();
    if (name.empty())
        return;  // the object goes with its driver on every path
    DrawJob(name, object);
}

void COperationJobDialog::ShowJobControls(bool single, const std::string& job)
{
    CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    const bool move = single && rights.CanAdjustMove();
    for (int id : kJpMoveControls)
        ShowItem(id, move);
    // The X and Y fields are disabled but not hidden: without the right to move, their values stay
    // readable. The rotation field below is treated the same way.
    for (int id : {IDC_UP, IDC_DOWN, IDC_LEFT, IDC_RIGHT, IDC_X, IDC_Y})
        EnableItem(id, move);
    const bool rotate = single && rights.CanAdjustRotate();
    for (int id : kJpRotateControls)
        ShowItem(id, rotate);
    for (int id : {IDC_CW, IDC_CCW, IDC_CW2, IDC_CCW2, IDC_ROTATION})
        EnableItem(id, rotate);
    // The reload flag is consumed only when the variables may be shown. For a combined job or a
    // user without the right it stays set, and the next single job shown with the right rebuilds
    // the box.
    if (!single || !rights.CanChangeVariables()) {
        for (int id : kJpVariableControls)
            ShowItem(id, false);
    } else if (m_pVariables->m_bReloadVariables) {
        RebuildVariableBox(job);
        m_pVariables->m_bReloadVariables = false;
    }
}

void COperationJobDialog::ClearView()
{
    qx::shell::internal::HidePreviewNote(m_pMarkControl->GetWindow());
    try {
        m_pMarkControl->InvokeHelper(IActiveMarkControl::ClearView, {});
    } catch (const qx::DispatchException&) {
    }
}

// Needs m_pMarkControl and m_pDatabaseControl, which ShowJob has tested. The name shown and the
// name drawn can differ: m_strShownJob keeps the requested name, while online the controller's
// ActualTemplate is drawn, and main window mode 1 puts the client's actual job above both.
void COperationJobDialog::DrawJob(const std::string& name, qx::dbclient::DbObjectDriver& object)
{
    CDatabaseClient* client = &m_Services.database;
    qx::shell::CActiveMarkControl& mark = *m_pMarkControl;
    try {
        m_strShownJob = name;
        std::string drawn = name;
        if (IsOnline()) {
            std::string actual;
            if (GetLaserProperty("ActualTemplate", actual))
                drawn = actual;
        }
        if (name != kDirectTemplate) {
            qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
            if (main && main->GetMode() == 1 && client)
                drawn = client->GetActualJobName();
            // Fetched again, because the object from ShowJob belongs to name and the job drawn may
            // be another one.
            m_pDatabaseControl->GetEntryW("Job", drawn, object);
            std::string config, parameterSet;
            object.GetPropertyW("Config", config);
            // Without a product configuration nothing can be drawn: the preview says why.
            if (config.empty() || !mark.SetPropertyW("Config", config)) {
                qx::shell::internal::ShowPreviewNote(mark.GetWindow(), qx::shell::internal::MissingConfigNote(config));
                return;
            }
            object.GetPropertyW("Parameter", parameterSet);
            // A job without a parameter set of its own gets one through TmpPSet under the job's
            // name. If the control refuses that, the method returns before Begin and the view
            // stays cleared.
            if (!parameterSet.empty()) {
                mark.SetPropertyW("Parameterset", parameterSet);
            } else if (!mark.SetPropertyW("TmpPSet", drawn)) {
                return;
            }
            mark.Begin();
            mark.DrawDbEntryW("Job", drawn, false);
        } else {
            if (client && client->GetDatabaseControl()) {
                // The direct template stands for the client's actual job, so the panel's shown
                // name changes to that job here.
                m_strShownJob = client->GetActualJobName();
                object.SetPropertyW("DbPointer", "true");
                qx::dbclient::DatabaseControlDriver database;
                database.AttachDispatch(client->GetDatabaseControl());
                database.GetEntryW("Job", m_strShownJob, object);
            }
            mark.SetPropertyW("Config", "DirectConfig");
            mark.SetPropertyW("Parameterset", "DirectPSet");
            mark.Begin();
            mark.DrawDbObject(object.GetDispatch());
        }
        mark.End();
    } catch (const qx::DispatchException&) {
        // Failures of the drawing calls are not reported; what was drawn stays.
        return;
    }
    OnFit();
}

// Falls back to 0 when the control is absent or gives no readable number. Fractions are cut off,
// so a reported 7.9 is held as 7, and the field is rewritten in either case.
void COperationJobDialog::RefreshZoom()
{
    m_dZoom = 0;
    if (m_pMarkControl) {
        std::string text;
        double zoom = 0;
        try {
            if (m_pMarkControl->GetPropertyW("ZoomFactor", text) && JpToNumber(text, zoom))
                m_dZoom = std::trunc(zoom);
        } catch (const qx::DispatchException&) {
        }
    }
    UpdateData(false);
}

void COperationJobDialog::SetZoom(double factor)
{
    if (!m_pMarkControl)
        return;
    qx::shell::CActiveMarkControl& mark = *m_pMarkControl;
    try {
        // The limit starts as the wanted factor, so a MaxZoom that is absent or not a number
        // counts as no limit and the zoom is set directly.
        double limit = factor;
        std::string text;
        if (mark.GetPropertyW("MaxZoom", text))
            JpToNumber(text, limit);
        if (factor <= limit) {
            mark.ZoomFactor(factor);
            RefreshZoom();
            return;
        }
        // Beyond the limit, the limit is raised first, to one above the wanted factor: for 30 it
        // becomes 31. Without that step the control could hold the zoom back.
        if (!mark.SetPropertyW("MaxZoom", qx::FormatG(factor + 1)))
            return;
        mark.ZoomFactor(factor);
        double zoom = 0;
        if (!mark.GetPropertyW("ZoomFactor", text) || !JpToNumber(text, zoom))
            return;
        const double z = std::trunc(zoom);
        // The control stayed below the wanted factor, for example at 20 when 30 was asked. The
        // reached value is shown and the job is not drawn again.
        if (z < std::trunc(factor)) {
            m_dZoom = z;
            UpdateData(false);
            return;
        }
        qx::ui::WaitCursor wait;
        m_dZoom = z;
        ShowJob(m_strShownJob);  // drawn again at the new limit
        UpdateData(false);
    } catch (const qx::DispatchException&) {
    }
}

void COperationJobDialog::OnZoomIn()
{
    // Steps from the whole part: 10 asks for 15, and 15 asks for 22.5, which is held as 22 once
    // read back.
    SetZoom(std::trunc(m_dZoom) * 1.5);
}

void COperationJobDialog::OnZoomOut()
{
    // Stops at 3 and below. From 4 the step still gives 3; from 10 it asks for 7.5.
    if (!m_pMarkControl || m_dZoom <= 3)
        return;
    m_dZoom = std::trunc(m_dZoom) * 0.75;
    try {
        m_pMarkControl->ZoomFactor(m_dZoom);
    } catch (const qx::DispatchException&) {
    }
    RefreshZoom();
}

void COperationJobDialog::OnFit()
{
    if (!m_pMarkControl)
        return;
    try {
        m_pMarkControl->Fit();
    } catch (const qx::DispatchException&) {
    }
    // Also runs when the fit failed, so the field shows the factor the control really has.
    RefreshZoom();
}

void COperationJobDialog::OnZoomButton()
{
    // Takes the typed factor into m_dZoom before it is used; without this the last zoom would be
    // set again.
    UpdateData(true);
    SetZoom(m_dZoom);
}

void COperationJobDialog::OnZoomTextChanged()
{
    const QString text = m_ZoomEdit->text();
    if (IsUnsignedNumber(text.toStdU16String()))
        return;
    // Text that is not an unsigned number is replaced by the last known factor with one decimal,
    // so 15 comes back as 15.0.
    m_ZoomEdit->setText(QString::fromStdString(qx::FormatFixed(m_dZoom, 1)));
}
