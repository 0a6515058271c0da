/*
 * Drives the zoom of the host's viewport from a strip with a level box, a step factor box and
 * buttons. The text of the level box is the working value: handlers write it, Store applies it to
 * the viewport, and Load writes the viewport's real zoom back and updates the buttons. PushHistory
 * records level, factor and view centre, and OnBack and OnForward move an index through these
 * entries and replay one with GoToEntry. InitPage must have run for the pictures, tips and first
 * history entry, and without a host or viewport most steps return early.
 */
#include "app/editcmds/CGraphZoomPP.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <cmath>

#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editcmds/internal/ButtonBitmaps.h"
#include "app/editcmds/internal/LeadingNumber.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "core/persist/NumberText.h"
#include "platform/sys/TextFormat.h"
#include "uikit/FieldExchange.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using qx::editcmds::CBitmapButton;

namespace zoom_page {

QWidget* MakeFactorBox(QWidget*)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    return box;
}

QWidget* MakeLevelBox(QWidget*)
{
    auto* box = new CGraphZoomComboBox;
    box->setEditable(true);
    return box;
}

QWidget* MakeButton(QWidget* dialog) { return new CBitmapButton(dialog); }

using Page = CGraphZoomPP;
// Template 17113: a child strip of 452 x 34 dialog units without caption.
constexpr DialogItem kItems[] = {
    {Page::IDC_LEVEL_LABEL, qx::appui::kStatic, 6, 3, 58, 8, Page::IDC_LEVEL_LABEL},
    {Page::IDC_LEVEL, &MakeLevelBox, 6, 13, 58, 14, 0},
    {Page::IDC_FACTOR_LABEL, qx::appui::kStatic, 70, 3, 50, 8, Page::IDC_FACTOR_LABEL},
    {Page::IDC_FACTOR, &MakeFactorBox, 70, 13, 46, 14, 0},
    {Page::IDC_FIELD, &MakeButton, 124, 7, 20, 20, 0},
    {Page::IDC_ZOOM_IN, &MakeButton, 148, 7, 20, 20, 0},
    {Page::IDC_ZOOM_OUT, &MakeButton, 172, 7, 20, 20, 0},
    {Page::IDC_SELECTION, &MakeButton, 196, 7, 20, 20, 0},
    {Page::IDC_BACK, &MakeButton, 228, 7, 20, 20, 0},
    {Page::IDC_FORWARD, &MakeButton, 252, 7, 20, 20, 0},
    {Page::IDC_PICTURE, qx::appui::kStatic, 420, 3, 28, 28, 0},
};
constexpr qx::appui::DialogTemplate kTemplate{0, 452, 34, kItems, "MS Shell Dlg", 8};

// Keep these in ascending order: OnLevelKillFocus picks the first entry for a typed level that is
// too small and the last for one that is too large.
constexpr const char* kLevels[] = {"10%",  "20%",  "30%",  "50%",  "70%",  "100%", "200%",  "300%",
                                   "500%", "700%", "1000%", "2000%", "3000%", "5000%", "7000%", "10000%"};
constexpr const char* kFactors[] = {"1.10", "1.20", "1.30", "1.50", "2.00", "5.00", "8.00"};

using qx::editcmds::ButtonGlyph;
constexpr qx::editcmds::ButtonBitmapIds kBitmaps[] = {
    {ButtonGlyph::MarkingField, 17485, 17421, 17420, 0},
    {ButtonGlyph::ZoomIn, 17482, 17423, 17422, 17453},
    {ButtonGlyph::ZoomOut, 17483, 17425, 17424, 17454},
    {ButtonGlyph::ZoomSelection, 17484, 17427, 17426, 17456},
    {ButtonGlyph::Back, 17444, 17445, 17446, 17447},
    {ButtonGlyph::Forward, 17448, 17449, 17450, 17452},
};
// Same order as kBitmaps, because InitPage pairs the two by index; a new button needs an entry at
// the same place in both.
constexpr int kZoomButtons[] = {Page::IDC_FIELD, Page::IDC_ZOOM_IN, Page::IDC_ZOOM_OUT, Page::IDC_SELECTION, Page::IDC_BACK, Page::IDC_FORWARD};

using qx::editcmds::LeadingDouble;
using qx::editcmds::LeadingInt;

}  // namespace zoom_page

// ---------------------------------------------------------------- level box

CGraphZoomComboBox::CGraphZoomComboBox(QWidget* parent) : QComboBox(parent) {}

