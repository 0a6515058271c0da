/*
 * Shows a marking job in a tool window with a row of zoom controls. The picture comes from one of
 * two mark controls, online and offline, whose hosts lie on the same spot. OnInitDialog creates
 * and connects both; UpdatePreview then looks up the job, picks the control with UseView and draws
 * through DrawWith. A new source, a new size or another job sets m_bRefit, which waits for the
 * next drawing that can fit the picture. The zoom handlers act on the current control and read
 * back the factor it really took. Refused dispatch calls are caught here and do not reach the
 * caller.
 */
#include "app/editorpanel/CLaserPreviewDlg.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "app/editorpanel/internal/PanelHelpers.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "controls/markview/CMarkViewWidget.h"
#include "uikit/WaitCursor.h"

using qx::appui::DialogItem;
using qx::shell::CActiveMarkControl;
using Preview = CLaserPreviewDlg;

namespace {

constexpr unsigned kLaserTitle = 9340;
constexpr unsigned kEditorTitle = 9341;

// The mark control's window fills its host, whatever size the window gives the host.
QWidget* MakeViewHost(QWidget*)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
}
QWidget* MakeZoomField(QWidget* dialog) { return new QLineEdit(dialog); }

// Positions and sizes are in dialog units, and both views share one rectangle. PlaceControls
// treats rows with y of 250 or more as part of the zoom row and moves them with it, so a control
// added to either area must keep to its side of that limit.
constexpr DialogItem kPreviewItems[] = {
    {Preview::IDC_PREVIEW_GROUP, qx::appui::kGroupBox, 4, 2, 278, 238, 0},
    {Preview::IDC_ONLINE_VIEW, MakeViewHost, 10, 12, 266, 222, 0},
    {Preview::IDC_OFFLINE_VIEW, MakeViewHost, 10, 12, 266, 222, 0},
    {Preview::IDC_ZOOM_GROUP, qx::appui::kGroupBox, 4, 244, 278, 34, 0},
    {Preview::IDC_ZOOM_IN, qx::appui::MakeControl<CBmpButton>, 10, 254, 26, 18, 0},
    {Preview::IDC_ZOOM_OUT, qx::appui::MakeControl<CBmpButton>, 40, 254, 26, 18, 0},
    {Preview::IDC_FIT, qx::appui::MakeControl<CBmpButton>, 70, 254, 26, 18, 0},
    {Preview::IDC_ZOOM_LABEL, qx::appui::kStatic, 110, 259, 30, 10, 0},
    {Preview::IDC_ZOOM, MakeZoomField, 144, 256, 50, 14, 0},
    {Preview::IDC_PERCENT, qx::appui::kStatic, 198, 259, 12, 10, 0},
};
constexpr qx::appui::DialogTemplate kPreviewTemplate{Preview::kTemplateId, 286, 284, kPreviewItems, "MS Shell Dlg", 8};

// The leading number of a text as atof reads it (C locale); 0 without one.
double LeadingNumber(const std::string& text)
{
    // from_chars does not skip blanks by itself, hence the loop. It stops at the first character
    // that is no part of the number and leaves value alone when there is none: " 150 %" gives 150,
    // "abc" gives 0.
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    double value = 0;
    std::from_chars(begin, end, value);
    return value;
}

// Gives the shortest text that reads back as the same number, with a point whatever the locale:
// 151 becomes "151", 150.5 becomes "150.5".
std::string General(double value)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

Preview::CLaserPreviewDlg(const qx::shell::AppServices& services, QWidget* parent)
    : CUnicodeDialog(kPreviewTemplate, parent), m_Services(services)
{
    setWindowFlags(Qt::Tool);
    // A tool window is placed in screen coordinates, so the offset of 100 pixels from the parent's
    // corner has to be mapped first.
    setGeometry(QRect(parent ? parent->mapToGlobal(QPoint(100, 100)) : QPoint(100, 100), QSize(430, 470)));
}

// The controls are ended here, while their host widgets still exist; Qt deletes the child widgets
// later, in the base class destructor.
Preview::~CLaserPreviewDlg()
{
    m_OnlineView.Destroy();
    m_OfflineView.Destroy();
}

