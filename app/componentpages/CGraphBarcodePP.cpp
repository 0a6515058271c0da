/*
 * Shows and changes the code type and text position of a barcode component. LoadProperties takes
 * both from the symbology into members and lists; SaveProperties compares them with the symbology
 * and sends the differences as one property with a change mask. A new code type is first tried on
 * copies of the settings and fields, and is saved only if the content fits. The text-position list
 * depends on the code type, so it must be rebuilt for the new type before a save reads it.
 */
#include "app/componentpages/CGraphBarcodePP.h"

#include <QComboBox>
#include <functional>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/componentpages/CGraphBarcodeSpecDlg.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editor/CGraphModel.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "platform/diagram/Node.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using namespace qx::editcmds;
using BarcodeP = CGraphBarcodePP;

// The position in this table is the code type's number, so entries must not be reordered. Position
// 17 is the exception: it stands for type 16 with the GP flag, while 18 and 19 are types of their
// own again.
constexpr const char* kCodeTypes[] = {"BC25",  "BC25I", "BC39",    "BC39E",   "BC93",     "EAN8",   "EAN13",
                                      "BC128", "EAN128", "POSTNET", "SCC14",   "UPC_A",    "UPC_E",  "RSS14TR",
                                      "RSS14ST", "RSS14STO", "RSSLIM", "RSSLIMGP", "RSSEXP", "PZN"};
constexpr int kPzn = 19;
// Text ids for the text positions 0, 1 and 2, in that order.
constexpr int kNoText = 15370, kAbove = 15371, kBelow = 15372;
constexpr int kMoreFace = 0xE3E3E3;

// The text-position list, which is filled again each time it drops down.
class CTextPositionList final : public CUnicodeComboboxEx {
public:
    std::function<void()> onDropDown;
    void showPopup() override
    {
        // Refills before the base class opens the popup, so the entries fit the code type of that
        // moment.
        if (onDropDown)
            onDropDown();
        CUnicodeComboboxEx::showPopup();
    }
};

QWidget* MakeTextPositionList(QWidget*) { return new CTextPositionList; }

