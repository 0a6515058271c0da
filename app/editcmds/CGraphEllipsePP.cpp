/*
 * Edits an ellipse component's arc type and its start and end angles, on top of the common
 * controls that CGraphComponentPage serves. LoadProperties copies the three values from the
 * component into members and shows them. The handlers for clicks, typing and spins work on those
 * members and call UpdateData(true) to take over an edit, and SaveProperties sends a property only
 * for a value that differs from the component's. The constructor wires the controls, while
 * OnInitDialog sets the spin ranges and the pictures.
 */
#include "app/editcmds/CGraphEllipsePP.h"

#include <QLineEdit>

#include "app/components/CGraphEllipseComponent.h"
#include "app/editcmds/PageControls.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Property.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kEdit;
using qx::appui::kStatic;
using namespace qx::editcmds;
using EllipseP = CGraphEllipsePP;

// Template 17100: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kEllipseItems[] = {
    {-1, kStatic, 4, 6, 8, 8, 14322},
    {EllipseP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {EllipseP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {-1, kStatic, 66, 6, 8, 8, 14323},
    {EllipseP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {EllipseP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {15290, kStatic, 128, 6, 8, 8, 15290},
    {EllipseP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {EllipseP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {15289, kStatic, 190, 6, 8, 8, 15289},
    {EllipseP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {EllipseP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {EllipseP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {EllipseP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {EllipseP::IDC_TURN_PLUS, MakeImageButton, 55, 19, 14, 12, 0},
    {EllipseP::IDC_TURN_MINUS, MakeImageButton, 70, 19, 14, 12, 0},
    {EllipseP::IDC_MIRROR_V, MakeImageButton, 86, 19, 14, 12, 0},
    {EllipseP::IDC_MIRROR_H, MakeImageButton, 101, 19, 14, 12, 0},
    {EllipseP::IDC_KEEP, kCheckBox, 118, 20, 10, 10, 0},
    {EllipseP::IDC_KEEP_IMAGE, MakePictureButton, 128, 18, 9, 14, 0},
    {15292, kStatic, 138, 21, 22, 8, 15292},
    {EllipseP::IDC_START, kEdit, 161, 19, 22, 12, 0},
    {EllipseP::IDC_SPIN_START, MakeSpin, 183, 19, 9, 12, 0},
    {15293, kStatic, 194, 21, 20, 8, 15293},
    {EllipseP::IDC_END, kEdit, 215, 19, 22, 12, 0},
    {EllipseP::IDC_SPIN_END, MakeSpin, 237, 19, 9, 12, 0},
    {EllipseP::IDC_ARC0, MakePictureButton, 252, 3, 16, 14, 0},
    {EllipseP::IDC_ARC1, MakePictureButton, 270, 3, 16, 14, 0},
    {EllipseP::IDC_ARC2, MakePictureButton, 288, 3, 16, 14, 0},
    {EllipseP::IDC_FILL, MakeFillButton, 252, 19, 52, 12, EllipseP::IDC_FILL},
    {15291, kStatic, 310, 6, 40, 8, 15291},
    {EllipseP::IDC_INDEX, qx::appui::kComboBox, 352, 4, 40, 12, 0},
    {15294, kStatic, 310, 21, 40, 8, 15294},
    {EllipseP::IDC_LAYER, MakeUniCombo, 352, 19, 84, 12, 0},
    {EllipseP::IDC_HIDDEN, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kEllipseTemplate{0, 451, 34, kEllipseItems, "MS Shell Dlg", 8};

// Tells the common page which control id of this template plays which part, so a control added to
// or renumbered in the table above must be matched here.
CGraphComponentPage::Ids EllipsePageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = EllipseP::IDC_X, ids.y = EllipseP::IDC_Y, ids.width = EllipseP::IDC_WIDTH, ids.height = EllipseP::IDC_HEIGHT;
    ids.rotation = EllipseP::IDC_ROTATION;
    ids.spinX = EllipseP::IDC_SPIN_X, ids.spinY = EllipseP::IDC_SPIN_Y, ids.spinWidth = EllipseP::IDC_SPIN_WIDTH;
    ids.spinHeight = EllipseP::IDC_SPIN_HEIGHT, ids.spinRotation = EllipseP::IDC_SPIN_ROTATION;
    ids.index = EllipseP::IDC_INDEX, ids.layer = EllipseP::IDC_LAYER, ids.fill = EllipseP::IDC_FILL;
    ids.keepRatio = EllipseP::IDC_KEEP, ids.keepRatioImage = EllipseP::IDC_KEEP_IMAGE, ids.hide = EllipseP::IDC_HIDDEN;
    ids.turnPlus = EllipseP::IDC_TURN_PLUS, ids.turnMinus = EllipseP::IDC_TURN_MINUS;
    ids.mirrorA = EllipseP::IDC_MIRROR_V, ids.ax = 1.0, ids.ay = -1.0;
    ids.mirrorB = EllipseP::IDC_MIRROR_H, ids.bx = -1.0, ids.by = 1.0;
    return ids;
}

}  // namespace

CGraphEllipsePP::CGraphEllipsePP(QWidget* parent) : CGraphComponentPage(kEllipseTemplate, EllipsePageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphEllipsePP"));
    // The position in this array is the arc type number, so it must keep the order of kArcNormal
    // and kArcChosen. The lambda takes the type by value because the loop variable is gone when a
    // click comes.
    const int arcs[] = {IDC_ARC0, IDC_ARC1, IDC_ARC2};
    for (int type = 0; type < 3; ++type)
        if (auto* arc = Item<CPictureButton>(arcs[type]))
            arc->onClicked = [this, type] { OnArcType(type); };
    for (int id : {IDC_START, IDC_END}) {
        if (auto* edit = Item<QLineEdit>(id)) {
            // textEdited fires for typing only, not for setText, so the text that OnAngleText puts
            // back does not call it again. The value is taken over later, on editingFinished.
            QObject::connect(edit, &QLineEdit::textEdited, this, [this, id] { OnAngleText(id); });
            QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
        }
    }
    for (int id : {IDC_SPIN_START, IDC_SPIN_END}) {
        if (auto* spin = Spin(id)) {
            // Each spin steps its own angle field as a whole number, and its release handler gets
            // the spin's id to tell the two apart.
            spin->SetIntBuddy(Item<QLineEdit>(id == IDC_SPIN_START ? IDC_START : IDC_END));
            spin->onReleased = [this, id](int code) { OnSpinReleased(id, code); };
        }
    }
}

bool CGraphEllipsePP::OnInitDialog()
{
    CGraphComponentPage::OnInitDialog();
    for (int id : {IDC_SPIN_START, IDC_SPIN_END}) {
        if (auto* spin = Spin(id)) {
            // The same limits as in ExchangeFirst; if they differed, a spin could reach a value
            // that the field check refuses.
            spin->SetRange(0, 360);
            spin->SetAccelerated(true);
        }
    }
    ShowArcImages();
    return true;
}

bool CGraphEllipsePP::Accepts(const Node& component) const
{
    // The static_casts in LoadProperties and SaveProperties rely on this check having passed.
    // Classes derived from the ellipse component are accepted too.
    return dynamic_cast<const CGraphEllipseComponent*>(&component) != nullptr;
}

void CGraphEllipsePP::ExchangeFirst(qx::ui::FieldExchange& dx)
{
    // Both ends count as valid, so 0 and 360 are distinct entries and neither is turned into the
    // other.
    dx.Int(IDC_START, m_nStartAngle, 0, 360);
    dx.Int(IDC_END, m_nEndAngle, 0, 360);
}

void CGraphEllipsePP::LoadProperties(Node& component)
{
    const auto& ellipse = static_cast<const CGraphEllipseComponent&>(component);
    m_nStartAngle = ellipse.GetStartAngle();
    m_nEndAngle = ellipse.GetEndAngle();
    // The arc type has no text field, so it must be in the member before ShowArcImages picks the
    // pictures from it.
    m_nArcType = ellipse.GetArcKind();
    SetDlgItemText(IDC_START, std::to_string(m_nStartAngle));
    SetDlgItemText(IDC_END, std::to_string(m_nEndAngle));
    ShowArcImages();
}

void CGraphEllipsePP::SaveProperties(Node& component)
{
    // Each value is compared with the component's own, so a save without an edit sends nothing. If
    // only the start angle went from 0 to 30, just the last of the three tests sends a property.
    const auto& ellipse = static_cast<const CGraphEllipseComponent&>(component);
    auto send = [&](std::uint32_t id, int value) {
        // The id is used twice: it names the new property and is passed again as the last argument
        // of SendProperty.
        SendProperty(component, std::make_shared<qx::diagram::IntProperty>(id, value), id);
    };
    if (ellipse.GetArcKind() != m_nArcType)
        send(CGraphEllipseComponent::kArcKindProperty, m_nArcType);
    if (ellipse.GetEndAngle() != m_nEndAngle)
        send(CGraphEllipseComponent::kEndAngleProperty, m_nEndAngle);
    if (ellipse.GetStartAngle() != m_nStartAngle)
        send(CGraphEllipseComponent::kStartAngleProperty, m_nStartAngle);
}

void CGraphEllipsePP::ShowArcImages()
{
    // Redraws all three pictures, so the previously chosen one returns to normal. A type outside 0
    // to 2 would leave none of them marked as chosen.
    const int arcs[] = {IDC_ARC0, IDC_ARC1, IDC_ARC2};
    for (int type = 0; type < 3; ++type)
        SetBitmap(GetDlgItem(arcs[type]), type == m_nArcType ? kArcChosen[type] : kArcNormal[type]);
}

void CGraphEllipsePP::OnArcType(int type)
{
    // The member has to change before UpdateData(true), because ExchangeFirst reads only the
    // angles and would not pick up the type.
    m_nArcType = type;
    ShowArcImages();
    UpdateData(true);
}

void CGraphEllipsePP::OnAngleText(int id)
{
    // Text that fails the number check is replaced by the last value taken over, not by the last
    // good text. With 300 in the member, typing 4 and 5 passes, but a following x brings back 300
    // rather than 45.
    auto* edit = Item<QLineEdit>(id);
    if (edit == nullptr || ::IsUnsignedNumber(edit->text().toStdString()))
        return;
    edit->setText(QString::number(id == IDC_START ? m_nStartAngle : m_nEndAngle));
}

void CGraphEllipsePP::OnSpinReleased(int spinId, int code)
{
    // Letting go of an angle spin takes its value over at once; other codes and the spins of the
    // common fields are left to the base page.
    if ((spinId == IDC_SPIN_START || spinId == IDC_SPIN_END) && code == kThumbPosition) {
        UpdateData(true);
        return;
    }
    CGraphComponentPage::OnSpinReleased(spinId, code);
}