void Preview::ConnectView(CActiveMarkControl& view, qx::DispatchPtr& connection,
                          qx::shell::CActiveConnectionControl* control)
{
    // A view is created once; a later call finds its dispatch and only renews connection and
    // settings. Putting its window in the host's layout makes it follow the host's size.
    if (!view.GetDispatch()) {
        QWidget* host = GetDlgItem(&view == &m_OnlineView ? IDC_ONLINE_VIEW : IDC_OFFLINE_VIEW);
        view.Create(host);
        if (view.GetWindow() && host && host->layout())
            host->layout()->addWidget(view.GetWindow());
    }
    // Without a connection control the connection held so far stays in use. A refused call below
    // skips the settings after it, and the dialog still opens.
    if (control)
        connection = control->FetchDispatch();
    try {
        if (connection)
            view.SetConnection(connection);
        view.SetOutput(true, false);
        view.SetPropertyW("MaxZoom", "FitFirst");
    } catch (const qx::DispatchException&) {
    }
}

bool Preview::OnInitDialog()
{
    m_fZoom = 100.0;
    CUnicodeDialog::OnInitDialog();
    // Without its bitmap a button says what it does.
    const struct {
        int id, bitmap;
        const char16_t* caption;
    } buttons[] = {{IDC_ZOOM_IN, 9804, u"+"}, {IDC_ZOOM_OUT, 9805, u"\u2212"}, {IDC_FIT, 9812, u"[ ]"}};
    for (const auto& b : buttons) {
        auto* button = Item<CBmpButton>(b.id);
        if (!button)
            continue;
        button->SetBitmap(b.bitmap);
        // The bitmap number is set in any case; the caption is added when the resource cannot be
        // loaded.
        if (qx::appui::LoadBitmapResource(b.bitmap).isNull())
            button->SetCaptionW(b.caption);
    }
    qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current();
    // The numbers run crosswise: the online view takes connection control 2 and the offline view
    // control 1. Swapping them would draw each view over the other's connection.
    ConnectView(m_OnlineView, m_pOnlineConnection, mainWindow ? mainWindow->GetConnectionControl2() : nullptr);
    ConnectView(m_OfflineView, m_pOfflineConnection, mainWindow ? mainWindow->GetConnectionControl1() : nullptr);
    for (int id : {IDC_PREVIEW_GROUP, IDC_PERCENT, IDC_ZOOM_GROUP, IDC_ZOOM_LABEL})
        SetDlgItemTextFromId(this, id);
    SetDlgItemText(IDC_ZOOM, "100");
    // Both hosts cover the same area, so one has to be hidden until UseView makes the choice.
    if (QWidget* host = GetDlgItem(IDC_OFFLINE_VIEW); host && !m_pCurrentView)
        host->hide();
    PlaceControls();
    return true;
}

void Preview::resizeEvent(QResizeEvent* event)
{
    CUnicodeDialog::resizeEvent(event);
    PlaceControls();
    // The job is fitted to the view's new size at the next drawing.
    if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size()) {
        // Qt's first resize event carries an invalid old size and is skipped above, as is one
        // without a real change. Reason 0 passes the source filter in UpdatePreview, so the redraw
        // happens for either source.
        m_bRefit = true;
        UpdatePreview(0);
    }
}

void Preview::PlaceControls()
{
    // The preview takes what the window gives; the zoom row keeps its height at the bottom
    // and its controls their places in it.
    const int margin = DluX(4), zoomHeight = DluY(34), gap = DluY(6);
    QWidget* group = GetDlgItem(IDC_PREVIEW_GROUP);
    QWidget* zoomGroup = GetDlgItem(IDC_ZOOM_GROUP);
    if (!group || !zoomGroup)
        return;
    // The zoom row hangs from the bottom edge but never rises above 60 units, so in a very low
    // window it runs out of sight instead of covering the preview.
    const int zoomTop = std::max(height() - margin - zoomHeight, DluY(60));
    const QRect frame(margin, DluY(2), std::max(width() - 2 * margin, DluX(60)),
                      std::max(zoomTop - gap - DluY(2), DluY(40)));
    group->setGeometry(frame);
    const QRect inside = frame.adjusted(DluX(6), DluY(10), -DluX(6), -DluY(4));
    for (const int id : {IDC_ONLINE_VIEW, IDC_OFFLINE_VIEW})
        if (QWidget* host = GetDlgItem(id))
            host->setGeometry(inside);
    // The distance the zoom row has moved from its template place at 244. A control at 254 stays
    // 10 units below the top of the group, whatever the height. The group itself, at 244, is below
    // the limit of 250 in the loop, because it was placed with its new width just above.
    const int shift = zoomTop - DluY(244);
    zoomGroup->setGeometry(margin, zoomTop, frame.width(), zoomHeight);
    for (const DialogItem& item : kPreviewItems)
        if (item.y >= 250)
            if (QWidget* control = GetDlgItem(item.id))
                control->move(DluX(item.x), DluY(item.y) + shift);
}

