// The job panel's placement of a single job: offsets and rotation in the fields 9157, 9161
// and 9162, the move and rotate buttons, and the remote adjustment requests. The placement
// is the job's "JobPosition" text; x and y in 1/10000 mm.
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/shell/COperationJobDialog.h"
#include "app/shell/JobPosition.h"
#include "app/shell/internal/JobVariableTexts.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/NumberText.h"
#include "uikit/WaitCursor.h"

namespace jobtext = qx::shell::jobtext;

namespace {

// Serves both lengths and angles: 12.5 mm is 125000, and 90 degrees in the remote requests is
// 900000.
constexpr double kUnitsPerMm = 10000.0;
constexpr float kMoveLimit = 500.0f;
constexpr float kFullTurn = 360.0f;
// The smallest change of an offset that is stored when a field loses the focus (mm).
constexpr float kOffsetStep = 0.001f;

// The cast cuts toward zero and does not round. At the buttons' limit of 500 mm the result is
// 5000000, well inside 32 bits.
std::int32_t JpUnits(float millimetres)
{
    return static_cast<std::int32_t>(double(millimetres) * kUnitsPerMm);
}

}  // namespace

// Fills the members in mm and degrees, online from the mark control, otherwise from the job's
// database object. A failed read or an exception empties the text, so a placement of the job shown
// before cannot remain.
void CJobPosition::ReadJobPosition(const std::string& job, qx::dbclient::DbObjectDriver& object)
{
    // The controller takes a placement as a message on its event channel: read back at once
    // on the command channel, its answer could overtake the message and bring back the
    // placement before (the field showed the value typed before the one just stored).
    if (m_bStoring)
        return;
    std::string text;
    try {
        if (m_panel.IsOnline()) {
            if (m_panel.m_pMarkControl && !m_panel.m_pMarkControl->GetPosition(text))
                text.clear();
        } else if (!object.GetPropertyW("JobPosition", text)) {
            text.clear();
        }
    } catch (const qx::DispatchException&) {
        text.clear();
    }
    jobtext::Placement placement;
    if (jobtext::ReadPlacement(text, placement)) {
        // The client gets the text exactly as read, not a version rebuilt from the floats.
        // Defaults are not passed on, so a job without a readable placement gets none written by
        // being shown.
        if (CDatabaseClient* client = &m_panel.GetServices().database)
            client->SetJobPosition(job, text);
    } else {
        // Drops whatever a failed parse may have left in the structure.
        placement = {};
    }
    m_fOffsetX = float(placement.x / kUnitsPerMm);
    m_fOffsetY = float(placement.y / kUnitsPerMm);
    m_fRotation = placement.rotation;
    m_fScaleX = placement.scaleX;
    m_fScaleY = placement.scaleY;
}

// Stores the members for the shown job, then tells the mark control, refreshes the fields and
// redraws. Without a database, or when the client refuses the text, it stops before the mark
// control and the preview are touched.
void CJobPosition::StorePosition()
{
    CDatabaseClient* client = &m_panel.GetServices().database;
    if (!client || !client->GetDatabase())
        return;
    const jobtext::Placement placement{JpUnits(m_fOffsetX), JpUnits(m_fOffsetY), m_fRotation, m_fScaleX, m_fScaleY};
    if (!client->SetJobPosition(m_panel.m_strShownJob, jobtext::PlacementText(placement)))
        return;
    if (m_panel.m_pMarkControl) {
        // The database already holds the placement here, so an exception of the control does not
        // stop the refresh and redraw below.
        try {
            m_panel.m_pMarkControl->SetPosition(placement.x, placement.y, placement.rotation, placement.scaleX,
                                        placement.scaleY);
        } catch (const qx::DispatchException&) {
        }
    }
    m_panel.UpdateData(false);
    // While this is set, ReadJobPosition returns at once, so the redraw keeps the members just
    // stored.
    m_bStoring = true;
    m_panel.ShowJob(m_panel.m_strShownJob);
    m_bStoring = false;
}

// Takes the fields as the source: UpdateData(true) overwrites the members. Code that changes
// members must therefore write them to the fields with UpdateData(false) before it calls this, or
// its change is lost.
void CJobPosition::ApplyPosition()
{
    qx::ui::WaitCursor wait;
    m_panel.UpdateData(true);
    StorePosition();
}

