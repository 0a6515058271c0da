/*
 * Ties the fields, spin buttons and pictures of a page to one spline component. Loading runs
 * through DoDataExchange, which copies index, angle, bounds and closed flag into members and then
 * shows them. Saving sends just a changed index or closed flag. Geometry takes another way: the
 * Apply methods note the old member values, call UpdateData(true) and pass the change to the
 * controller's commands. The closed flag has to be set in its member before a save, since the save
 * compares it with the component.
 */
#include "app/componentpages/CGraphBBSplinePP.h"

#include <QComboBox>
#include <QLineEdit>
#include <cmath>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editor/CGraphController.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/CNumEdit.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Property.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kStatic;
using namespace qx::editcmds;
using SplineP = CGraphBBSplinePP;

// Component coordinates count 10000 to the millimetre, so bounds are divided by this on loading
// and moves are multiplied by it: 2.35 mm is 23500 units.
constexpr double kUnitsPerMm = 10000.0;
constexpr int kHandleCentre = 8;

// Rounds half away from zero; the sign is put back after the floor so that both directions behave
// alike. 2.346 becomes floor(235.1) / 100 = 2.35, and -2.346 becomes -2.35.
double Round2(double v) { return std::copysign(std::floor(std::fabs(v) * 100.0 + 0.5), v) / 100.0; }