// When the handler declines, the event goes on to the combo box, which then scrolls through its
// own entries.
void CGraphZoomComboBox::wheelEvent(QWheelEvent* event)
{
    if (OnMouseWheel(event->angleDelta().y())) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---------------------------------------------------------------- page

CGraphZoomPP::CGraphZoomPP(QWidget* parent)
    : CUnicodeDialog(zoom_page::kTemplate, parent, true), m_pToolTips(std::make_unique<CGraphToolTipCtrl>(true))
{
    using namespace zoom_page;
    setObjectName(QString::number(kTemplateId));
    // Replaces the dialog's window flags, so that the page lies as a plain child in its parent and
    // does not open as a window of its own.
    setWindowFlags(Qt::Widget);
    SetEditorLock(false);
    // Shows that the bare surface can be dragged; the boxes and buttons get the arrow back below.
    setCursor(Qt::SizeAllCursor);
    m_History.reserve(30);
    m_pLevel = Item<CGraphZoomComboBox>(IDC_LEVEL);
    m_pFactor = Item<QComboBox>(IDC_FACTOR);
    for (QComboBox* box : {static_cast<QComboBox*>(m_pLevel), m_pFactor}) {
        // Otherwise Enter would add the typed text to the list, and the last entry would no longer
        // be the highest level.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCursor(Qt::ArrowCursor);
        box->lineEdit()->installEventFilter(this);
    }
    for (const char* level : kLevels)
        m_pLevel->addItem(QString::fromLatin1(level));
    for (const char* factor : kFactors)
        m_pFactor->addItem(QString::fromLatin1(factor));
    m_pFactor->setCurrentIndex(0);
    m_pLevel->SetWheelHandler([this](int delta) { return OnLevelWheel(delta); });
    // textEdited reports typing only, so the texts written by SetLevelText do not count as typed
    // by the user.
    QObject::connect(m_pLevel->lineEdit(), &QLineEdit::textEdited, this, [this] { OnLevelTyped(); });
    // activated is emitted for a choice by the user only, so a setCurrentIndex call in this class
    // does not start another zoom.
    QObject::connect(m_pLevel, &QComboBox::activated, this, [this] { OnLevelSelected(); });
    QObject::connect(m_pFactor, &QComboBox::activated, this, [this] { OnFactorChanged(); });
    for (int id : kZoomButtons)
        if (QWidget* button = GetDlgItem(id))
            button->setCursor(Qt::ArrowCursor);
}

CGraphZoomPP::~CGraphZoomPP() = default;

void CGraphZoomPP::InitPage()
{
    using namespace zoom_page;
    // The setup runs once, however often the page is initialised.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    qx::editcmds::EnsureButtonBitmaps(kBitmaps, static_cast<int>(std::size(kBitmaps)), DluX(20), DluY(20));
    for (std::size_t i = 0; i < std::size(kZoomButtons); ++i)
        Item<CBitmapButton>(kZoomButtons[i])
            ->LoadBitmaps(kBitmaps[i].normal, kBitmaps[i].pressed, kBitmaps[i].focus, kBitmaps[i].disabled);
    m_pToolTips->AddTool(GetDlgItem(IDC_FIELD), 16143u);
    m_pToolTips->AddTool(GetDlgItem(IDC_SELECTION), 16146u);
    m_pToolTips->AddTool(GetDlgItem(IDC_ZOOM_IN), 16144u);
    m_pToolTips->AddTool(GetDlgItem(IDC_ZOOM_OUT), 16145u);
    // The history buttons have no tips; named for screen readers.
    GetDlgItem(IDC_BACK)->setAccessibleName(QStringLiteral("Vorheriger Zoom"));
    GetDlgItem(IDC_FORWARD)->setAccessibleName(QStringLiteral("Nächster Zoom"));
    // These must come before Load, which switches the selection button on again if something is
    // selected. The history buttons stay off until there is an entry to go to.
    Enable(IDC_SELECTION, false);
    Enable(IDC_BACK, false);
    Enable(IDC_FORWARD, false);
    // The picture at the right end: a blank of its own size in the background colour.
    if (auto* picture = Item<QLabel>(IDC_PICTURE)) {
        QPixmap blank(picture->size());
        blank.fill(QColor(234, 234, 234));
        picture->setPixmap(blank);
    }
    Load();
}

bool CGraphZoomPP::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    InitPage();
    return true;
}

void CGraphZoomPP::Enable(int id, bool enable)
{
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enable);
}

CGraphViewport* CGraphZoomPP::Viewport() const { return m_pHost != nullptr ? m_pHost->GetViewport() : nullptr; }

