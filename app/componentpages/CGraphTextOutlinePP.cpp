/*
 * Lays out a one-strip property page and keeps it in step with a component and the template
 * components inside it. Loading collects the parameter index and layer of those inside, shows a
 * value where they agree and no selection where they differ, and reads the geometry; saving writes
 * the geometry alone. Index and fill edits go another way: they are packed into a
 * CGraphPropertyCommand with group expansion on and run through the model. Spin steps change the
 * fields first, and the component follows either at once (rotation) or when the spin is released
 * (position and size).
 */
#include "app/componentpages/CGraphTextOutlinePP.h"

#include <QCheckBox>
#include <QComboBox>
#include <set>

#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CommonProperties.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "platform/diagram/Node.h"
#include "uikit/FieldExchange.h"
#include "uikit/WaitCursor.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kStatic;
using namespace qx::editcmds;
using OutlineP = CGraphTextOutlinePP;

// Template 17109: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kOutlineItems[] = {
    {14871, kStatic, 4, 6, 8, 8, 14871},
    {OutlineP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {OutlineP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {14872, kStatic, 66, 6, 8, 8, 14872},
    {OutlineP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {OutlineP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {14876, kStatic, 128, 6, 8, 8, 14876},
    {OutlineP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {OutlineP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {14877, kStatic, 190, 6, 8, 8, 14877},
    {OutlineP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {OutlineP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {OutlineP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {OutlineP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {OutlineP::IDC_KEEP, kCheckBox, 58, 20, 10, 10, 0},
    {OutlineP::IDC_KEEP_IMAGE, MakePictureButton, 68, 18, 9, 14, 0},
    {OutlineP::IDC_FILL, MakeFillButton, 252, 19, 52, 12, OutlineP::IDC_FILL},
    {15272, kStatic, 310, 6, 40, 8, 15272},
    {OutlineP::IDC_INDEX, qx::appui::kComboBox, 352, 4, 40, 12, 0},
    {15271, kStatic, 310, 21, 40, 8, 15271},
    {OutlineP::IDC_LAYER, MakeUniCombo, 352, 19, 84, 12, 0},
    {OutlineP::IDC_HIDE, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kOutlineTemplate{0, 451, 34, kOutlineItems, "MS Shell Dlg", 8};

// Tells the base page which control id plays which role. The strip has no turn or mirror buttons,
// so those members keep their default values. A control added to the table above that the base
// should drive needs its id entered here too.
CGraphComponentPage::Ids OutlinePageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = OutlineP::IDC_X, ids.y = OutlineP::IDC_Y, ids.width = OutlineP::IDC_WIDTH, ids.height = OutlineP::IDC_HEIGHT;
    ids.rotation = OutlineP::IDC_ROTATION;
    ids.spinX = OutlineP::IDC_SPIN_X, ids.spinY = OutlineP::IDC_SPIN_Y, ids.spinWidth = OutlineP::IDC_SPIN_WIDTH;
    ids.spinHeight = OutlineP::IDC_SPIN_HEIGHT, ids.spinRotation = OutlineP::IDC_SPIN_ROTATION;
    ids.index = OutlineP::IDC_INDEX, ids.layer = OutlineP::IDC_LAYER, ids.fill = OutlineP::IDC_FILL;
    ids.keepRatio = OutlineP::IDC_KEEP, ids.keepRatioImage = OutlineP::IDC_KEEP_IMAGE, ids.hide = OutlineP::IDC_HIDE;
    return ids;
}

}  // namespace

CGraphTextOutlinePP::CGraphTextOutlinePP(QWidget* parent) : CGraphComponentPage(kOutlineTemplate, OutlinePageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphTextOutlinePP"));
    // The host is looked up at the click, not here, because m_pHost may still be null while the
    // page is being built. The window is hidden, not destroyed.
    if (auto* hide = Item<CPictureButton>(IDC_HIDE))
        hide->onClicked = [this] {
            if (m_pHost != nullptr && m_pHost->GetWindow() != nullptr)
                m_pHost->GetWindow()->hide();
        };
}

bool CGraphTextOutlinePP::OnInitDialog()
{
    CGraphComponentPage::OnInitDialog();
    // Only the rotation spin has a range; the others step their fields through the base.
    for (int id : {IDC_SPIN_X, IDC_SPIN_Y, IDC_SPIN_WIDTH, IDC_SPIN_HEIGHT})
        if (auto* spin = Spin(id))
            spin->SetRange(0, 100);
    for (int id : {IDC_X, IDC_Y, IDC_WIDTH, IDC_HEIGHT, IDC_ROTATION})
        if (CNumEdit* e = Edit(id))
            e->SetDecimals(5);
    return true;
}

// Without a component both directions stop after setting the field scales. Saving passes on just
// the geometry, because index and fill changes go out through commands of their own.
void CGraphTextOutlinePP::DoDataExchange(qx::ui::FieldExchange& dx)
{
    Node* component = FindComponent();
    const float unit = UnitScale();
    // The scale is set before either direction runs, so that the fields convert with the present
    // unit and not with that of an earlier exchange.
    for (int id : {IDC_X, IDC_Y, IDC_WIDTH, IDC_HEIGHT})
        if (CNumEdit* e = Edit(id))
            e->SetScale(unit);
    auto* index = Combo(IDC_INDEX);
    if (component != nullptr && !dx.IsSaving()) {
        // The lists are refilled before anything is selected: the range check below needs the new
        // entry count, and a layer name must be in its list to be found.
        FillIndexList(nullptr);
        FillLayerList(nullptr);
        const std::vector<CGraphTemplateComponent*> inside = qx::editor::MemberTemplateComponents(component);
        // The sets keep distinct values, so a size of 1 means that the template components agree.
        // A component without any leaves both sets empty, which counts as no common value.
        std::set<int> indexes, layers;
        for (const CGraphTemplateComponent* templ : inside) {
            indexes.insert(templ->GetParameterIndex());
            layers.insert(templ->GetLayerId());
        }
        // Parameter indexes count from 1, list entries from 0. If all carry index 3, entry 2 is
        // selected; a mix of 2 and 3, an index of 0 or one past the end of the list gives -1, no
        // selection. The size test stands first because begin() of an empty set must not be
        // dereferenced.
        if (index != nullptr)
            index->setCurrentIndex(indexes.size() == 1 && *indexes.begin() - 1 >= 0 &&
                                           *indexes.begin() - 1 < index->count()
                                       ? *indexes.begin() - 1
                                       : -1);
        auto* layerList = dynamic_cast<CUniComboBox*>(Combo(IDC_LAYER));
        CGraphModel* model = Model();
        if (layerList != nullptr) {
            // Cleared first, so that mixed layers, a missing model or an id without a layer do not
            // leave the name of an earlier component showing.
            layerList->setCurrentIndex(-1);
            if (layers.size() == 1 && model != nullptr && model->GetLayerList() != nullptr)
                if (const CLayer* layer = model->GetLayerList()->GetLayer(*layers.begin()))
                    layerList->SelectText(layer->m_strName);
        }
        bool freeResize = true, fillable = false;
        qx::editor::GetResizeAndFillFlags(component, freeResize, fillable);
        LoadKeepRatio(freeResize);
        if (QWidget* fill = GetDlgItem(IDC_FILL))
            fill->setEnabled(fillable);
        LoadGeometry(*component);
    }
    if (component != nullptr && dx.IsSaving())
        SaveGeometry(dx);
}

// Entry 2 of the list is sent as parameter index 3. A current index of -1, which DoDataExchange
// sets for mixed content, ends the method, so an empty selection is never written as index 0.
void CGraphTextOutlinePP::OnIndexChanged()
{
    Node* component = FindComponent();
    QComboBox* index = Combo(IDC_INDEX);
    CGraphModel* model = Model();
    if (component == nullptr || index == nullptr || index->currentIndex() < 0 || model == nullptr)
        return;
    qx::ui::WaitCursor wait;
    auto command = std::make_unique<CGraphPropertyCommand>(
        *model, std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, index->currentIndex() + 1, 0),
        CGraphTemplateComponent::kParameterProperty);
    // A group changes as a whole: the template components inside take the index.
    command->SetExpandGroups(true);
    // OnFillParameters hands over the marking rectangle in the same way. Keep the two alike, since
    // both can send an index change.
    if (CGraphController* controller = Controller(); controller != nullptr && controller->Commands().IsEllipticField()) {
        qx::diagram::IntRect r{};
        controller->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->AddComponents({component});
    // Ownership of the command passes to the model here, so it must not be used after this call.
    model->ExecuteCommand(std::move(command));
}

// A base result of 0 is taken as a step that was carried out, and that is when a rotation is
// applied. Position and size steps change just their fields here and wait for OnSpinReleased. An
// id that is none of the five spins returns 1 without a step.
int CGraphTextOutlinePP::OnSpinDelta(int spinId, int delta)
{
    if (spinId == IDC_SPIN_ROTATION) {
        const int result = CGraphComponentPage::OnSpinDelta(spinId, delta);
        // A rotation step turns the component at once.
        if (result == 0)
            ApplyRotation();
        return result;
    }
    if (spinId == IDC_SPIN_X || spinId == IDC_SPIN_Y || spinId == IDC_SPIN_WIDTH || spinId == IDC_SPIN_HEIGHT)
        return CGraphComponentPage::OnSpinDelta(spinId, delta);
    return 1;
}

// Second half of a position or size step: other codes are ignored, so the component is changed
// once at the end and not while the spin is still running. Rotation is absent because OnSpinDelta
// has already applied it.
void CGraphTextOutlinePP::OnSpinReleased(int spinId, int code)
{
    if (code != kThumbPosition)
        return;
    if (spinId == IDC_SPIN_X || spinId == IDC_SPIN_Y)
        ApplyPosition();
    else if (spinId == IDC_SPIN_WIDTH || spinId == IDC_SPIN_HEIGHT)
        ApplySize();
}

// The height field is enabled after OnKeepRatio, so it ends up open for typing whatever the base
// did to it. When the box is checked, the field's state is left to the base.
void CGraphTextOutlinePP::OnKeepRatioClicked(bool checked)
{
    OnKeepRatio(checked);
    if (!checked)
        if (QWidget* height = GetDlgItem(IDC_HEIGHT))
            height->setEnabled(true);
}

// A missing check box counts as unchecked, which leaves the height field enabled.
bool CGraphTextOutlinePP::OnCommand(int id)
{
    if (id == IDC_FILL) {
        OnFillParameters();
        return true;
    }
    if (id == IDC_KEEP) {
        auto* box = Item<QCheckBox>(id);
        OnKeepRatioClicked(box != nullptr && box->isChecked());
        return true;
    }
    return CGraphComponentPage::OnCommand(id);
}

// Gathers the common fill and index pair, lets a modal dialog edit them in place and turns the
// differences into one command. No command is sent unless the dialog returns 1 and something has
// changed.
void CGraphTextOutlinePP::OnFillParameters()
{
    Node* component = FindComponent();
    if (component == nullptr)
        return;
    auto fill = std::make_shared<CGraphFillProperties>(CGraphFillProperties::kPropertyId);
    // A carrier for the dialog that starts as the pair 1, 0. Its id of -1 does not reach the
    // command, which gets a new property under kParameterProperty.
    auto index = std::make_shared<CGraphTwoIntProperty>(static_cast<std::uint32_t>(-1), 1, 0);
    bool sameFill = true, sameIndex = true;
    qx::editor::GetCommonFillProperties(*fill, component, sameFill);
    qx::editor::GetCommonIndexProperty(*index, component, sameIndex);
    // The dialog writes into fill and index themselves, so the starting values are copied out
    // first; without the copies there would be nothing to compare with afterwards.
    const auto fillBefore = std::make_shared<CGraphFillProperties>(*fill);
    const int firstBefore = index->GetInt(), secondBefore = index->GetSecond();

    std::unique_ptr<CGraphFillParameterBaseDlg> dialog = MakeFillDialog();
    dialog->m_pHost = m_pHost;
    dialog->m_bExternalTarget = true;
    // These are plain pointers, so fill and index must outlive the dialog; the shared pointers of
    // this method see to that.
    dialog->m_pTargetFillProperties = fill.get();
    dialog->m_pTargetIndexProperty = index.get();
    dialog->SetTarget(component, Model(), Controller());
    if (dialog->DoModal() != 1)
        return;
    // Read before the dialog is destroyed by the next statement. It travels with the fill as its
    // hint.
    const std::uint32_t hint = static_cast<std::uint32_t>(dialog->m_nResult);
    dialog.reset();
    CGraphModel* model = Model();
    if (model == nullptr)
        return;
    // Mixed fills count as changed even if the user confirms the dialog untouched, so a red and a
    // blue component end up alike. The index pair counts as changed as soon as either number
    // differs, as when 1, 0 becomes 4, 0.
    const bool fillChanged = !fill->IsEqual(*fillBefore) || !sameFill;
    const bool indexChanged = index->GetInt() != firstBefore || index->GetSecond() != secondBefore;
    if (!fillChanged && !indexChanged)
        return;
    qx::ui::WaitCursor wait;
    auto command = std::make_unique<CGraphPropertyCommand>(*model);
    // The command gets its own clone. Fill and index go into the same command, so that one undo
    // takes back both.
    if (fillChanged)
        command->AddProperty(fill->Clone(), hint);
    if (indexChanged)
        command->AddProperty(std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty,
                                                                     index->GetInt(), index->GetSecond()),
                             CGraphTemplateComponent::kParameterProperty);
    command->SetExpandGroups(true);
    if (CGraphController* controller = Controller(); controller != nullptr && controller->Commands().IsEllipticField()) {
        qx::diagram::IntRect r{};
        controller->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->AddComponents({component});
    model->ExecuteCommand(std::move(command));
    UpdateData(false);
}
