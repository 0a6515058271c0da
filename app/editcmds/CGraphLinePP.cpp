/*
 * Provides the property strip for polygons and lines: it hands the control table and an id map to
 * CGraphComponentPage, which deals with the common fields, and adds the choice between open and
 * closed. That choice lives in m_bClosed, which LoadProperties fills from the component, OnClosed
 * changes on a click and SaveProperties compares with the component. The pictures of both buttons
 * are derived from it, so ShowClosedImages has to follow each change of the member.
 */
#include "app/editcmds/CGraphLinePP.h"

#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "platform/diagram/Property.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kStatic;
using namespace qx::editcmds;
using LineP = CGraphLinePP;

// Template 17114: a strip of 452 x 34 dialog units in two rows.
constexpr DialogItem kLineItems[] = {
    {-1, kStatic, 4, 6, 8, 8, 14322},
    {LineP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {LineP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {-1, kStatic, 66, 6, 8, 8, 14323},
    {LineP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {LineP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {15263, kStatic, 128, 6, 8, 8, 15263},
    {LineP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {LineP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {15260, kStatic, 190, 6, 8, 8, 15260},
    {LineP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {LineP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {LineP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {LineP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {LineP::IDC_TURN_PLUS, MakeImageButton, 55, 19, 14, 12, 0},
    {LineP::IDC_TURN_MINUS, MakeImageButton, 70, 19, 14, 12, 0},
    {LineP::IDC_MIRROR_V, MakeImageButton, 86, 19, 14, 12, 0},
    {LineP::IDC_MIRROR_H, MakeImageButton, 101, 19, 14, 12, 0},
    {LineP::IDC_KEEP, kCheckBox, 118, 20, 10, 10, 0},
    {LineP::IDC_KEEP_IMAGE, MakePictureButton, 128, 18, 9, 14, 0},
    {LineP::IDC_OPEN, MakePictureButton, 252, 3, 16, 14, 0},
    {LineP::IDC_CLOSED, MakePictureButton, 270, 3, 16, 14, 0},
    {LineP::IDC_FILL, MakeFillButton, 252, 19, 52, 12, LineP::IDC_FILL},
    {15264, kStatic, 310, 6, 40, 8, 15264},
    {LineP::IDC_INDEX, qx::appui::kComboBox, 352, 4, 40, 12, 0},
    {15266, kStatic, 310, 21, 40, 8, 15266},
    {LineP::IDC_LAYER, MakeUniCombo, 352, 19, 84, 12, 0},
    {LineP::IDC_HIDDEN, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kLineTemplate{0, 452, 34, kLineItems, "MS Shell Dlg", 8};

// Tells the common page which control plays which part. A control that is in the table but not
// entered here, such as the open and closed pictures, has to be served by this class itself.
CGraphComponentPage::Ids LinePageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = LineP::IDC_X, ids.y = LineP::IDC_Y, ids.width = LineP::IDC_WIDTH, ids.height = LineP::IDC_HEIGHT;
    ids.rotation = LineP::IDC_ROTATION;
    ids.spinX = LineP::IDC_SPIN_X, ids.spinY = LineP::IDC_SPIN_Y, ids.spinWidth = LineP::IDC_SPIN_WIDTH;
    ids.spinHeight = LineP::IDC_SPIN_HEIGHT, ids.spinRotation = LineP::IDC_SPIN_ROTATION;
    ids.index = LineP::IDC_INDEX, ids.layer = LineP::IDC_LAYER, ids.fill = LineP::IDC_FILL;
    ids.keepRatio = LineP::IDC_KEEP, ids.keepRatioImage = LineP::IDC_KEEP_IMAGE, ids.hide = LineP::IDC_HIDDEN;
    ids.turnPlus = LineP::IDC_TURN_PLUS, ids.turnMinus = LineP::IDC_TURN_MINUS;
    ids.mirrorA = LineP::IDC_MIRROR_V, ids.ax = 1.0, ids.ay = -1.0;
    ids.mirrorB = LineP::IDC_MIRROR_H, ids.bx = -1.0, ids.by = 1.0;
    return ids;
}

}  // namespace

CGraphLinePP::CGraphLinePP(QWidget* parent) : CGraphComponentPage(kLineTemplate, LinePageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphLinePP"));
    // A level or upright line has a height or width of 0, so on this page zero is a real size and
    // not a missing entry.
    m_bTakeZeroSize = true;
    // The callbacks hold a plain pointer to the page and may run only while it exists.
    if (auto* open = Item<CPictureButton>(IDC_OPEN))
        open->onClicked = [this] { OnClosed(0); };
    if (auto* closed = Item<CPictureButton>(IDC_CLOSED))
        closed->onClicked = [this] { OnClosed(1); };
    // Gives the buttons the pictures for the initial state, open, before a component has been
    // loaded.
    ShowClosedImages();
}

// LoadProperties and SaveProperties cast to the polygon type without a check, so they may be given
// only components that pass this test.
bool CGraphLinePP::Accepts(const Node& component) const
{
    // A polygon without its closed flag counts as none.
    return dynamic_cast<const CGraphPolygonComponent*>(&component) != nullptr &&
           component.GetProperties().Find(CGraphPolygonComponent::kClosedProperty) != nullptr;
}

void CGraphLinePP::LoadProperties(Node& component)
{
    m_bClosed = static_cast<const CGraphPolygonComponent&>(component).IsClosed() ? 1 : 0;
    ShowClosedImages();
}

// Sends the flag only if it differs from the component's own state. Saving after a change of
// position, for instance, creates no needless property change for the closed flag.
void CGraphLinePP::SaveProperties(Node& component)
{
    const bool closed = static_cast<const CGraphPolygonComponent&>(component).IsClosed();
    if (closed != (m_bClosed != 0))
        SendProperty(component,
                     std::make_shared<qx::diagram::BoolProperty>(CGraphPolygonComponent::kClosedProperty, m_bClosed != 0),
                     CGraphPolygonComponent::kClosedProperty);
}

// Both buttons are set in one go so that they cannot contradict each other: closed gives 17490 and
// 17567, open gives 17566 and 17491.
void CGraphLinePP::ShowClosedImages()
{
    SetBitmap(GetDlgItem(IDC_OPEN), m_bClosed ? 17490 : 17566);
    SetBitmap(GetDlgItem(IDC_CLOSED), m_bClosed ? 17567 : 17491);
}

// The member must be set before UpdateData saves the page, because SaveProperties compares it with
// the component. A click on the state already in force leaves no difference to send.
void CGraphLinePP::OnClosed(int closed)
{
    m_bClosed = closed;
    ShowClosedImages();
    UpdateData(true);
}