// The factor starts at 1, so without a host the levels are used unscaled.
double CGraphZoomPP::UnitFactor() const
{
    double factor = 1.0;
    if (m_pHost != nullptr)
        m_pHost->GetUnitFactor(factor);
    return factor;
}

// Gives the middle of the client area in logical coordinates. It uses the viewport without a test,
// so callers must have checked that there is one.
QPoint CGraphZoomPP::ViewCentre() const
{
    const CGraphViewport* viewport = Viewport();
    const QSize client = viewport->GetClientSize();
    const qx::diagram::IntPoint centre = viewport->DPtoLP(QPoint(client.width() / 2, client.height() / 2));
    return {centre.x, centre.y};
}

void CGraphZoomPP::Redraw() const
{
    if (CGraphViewport* viewport = Viewport())
        viewport->InvalidateAll();
}

void CGraphZoomPP::SetLevelText(double level)
{
    // Clearing the index also clears the text of an editable box, so the text has to be set after
    // it. The format rounds to whole percent: 149.6 is shown as "150 %".
    m_pLevel->setCurrentIndex(-1);
    m_pLevel->setEditText(QString::fromStdString(qx::platform::FormatText("%.0f %%", {level})));
}

void CGraphZoomPP::EnableSelectionZoom(bool enable) { Enable(IDC_SELECTION, enable); }

// Tests the level the next step would give, cut to a whole number as in ZoomStep: from 100 with a
// factor of 1.5 that is 150 up and 66 down. A result exactly on a limit still enables the button.
void CGraphZoomPP::EnableStepButtons()
{
    const int level = zoom_page::LeadingInt(m_pLevel->currentText());
    Enable(IDC_ZOOM_IN, static_cast<long long>(level * m_fZoomFactor) < kMaxLevel + 1);
    Enable(IDC_ZOOM_OUT, static_cast<long long>(level / m_fZoomFactor) > kMinLevel - 1);
}

void CGraphZoomPP::Load()
{
    CGraphViewport* viewport = Viewport();
    if (viewport == nullptr)
        return;
    const QString old = m_pLevel->currentText();
    // The shown level is the viewport's percentage times the unit factor, and Store divides by it
    // again: with a factor of 2, a zoom of 50 is shown as 100.
    SetLevelText(viewport->GetZoomPercent() * UnitFactor());
    m_pFactor->setEditText(QString::fromStdString(qx::FormatG(m_fZoomFactor)));
    // The first Load with a viewport records the starting view, so that the first zoom has
    // something to go back to.
    if (m_History.empty()) {
        const QPoint centre = ViewCentre();
        m_History.push_back({zoom_page::LeadingInt(m_pLevel->currentText()), m_fZoomFactor, centre.x(), centre.y()});
        m_nHistoryIndex = 0;
    }
    // A zoom to the selection gets its history entry here and only if the shown whole number
    // changed. Until then the flag stays set, so a later Load that sees a new level makes the
    // entry.
    if (m_bSelectionZoom && zoom_page::LeadingInt(old) != zoom_page::LeadingInt(m_pLevel->currentText())) {
        m_bSelectionZoom = false;
        PushHistory();
    }
    if (m_bMouseZoom) {
        m_bMouseZoom = false;
        PushHistory();
    }
    EnableSelectionZoom(!viewport->GetSelection().empty());
    EnableStepButtons();
}

void CGraphZoomPP::Store()
{
    qx::ui::FieldExchange exchange(*this, true);
    double factor = m_fZoomFactor;
    exchange.Double(IDC_FACTOR, factor);
    // A factor that cannot be read leaves the old one in force.
    if (!exchange.Failed())
        m_fZoomFactor = factor;
    CGraphViewport* viewport = Viewport();
    if (viewport == nullptr)
        return;
    double value = zoom_page::LeadingDouble(m_pLevel->currentText());
    const double unit = UnitFactor();
    if (unit != 0.0)
        value /= unit;
    // The fraction is cut off: a shown 150 with a unit factor of 4 gives 37.5 and so 37, which the
    // next Load shows as 148. A zoom outside the viewport's limits is ignored and the view stays
    // as it is.
    const long long zoom = static_cast<long long>(value);
    if (zoom >= CGraphViewport::kMinZoom && zoom <= CGraphViewport::kMaxZoom) {
        CGraphModel& model = viewport->GetModel();
        // Drawing is held back so that the zoom and the new centre appear together, in the one
        // redraw at the end.
        model.SetDrawingSuspended(true);
        // Must be read before the zoom changes, because the conversion to logical coordinates
        // depends on it.
        const QPoint centre = ViewCentre();
        viewport->SetZoomPercent(static_cast<int>(zoom));
        viewport->CentreOn({double(centre.x()), double(centre.y())});
        model.SetDrawingSuspended(false);
        Redraw();
    }
    EnableSelectionZoom(!viewport->GetSelection().empty());
    EnableStepButtons();
}