void CJobPosition::OnMoveUp()
{
    // One step is 1 mm whatever unit is displayed, and the last step is shortened at the limit:
    // 499.6 becomes 500, not 500.6.
    m_fOffsetY = std::min(m_fOffsetY + 1.0f, kMoveLimit);
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
}

void CJobPosition::OnMoveDown()
{
    m_fOffsetY = std::max(m_fOffsetY - 1.0f, -kMoveLimit);
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
}

void CJobPosition::OnMoveLeft()
{
    m_fOffsetX = std::max(m_fOffsetX - 1.0f, -kMoveLimit);
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
}

void CJobPosition::OnMoveRight()
{
    m_fOffsetX = std::min(m_fOffsetX + 1.0f, kMoveLimit);
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
}

void CJobPosition::OnRotateCw()
{
    // The full turn is added first because fmod keeps the sign of its argument: 0 becomes 359, not
    // -1, and 1 becomes 360 and then 0.
    m_fRotation = std::fmod(m_fRotation + kFullTurn - 1.0f, kFullTurn);
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
}

void CJobPosition::OnRotateCcw()
{
    // Wraps at the full turn: 359.5 becomes 360.5 and then 0.5.
    m_fRotation = std::fmod(m_fRotation + 1.0f, kFullTurn);
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
}

// Puts the last held value back when the text is no number. The offsets are held in mm and divided
// by the unit factor for display, so with a factor of 10 an offset of 50 mm returns as 5; the
// rotation has no unit factor.
void CJobPosition::OnPositionTextChanged(int id)
{
    auto* edit = m_panel.Item<QLineEdit>(id);
    if (!edit)
        return;
    // An empty field or a lone minus is a number being typed.
    const std::string text = edit->text().trimmed().toStdString();
    if (text.empty() || text == "-" || IsSignedNumber(text))
        return;
    const float value = id == COperationJobDialog::IDC_X ? m_fOffsetX / m_panel.m_fUnitFactor
                        : id == COperationJobDialog::IDC_Y ? m_fOffsetY / m_panel.m_fUnitFactor
                                      : m_fRotation;
    edit->setText(QString::fromStdString(qx::FormatFixed(value, 3)));
}

void CJobPosition::OnPositionFocusLost(int id)
{
    switch (id) {
    case COperationJobDialog::IDC_X:
    case COperationJobDialog::IDC_Y: {
        float& offset = id == COperationJobDialog::IDC_X ? m_fOffsetX : m_fOffsetY;
        const float before = offset;
        m_panel.UpdateData(true);
        // Keeps a mere rounding of the displayed text from causing a store and redraw: a
        // difference of 0.0004 mm is ignored, one of 0.002 mm is stored.
        if (std::fabs(offset - before) >= kOffsetStep)
            StorePosition();
        (id == COperationJobDialog::IDC_X ? m_bEditingX : m_bEditingY) = false;
        break;
    }
    case COperationJobDialog::IDC_ROTATION: {
        const std::string text = m_panel.m_RotationEdit->text().trimmed().toStdString();
        float rotation = 0;
        // The whole text must be a number: an empty field or "12a" keeps the old rotation, which
        // StorePosition then writes back into the field. Unlike the offsets, the rotation is
        // stored without comparing it with the value before.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rotation);
        if (error == std::errc() && end == text.data() + text.size())
            m_fRotation = rotation;
        StorePosition();
        m_bEditingRotation = false;
        break;
    }
    default:
        break;
    }
}

// Takes x and y in 1/10000 mm and the angle in 1/10000 degree, so 900000 means 90 degrees. A job
// that is not shown goes straight to the database and the mark control under its own name, leaving
// members and fields alone; the shown job takes the same path as the buttons.
int CJobPosition::SetTemplateAdjust(const std::string& job, int x, int y, int angle, double scaleX,
                                           double scaleY)
{
    const float rotation = float(angle / kUnitsPerMm);
    if (job != m_panel.m_strShownJob) {
        const jobtext::Placement placement{x, y, rotation, float(scaleX), float(scaleY)};
        CDatabaseClient* client = &m_panel.GetServices().database;
        // The result code tells only whether the database took the placement; the mark control is
        // informed in either case.
        const int code = client && client->SetJobPosition(job, jobtext::PlacementText(placement)) ? 0 : 1;
        if (m_panel.m_pMarkControl) {
            try {
                m_panel.m_pMarkControl->SetJobPosition(x, y, rotation, float(scaleX), float(scaleY), job);
            } catch (const qx::DispatchException&) {
            }
        }
        return code;
    }
    m_fOffsetX = float(x / kUnitsPerMm);
    m_fOffsetY = float(y / kUnitsPerMm);
    m_fRotation = rotation;
    m_fScaleX = float(scaleX);
    m_fScaleY = float(scaleY);
    // Must come before ApplyPosition, which reads the fields back into the members.
    m_panel.UpdateData(false);
    m_panel.ApplyPosition();
    return 0;
}