// Template 17101: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kSplineItems[] = {
    {14322, kStatic, 4, 6, 8, 8, 14322},
    {SplineP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {SplineP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {14323, kStatic, 66, 6, 8, 8, 14323},
    {SplineP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {SplineP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {14343, kStatic, 128, 6, 8, 8, 14343},
    {SplineP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {SplineP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {14344, kStatic, 190, 6, 8, 8, 14344},
    {SplineP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {SplineP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {SplineP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {SplineP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {SplineP::IDC_MIRROR_V, MakeImageButton, 86, 19, 14, 12, 0},
    {SplineP::IDC_MIRROR_H, MakeImageButton, 101, 19, 14, 12, 0},
    {SplineP::IDC_CLOSED, MakePictureButton, 252, 3, 16, 14, 0},
    {SplineP::IDC_OPEN, MakePictureButton, 252, 3, 16, 14, 0},
    {SplineP::IDC_FILL, MakeFillButton, 252, 19, 52, 12, SplineP::IDC_FILL},
    {15295, kStatic, 310, 6, 40, 8, 15295},
    {SplineP::IDC_INDEX, qx::appui::kComboBox, 352, 4, 40, 12, 0},
    {15296, kStatic, 310, 21, 40, 8, 15296},
    {SplineP::IDC_LAYER, MakeUniCombo, 352, 19, 84, 12, 0},
    {SplineP::IDC_HIDE, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kSplineTemplate{0, 451, 34, kSplineItems, "MS Shell Dlg", 8};

// Gives the base page the index, fill and mirror controls. The position, size and rotation ids are
// left at their defaults, because this class handles those fields itself. The factor pairs are x
// and y scales: (1, -1) flips y, (-1, 1) flips x.
CGraphComponentPage::Ids SplinePageIds()
{
    CGraphComponentPage::Ids ids;
    ids.index = SplineP::IDC_INDEX, ids.fill = SplineP::IDC_FILL;
    ids.mirrorA = SplineP::IDC_MIRROR_V, ids.ax = 1.0, ids.ay = -1.0;
    ids.mirrorB = SplineP::IDC_MIRROR_H, ids.bx = -1.0, ids.by = 1.0;
    return ids;
}

}  // namespace

CGraphBBSplinePP::CGraphBBSplinePP(QWidget* parent) : CGraphComponentPage(kSplineTemplate, SplinePageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphBBSplinePP"));
    // editingFinished comes with Enter or loss of focus, so a half-typed number does not move the
    // spline.
    for (int id : {IDC_X, IDC_Y})
        if (CNumEdit* edit = Item<CNumEdit>(id))
            QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyPosition(); });
    if (CNumEdit* edit = Item<CNumEdit>(IDC_ROTATION))
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyRotation(); });
    for (int id : {IDC_SPIN_X, IDC_SPIN_Y, IDC_SPIN_WIDTH, IDC_SPIN_HEIGHT, IDC_SPIN_ROTATION}) {
        if (CSpinButton* spin = Spin(id)) {
            // The id is captured by value, as the handlers live on after this loop; OnSpinDelta
            // and OnSpinReleased tell the spins apart by it.
            spin->onDelta = [this, id](int delta) { return OnSpinDelta(id, delta); };
            spin->onReleased = [this, id](int code) { OnSpinReleased(id, code); };
        }
    }
    if (auto* closed = Item<CPictureButton>(IDC_CLOSED))
        closed->onClicked = [this] { OnClosedClicked(); };
    if (auto* open = Item<CPictureButton>(IDC_OPEN))
        open->onClicked = [this] { OnOpenClicked(); };
    if (auto* hide = Item<CPictureButton>(IDC_HIDE))
        hide->onClicked = [this] {
            if (m_pHost != nullptr && m_pHost->GetWindow() != nullptr)
                m_pHost->GetWindow()->hide();
        };
}

bool CGraphBBSplinePP::OnInitDialog()
{
    CGraphComponentPage::OnInitDialog();
    for (int id : {IDC_SPIN_X, IDC_SPIN_Y})
        if (CSpinButton* spin = Spin(id))
            spin->SetRange(-1000, 1000);
    for (int id : {IDC_SPIN_WIDTH, IDC_SPIN_HEIGHT})
        if (CSpinButton* spin = Spin(id)) {
            spin->SetRange(1, 1000);
            spin->hide();
        }
    if (CSpinButton* spin = Spin(IDC_SPIN_ROTATION))
        spin->SetRange(0, 360);
    for (int id : {IDC_WIDTH, IDC_HEIGHT})
        if (QWidget* field = GetDlgItem(id))
            field->setEnabled(false);
    if (CNumEdit* rotation = Item<CNumEdit>(IDC_ROTATION))
        rotation->SetNumberType(0);
    SetBitmap(GetDlgItem(IDC_HIDE), 17317);
    ShowClosedImages();
    return true;
}

// DoDataExchange uses a static_cast on the component it finds, so this test must not admit a type
// wider than CGraphBBSplineComponent.
bool CGraphBBSplinePP::Accepts(const Node& component) const
{
    return dynamic_cast<const CGraphBBSplineComponent*>(&component) != nullptr;
}

// Both buttons occupy the same rectangle in the template, so one is shown and the other hidden. It
// has to follow a change of m_bClosed, or picture and member disagree.
void CGraphBBSplinePP::ShowClosedImages()
{
    SetBitmap(GetDlgItem(IDC_CLOSED), 17491);
    SetBitmap(GetDlgItem(IDC_OPEN), 17490);
    if (QWidget* closed = GetDlgItem(IDC_CLOSED))
        closed->setVisible(m_bClosed == 1);
    if (QWidget* open = GetDlgItem(IDC_OPEN))
        open->setVisible(m_bClosed != 1);
}

void CGraphBBSplinePP::DoDataExchange(qx::ui::FieldExchange& dx)
{
    auto* spline = static_cast<CGraphBBSplineComponent*>(FindComponent());
    // Without the closed property neither branch below runs, and the members are exchanged with
    // the controls as they stand.
    const bool withFlag = spline != nullptr && spline->GetProperties().Find(CGraphBBSplineComponent::kClosedProperty) != nullptr;
    QComboBox* index = Combo(IDC_INDEX);
    if (withFlag && !dx.IsSaving()) {
        FillIndexList(spline);
        // Parameter sets count from 1 and list entries from 0: set 3 is entry 2, and the save adds
        // the 1 back.
        m_nIndexLevel = spline->GetParameterIndex() - 1;
        if (!spline->GetPoints().empty()) {
            // The angle comes in tenths of a degree and the integer division drops the rest: 455
            // gives 45. A spline without points skips this block, so position, size and angle keep
            // their previous values.
            m_nDegrees = spline->GetTransform() ? RotationAngle(*spline->GetTransform()) / 10 : 0;
            const qx::diagram::IntRect b = spline->GetBounds();
            m_fX = b.left / kUnitsPerMm;
            m_fY = b.bottom / kUnitsPerMm;  // y up: the top the page shows is the larger y
            m_fWidth = (double(b.right) - b.left) / kUnitsPerMm;
            m_fHeight = (double(b.bottom) - b.top) / kUnitsPerMm;
            SetSpinPos(IDC_SPIN_X, m_fX);
            SetSpinPos(IDC_SPIN_Y, m_fY);
        }
        m_bClosed = spline->IsClosed() ? 1 : 0;
        ShowClosedImages();
    }
    if (withFlag && dx.IsSaving()) {
        // With nothing selected the last level stays in force, so an empty list cannot change the
        // component's set.
        if (index != nullptr && index->currentIndex() >= 0)
            m_nIndexLevel = index->currentIndex();
        if (m_nIndexLevel + 1 != spline->GetParameterIndex())
            SendProperty(*spline,
                         std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty,
                                                                m_nIndexLevel + 1, 0),
                         CGraphTemplateComponent::kParameterProperty);
        if (m_bClosed != (spline->IsClosed() ? 1 : 0))
            SendProperty(*spline,
                         std::make_shared<qx::diagram::BoolProperty>(CGraphBBSplineComponent::kClosedProperty, m_bClosed != 0),
                         CGraphBBSplineComponent::kClosedProperty);
    }
    // A level outside the list shows as no selection. The next save skips that -1, so
    // m_nIndexLevel survives.
    if (index != nullptr && !dx.IsSaving())
        index->setCurrentIndex(m_nIndexLevel >= 0 && m_nIndexLevel < index->count() ? m_nIndexLevel : -1);
    // On saving, these lines just refill the members. Moving and turning are left to the Apply
    // methods, which compare the new values with those they noted before.
    dx.Double(IDC_X, m_fX, -600.0, 600.0, 2);
    dx.Double(IDC_Y, m_fY, -600.0, 600.0, 2);
    dx.Double(IDC_WIDTH, m_fWidth, 2);
    dx.Double(IDC_HEIGHT, m_fHeight, 2);
    dx.Int(IDC_ROTATION, m_nDegrees, 0, 360);
}

void CGraphBBSplinePP::ApplyPosition()
{
    // A one-shot request from the host: clearing it here means that one call is swallowed and the
    // next applies again.
    if (m_pHost != nullptr && m_pHost->GetSkipNextApply() != 0) {
        m_pHost->SetSkipNextApply(0);
        return;
    }
    // UpdateData(true) overwrites the members, so the old values are taken first. They are the
    // fallback when the input is refused and the base for the distance to move.
    const double oldX = m_fX, oldY = m_fY;
    if (!UpdateData(true)) {
        m_fX = oldX;
        m_fY = oldY;
        return;
    }
    m_fX = Round2(m_fX);
    m_fY = Round2(m_fY);
    Node* spline = FindComponent();
    if (spline == nullptr || (m_fX == oldX && m_fY == oldY))
        return;
    if (CGraphController* controller = Controller())
        // Rounded, not truncated: both are whole hundredths already, and a truncation
        // would lose a unit to the binary fraction (12.35 - 10 = 2.3499...).
        controller->Commands().MoveComponents(Set(*spline), std::round((m_fX - oldX) * kUnitsPerMm),
                                   std::round((m_fY - oldY) * kUnitsPerMm));
    // Loads from the component again, so the fields show where the spline now stands.
    UpdateData(false);
}

// The size before the read becomes the divisor: 20 mm to 30 mm scales by 1.5, and an unchanged
// height by 1. A size of zero is not remembered, because it would be divided by; the last non-zero
// one stays.
void CGraphBBSplinePP::ApplySize()
{
    if (m_fWidth != 0)
        m_fPrevWidth = m_fWidth;
    if (m_fHeight != 0)
        m_fPrevHeight = m_fHeight;
    if (!UpdateData(true))
        return;
    Node* spline = FindComponent();
    if (spline == nullptr || (m_fWidth == m_fPrevWidth && m_fHeight == m_fPrevHeight) || m_fPrevWidth == 0 ||
        m_fPrevHeight == 0)
        return;
    if (CGraphController* controller = Controller())
        controller->Commands().ScaleComponents(Set(*spline), m_fWidth / m_fPrevWidth, m_fHeight / m_fPrevHeight, kHandleCentre);
    UpdateData(false);
}

// Turns by the difference, in tenths of a degree: from 30 to 45 sends 150, from 45 to 30 sends
// -150. A refused input restores the old angle, so the next difference starts from the right base.
void CGraphBBSplinePP::ApplyRotation()
{
    const int old = m_nDegrees;
    if (!UpdateData(true)) {
        m_nDegrees = old;
        return;
    }
    Node* spline = FindComponent();
    if (spline == nullptr || m_nDegrees == old)
        return;
    if (CGraphController* controller = Controller())
        controller->Commands().RotateComponents(Set(*spline), (m_nDegrees - old) * 10);
    UpdateData(false);
}

// Changes the text of the X or Y field and nothing else; the spline moves once OnSpinReleased
// calls ApplyPosition, so several steps end in one move. The size of delta is ignored: a step is 1
// mm, kept within the range DoDataExchange accepts, so 599.5 goes up to 600.00.
int CGraphBBSplinePP::OnSpinDelta(int spinId, int delta)
{
    if (spinId != IDC_SPIN_X && spinId != IDC_SPIN_Y)
        return 0;
    CNumEdit* field = Item<CNumEdit>(spinId == IDC_SPIN_X ? IDC_X : IDC_Y);
    if (field == nullptr)
        return 1;
    const double value = std::clamp(field->text().toDouble() + (delta > 0 ? 1.0 : delta < 0 ? -1.0 : 0.0), -600.0, 600.0);
    field->setText(QString::fromStdString(qx::FormatFixed(value, 2)));
    return 0;
}

// Rotation is applied on kEndScroll, position and size on kThumbPosition; other codes are ignored.
void CGraphBBSplinePP::OnSpinReleased(int spinId, int code)
{
    if (spinId == IDC_SPIN_ROTATION && code == kEndScroll)
        ApplyRotation();
    else if ((spinId == IDC_SPIN_X || spinId == IDC_SPIN_Y) && code == kThumbPosition)
        ApplyPosition();
    else if ((spinId == IDC_SPIN_WIDTH || spinId == IDC_SPIN_HEIGHT) && code == kThumbPosition)
        ApplySize();
}

// The member changes before UpdateData(true), because the save sends the flag only where it
// differs from the component.
void CGraphBBSplinePP::OnClosedClicked()
{
    m_bClosed = 0;
    ShowClosedImages();
    UpdateData(true);
}

// Same order as in OnClosedClicked: on an open spline the 1 differs from the component's 0, so a
// BoolProperty holding true is sent.
void CGraphBBSplinePP::OnOpenClicked()
{
    m_bClosed = 1;
    ShowClosedImages();
    UpdateData(true);
}