// Multiplies or divides the shown level by the factor, cuts the result to a whole number and
// clamps it. Load runs before PushHistory, so that the entry holds the level the viewport really
// took.
void CGraphZoomPP::ZoomStep(bool in)
{
    const int level = zoom_page::LeadingInt(m_pLevel->currentText());
    const double stepped = in ? level * m_fZoomFactor : level / m_fZoomFactor;
    long long result = static_cast<long long>(stepped);
    if (result > kMaxLevel)
        result = kMaxLevel;
    if (result < kMinLevel)
        result = kMinLevel;
    SetLevelText(static_cast<double>(result));
    Store();
    Load();
    PushHistory();
}

void CGraphZoomPP::ZoomInAt(int x, int y) { ZoomAt(true, x, y); }

void CGraphZoomPP::ZoomOutAt(int x, int y) { ZoomAt(false, x, y); }

void CGraphZoomPP::ZoomAt(bool in, int x, int y)
{
    CGraphViewport* viewport = Viewport();
    QWidget* button = GetDlgItem(in ? IDC_ZOOM_IN : IDC_ZOOM_OUT);
    // isEnabledTo looks at the button's own state and ignores whether the page around it is
    // disabled. A step the button would not allow is thus refused here too.
    if (viewport == nullptr || button == nullptr || !button->isEnabledTo(this))
        return;
    const qx::diagram::IntPoint before = viewport->DPtoLP(QPoint(x, y));
    ZoomStep(in);
    // The logical point under the mouse stays under it.
    const qx::diagram::IntPoint after = viewport->DPtoLP(QPoint(x, y));
    const auto origin = viewport->GetOrigin();
    // If the point was at x 500 before the zoom and the same pixel now shows 400, the origin moves
    // by 100.
    viewport->SetOrigin({origin.x + (before.x - after.x), origin.y + (before.y - after.y)});
    Redraw();
}

void CGraphZoomPP::OnZoomToField()
{
    if (CGraphViewport* viewport = Viewport()) {
        qx::diagram::IntRect field{};
        viewport->UpdateMarkingField(field);
    }
    // Load overwrites the level text, so the 100 has to be set after it and before Store.
    Load();
    SetLevelText(100.0);
    Store();
    PushHistory();
}

void CGraphZoomPP::OnZoomToSelection()
{
    if (CGraphController* controller = m_pHost != nullptr ? m_pHost->GetController() : nullptr)
        controller->ZoomToSelection();
    // Load makes the history entry for this zoom, so the flag must be set first. The level box
    // still holds the old level at this point, which is what Load compares with.
    m_bSelectionZoom = true;
    Load();
}

void CGraphZoomPP::PushHistory()
{
    if (Viewport() == nullptr)
        return;
    // A new zoom made after going back drops the entries ahead: with five entries and the index at
    // 2, entries 3 and 4 go and the new one becomes 3.
    if (m_nHistoryIndex + 1 < static_cast<int>(m_History.size()))
        m_History.erase(m_History.begin() + (m_nHistoryIndex + 1), m_History.end());
    const QPoint centre = ViewCentre();
    m_History.push_back({zoom_page::LeadingInt(m_pLevel->currentText()), m_fZoomFactor, centre.x(), centre.y()});
    // Over the limit the oldest entries are removed, and the index is then set to the last entry
    // again.
    if (m_History.size() > kHistoryLimit)
        m_History.erase(m_History.begin(), m_History.end() - kHistoryLimit);
    Enable(IDC_BACK, true);
    Enable(IDC_FORWARD, false);
    m_nHistoryIndex = static_cast<int>(m_History.size()) - 1;
}

void CGraphZoomPP::OnBack()
{
    // Gives a pending selection or mouse zoom its history entry before the index moves; otherwise
    // going back would start from the wrong entry.
    Load();
    if (m_nHistoryIndex <= 0)
        return;
    --m_nHistoryIndex;
    Enable(IDC_FORWARD, true);
    if (m_nHistoryIndex == 0)
        Enable(IDC_BACK, false);
    GoToEntry();
}