// Template 17102: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kBarcodeItems[] = {
    {14384, kStatic, 4, 6, 8, 8, 14384},
    {BarcodeP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {BarcodeP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {14385, kStatic, 66, 6, 8, 8, 14385},
    {BarcodeP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {BarcodeP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {14388, kStatic, 128, 6, 8, 8, 14388},
    {BarcodeP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {BarcodeP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {14389, kStatic, 190, 6, 8, 8, 14389},
    {BarcodeP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {BarcodeP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {BarcodeP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {BarcodeP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {BarcodeP::IDC_TURN_PLUS, MakeImageButton, 55, 19, 14, 12, 0},
    {BarcodeP::IDC_TURN_MINUS, MakeImageButton, 70, 19, 14, 12, 0},
    {BarcodeP::IDC_MIRROR_A, MakeImageButton, 86, 19, 14, 12, 0},
    {BarcodeP::IDC_MIRROR_B, MakeImageButton, 101, 19, 14, 12, 0},
    {BarcodeP::IDC_KEEP, kCheckBox, 118, 20, 10, 10, 0},
    {BarcodeP::IDC_KEEP_IMAGE, MakePictureButton, 128, 18, 9, 14, 0},
    {14410, kStatic, 140, 21, 56, 8, 14410},
    {BarcodeP::IDC_TEXT_POSITION, MakeTextPositionList, 197, 19, 51, 12, 0},
    {14409, kStatic, 252, 6, 16, 8, 14409},
    {BarcodeP::IDC_CODE_TYPE, kComboBox, 269, 4, 60, 12, 0},
    {BarcodeP::IDC_MORE, MakeControl<CBackgroundButton>, 252, 19, 77, 12, BarcodeP::IDC_MORE},
    {15297, kStatic, 331, 6, 39, 8, 15297},
    {BarcodeP::IDC_INDEX, kComboBox, 371, 4, 40, 12, 0},
    {15298, kStatic, 331, 21, 39, 8, 15298},
    {BarcodeP::IDC_LAYER, MakeUniCombo, 371, 19, 78, 12, 0},
    {BarcodeP::IDC_HIDE, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kBarcodeTemplate{0, 451, 34, kBarcodeItems, "MS Shell Dlg", 8};

// Gives the base page the ids of the geometry, index, layer, ratio, turn and mirror controls. Code
// type, text position and the more button are left out, because this class handles them. The
// mirror factors are x and y scales: (1, -1) flips y, (-1, 1) flips x.
CGraphComponentPage::Ids BarcodePageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = BarcodeP::IDC_X, ids.y = BarcodeP::IDC_Y, ids.width = BarcodeP::IDC_WIDTH, ids.height = BarcodeP::IDC_HEIGHT;
    ids.rotation = BarcodeP::IDC_ROTATION;
    ids.spinX = BarcodeP::IDC_SPIN_X, ids.spinY = BarcodeP::IDC_SPIN_Y, ids.spinWidth = BarcodeP::IDC_SPIN_WIDTH;
    ids.spinHeight = BarcodeP::IDC_SPIN_HEIGHT, ids.spinRotation = BarcodeP::IDC_SPIN_ROTATION;
    ids.index = BarcodeP::IDC_INDEX, ids.layer = BarcodeP::IDC_LAYER;
    ids.keepRatio = BarcodeP::IDC_KEEP, ids.keepRatioImage = BarcodeP::IDC_KEEP_IMAGE, ids.hide = BarcodeP::IDC_HIDE;
    ids.turnPlus = BarcodeP::IDC_TURN_PLUS, ids.turnMinus = BarcodeP::IDC_TURN_MINUS;
    ids.mirrorA = BarcodeP::IDC_MIRROR_A, ids.ax = 1.0, ids.ay = -1.0;
    ids.mirrorB = BarcodeP::IDC_MIRROR_B, ids.bx = -1.0, ids.by = 1.0;
    return ids;
}

}  // namespace

CGraphBarcodePP::CGraphBarcodePP(QWidget* parent) : CGraphCodePage(kBarcodeTemplate, BarcodePageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphBarcodePP"));
    if (auto* types = Combo(IDC_CODE_TYPE)) {
        for (const char* name : kCodeTypes)
            types->addItem(QString::fromLatin1(name));
        // activated fires when the user picks an entry, not on setCurrentIndex, so LoadProperties
        // can set the list without starting a type change.
        QObject::connect(types, &QComboBox::activated, this, [this](int) { OnCodeTypeChanged(); });
    }
    if (auto* list = Item<CTextPositionList>(IDC_TEXT_POSITION)) {
        list->onDropDown = [this] { RebuildTextPositionList(); };
        QObject::connect(list, &QComboBox::activated, this, [this](int) { OnTextPositionChanged(); });
    }
    if (auto* hide = Item<CPictureButton>(IDC_HIDE))
        hide->onClicked = [this] {
            if (m_pHost != nullptr && m_pHost->GetWindow() != nullptr)
                m_pHost->GetWindow()->hide();
        };
}

CGraphBarcodePP::~CGraphBarcodePP() = default;

// The numbers are positions in kCodeTypes. The answer decides whether the text-position list has
// two entries or three, and whether a new type shows its check digit.
bool CGraphBarcodePP::IsEanFamily(int codeType)
{
    return codeType == 5 || codeType == 6 || codeType == 10 || codeType == 11 || codeType == 12;
}

bool CGraphBarcodePP::OnInitDialog()
{
    CGraphComponentPage::OnInitDialog();
    for (unsigned id : {14384u, 14385u, 14388u, 14389u, 14409u, 14410u, 15297u, 15298u, unsigned(IDC_MORE)})
        SetDlgItemTextFromId(this, id);
    if (auto* more = Item<CBackgroundButton>(IDC_MORE))
        more->SetBackgroundColor(kMoreFace);
    // Before a component is loaded the list gets all three entries, so an entry's index equals its
    // text position.
    if (auto* list = Combo(IDC_TEXT_POSITION); list != nullptr && list->count() == 0) {
        for (int text : {kNoText, kAbove, kBelow})
            list->addItem(QString::fromStdU16String(qx::appui::LoadTextW(static_cast<unsigned>(text))));
        list->setCurrentIndex(m_nTextPosition);
    }
    return true;
}

// The load, save and scale methods cast with static_cast and rely on the type test made here.
bool CGraphBarcodePP::Accepts(const Node& component) const
{
    const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&component);
    return code != nullptr && code->IsNotIDMatrix();
}

void CGraphBarcodePP::LoadProperties(Node& component)
{
    auto& code = static_cast<CGraphBarcodeComponent&>(component);
    // The outline follows the symbol; the view draws it again.
    code.UpdateDynamicPaths();
    if (CGraphModel* model = Model())
        model->UpdateRegions({&component});
    const CGraphBarcodeProperties* set = code.GetSymbology();
    if (set == nullptr)
        return;
    // Type 16 with the GP flag set is shown as list position 17; without the flag it stays 16.
    // SelectedCodeType turns this round.
    m_nCodeTypeIndex = set->GetCodeType() == kRssLimited && set->GetGpFlag() != 0 ? kGpPosition : set->GetCodeType();
    m_nTextPosition = set->GetTextPosition();
    // Filled for every component: the list's length depends on the code type too.
    RebuildTextPositionList(set->GetCodeType());
    if (QComboBox* types = Combo(IDC_CODE_TYPE))
        types->setCurrentIndex(m_nCodeTypeIndex >= 0 && m_nCodeTypeIndex < types->count() ? m_nCodeTypeIndex : -1);
}

// Splits a list position into code type and GP flag: 17 gives 16 with gp true, 16 gives 16 with gp
// false. With no selection the last known position is used.
int CGraphBarcodePP::SelectedCodeType(bool* gp) const
{
    const QComboBox* types = Combo(IDC_CODE_TYPE);
    const int position = types != nullptr && types->currentIndex() >= 0 ? types->currentIndex() : m_nCodeTypeIndex;
    if (gp != nullptr)
        *gp = position == kGpPosition;
    return position == kGpPosition ? kRssLimited : position;
}

int CGraphBarcodePP::ListToTextPosition(int listPosition, int codeType) const
{
    // No selection keeps the page's current position rather than storing a -1.
    if (listPosition < 0)
        return m_nTextPosition;
    // In the two-entry list "unten" stands for 1 or 2, whichever the code holds.
    if (IsEanFamily(codeType) && listPosition == 1)
        return m_nTextPosition == 2 ? 2 : 1;
    return listPosition;
}

// Works on a copy of the symbology and gathers a mask of what changed, so type, flag and text
// position travel in one command. With an empty mask nothing is sent, which makes a save without
// changes harmless.
void CGraphBarcodePP::SaveProperties(Node& component)
{
    auto& code = static_cast<CGraphBarcodeComponent&>(component);
    const CGraphBarcodeProperties* set = code.GetSymbology();
    if (set == nullptr)
        return;
    bool gp = false;
    const int k = SelectedCodeType(&gp);
    if (const QComboBox* types = Combo(IDC_CODE_TYPE); types != nullptr && types->currentIndex() >= 0)
        m_nCodeTypeIndex = types->currentIndex();
    if (const QComboBox* list = Combo(IDC_TEXT_POSITION))
        m_nTextPosition = ListToTextPosition(list->currentIndex(), k);

    auto copy = std::make_shared<CGraphBarcodeProperties>(*set);
    std::uint32_t mask = 0;
    // The check-digit defaults are set only when the type really changes; otherwise a plain save
    // would overwrite values chosen elsewhere. Changing to EAN13 (6) gives check digit 1 and shows
    // it, changing to PZN (19) sets both to 0.
    if (k != copy->GetCodeType()) {
        copy->SetCodeType(k);
        mask |= 0x1;
        const int checkDigit = k == kPzn ? 0 : 1;
        if (copy->GetCheckDigit() != checkDigit) {
            copy->SetCheckDigit(checkDigit);
            mask |= 0x40;
        }
        const int showCheckDigit = IsEanFamily(k) ? 1 : 0;
        if (copy->m_iShowCheckDigit != showCheckDigit) {
            copy->m_iShowCheckDigit = showCheckDigit;
            mask |= 0x10000;
        }
    }
    // Handled apart from the type, because going from position 16 to 17 leaves the type at 16 and
    // skips the block above. Switching the flag on sets quiet zone 1 and extra value 5; switching
    // it off sets quiet zone 10 and leaves the extra value alone.
    if ((copy->GetGpFlag() != 0) != gp) {
        copy->SetGpFlag(gp ? 1 : 0);
        if (gp) {
            copy->SetQuietZone(1.0f);
            copy->SetExtraValue(5.0f);
        } else {
            copy->SetQuietZone(10.0f);
        }
        mask |= 0x3000008;
    }
    if (m_nTextPosition != copy->GetTextPosition()) {
        copy->SetTextPosition(m_nTextPosition);
        mask |= 0x20;
    }
    if (mask != 0)
        SendProperty(component, copy, mask);
}

void CGraphBarcodePP::BeforeScale(Node& component)
{
    // The page's size is the code's new size: a direct scale, no width fitting under way.
    auto& code = static_cast<CGraphBarcodeComponent&>(component);
    code.BeginDirectScale();
    code.RequestStop();
}

void CGraphBarcodePP::RebuildTextPositionList(int codeType)
{
    QComboBox* list = Combo(IDC_TEXT_POSITION);
    if (list == nullptr)
        return;
    // A negative type means the component's own; without a component or symbology type 0 is taken,
    // which gives the three-entry list.
    if (codeType < 0) {
        const CGraphBarcodeComponent* code = Code();
        codeType = code != nullptr && code->GetSymbology() != nullptr ? code->GetSymbology()->GetCodeType() : 0;
    }
    list->clear();
    list->addItem(QString::fromStdU16String(qx::appui::LoadTextW(kNoText)));
    // Only the selection is adapted; m_nTextPosition keeps the stored value. In the two-entry list
    // 0, 1 and 2 select entries 0, 1 and 1, in the longer list they select themselves.
    int selection = m_nTextPosition;
    if (IsEanFamily(codeType)) {
        // A stored 2 also means below here.
        if (m_nTextPosition == 2)
            selection = 1;
        list->addItem(QString::fromStdU16String(qx::appui::LoadTextW(kBelow)));
    } else {
        list->addItem(QString::fromStdU16String(qx::appui::LoadTextW(kAbove)));
        list->addItem(QString::fromStdU16String(qx::appui::LoadTextW(kBelow)));
    }
    list->setCurrentIndex(selection >= 0 && selection < list->count() ? selection : -1);
}

// Saves the choice, then loads again so that the page shows what the component now holds.
void CGraphBarcodePP::OnTextPositionChanged()
{
    UpdateData(true);
    UpdateData(false);
}

void CGraphBarcodePP::OnCodeTypeChanged()
{
    CGraphBarcodeComponent* code = Code();
    const CGraphBarcodeProperties* set = code != nullptr ? code->GetSymbology() : nullptr;
    QComboBox* types = Combo(IDC_CODE_TYPE);
    if (set == nullptr || types == nullptr || types->currentIndex() < 0)
        return;
    const int old = set->GetCodeType();
    // For these types a stored 1 means below, but in the three-entry list 1 is above. Changing it
    // to 2 keeps the text below under the new type.
    if ((old == 6 || old == 10 || old == 11) && set->GetTextPosition() == 1)
        m_nTextPosition = 2;
    const int n = types->currentIndex() == kGpPosition ? kRssLimited : types->currentIndex();
    int refusal = 0;
    std::u16string refused;
    // Content with a line break is accepted for types 14 and 16 alone; position 17 has already
    // become 16 here.
    if (n != 14 && n != kRssLimited && code->HasLineBreak())
        refusal = kCannotShow;
    if (refusal == 0) {
        // The content as the new code type would take it; the check runs on copies.
        CGraphBarcodeProperties trial(*set);
        trial.SetCodeType(n);
        // copies owns the clones and fields holds pointers obtained from them, so copies must live
        // until CheckElements has returned. Null elements are skipped.
        std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
        std::vector<PDynamic*> fields;
        for (const auto& element : code->GetDynamicElements()) {
            if (element == nullptr)
                continue;
            copies.push_back(element->Clone(false));
            fields.push_back(copies.back()->GetField());
        }
        int messageId = 0;
        // A result other than 0 means the content does not fit. If the check names no message, the
        // general one is used, as a refusal of 0 would let the change through.
        if (CGraphBarcodeComponent::CheckElements(trial, fields, messageId, &refused) != 0)
            refusal = messageId != 0 ? messageId : kCannotShow;
    }
    if (refusal != 0) {
        ShowRefusal(refusal, refused);
        // m_nCodeTypeIndex still holds the position from before the choice, because only loading
        // and saving change it.
        types->setCurrentIndex(m_nCodeTypeIndex);
        return;
    }
    // The new position goes with the type in the one command (not into the component
    // beforehand), so an undo gives the old position back too.
    if (IsEanFamily(old) || IsEanFamily(n)) {
        // Example: from EAN13 with position 1 to BC39, the position becomes 2 and the rebuilt list
        // selects entry 2, which SaveProperties reads as below. Without the rebuild the old list's
        // entry 1 would be read as above. The other way round, a text above a BC39 code moves
        // below.
        if (m_nTextPosition != 0)
            m_nTextPosition = 2;
        RebuildTextPositionList(n);
    }
    UpdateData(true);
    UpdateData(false);
}

void CGraphBarcodePP::OnMore()
{
    CGraphBarcodeComponent* code = Code();
    if (code == nullptr)
        return;
    CGraphBarcodeSpecDlg dialog(this);
    dialog.SetTarget(code, Model(), Controller());
    // Loading comes first, so the page takes over what the component holds after the dialog.
    // Saving first would put the page's older type and text position over it.
    if (dialog.DoModal() == 1) {
        UpdateData(false);
        UpdateData(true);
    }
}

// The more button is handled here and reported as done; other ids go on to the base page.
bool CGraphBarcodePP::OnCommand(int id)
{
    if (id == IDC_MORE) {
        OnMore();
        return true;
    }
    return CGraphComponentPage::OnCommand(id);
}