// Answers for the requested job from the members, without a database access; for another job it
// reads the stored entry through a temporary object. Units are those of SetTemplateAdjust: a
// rotation of 45.5 is returned as 455000.
int CJobPosition::GetTemplateAdjust(const std::string& job, int& x, int& y, int& angle, double& scaleX,
                                           double& scaleY)
{
    if (job == m_panel.m_strRequestedJob) {
        x = JpUnits(m_fOffsetX);
        y = JpUnits(m_fOffsetY);
        angle = JpUnits(m_fRotation);
        scaleX = m_fScaleX;
        scaleY = m_fScaleY;
        return 0;
    }
    qx::shell::CActiveDbObject object;
    try {
        // Result 1 is limited to a missing database control or an object that cannot be created;
        // the output values are then left untouched.
        if (!m_panel.m_pDatabaseControl || !qx::shell::CreateHostedControl(object, qx::dbclient::DbObjectDriver::kProgId))
            return 1;
        jobtext::Placement placement;
        std::string text;
        // A missing entry, a missing property and an unreadable text count alike as the default
        // placement, and the call still succeeds.
        if (!m_panel.m_pDatabaseControl->GetEntryW("Job", job, object) || !object.GetPropertyW("JobPosition", text) ||
            !jobtext::ReadPlacement(text, placement))
            placement = {};
        x = placement.x;
        y = placement.y;
        angle = JpUnits(placement.rotation);
        scaleX = placement.scaleX;
        scaleY = placement.scaleY;
    } catch (const qx::DispatchException&) {
        x = y = angle = 0;
    }
    return 0;
}

// Sends the cells to the mark control even when the database did not take them; the result reports
// the database alone.
int CJobPosition::SetMarkableMatrixCells(const std::string& job, const std::string& cells)
{
    CDatabaseClient* client = &m_panel.GetServices().database;
    const bool stored = client && client->SetJobMarkableCells(job, cells);
    if (m_panel.m_pMarkControl) {
        try {
            m_panel.m_pMarkControl->SetMarkableMatrixCells(job, cells);
        } catch (const qx::DispatchException&) {
        }
    }
    return stored ? 0 : 1;
}

// Sets the members only, in mm and degrees, and leaves the scale as it is. Nothing is displayed or
// stored until the caller does so.
void CJobPosition::SetPosition(float x, float y, float rotation)
{
    m_fOffsetX = x;
    m_fOffsetY = y;
    m_fRotation = rotation;
}

void COperationJobDialog::ReadJobPosition(const std::string& job, qx::dbclient::DbObjectDriver& object)
{
    m_pPosition->ReadJobPosition(job, object);
}

// The move and rotate buttons and SetTemplateAdjust come through here, so an override sees them; a
// field losing the focus calls StorePosition directly and does not.
void COperationJobDialog::ApplyPosition()
{
    m_pPosition->ApplyPosition();
}

int COperationJobDialog::SetTemplateAdjust(const std::string& job, int x, int y, int angle, double scaleX,
                                           double scaleY)
{
    return m_pPosition->SetTemplateAdjust(job, x, y, angle, scaleX, scaleY);
}

int COperationJobDialog::GetTemplateAdjust(const std::string& job, int& x, int& y, int& angle, double& scaleX,
                                           double& scaleY)
{
    return m_pPosition->GetTemplateAdjust(job, x, y, angle, scaleX, scaleY);
}

int COperationJobDialog::SetMarkableMatrixCells(const std::string& job, const std::string& cells)
{
    return m_pPosition->SetMarkableMatrixCells(job, cells);
}