void CGraphZoomPP::OnForward()
{
    // A pending zoom recorded here drops the entries ahead, and the test below then ends the call.
    Load();
    if (m_nHistoryIndex + 1 >= static_cast<int>(m_History.size()))
        return;
    ++m_nHistoryIndex;
    Enable(IDC_BACK, true);
    if (m_nHistoryIndex + 1 == static_cast<int>(m_History.size()))
        Enable(IDC_FORWARD, false);
    GoToEntry();
}

void CGraphZoomPP::GoToEntry()
{
    const HistoryEntry entry = m_History[static_cast<std::size_t>(m_nHistoryIndex)];
    SetLevelText(entry.level);
    if (CGraphViewport* viewport = Viewport()) {
        // The centre comes first, because Store keeps whatever centre the view has while it
        // changes the zoom.
        viewport->CentreOn({double(entry.centreX), double(entry.centreY)});
        Redraw();
    }
    Store();
    // Store reads the factor from its box, which still shows the old one, so the entry's factor is
    // set after it. Load then writes it to the box.
    m_fZoomFactor = entry.factor;
    Load();
}

void CGraphZoomPP::ClearHistory()
{
    m_History.clear();
    m_nHistoryIndex = -1;
    Enable(IDC_BACK, false);
    Enable(IDC_FORWARD, false);
    // Starts the history again with the current view as its only entry, if there is a viewport.
    Load();
}

void CGraphZoomPP::OnLevelKillFocus()
{
    // Losing the focus without typing must not add a history entry.
    if (!m_bLevelTyped)
        return;
    const int level = zoom_page::LeadingInt(m_pLevel->currentText());
    if (level < kMinLevel)
        m_pLevel->setCurrentIndex(0);
    else if (level > kMaxLevel)
        m_pLevel->setCurrentIndex(m_pLevel->count() - 1);
    m_bLevelTyped = false;
    PushHistory();
    Store();
}

void CGraphZoomPP::OnLevelSelected()
{
    // The entry can be made before Store, since it takes the level from the box and Store keeps
    // the view centre.
    PushHistory();
    Store();
}

// Clamps the factor and lets Load show the value in use and update the step buttons. It does not
// apply a new zoom itself.
void CGraphZoomPP::OnFactorChanged()
{
    double factor = zoom_page::LeadingDouble(m_pFactor->currentText());
    if (factor < kMinFactor)
        factor = kMinFactor;
    if (factor > kMaxFactor)
        factor = kMaxFactor;
    m_fZoomFactor = factor;
    Load();
}

bool CGraphZoomPP::OnLevelWheel(int delta)
{
    if (m_pHost == nullptr || m_pHost->GetActivePage() != this)
        return false;
    // A positive delta zooms out and any other zooms in, by one step whatever its size.
    ZoomStep(delta <= 0);
    return true;
}

bool CGraphZoomPP::OnCommand(int id)
{
    switch (id) {
    case IDC_FIELD: OnZoomToField(); return true;
    case IDC_ZOOM_IN: OnZoomIn(); return true;
    case IDC_ZOOM_OUT: OnZoomOut(); return true;
    case IDC_SELECTION: OnZoomToSelection(); return true;
    case IDC_BACK: OnBack(); return true;
    case IDC_FORWARD: OnForward(); return true;
    default: return CUnicodeDialog::OnCommand(id);
    }
}

// Keeps OK, such as from the Enter key, from ending the strip like a dialog; the focus moves on to
// the next control.
void CGraphZoomPP::OnOK() { focusNextChild(); }

bool CGraphZoomPP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_pLevel->lineEdit())
            OnLevelKillFocus();
        else if (watched == m_pFactor->lineEdit())
            OnFactorChanged();
    }
    return CUnicodeDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- dragging the bar by the page

void CGraphZoomPP::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        m_ptGrab = event->position().toPoint();
        // With the mouse grabbed, moves still arrive when the pointer leaves the strip. The
        // release handler gives it back, and only if a drag was started here.
        grabMouse();
    }
    CUnicodeDialog::mousePressEvent(event);
}

void CGraphZoomPP::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        // Moves the host's window if it names one, otherwise the top-level window that holds this
        // page.
        QWidget* window = m_pHost != nullptr && m_pHost->GetWindow() != nullptr ? m_pHost->GetWindow() : this->window();
        qx::editcmds::DragFloatingWindow(*window, *this, event->globalPosition().toPoint(), m_ptGrab);
    }
    CUnicodeDialog::mouseMoveEvent(event);
}

void CGraphZoomPP::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        m_bDragging = false;
        releaseMouse();
    }
    CUnicodeDialog::mouseReleaseEvent(event);
}
