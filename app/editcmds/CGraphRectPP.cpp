/*
 * Connects the rounding controls of the rectangle's property page and hands the common ones to
 * CGraphComponentPage by id. The radius lives in m_nEdges, with m_nEdgesSlider as the value
 * exchanged with the slider. LoadProperties fills both from the component; the slider, field and
 * spin handlers change them, bring the other control into line and call UpdateData(true).
 * SaveProperties sends a property when m_nEdges differs from the component's radius.
 */
#include "app/editcmds/CGraphRectPP.h"

#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cstdlib>

#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Property.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kEdit;
using qx::appui::kStatic;
using namespace qx::editcmds;
using RectP = CGraphRectPP;

// Template 17117: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kRectItems[] = {
    {-1, kStatic, 4, 6, 8, 8, 14322},
    {RectP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {RectP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {-1, kStatic, 66, 6, 8, 8, 14323},
    {RectP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {RectP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {14118, kStatic, 128, 6, 8, 8, 14118},
    {RectP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {RectP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {14117, kStatic, 190, 6, 8, 8, 14117},
    {RectP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {RectP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {RectP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {RectP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {RectP::IDC_TURN_PLUS, MakeImageButton, 55, 19, 14, 12, 0},
    {RectP::IDC_TURN_MINUS, MakeImageButton, 70, 19, 14, 12, 0},
    {RectP::IDC_MIRROR_H, MakeImageButton, 86, 19, 14, 12, 0},
    {RectP::IDC_MIRROR_V, MakeImageButton, 101, 19, 14, 12, 0},
    {RectP::IDC_KEEP, kCheckBox, 118, 20, 10, 10, 0},
    {RectP::IDC_KEEP_IMAGE, MakePictureButton, 128, 18, 9, 14, 0},
    {RectP::IDC_EDGES_IMAGE, MakePictureButton, 252, 3, 12, 12, 0},
    {RectP::IDC_SLIDER, MakeSlider, 265, 4, 55, 12, 0},
    {RectP::IDC_EDGES, kEdit, 252, 19, 22, 12, 0},
    {RectP::IDC_SPIN_EDGES, MakeSpin, 274, 19, 9, 12, 0},
    {RectP::IDC_FILL, MakeFillButton, 284, 19, 35, 12, RectP::IDC_FILL},
    {15283, kStatic, 322, 6, 41, 8, 15283},
    {RectP::IDC_INDEX, qx::appui::kComboBox, 364, 4, 40, 12, 0},
    {15286, kStatic, 322, 21, 41, 8, 15286},
    {RectP::IDC_LAYER, MakeUniCombo, 364, 19, 74, 12, 0},
    {RectP::IDC_HIDDEN, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kRectTemplate{0, 451, 34, kRectItems, "MS Shell Dlg", 8};

// Tells the base page which control plays which part. The slider, the rounding field and its spin
// have no entry here, so this class must connect and exchange them itself.
CGraphComponentPage::Ids RectPageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = RectP::IDC_X, ids.y = RectP::IDC_Y, ids.width = RectP::IDC_WIDTH, ids.height = RectP::IDC_HEIGHT;
    ids.rotation = RectP::IDC_ROTATION;
    ids.spinX = RectP::IDC_SPIN_X, ids.spinY = RectP::IDC_SPIN_Y, ids.spinWidth = RectP::IDC_SPIN_WIDTH;
    ids.spinHeight = RectP::IDC_SPIN_HEIGHT, ids.spinRotation = RectP::IDC_SPIN_ROTATION;
    ids.index = RectP::IDC_INDEX, ids.layer = RectP::IDC_LAYER, ids.fill = RectP::IDC_FILL;
    ids.keepRatio = RectP::IDC_KEEP, ids.keepRatioImage = RectP::IDC_KEEP_IMAGE, ids.hide = RectP::IDC_HIDDEN;
    ids.turnPlus = RectP::IDC_TURN_PLUS, ids.turnMinus = RectP::IDC_TURN_MINUS;
    // The first mirror button of this template flips left to right.
    ids.mirrorA = RectP::IDC_MIRROR_H, ids.ax = -1.0, ids.ay = 1.0;
    ids.mirrorB = RectP::IDC_MIRROR_V, ids.bx = 1.0, ids.by = -1.0;
    return ids;
}

}  // namespace

CGraphRectPP::CGraphRectPP(QWidget* parent) : CGraphComponentPage(kRectTemplate, RectPageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphRectPP"));
    // The rounding's slider and field stand beside a picture of a rounded corner, no label.
    for (int id : {IDC_SLIDER, IDC_EDGES})
        if (QWidget* control = GetDlgItem(id))
            control->setAccessibleName(QStringLiteral("Eckenrundung"));
    // sliderMoved comes from a user's drag, so the setValue calls in ExchangeLast and
    // OnEdgesEdited do not run OnSlider again while the slider is not held.
    if (auto* slider = Item<QSlider>(IDC_SLIDER))
        QObject::connect(slider, &QSlider::sliderMoved, this, [this](int position) { OnSlider(position); });
    if (auto* edit = Item<QLineEdit>(IDC_EDGES)) {
        // editingFinished comes on Enter or loss of focus, textEdited on a user's edit; setText
        // from code emits neither, so both handlers may rewrite the field without calling
        // themselves.
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { OnEdgesEdited(); });
        QObject::connect(edit, &QLineEdit::textEdited, this, [this] { OnEdgesText(); });
    }
    if (auto* spin = Spin(IDC_SPIN_EDGES)) {
        spin->SetIntBuddy(Item<QLineEdit>(IDC_EDGES));
        spin->onReleased = [this](int code) { OnSpinReleased(IDC_SPIN_EDGES, code); };
    }
}

bool CGraphRectPP::OnInitDialog()
{
    CGraphComponentPage::OnInitDialog();
    if (auto* spin = Spin(IDC_SPIN_EDGES))
        spin->SetRange(0, 100);
    return true;
}

bool CGraphRectPP::Accepts(const Node& component) const
{
    // This check is what makes the static_casts in LoadProperties and SaveProperties valid; they
    // must not be given a component it rejects.
    return dynamic_cast<const CGraphRectComponent*>(&component) != nullptr;
}

void CGraphRectPP::LoadProperties(Node& component)
{
    m_nEdges = static_cast<const CGraphRectComponent&>(component).GetRadius();
    if (auto* spin = Spin(IDC_SPIN_EDGES))
        spin->SetPos(m_nEdges);
    // Both copies must start equal, since ExchangeLast writes one to the field and the other to
    // the slider.
    m_nEdgesSlider = m_nEdges;
}

void CGraphRectPP::SaveProperties(Node& component)
{
    // An unchanged radius sends nothing, so saving the page for another control makes no rounding
    // change.
    if (static_cast<const CGraphRectComponent&>(component).GetRadius() != m_nEdges)
        SendProperty(component, std::make_shared<qx::diagram::IntProperty>(CGraphRectComponent::kRadiusProperty, m_nEdges),
                     CGraphRectComponent::kRadiusProperty);
}

void CGraphRectPP::ExchangeLast(qx::ui::FieldExchange& dx)
{
    dx.Int(IDC_EDGES, m_nEdges);
    auto* slider = Item<QSlider>(IDC_SLIDER);
    if (slider == nullptr)
        return;
    if (dx.IsSaving())
        m_nEdgesSlider = slider->value();
    else
        slider->setValue(m_nEdgesSlider);
}

void CGraphRectPP::OnSlider(int position)
{
    m_nEdges = position;
    // The text goes in before UpdateData(true), which would otherwise read the old number back
    // into m_nEdges and lose the drag.
    SetDlgItemText(IDC_EDGES, std::to_string(m_nEdges));
    m_nEdgesSlider = m_nEdges;
    UpdateData(true);
}

void CGraphRectPP::OnEdgesEdited()
{
    auto* edit = Item<QLineEdit>(IDC_EDGES);
    if (edit == nullptr)
        return;
    // atoi gives 0 for an empty field, and 250 is clamped to 100; the field is then rewritten to
    // show the number kept.
    m_nEdges = std::clamp(std::atoi(edit->text().toStdString().c_str()), 0, 100);
    edit->setText(QString::number(m_nEdges));
    m_nEdgesSlider = m_nEdges;
    if (auto* slider = Item<QSlider>(IDC_SLIDER))
        slider->setValue(m_nEdgesSlider);
    UpdateData(true);
}

void CGraphRectPP::OnEdgesText()
{
    auto* edit = Item<QLineEdit>(IDC_EDGES);
    // Falls back to the last number taken over, not to the previous text: with m_nEdges at 25,
    // typing 30 and then a letter brings back 25, as this handler does not store what is typed.
    if (edit != nullptr && !::IsUnsignedNumber(edit->text().toStdString()))
        edit->setText(QString::number(m_nEdges));
}

void CGraphRectPP::OnSpinReleased(int spinId, int code)
{
    if (spinId == IDC_SPIN_EDGES) {
        // Other codes of this spin are dropped; the return below keeps them from the base page,
        // which gets the other spins.
        if (code == kThumbPosition)
            OnEdgesEdited();
        return;
    }
    CGraphComponentPage::OnSpinReleased(spinId, code);
}
