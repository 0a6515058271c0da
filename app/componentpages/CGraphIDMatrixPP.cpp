/*
 * Shows and changes a selected 2-D code on a property strip: its type, text type and size.
 * LoadProperties copies the code's settings into the two lists, and SaveProperties compares the
 * lists with the component and sends the differences as one masked property command. A choice in
 * either list is first tried on a copy of the settings; a refused one puts the list back and sends
 * nothing. A changed size goes out as a uniform scale. The type number doubles as the index into
 * the type list, and whether that list is limited decides which dialog the more button opens.
 */
#include "app/componentpages/CGraphIDMatrixPP.h"

#include <QComboBox>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/componentpages/CGraphIDMatrixSpecClassicDlg.h"
#include "app/componentpages/CGraphIDMatrixSpecDlg.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editor/CGraphController.h"
#include "app/editor/EditCommands.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "app/editcmds/EditorServices.h"
#include "app/shell/AppServices.h"
#include "core/persist/CQxConfig.h"
#include "platform/diagram/Node.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kComboBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using namespace qx::editcmds;
using MatrixP = CGraphIDMatrixPP;

// The position in this array is the type number kept in the properties: QR stands at 7 and PDF417
// at 11, matching kQr and kPdf417. The limited list takes the first kLimitedTypes entries, so new
// types belong at the end.
constexpr const char* kMatrixTypes[] = {"ECC000", "ECC050", "ECC080",  "ECC100",  "ECC140", "ECC200",
                                        "ECC-plain", "QR",   "microQR", "DotCode", "Aztec",  "PDF417"};
// The position is the text type number; "ASCII" at 5 has to stay in step with kAsciiText.
constexpr const char* kTextTypes[] = {"[0..9]", "[A..Z]", "[A..Z][0..9]", "[A..Z][0..9][.,-]", "ASCII128", "ASCII"};
constexpr int kChainImage = 17572;
constexpr int kCannotShow = 16004;
// The corner the size apply keeps: the top left the user sees (y up: left, larger y).
constexpr int kTopLeftHandle = 6;