void Preview::OnOK()
{
    // Return in the zoom field applies the zoom; the window stays.
    if (QWidget* field = GetDlgItem(IDC_ZOOM); field && field->hasFocus())
        OnZoomTyped();
    // The base class is not called, so Return does not close the window. The focus moves on
    // whichever control had it.
    focusNextChild();
}

bool Preview::OnCommand(int id)
{
    switch (id) {
    case IDC_ZOOM_IN:
        OnZoomIn();
        return true;
    case IDC_ZOOM_OUT:
        OnZoomOut();
        return true;
    case IDC_FIT:
        OnFit();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// Nothing is drawn here; the new source shows at the next UpdatePreview.
void Preview::SetPreviewSource(int source)
{
    m_nSource = source;
    m_bRefit = true;
}

// The view must not be null. It becomes the one that zooming and ShowZoom work on, so it has to be
// chosen before drawing.
void Preview::UseView(CActiveMarkControl* view)
{
    m_pCurrentView = view;
    CActiveMarkControl* other = view == &m_OnlineView ? &m_OfflineView : &m_OnlineView;
    if (other->GetWindow())
        other->GetWindow()->hide();
    if (view->GetWindow())
        view->GetWindow()->show();
    // The two hosts lie at one place: only the one drawing shows.
    const bool online = view == &m_OnlineView;
    if (QWidget* host = GetDlgItem(IDC_ONLINE_VIEW))
        host->setVisible(online);
    if (QWidget* host = GetDlgItem(IDC_OFFLINE_VIEW))
        host->setVisible(!online);
}

// When Begin refuses, m_bRefit stays set and the fit is made at a later drawing. The fit follows
// draw, so that it works on the new picture. ShowZoom reads the current view, so the caller must
// have passed this same view to UseView.
void Preview::DrawWith(CActiveMarkControl& view, const std::function<void()>& draw)
{
    if (!view.Begin())
        return;
    draw();
    if (m_bRefit) {
        view.Fit();
        ShowZoom();
        m_bRefit = false;
    }
    view.End();
}

void Preview::UpdatePreview(int reason)
{
    if (!isVisible())
        return;
    // Reason 1 concerns the laser's job and reason 2 the editor's; each is ignored while the other
    // source is shown. Any other value, such as the 0 used inside this class, always goes on.
    if ((reason == 2 && m_nSource != kSourceEditor) || (reason == 1 && m_nSource != kSourceLaser))
        return;
    CDatabaseClient* client = &m_Services.database;
    const std::string actual = client ? client->GetActualJobName() : std::string();
    if (actual != m_strShownJob)
        m_bRefit = true;
    try {
        // SetZoom may have raised the limit to a number; before a new fit it goes back to the
        // setting made in ConnectView.
        if (m_bRefit && m_pCurrentView)
            m_pCurrentView->SetPropertyW("MaxZoom", "FitFirst");
        qx::dbclient::DbObjectDriver job(qx::dbclient::DbObjectDriver::kProgId);
        if (!job.IsValid())
            return;
        qx::dbclient::DatabaseControlDriver database;
        database.AttachDispatch(client ? client->GetDatabaseControl() : qx::DispatchPtr());
        if (m_nSource == kSourceEditor) {
            SetUnicodeTitle(qx::appui::LoadTextW(kEditorTitle));
            // The editor's job is drawn by the online control while the database client is online,
            // otherwise by the offline one. Title and view change even if the database turns out
            // to be missing just below.
            UseView(client && client->IsOnline() ? &m_OnlineView : &m_OfflineView);
            if (!database.IsValid())
                return;
            job.SetPropertyW("DbPointer", "true");
            m_strShownJob = actual;
            database.GetEntryW("Job", m_strShownJob, job);
            std::string parameterSet, config;
            job.GetPropertyW("Parameter", parameterSet);
            m_pCurrentView->SetPropertyW("Parameterset", parameterSet);
            job.GetPropertyW("Config", config);
            m_pCurrentView->SetPropertyW("Config", config);
            DrawWith(*m_pCurrentView, [&] { m_pCurrentView->DrawDbObject(job.GetDispatch()); });
            return;
        }
        SetUnicodeTitle(qx::appui::LoadTextW(kLaserTitle));
        // If the laser reports no job, the name shown last is used again. This string hides the
        // driver of the same name, but only within the if statement.
        if (std::string job; m_Services.laserStatus.GetActualJob(job))
            m_strShownJob = job;
        job.SetPropertyW("DbPointer", "true");
        database.GetEntryW("Job", m_strShownJob, job);
        std::string config, parameterSet;
        job.GetPropertyW("Config", config);
        job.GetPropertyW("Parameter", parameterSet);
        if (config.empty() || parameterSet.empty())
            return;  // a job without configuration or parameter set is not drawn
        UseView(&m_OnlineView);
        m_OnlineView.SetPropertyW("Config", config);
        m_OnlineView.SetPropertyW("Parameterset", parameterSet);
        // The laser's job is drawn by its name in the database, while the editor branch hands over
        // the object it has already fetched.
        DrawWith(m_OnlineView, [&] { m_OnlineView.DrawDbEntryW("Job", m_strShownJob, false); });
    } catch (const qx::DispatchException&) {
        // A refused call keeps the last picture.
    }
}

void Preview::ShowZoom()
{
    if (!m_pCurrentView)
        return;
    std::string value;
    try {
        m_pCurrentView->GetPropertyW("ZoomFactor", value);
    } catch (const qx::DispatchException&) {
        return;
    }
    // The factor is cut to a whole number, so 149.8 is shown and kept as 149, and the next zoom
    // step starts from there. If the read is refused, field and value stay as they were.
    m_fZoom = static_cast<int>(LeadingNumber(value));
    SetDlgItemText(IDC_ZOOM, std::to_string(static_cast<int>(m_fZoom)));
}

void Preview::SetZoom(double zoom)
{
    if (!m_pCurrentView)
        return;
    try {
        std::string text;
        // If the limit cannot be read, the wanted zoom counts as allowed and is tried directly.
        const double maximum = m_pCurrentView->GetPropertyW("MaxZoom", text) ? LeadingNumber(text) : zoom;
        if (zoom <= maximum) {
            m_pCurrentView->ZoomFactor(zoom);
            ShowZoom();
            return;
        }
        // The limit is raised to one above the wanted zoom. With a limit of 200, asking for 300
        // sets 301 and then zooms to 300. If the control reads back 300, the job is drawn again at
        // that zoom; if it reads back 250, the field shows 250 and no redraw follows.
        if (!m_pCurrentView->SetPropertyW("MaxZoom", General(zoom + 1)))
            return;
        m_pCurrentView->ZoomFactor(zoom);
        std::string read;
        m_pCurrentView->GetPropertyW("ZoomFactor", read);
        const int current = static_cast<int>(LeadingNumber(read));
        if (current < static_cast<int>(zoom)) {
            SetDlgItemText(IDC_ZOOM, std::to_string(current));
            return;
        }
        qx::ui::WaitCursor wait;
        m_fZoom = current;
        UpdatePreview(0);
        ShowZoom();
    } catch (const qx::DispatchException&) {
    }
}

// Rounded down to whole percent: 100, 150, 225, 337.
void Preview::OnZoomIn() { SetZoom(std::floor(m_fZoom * 1.5)); }

// Steps down by a quarter, 100, 75, 56, and stops at 3. A smaller zoom needs no higher limit, so
// SetZoom is not used. ShowZoom also runs after a refused call and puts the real factor in the
// field.
void Preview::OnZoomOut()
{
    if (!m_pCurrentView || m_fZoom <= 3)
        return;
    try {
        m_pCurrentView->ZoomFactor(std::floor(m_fZoom * 0.75));
    } catch (const qx::DispatchException&) {
    }
    ShowZoom();
}

void Preview::OnFit()
{
    if (!m_pCurrentView)
        return;
    try {
        m_pCurrentView->Fit();
    } catch (const qx::DispatchException&) {
    }
    ShowZoom();
}

// The value is not rounded first: 62.5 goes to the control as it is, and if accepted the field
// then shows 62.
void Preview::OnZoomTyped() { SetZoom(LeadingNumber(GetDlgItemText(IDC_ZOOM))); }