// Template 17120: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kMatrixItems[] = {
    {14384, kStatic, 4, 6, 8, 8, 14384},
    {MatrixP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {MatrixP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {14385, kStatic, 66, 6, 8, 8, 14385},
    {MatrixP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {MatrixP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {14444, kStatic, 128, 6, 8, 8, 14444},
    {MatrixP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {MatrixP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {14445, kStatic, 190, 6, 8, 8, 14445},
    {MatrixP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {MatrixP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {MatrixP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {MatrixP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {MatrixP::IDC_TURN_PLUS, MakeImageButton, 55, 19, 14, 12, 0},
    {MatrixP::IDC_TURN_MINUS, MakeImageButton, 70, 19, 14, 12, 0},
    {MatrixP::IDC_MIRROR_A, MakeImageButton, 86, 19, 14, 12, 0},
    {MatrixP::IDC_MIRROR_B, MakeImageButton, 101, 19, 14, 12, 0},
    {MatrixP::IDC_CHAIN, MakePictureButton, 120, 18, 9, 14, 0},
    {14448, kStatic, 140, 21, 30, 8, 14448},
    {MatrixP::IDC_TEXT_TYPE, kComboBox, 171, 19, 77, 12, 0},
    {14447, kStatic, 252, 6, 16, 8, 14447},
    {MatrixP::IDC_TYPE, kComboBox, 269, 4, 60, 12, 0},
    {MatrixP::IDC_MORE, MakeControl<CBackgroundButton>, 252, 19, 77, 12, MatrixP::IDC_MORE},
    {15299, kStatic, 331, 6, 39, 8, 15299},
    {MatrixP::IDC_INDEX, kComboBox, 371, 4, 40, 12, 0},
    {15300, kStatic, 331, 21, 39, 8, 15300},
    {MatrixP::IDC_LAYER, MakeUniCombo, 371, 19, 78, 12, 0},
    {MatrixP::IDC_HIDE, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kMatrixTemplate{0, 451, 34, kMatrixItems, "MS Shell Dlg", 8};

CGraphComponentPage::Ids MatrixPageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = MatrixP::IDC_X, ids.y = MatrixP::IDC_Y, ids.width = MatrixP::IDC_WIDTH, ids.height = MatrixP::IDC_HEIGHT;
    ids.rotation = MatrixP::IDC_ROTATION;
    ids.spinX = MatrixP::IDC_SPIN_X, ids.spinY = MatrixP::IDC_SPIN_Y, ids.spinWidth = MatrixP::IDC_SPIN_WIDTH;
    ids.spinHeight = MatrixP::IDC_SPIN_HEIGHT, ids.spinRotation = MatrixP::IDC_SPIN_ROTATION;
    ids.index = MatrixP::IDC_INDEX, ids.layer = MatrixP::IDC_LAYER, ids.hide = MatrixP::IDC_HIDE;
    ids.turnPlus = MatrixP::IDC_TURN_PLUS, ids.turnMinus = MatrixP::IDC_TURN_MINUS;
    // Each mirror button carries 1 for one axis and -1 for the other.
    ids.mirrorA = MatrixP::IDC_MIRROR_A, ids.ax = 1.0, ids.ay = -1.0;
    ids.mirrorB = MatrixP::IDC_MIRROR_B, ids.bx = -1.0, ids.by = 1.0;
    return ids;
}

// Hands out a reference to one static function, so the setter and IsLimitedCodeTypes work on the
// same object for all pages. An empty function means that no replacement is set.
std::function<bool()>& LimitedChoice()
{
    static std::function<bool()> choice;
    return choice;
}

// The per-type values a type change brings (the change's own check uses 20 for Aztec's
// error correction, the change itself 23).
void TypeDefaults(CGraphBarcodeProperties& set, int type, bool forCheck, std::uint32_t* mask)
{
    std::uint32_t bits = 0;
    switch (type) {
    case MatrixP::kQr:
    case MatrixP::kMicroQr:
        set.SetQuietZone(2.0f);
        set.SetQrVersion(type == MatrixP::kQr ? 0 : 1);
        set.SetQrLevel(0);
        set.SetQrMode(-2);
        set.SetQrCaseSensitive(1);
        bits = 0xF000000;
        break;
    case MatrixP::kDotCode:
        set.SetQuietZone(3.0f);
        set.SetRows(2);
        set.SetColumns(3);
        set.SetDotCodeRowColModeFixed(0);
        bits = 0x1800;
        // Inversion is switched off, and its bit added, just when it was on. An inverted code thus
        // gives 0x1800 | 0x2000 = 0x3800.
        if (set.GetFillInverted() != 0) {
            set.SetFillInverted(0);
            bits |= 0x2000;
        }
        break;
    case MatrixP::kAztec:
        set.SetQuietZone(0.0f);
        set.SetAztecMode(3);
        set.SetAztecLayers(0);
        set.SetErrorCorrection(forCheck ? 20 : 23);
        bits = 0x7000000;
        break;
    case MatrixP::kPdf417:
        set.SetQuietZone(2.0f);
        set.SetCompaction(0);
        set.SetErrorCorrection(2);
        bits = 0x5000000;
        break;
    // The ECC types bring no bits of their own, so a change to one of them goes out with the
    // caller's bits alone. The check leaves their quiet zone as it is.
    default:
        if (!forCheck)
            set.SetQuietZone(1.0f);
        break;
    }
    // The bits are added to those the caller has set already. For QR, 0x408 becomes 0xF000408.
    if (mask != nullptr)
        *mask |= bits;
}

}  // namespace

CGraphIDMatrixPP::CGraphIDMatrixPP(QWidget* parent) : CGraphCodePage(kMatrixTemplate, MatrixPageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphIDMatrixPP"));
    // The activated signal comes from a choice by the user, not from setCurrentIndex.
    // LoadProperties and the handlers can therefore set the list without starting another check.
    if (auto* types = Combo(IDC_TYPE))
        QObject::connect(types, &QComboBox::activated, this, [this](int) { OnTypeChanged(); });
    if (auto* texts = Combo(IDC_TEXT_TYPE)) {
        for (const char* name : kTextTypes)
            texts->addItem(QString::fromLatin1(name));
        QObject::connect(texts, &QComboBox::activated, this, [this](int) { OnTextTypeChanged(); });
    }
    if (auto* hide = Item<CPictureButton>(IDC_HIDE))
        hide->onClicked = [this] {
            if (m_pHost != nullptr && m_pHost->GetWindow() != nullptr)
                m_pHost->GetWindow()->hide();
        };
}

CGraphIDMatrixPP::~CGraphIDMatrixPP() = default;

void CGraphIDMatrixPP::SetLimitedCodeTypesChoice(std::function<bool()> choice) { LimitedChoice() = std::move(choice); }

// A replacement set through SetLimitedCodeTypesChoice wins over the configuration. Without either
// the answer is false, which gives the full list.
bool CGraphIDMatrixPP::IsLimitedCodeTypes() const
{
    if (LimitedChoice())
        return LimitedChoice()();
    const qx::shell::AppServices* services = qx::editcmds::ServicesOf(m_pHost);
    return services != nullptr && services->config.IsLimitedCodeTypes();
}

bool CGraphIDMatrixPP::OnInitDialog()
{
    CGraphCodePage::OnInitDialog();
    for (unsigned id : {14384u, 14385u, 14444u, 14445u, 14447u, 14448u, 15299u, 15300u, unsigned(IDC_MORE)})
        SetDlgItemTextFromId(this, id);
    if (auto* more = Item<CBackgroundButton>(IDC_MORE))
        more->SetBackgroundColor(kFillFace);
    SetBitmap(GetDlgItem(IDC_CHAIN), kChainImage);
    // Filled once: a later first showing runs this again and must keep the choice.
    if (auto* types = Combo(IDC_TYPE); types != nullptr && types->count() == 0) {
        // The limited list ends after index 7, "QR". A component of a later type can still be
        // shown on the page, see LoadProperties.
        const int count = IsLimitedCodeTypes() ? kLimitedTypes : static_cast<int>(std::size(kMatrixTypes));
        for (int i = 0; i < count; ++i)
            types->addItem(QString::fromLatin1(kMatrixTypes[i]));
    }
    return true;
}

// LoadProperties and SaveProperties cast the component with static_cast and no check of their own,
// so this test has to stay at least as strict as that cast.
bool CGraphIDMatrixPP::Accepts(const Node& component) const
{
    const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&component);
    return code != nullptr && !code->IsNotIDMatrix();
}

// The text type can be chosen for types 0 to 4 alone. For others the member is forced to ASCII
// before the list is set, so the disabled list shows "ASCII" even if the component holds another
// text type.
void CGraphIDMatrixPP::EnableTextTypes(int matrixType)
{
    const bool dataMatrix = matrixType >= 0 && matrixType < 5;
    if (!dataMatrix)
        m_nTextType = kAsciiText;
    if (QComboBox* texts = Combo(IDC_TEXT_TYPE)) {
        texts->setEnabled(dataMatrix);
        texts->setCurrentIndex(m_nTextType >= 0 && m_nTextType < texts->count() ? m_nTextType : -1);
    }
}

void CGraphIDMatrixPP::LoadProperties(Node& component)
{
    const CGraphBarcodeProperties* set = static_cast<CGraphBarcodeComponent&>(component).GetSymbology();
    if (set == nullptr)
        return;
    m_nMatrixType = set->GetIdMatrixType();
    m_nTextType = set->GetTextType();
    // This comes after the text type is read, because it may replace the value just loaded.
    EnableTextTypes(m_nMatrixType);
    // A type outside the list shows as an empty choice while m_nMatrixType keeps the real number.
    // With the limited list an Aztec code gives -1 here and stays 10.
    if (QComboBox* types = Combo(IDC_TYPE))
        types->setCurrentIndex(m_nMatrixType >= 0 && m_nMatrixType < types->count() ? m_nMatrixType : -1);
}

void CGraphIDMatrixPP::SaveProperties(Node& component)
{
    const CGraphBarcodeProperties* set = static_cast<CGraphBarcodeComponent&>(component).GetSymbology();
    if (set == nullptr)
        return;
    // An empty choice (-1) leaves the member alone, so a type the list can't show is not
    // overwritten by a plain apply.
    if (const QComboBox* types = Combo(IDC_TYPE); types != nullptr && types->currentIndex() >= 0)
        m_nMatrixType = types->currentIndex();
    if (const QComboBox* texts = Combo(IDC_TEXT_TYPE); texts != nullptr && texts->currentIndex() >= 0)
        m_nTextType = texts->currentIndex();
    // The component's own set stays untouched; the changes go into a copy that travels with the
    // command.
    auto copy = std::make_shared<CGraphBarcodeProperties>(*set);
    std::uint32_t mask = 0;
    if (m_nMatrixType != copy->GetIdMatrixType()) {
        copy->SetIdMatrixType(m_nMatrixType);
        mask |= 0x400 | 0x8;
        TypeDefaults(*copy, m_nMatrixType, false, &mask);
    }
    // The text type goes with the same command, so one undo gives both back. It matters
    // only to ECC000 to ECC140; other types take it along with a type change alone (a
    // plain apply of them sends nothing for it).
    const bool textTypeMatters = m_nMatrixType < 5 || (mask & 0x400) != 0;
    // An ECC200 code with text type 2 is loaded as 5 by EnableTextTypes. A plain apply sees the
    // difference but sends nothing, since the type is not below 5 and bit 0x400 is missing.
    // Changing the same code to QR sends 5 along.
    if (textTypeMatters && m_nTextType != copy->GetTextType()) {
        copy->SetTextType(m_nTextType);
        mask |= 0x8000;
    }
    if (mask != 0)
        SendProperty(component, copy, mask);
}

// Tries the component's elements against the trial settings without touching either. The check
// gets the fields of clones, and the clones stay owned by the local vector until it is done.
// Growing that vector moves the owning pointers but not the elements, so the raw field pointers
// remain valid.
bool CGraphIDMatrixPP::CheckContent(const CGraphBarcodeProperties& trial) const
{
    const CGraphBarcodeComponent* code = Code();
    if (code == nullptr)
        return false;
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    std::vector<PDynamic*> fields;
    for (const auto& element : code->GetDynamicElements()) {
        if (element == nullptr)
            continue;
        copies.push_back(element->Clone(false));
        fields.push_back(copies.back()->GetField());
    }
    int messageId = 0;
    std::u16string refused;
    if (CGraphBarcodeComponent::CheckElements(trial, fields, messageId, &refused) == 0)
        return true;
    // A refusal without a message number of its own still gets a text.
    ShowRefusal(messageId != 0 ? messageId : kCannotShow, refused);
    return false;
}

// Checks first and commits afterwards: the component's settings are copied, given the new type and
// its defaults, and held against the present content. Until that succeeds m_nMatrixType keeps the
// old type, which is what the refusal branch needs to set the list back.
void CGraphIDMatrixPP::OnTypeChanged()
{
    CGraphBarcodeComponent* code = Code();
    const CGraphBarcodeProperties* set = code != nullptr ? code->GetSymbology() : nullptr;
    QComboBox* types = Combo(IDC_TYPE);
    if (set == nullptr || types == nullptr || types->currentIndex() < 0)
        return;
    const int t = types->currentIndex();
    CGraphBarcodeProperties trial(*set);
    trial.SetIdMatrixType(t);
    TypeDefaults(trial, t, true, nullptr);
    if (!CheckContent(trial)) {
        // The component stays as it was; the list shows its type again.
        types->setCurrentIndex(m_nMatrixType);
        return;
    }
    m_nMatrixType = t;
    // This has to run before UpdateData(true): SaveProperties reads the text type from the list,
    // and a type from ECC200 on must find "ASCII" there.
    EnableTextTypes(t);
    UpdateData(true);
    UpdateData(false);
}

void CGraphIDMatrixPP::OnTextTypeChanged()
{
    CGraphBarcodeComponent* code = Code();
    const CGraphBarcodeProperties* set = code != nullptr ? code->GetSymbology() : nullptr;
    QComboBox* texts = Combo(IDC_TEXT_TYPE);
    if (set == nullptr || texts == nullptr || texts->currentIndex() < 0)
        return;
    // Only the text type differs in this trial; the matrix type and its settings stay those of the
    // component.
    CGraphBarcodeProperties trial(*set);
    trial.SetTextType(texts->currentIndex());
    if (!CheckContent(trial)) {
        // The member still holds the last accepted text type, because nothing has been read from
        // the list yet.
        texts->setCurrentIndex(m_nTextType);
        return;
    }
    UpdateData(true);
    UpdateData(false);
}

// Turns a typed width or height into one scale factor for both directions. The sizes before
// reading the controls are kept as the base of that factor, and are put back when reading fails or
// no code is there.
void CGraphIDMatrixPP::ApplySize()
{
    // The skip request holds for a single apply, so it is cleared as it is used.
    if (m_pHost != nullptr && m_pHost->GetSkipNextApply() != 0) {
        m_pHost->SetSkipNextApply(0);
        return;
    }
    const int oldW = m_nWidth, oldH = m_nHeight;
    m_nPrevWidth = m_nWidth;
    m_nPrevHeight = m_nHeight;
    if (!UpdateData(true)) {
        m_nWidth = oldW;
        m_nHeight = oldH;
        return;
    }
    auto* code = Code();
    if (code == nullptr) {
        m_nWidth = oldW;
        m_nHeight = oldH;
        return;
    }
    // If both sizes were changed, the width decides and the typed height is ignored.
    const bool widthChanged = m_nWidth != m_nPrevWidth;
    if (!widthChanged && m_nHeight == m_nPrevHeight)
        return;
    // The gaps between DotCode dots do not grow with the modules.
    float gx = 0.0f, gy = 0.0f;
    code->GetDotCodeGaps(gx, gy);
    const double gap = widthChanged ? gx : gy;
    const double divisor = (widthChanged ? m_nPrevWidth : m_nPrevHeight) - gap;
    // With a gap of 10, a width going from 110 to 210 gives (210 - 10) / (110 - 10) = 2. The plain
    // ratio 210 / 110 would scale the modules too little, as the gap stays at 10.
    const double f = divisor > 0.0 ? ((widthChanged ? m_nWidth : m_nHeight) - gap) / divisor : 0.0;
    // A size at or below the gaps would divide by nothing or mirror the code.
    if (!(f > 0.0)) {
        // Nothing is scaled; the controls are loaded again in place of the unusable entry.
        UpdateData(false);
        return;
    }
    code->BeginDirectScale();
    code->SetStepFlag(true);
    // The same factor for both axes keeps the proportions.
    if (CGraphController* controller = Controller())
        controller->Commands().ScaleComponents({code}, f, f, kTopLeftHandle);
    // Reloading shows the size reached, including the side that was not typed.
    UpdateData(false);
}

// The limited setting picks the classic dialog; both dialogs are driven through their common base.
// The target must be set before DoModal, since the dialog reads it while it starts and closes at
// once without a component or model.
void CGraphIDMatrixPP::OnMore()
{
    CGraphBarcodeComponent* code = Code();
    if (code == nullptr)
        return;
    std::unique_ptr<CGraphIDMatrixSpecBaseDlg> dialog;
    if (IsLimitedCodeTypes())
        dialog = std::make_unique<CGraphIDMatrixSpecClassicDlg>(this);
    else
        dialog = std::make_unique<CGraphIDMatrixSpecDlg>(this);
    dialog->SetTarget(code, Model(), Controller());
    // 1 is the result of an applied change, so the page loads the new settings; other results
    // leave the page as it is.
    if (dialog->DoModal() == 1)
        UpdateData(false);
}

bool CGraphIDMatrixPP::OnCommand(int id)
{
    if (id == IDC_MORE) {
        OnMore();
        return true;
    }
    return CGraphCodePage::OnCommand(id);
}
