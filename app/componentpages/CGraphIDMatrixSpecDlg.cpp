/*
 * Runs the full 2-D code dialog, in which one control table serves all code types and the type
 * decides what is shown, checked and stored. OnInitDialog fills the lists, shows and moves the
 * controls of the current type, copies the symbology values into members and writes them to the
 * fields through DoDataExchange. Handlers keep dependent controls in step while the user edits.
 * OnOK runs DoDataExchange the other way, checks the values by type, and passes a fresh property
 * set with a change mask to Apply. Lengths are members in micrometres and fields in the model's
 * unit, and several list positions double as stored values.
 */
#include "app/componentpages/CGraphIDMatrixSpecDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cmath>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kEdit;
using qx::appui::kGroupBox;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using FullDlg = CGraphIDMatrixSpecDlg;

// The length fields must be CNumEdit objects: OnInitDialog and DoDataExchange look them up by that
// type and skip a field they do not find.
QWidget* MakeLengthEdit(QWidget* dialog) { return new CNumEdit(dialog); }

constexpr int kMatrixUnitMm = 16185, kMatrixUnitInch = 16186;
// The order is that of the rule entries: RuleEntry's result is used as a list index, and
// OnRuleChosen uses the index for its own table.
constexpr int kRuleTexts[4] = {15423, 15424, 15425, 15426};
// The position plus 1 is the stored Aztec mode, so the order must stay.
constexpr int kAztecModeTexts[3] = {15489, 15490, 15491};
// "Numerisch", "Alphanumerisch", "Binär", "Auto" and the compaction values they stand for.
constexpr int kCompactionTexts[4] = {16263, 16264, 16265, 15491};
// Paired by position with kCompactionTexts: entry 2, "Binär", is stored as 3. The value 0 is not
// in the table and stands for the switched-off check box.
constexpr int kCompactionValues[4] = {4, 2, 3, 1};
// Upper limit for columns as well as rows in CheckDotCode.
constexpr int kMaxRows = 124;

// Template 17121, 330 x 252 dialog units: size and rendering on the left, the values of
// the code types on the right (Aztec and PDF417 share their place; one shows at a time).
constexpr DialogItem kFullItems[] = {
    {15301, kGroupBox, 7, 6, 152, 86, 15301},
    {FullDlg::IDC_OPTIMAL, kCheckBox, 14, 20, 60, 10, FullDlg::IDC_OPTIMAL},
    {FullDlg::IDC_SIZES, kComboBox, 78, 19, 74, 12, 0},
    {FullDlg::IDC_LABEL_ROWS, kStatic, 14, 38, 50, 8, FullDlg::IDC_LABEL_ROWS},
    {FullDlg::IDC_ROWS, kEdit, 66, 36, 36, 12, 0},
    {FullDlg::IDC_LABEL_COLUMNS, kStatic, 14, 54, 50, 8, FullDlg::IDC_LABEL_COLUMNS},
    {FullDlg::IDC_COLUMNS, kEdit, 66, 52, 36, 12, 0},
    {FullDlg::IDC_RULE, kComboBox, 14, 70, 138, 12, 0},
    {14487, kGroupBox, 7, 96, 152, 126, 14487},
    {FullDlg::IDC_INVERTED, kCheckBox, 14, 110, 138, 10, FullDlg::IDC_INVERTED},
    {FullDlg::IDC_DOTS, kRadioButton, 14, 126, 64, 10, FullDlg::IDC_DOTS},
    {FullDlg::IDC_RASTER, kRadioButton, 82, 126, 64, 10, FullDlg::IDC_RASTER},
    {FullDlg::IDC_MEANDER, kRadioButton, 14, 140, 64, 10, FullDlg::IDC_MEANDER},
    {FullDlg::IDC_SWIPE, kRadioButton, 82, 140, 64, 10, FullDlg::IDC_SWIPE},
    {17627, kStatic, 14, 158, 58, 8, 17627},
    {FullDlg::IDC_JUMP, MakeLengthEdit, 74, 156, 48, 12, 0},
    {FullDlg::IDC_UNIT_JUMP, kStatic, 126, 158, 24, 8, kMatrixUnitMm},
    {17628, kStatic, 14, 176, 58, 8, 17628},
    {FullDlg::IDC_LINE, MakeLengthEdit, 74, 174, 48, 12, 0},
    {FullDlg::IDC_UNIT_LINE, kStatic, 126, 176, 24, 8, kMatrixUnitMm},
    {14427, kStatic, 14, 196, 58, 8, 14427},
    {FullDlg::IDC_QUIET_ZONE, kEdit, 74, 194, 30, 12, 0},
    {FullDlg::IDC_QR_GROUP, kGroupBox, 165, 6, 158, 76, FullDlg::IDC_QR_GROUP},
    {FullDlg::IDC_LABEL_VERSION, kStatic, 172, 20, 40, 8, FullDlg::IDC_LABEL_VERSION},
    {FullDlg::IDC_VERSION, kEdit, 214, 18, 30, 12, 0},
    {FullDlg::IDC_LABEL_LEVEL, kStatic, 172, 36, 40, 8, FullDlg::IDC_LABEL_LEVEL},
    {FullDlg::IDC_LEVEL, kComboBox, 214, 34, 50, 12, 0},
    {FullDlg::IDC_LABEL_MODE, kStatic, 172, 52, 40, 8, FullDlg::IDC_LABEL_MODE},
    {FullDlg::IDC_MODE, kComboBox, 214, 50, 60, 12, 0},
    {FullDlg::IDC_CASE, kCheckBox, 172, 66, 146, 10, FullDlg::IDC_CASE},
    {15496, kGroupBox, 165, 86, 158, 30, 15496},
    {FullDlg::IDC_MICRO_VERSION, kComboBox, 172, 98, 40, 12, 0},
    {15427, kGroupBox, 165, 120, 158, 46, 15427},
    {FullDlg::IDC_LABEL_GAP, kStatic, 172, 134, 50, 8, FullDlg::IDC_LABEL_GAP},
    {FullDlg::IDC_GAP, MakeLengthEdit, 226, 132, 48, 12, 0},
    {FullDlg::IDC_UNIT_GAP, kStatic, 278, 134, 24, 8, kMatrixUnitMm},
    {FullDlg::IDC_LITERAL, kCheckBox, 172, 150, 146, 10, FullDlg::IDC_LITERAL},
    {15482, kGroupBox, 165, 170, 158, 62, 15482},
    {15492, kGroupBox, 165, 170, 158, 62, 15492},
    {15483, kStatic, 172, 184, 74, 8, 15483},
    {FullDlg::IDC_AZTEC_MODE, kComboBox, 248, 182, 68, 12, 0},
    {15485, kStatic, 172, 200, 74, 8, 15485},
    {FullDlg::IDC_AZTEC_LAYERS, kComboBox, 248, 198, 40, 12, 0},
    {15493, kStatic, 172, 184, 74, 8, 15493},
    {FullDlg::IDC_COMPACTION_ON, kCheckBox, 248, 183, 10, 10, 0},
    {FullDlg::IDC_COMPACTION, kComboBox, 260, 182, 58, 12, 0},
    {FullDlg::IDC_LABEL_ERROR_CORRECTION, kStatic, 172, 216, 74, 8, FullDlg::IDC_LABEL_ERROR_CORRECTION},
    {FullDlg::IDC_ERROR_CORRECTION, kEdit, 248, 214, 30, 12, 0},
    {FullDlg::IDC_PDF_LEVEL, kComboBox, 248, 214, 40, 12, 0},
    {1, MakeControl<CBackgroundButton>, 104, 234, 56, 14, 1},
    {2, MakeControl<CBackgroundButton>, 170, 234, 56, 14, 2},
};
constexpr qx::appui::DialogTemplate kFullTemplate{FullDlg::kTemplateId, 330, 252, kFullItems, "MS Shell Dlg", 8};

// These four groups are shown or hidden as a whole by code type. The error correction label is in
// none of them, because Aztec and PDF417 both need it and OnInitDialog shows it separately.
constexpr int kDotCodeControls[] = {15427, FullDlg::IDC_LABEL_GAP, FullDlg::IDC_GAP, FullDlg::IDC_UNIT_GAP,
                                    FullDlg::IDC_LITERAL};
constexpr int kAztecControls[] = {15482, 15483, FullDlg::IDC_AZTEC_MODE, 15485, FullDlg::IDC_AZTEC_LAYERS,
                                  FullDlg::IDC_ERROR_CORRECTION};
constexpr int kPdfControls[] = {15492, 15493, FullDlg::IDC_COMPACTION_ON, FullDlg::IDC_COMPACTION, FullDlg::IDC_PDF_LEVEL};
constexpr int kMicroControls[] = {15496, FullDlg::IDC_MICRO_VERSION};
// The position is the stored rendering value, 0 to 3. OnInitDialog, OnCommand and OnOK all rely on
// this order.
constexpr int kRenderingButtons[4] = {FullDlg::IDC_DOTS, FullDlg::IDC_RASTER, FullDlg::IDC_MEANDER, FullDlg::IDC_SWIPE};

}  // namespace

CGraphIDMatrixSpecDlg::CGraphIDMatrixSpecDlg(QWidget* parent) : CGraphIDMatrixSpecBaseDlg(kFullTemplate, parent)
{
    setObjectName(QString::number(kTemplateId));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling and selecting entries in code does not run these handlers.
    auto connect = [this](int id, void (CGraphIDMatrixSpecDlg::*handler)()) {
        if (auto* list = Item<QComboBox>(id))
            QObject::connect(list, &QComboBox::activated, this, [this, handler](int) { (this->*handler)(); });
    };
    connect(IDC_MICRO_VERSION, &CGraphIDMatrixSpecDlg::OnMicroVersionChanged);
    connect(IDC_MODE, &CGraphIDMatrixSpecDlg::OnModeChanged);
    connect(IDC_AZTEC_MODE, &CGraphIDMatrixSpecDlg::OnAztecModeChanged);
    connect(IDC_RULE, &CGraphIDMatrixSpecDlg::OnRuleChosen);
}

// Factor between the model's unit and millimetres for the length fields; without a model it is 1,
// which leaves millimetres.
float CGraphIDMatrixSpecDlg::UnitScale() const
{
    return m_pModel != nullptr ? static_cast<float>(m_pModel->GetUnits().GetUnitFactor()) : 1.0f;
}

// The order matters: the lists are filled and the members loaded before the closing
// UpdateData(false), because that call selects list entries from the members. Without a symbology
// or a model the type-specific setup is skipped and the dialog still opens.
bool CGraphIDMatrixSpecDlg::OnInitDialog()
{
    CGraphIDMatrixSpecBaseDlg::OnInitDialog();
    const CGraphBarcodeProperties* set = Symbology();
    if (set == nullptr || m_pModel == nullptr)
        return true;
    const int t = m_nType;
    const bool sizeList = t == kEcc200;
    Show(IDC_OPTIMAL, sizeList);
    Show(IDC_SIZES, sizeList);
    for (int id : {int(IDC_ROWS), int(IDC_COLUMNS), int(IDC_LABEL_ROWS), int(IDC_LABEL_COLUMNS)})
        Show(id, !sizeList);
    if (sizeList) {
        SelectSize();
        // With m_nOptimal set the entry has no effect on the stored size, since OnOK then writes 0
        // x 0.
        Enable(IDC_SIZES, m_nOptimal == 0);
    } else if (t == kAztec || t == kPdf417) {
        // Aztec and PDF417 take no rows and columns here: the fields stay empty and locked, and
        // OnOK stores 0 x 0.
        Enable(IDC_ROWS, false);
        Enable(IDC_COLUMNS, false);
        SetDlgItemText(IDC_ROWS, "");
        SetDlgItemText(IDC_COLUMNS, "");
    } else {
        ShowRowsColumns();
    }
    if (t == kMicroQr)
        if (auto* versions = Item<QComboBox>(IDC_MICRO_VERSION)) {
            versions->clear();
            for (int v = 1; v <= 4; ++v)
                versions->addItem(QString::number(v));
            // Entry 0 is version 1. The clamp selects version 1 for a stored 0 and version 4 for
            // anything higher, without changing m_nVersion itself.
            versions->setCurrentIndex(std::clamp(m_nVersion - 1, 0, 3));
        }
    if (t == kDotCode) {
        Enable(IDC_INVERTED, false);
        if (auto* rules = Item<QComboBox>(IDC_RULE)) {
            rules->clear();
            for (int text : kRuleTexts)
                rules->addItem(QString::fromStdU16String(qx::appui::LoadTextW(static_cast<unsigned>(text))));
            rules->setCurrentIndex(RuleEntry());
            // A rule that fixes one direction locks the field of the other; the ratio and the
            // fully fixed size leave both open.
            const int rule = rules->currentIndex();
            Enable(IDC_ROWS, rule != kFixedColumns);
            Enable(IDC_COLUMNS, rule != kFixedRows);
        }
        m_nLiteral = set->GetDotCodeLiteral();
    }
    if (auto* modes = Item<QComboBox>(IDC_AZTEC_MODE)) {
        modes->clear();
        for (int text : kAztecModeTexts)
            modes->addItem(QString::fromStdU16String(qx::appui::LoadTextW(static_cast<unsigned>(text))));
    }
    if (auto* compaction = Item<QComboBox>(IDC_COMPACTION)) {
        compaction->clear();
        for (int text : kCompactionTexts)
            compaction->addItem(QString::fromStdU16String(qx::appui::LoadTextW(static_cast<unsigned>(text))));
    }
    if (auto* levels = Item<QComboBox>(IDC_PDF_LEVEL)) {
        levels->clear();
        for (int level = 0; level <= 8; ++level)
            levels->addItem(QStringLiteral("L") + QString::number(level));
    }
    for (int id : {17625, 17626, 17627, 17628, 14427, 15428, 15427, 15481, 15482, 15483, 15485, 15487, 15492, 15493, 15496})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    // The template carries the millimetre text, and unit 1 of the model replaces it with the inch
    // text.
    const bool inch = m_pModel->GetUnits().m_iUnit == 1;
    for (int id : {int(IDC_UNIT_JUMP), int(IDC_UNIT_LINE), int(IDC_UNIT_GAP)})
        if (QWidget* unit = GetDlgItem(id))
            qx::appui::SetWindowTextW(*unit, qx::appui::LoadTextW(inch ? kMatrixUnitInch : kMatrixUnitMm));
    struct LengthField {
        int id;
        float low, high;
    };
    // The lower bound also decides whether a minus sign is accepted: of the three lengths, the
    // line displacement alone may be negative.
    for (const LengthField& f : {LengthField{IDC_JUMP, 0, 500000}, LengthField{IDC_LINE, -500000, 500000},
                                 LengthField{IDC_GAP, 0, 500000}}) {
        if (auto* edit = Item<CNumEdit>(f.id)) {
            edit->SetNoNegative(f.low >= 0);
            edit->SetRange(f.low, f.high);
            edit->SetDecimals(5);
            edit->setMaxLength(10);
        }
    }
    // Each group is set for each type, hidden ones included, because the template places Aztec and
    // PDF417 controls on top of each other.
    Show(IDC_RULE, t == kDotCode);
    for (int id : kDotCodeControls)
        Show(id, t == kDotCode);
    for (int id : kAztecControls)
        Show(id, t == kAztec);
    for (int id : kPdfControls)
        Show(id, t == kPdf417);
    for (int id : kMicroControls)
        Show(id, t == kMicroQr);
    Show(IDC_LABEL_ERROR_CORRECTION, t == kAztec || t == kPdf417);
    // One type's values show at a time: they take the top of the right column. Micro QR
    // chooses its version in the QR group, where QR has its version field.
    auto moveUp = [this](std::initializer_list<int> ids, int fromDlu) {
        const int dy = DluY(fromDlu) - DluY(6);
        for (int id : ids)
            if (QWidget* w = GetDlgItem(id))
                w->move(w->x(), w->y() - dy);
    };
    if (t == kMicroQr) {
        Show(IDC_QR_GROUP, true);
        // The micro QR frame is hidden again and its list alone stays, placed where the QR version
        // field sits.
        for (int id : kMicroControls)
            Show(id, id == IDC_MICRO_VERSION);
        if (QWidget* list = GetDlgItem(IDC_MICRO_VERSION); list != nullptr && GetDlgItem(IDC_VERSION) != nullptr)
            list->move(GetDlgItem(IDC_VERSION)->pos());
    } else if (t == kDotCode) {
        moveUp({15427, IDC_LABEL_GAP, IDC_GAP, IDC_UNIT_GAP, IDC_LITERAL}, 120);
    } else if (t == kAztec || t == kPdf417) {
        // The controls of both types move together, since they share one place; the hidden ones
        // just follow.
        moveUp({15482, 15492, 15483, IDC_AZTEC_MODE, 15485, IDC_AZTEC_LAYERS, 15493, IDC_COMPACTION_ON, IDC_COMPACTION,
                IDC_LABEL_ERROR_CORRECTION, IDC_ERROR_CORRECTION, IDC_PDF_LEVEL},
               170);
    }
    // The value is used as an index into kRenderingButtons, so it must be within 0 to 3 first.
    m_nRendering = std::clamp(m_nRendering, 0, 3);
    SetChecked(kRenderingButtons[m_nRendering], true);
    OnRenderingClicked(m_nRendering);
    m_fJumpDistance = set->GetJumpDistance();
    m_fLineDisplacement = set->GetLineDisplacement();
    m_fGap = set->GetGap();
    // The quiet zone is edited as a whole number, so a stored 2.5 appears as 2.
    m_nQuietZone = static_cast<int>(set->GetQuietZone());
    // The mode minus 1 becomes the list entry, so the clamp keeps that entry within the three
    // texts.
    m_nAztecMode = std::clamp(set->GetAztecMode(), 1, 3);
    m_nAztecLayers = set->GetAztecLayers();
    m_nErrorCorrection = set->GetErrorCorrection();
    m_nCompaction = set->GetCompaction();
    // Writes the members just loaded into the fields; a value set after this call would not show.
    UpdateData(false);
    return true;
}

// Derives the rule from the stored size, as the rule itself is not stored. The flag is tested
// first because the numbers alone are ambiguous: 24 x 25 is a fixed size with the flag and a ratio
// without it. 5 x 0 means fixed rows, 0 x 7 fixed columns, and 0 x 0 also falls to fixed columns.
int CGraphIDMatrixSpecDlg::RuleEntry() const
{
    if (m_nFixedRowsColumns != 0)
        return kFixedBoth;
    if (m_nRows != 0 && m_nColumns == 0)
        return kFixedRows;
    if (m_nRows != 0 && m_nColumns != 0)
        return kRatio;
    return kFixedColumns;
}

// Works in both directions: the checked number fields come first and are shared, then the saving
// part returns before the loading part starts. A failed field stops the exchange before the
// lengths and lists are touched.
void CGraphIDMatrixSpecDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CGraphIDMatrixSpecBaseDlg::DoDataExchange(dx);
    if (dx.Failed())
        return;
    const int t = m_nType;
    // The lowest accepted quiet zone is 3 for DotCode, 0 for Aztec, 2 for PDF417 and 1 for the
    // rest; 20 is the upper limit for all.
    const int lowQuietZone = t == kDotCode ? 3 : t == kAztec ? 0 : t == kPdf417 ? 2 : 1;
    dx.Int(IDC_QUIET_ZONE, m_nQuietZone, lowQuietZone, 20);
    // The number field is exchanged for Aztec alone. PDF417 keeps a level of 0 to 8 in the same
    // member, which would not fit the range 5 to 100.
    if (t == kAztec)
        dx.Int(IDC_ERROR_CORRECTION, m_nErrorCorrection, 5, 100);
    dx.Check(IDC_LITERAL, m_nLiteral);
    if (dx.Failed())
        return;
    const double unit = UnitScale();
    auto* modes = Item<QComboBox>(IDC_AZTEC_MODE);
    auto* layers = Item<QComboBox>(IDC_AZTEC_LAYERS);
    auto* compaction = Item<QComboBox>(IDC_COMPACTION);
    auto* pdfLevels = Item<QComboBox>(IDC_PDF_LEVEL);
    if (dx.IsSaving()) {
        // A field without a valid number leaves the member at its former value. With a unit factor
        // of 1, an entry of 2.5 becomes 2.5 * 1000 * 1 = 2500 micrometres.
        auto read = [unit](CNumEdit* edit, float& member) {
            float value = 0.0f;
            bool ok = false;
            if (edit != nullptr)
                edit->GetValue(value, ok);
            if (ok)
                member = static_cast<float>(value * 1000.0 * unit);
        };
        read(Item<CNumEdit>(IDC_JUMP), m_fJumpDistance);
        read(Item<CNumEdit>(IDC_LINE), m_fLineDisplacement);
        read(Item<CNumEdit>(IDC_GAP), m_fGap);
        m_fJumpDistance = std::max(m_fJumpDistance, 0.0f);
        // Entries count from 0 and the stored values from 1. No selection is -1 and gives 0, which
        // is what the empty layer list of mode 3 yields.
        if (modes != nullptr)
            m_nAztecMode = modes->currentIndex() + 1;
        if (layers != nullptr)
            m_nAztecLayers = layers->currentIndex() + 1;
        // One member serves three cases: the list entry is the level for PDF417, the number read
        // above stays for Aztec, and other types get 0.
        if (t == kPdf417)
            m_nErrorCorrection = pdfLevels != nullptr ? std::max(pdfLevels->currentIndex(), 0) : 0;
        else if (t != kAztec)
            m_nErrorCorrection = 0;
        // Stays 0 unless the box is checked and an entry is chosen, so no selection never reaches
        // the table as index -1.
        m_nCompaction = 0;
        if (IsChecked(IDC_COMPACTION_ON) && compaction != nullptr && compaction->currentIndex() >= 0)
            m_nCompaction = kCompactionValues[compaction->currentIndex()];
        // Comes after the base class exchange, so for micro QR the version list has the last word
        // on m_nVersion.
        if (t == kMicroQr)
            if (auto* versions = Item<QComboBox>(IDC_MICRO_VERSION))
                m_nVersion = versions->currentIndex() + 1;
        return;
    }
    // Reverse of the reading above: 2500 micrometres with a factor of 1 appear as 2.5 with five
    // decimals.
    auto show = [this, unit](int id, float micrometres) {
        if (auto* edit = Item<CNumEdit>(id))
            edit->SetText(qx::FormatFixed(micrometres / 1000.0 / unit, 5));
    };
    show(IDC_JUMP, m_fJumpDistance);
    show(IDC_LINE, m_fLineDisplacement);
    show(IDC_GAP, m_fGap);
    if (modes != nullptr)
        modes->setCurrentIndex(m_nAztecMode - 1);
    // The mode must be selected first, because FillLayers reads it from the list, and the layer
    // can be selected only once its list is rebuilt.
    FillLayers(false);
    // A layer count beyond the list leaves nothing selected: in mode 2, with four entries, 7
    // layers give index 6 and therefore -1.
    if (layers != nullptr && m_nAztecMode != 3)
        layers->setCurrentIndex(m_nAztecLayers - 1 < layers->count() ? m_nAztecLayers - 1 : -1);
    if (pdfLevels != nullptr && t == kPdf417)
        pdfLevels->setCurrentIndex(std::clamp(m_nErrorCorrection, 0, 8));
    // Finds the entry for the stored value. A value that is not in the table, such as 0, leaves
    // -1, which clears the box and locks the list.
    int entry = -1;
    for (int i = 0; i < 4; ++i)
        if (kCompactionValues[i] == m_nCompaction)
            entry = i;
    SetChecked(IDC_COMPACTION_ON, entry >= 0);
    if (compaction != nullptr) {
        compaction->setCurrentIndex(entry);
        compaction->setEnabled(entry >= 0);
    }
}

// Rebuilds the layer list for the selected Aztec mode: 1 to 32 for mode 1, 1 to 4 for mode 2,
// empty and locked for mode 3 or no selection. With userChange false the caller selects the layer
// itself.
void CGraphIDMatrixSpecDlg::FillLayers(bool userChange)
{
    auto* modes = Item<QComboBox>(IDC_AZTEC_MODE);
    auto* layers = Item<QComboBox>(IDC_AZTEC_LAYERS);
    if (modes == nullptr || layers == nullptr)
        return;
    const int mode = modes->currentIndex() + 1;
    layers->clear();
    if (mode == 3 || mode <= 0) {
        layers->setEnabled(false);
        return;
    }
    layers->setEnabled(true);
    const int count = mode == 1 ? 32 : 4;
    for (int n = 1; n <= count; ++n)
        layers->addItem(QString::number(n));
    // After a change by the user the former layer may not exist any more, so a default is chosen:
    // index 3 is 4 layers in mode 2, index 15 is 16 layers in mode 1.
    if (userChange)
        layers->setCurrentIndex(mode == 2 ? 3 : 15);
}

void CGraphIDMatrixSpecDlg::OnAztecModeChanged() { FillLayers(true); }

void CGraphIDMatrixSpecDlg::OnCompactionClicked()
{
    auto* list = Item<QComboBox>(IDC_COMPACTION);
    if (list == nullptr)
        return;
    const bool on = IsChecked(IDC_COMPACTION_ON);
    list->setEnabled(on);
    // Switching on starts with entry 3, "Auto", stored as 1. Switching off clears the selection,
    // and DoDataExchange then saves 0.
    list->setCurrentIndex(on ? 3 : -1);
}

// Jump distance and line displacement belong to rendering 3 alone, and OnOK stores them just for
// that one. Called with the initial value as well as on a click, so the fields start in the right
// state.
void CGraphIDMatrixSpecDlg::OnRenderingClicked(int rendering)
{
    m_nRendering = rendering;
    const bool swipe = rendering == 3;
    for (int id : {int(IDC_JUMP), int(IDC_LINE), int(IDC_UNIT_JUMP), int(IDC_UNIT_LINE)})
        Enable(id, swipe);
}

void CGraphIDMatrixSpecDlg::OnRuleChosen()
{
    const auto* rules = Item<QComboBox>(IDC_RULE);
    if (rules == nullptr)
        return;
    struct Values {
        bool rows, columns;
        const char* rowText;
        const char* columnText;
    };
    // Starting values by rule entry, chosen to pass CheckDotCode: 5 and 7 are the lowest rows and
    // columns, 2 and 3 differ, and 24 + 25 = 49 is odd. The direction that is not fixed gets 0 and
    // is locked.
    static constexpr Values kValues[4] = {{true, false, "5", "0"}, {false, true, "0", "7"}, {true, true, "2", "3"},
                                          {true, true, "24", "25"}};
    const int rule = rules->currentIndex();
    if (rule < 0 || rule > 3)
        return;
    Enable(IDC_ROWS, kValues[rule].rows);
    Enable(IDC_COLUMNS, kValues[rule].columns);
    SetDlgItemText(IDC_ROWS, kValues[rule].rowText);
    SetDlgItemText(IDC_COLUMNS, kValues[rule].columnText);
}

// Rebuilds the level list from m_nType and m_nVersion, which must be current. Micro QR offers no
// level in version 1, L and M in versions 2 and 3, and Q as well in version 4; other types get L
// to H, unlocked for QR. The entry index is the stored level.
void CGraphIDMatrixSpecDlg::FillLevelList()
{
    auto* levels = Item<QComboBox>(IDC_LEVEL);
    if (levels == nullptr)
        return;
    const int previous = levels->currentIndex();
    levels->clear();
    const bool qr = m_nType != kMicroQr;
    if (!qr && m_nVersion <= 1) {
        levels->setEnabled(false);
        return;
    }
    levels->setEnabled(m_nType == kQr || m_nType == kMicroQr);
    levels->addItems({QStringLiteral("L"), QStringLiteral("M")});
    if (qr || m_nVersion > 3)
        levels->addItem(QStringLiteral("Q"));
    if (qr)
        levels->addItem(QStringLiteral("H"));
    // Keeps the former level if it still exists. Q is index 2, so going from micro version 4 to 3
    // leaves two entries and falls back to L.
    levels->setCurrentIndex(previous >= 0 && previous < levels->count() ? previous : 0);
}

void CGraphIDMatrixSpecDlg::FillModeList()
{
    auto* modes = Item<QComboBox>(IDC_MODE);
    if (modes == nullptr)
        return;
    // Micro versions below 3 get a single entry. GetMode and SelectMode recognise this case by the
    // count of 1, so the normal list must hold more than one entry.
    if (m_nType == kMicroQr && m_nVersion < 3) {
        modes->clear();
        modes->addItem(QStringLiteral("Mixed"));
        return;
    }
    CGraphIDMatrixSpecBaseDlg::FillModeList();
}

// Maps a mode value to its entry: 2 is the first, 3 the third (the second for micro versions below
// 3), and other values the second. FillModeList must have run before, because the entry count
// decides the case of -2.
void CGraphIDMatrixSpecDlg::SelectMode(int mode)
{
    auto* modes = Item<QComboBox>(IDC_MODE);
    if (modes == nullptr)
        return;
    const bool oneEntry = modes->count() == 1;
    int entry = 1;
    if (mode == -2)
        entry = oneEntry ? 0 : 1;
    else if (mode == 2)
        entry = 0;
    else if (mode == 3)
        entry = (m_nType == kQr || m_nVersion >= 3) ? 2 : 1;
    // The limit brings an entry beyond the list back to the last one, so the single-entry list
    // ends at 0 for each mode.
    modes->setCurrentIndex(std::min(entry, modes->count() - 1));
    if (m_nType == kQr || m_nType == kMicroQr)
        Show(IDC_CASE, mode != 2);
}

// A single entry means the mode is not a choice, and -2 is returned for it, the value SelectMode
// takes back.
int CGraphIDMatrixSpecDlg::GetMode()
{
    const auto* modes = Item<QComboBox>(IDC_MODE);
    if (modes != nullptr && modes->count() == 1)
        return -2;
    return CGraphIDMatrixSpecBaseDlg::GetMode();
}

// UpdateData comes first because the fill methods read the new version from m_nVersion. SelectMode
// comes last, as it needs the rebuilt mode list.
void CGraphIDMatrixSpecDlg::OnMicroVersionChanged()
{
    UpdateData(true);
    Show(IDC_CASE, m_nVersion < 3);
    FillLevelList();
    FillModeList();
    SelectMode(-2);
}

void CGraphIDMatrixSpecDlg::OnModeChanged() { Show(IDC_CASE, GetMode() != 2); }

// Handles the rendering buttons and the compaction box, whose clicks change other controls; the
// remaining ids go to the base class.
bool CGraphIDMatrixSpecDlg::OnCommand(int id)
{
    for (int r = 0; r < 4; ++r)
        if (id == kRenderingButtons[r]) {
            OnRenderingClicked(r);
            return true;
        }
    if (id == IDC_COMPACTION_ON) {
        OnCompactionClicked();
        return true;
    }
    return CGraphIDMatrixSpecBaseDlg::OnCommand(id);
}

// Checks the size against the chosen rule and stores it in the members, setting the direction that
// is not fixed to 0. The members are written even when the check fails; the caller then keeps the
// dialog open and reads the fields again on the next OK.
bool CGraphIDMatrixSpecDlg::CheckDotCode(int rows, int columns)
{
    // Shows the limits and returns false, so that "in(...) || range(...)" gives the message just
    // for a value out of range.
    auto range = [](int text, int low, int high) {
        Message(FormatText(text, {std::to_string(low), std::to_string(high)}));
        return false;
    };
    auto in = [](int v, int low, int high) { return v >= low && v <= high; };
    const auto* rules = Item<QComboBox>(IDC_RULE);
    switch (rules != nullptr ? rules->currentIndex() : RuleEntry()) {
    case kFixedRows:
        m_nColumns = 0;
        m_nRows = rows;
        return in(rows, 5, kMaxRows) || range(16256, 5, kMaxRows);
    case kFixedColumns:
        m_nRows = 0;
        m_nColumns = columns;
        return in(columns, 7, kMaxRows) || range(16257, 7, kMaxRows);
    case kRatio:
        m_nRows = rows;
        m_nColumns = columns;
        if (!in(rows, 1, kMaxRows) || !in(columns, 1, kMaxRows))
            return range(16260, 1, kMaxRows);
        // A ratio needs two different numbers: 2 x 3 passes, 3 x 3 is refused.
        if (rows == columns) {
            Message(16258);
            return false;
        }
        return true;
    default:
        m_nRows = rows;
        m_nColumns = columns;
        if (!in(rows, 5, kMaxRows) || !in(columns, 5, kMaxRows))
            return range(16260, 5, kMaxRows);
        // Rows plus columns must be odd for a fixed size: 24 + 25 = 49 passes, 24 + 26 = 50 is
        // refused.
        if ((rows + columns) % 2 == 0) {
            Message(16268);
            return false;
        }
        m_nFixedRowsColumns = 1;
        return true;
    }
}

// Leaves the dialog open on each failed check and applies nothing before all checks have passed.
// The set starts from defaults, not from the current values, so the mask has to name what is meant
// to change.
void CGraphIDMatrixSpecDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const CGraphBarcodeProperties* current = Symbology();
    if (current == nullptr || m_pModel == nullptr) {
        EndDialog(2);
        return;
    }
    CGraphBarcodeProperties set;
    std::uint32_t mask = 0;
    const int t = m_nType;
    bool sizeChecks = false;
    int refusal = kRefused;
    switch (t) {
    case kEccPlain: {
        m_nOptimal = 0;
        // Both start at 0, so fields that yield no numbers lead to the message.
        int rows = 0, columns = 0;
        ReadRowsColumns(rows, columns);
        if (rows < 1 || columns < 1) {
            Message(kNoRowsColumns);
            return;
        }
        m_nRows = rows;
        m_nColumns = columns;
        sizeChecks = true;
        break;
    }
    case kQr:
    case kMicroQr: {
        set.SetQrVersion(m_nVersion);
        const auto* levels = Item<QComboBox>(IDC_LEVEL);
        // Micro version 1 has an empty level list with index -1, which is stored as level 0.
        set.SetQrLevel(levels != nullptr && levels->currentIndex() >= 0 ? levels->currentIndex() : 0);
        set.SetQrMode(GetMode());
        set.SetQrCaseSensitive(m_nCaseSensitive);
        mask = 0xF000000;
        // QR sizes follow from the version, so rows and columns go in as 0.
        m_nRows = m_nColumns = 0;
        if (!CheckContent(set, t) || m_nVersion > 40)
            return;
        break;
    }
    case kDotCode: {
        int rows = 0, columns = 0;
        ReadRowsColumns(rows, columns);
        // CheckDotCode sets this flag to 1 for a fully fixed size but never clears it, so a value
        // from an earlier choice has to go first.
        m_nFixedRowsColumns = 0;
        if (!CheckDotCode(rows, columns))
            return;
        if (m_fGap > kMaxGap) {
            const std::string label = qx::appui::LoadText(IDC_LABEL_GAP);
            Message(FormatText(7405, {label, "0", "10"}));
            return;
        }
        if (m_fGap != std::trunc(current->GetGap())) {
            set.SetGap(m_fGap);
            mask |= 0x1000000;
        }
        // Adds the bit only if the box differs from the stored value, so an unchanged setting
        // stays out of the command.
        if (m_nLiteral != current->GetDotCodeLiteral()) {
            set.SetDotCodeLiteral(m_nLiteral);
            mask |= 0x2000000;
        }
        // With rows and columns both fixed the symbol cannot grow with its content, so a refused
        // command reports too much content instead of the general text.
        if (m_nFixedRowsColumns != 0)
            refusal = kTooMuchContent;
        break;
    }
    case kAztec:
        set.SetAztecMode(m_nAztecMode);
        // Mode 3 has no layer choice, so 0 is stored whatever the member holds.
        set.SetAztecLayers(m_nAztecMode == 3 ? 0 : m_nAztecLayers);
        set.SetErrorCorrection(m_nErrorCorrection);
        mask = 0x7000000;
        m_nRows = m_nColumns = 0;
        if (!CheckContent(set, t))
            return;
        break;
    case kPdf417:
        set.SetCompaction(m_nCompaction);
        set.SetErrorCorrection(m_nErrorCorrection);
        mask = 0x5000000;
        m_nRows = m_nColumns = 0;
        // Only the numeric compaction, value 4, is checked against the content at this point; the
        // others go straight to Apply.
        if (m_nCompaction == 4 && !CheckContent(set, t))
            return;
        break;
    default:
        // Data Matrix ECC000 to ECC200: an out-of-range size keeps the dialog open.
        if (m_nRows < kMinSize || m_nRows > kMaxSize || m_nColumns < kMinSize || m_nColumns > kMaxSize)
            return;
        sizeChecks = true;
        break;
    }
    if (sizeChecks) {
        // The check needs the real size, so it comes before the size may be cleared.
        if (!CheckCapacity(m_nRows, m_nColumns))
            return;
        // The size is kept for plain ECC and for ECC200 with a chosen entry. ECC200 at 16 x 48
        // with m_nOptimal set is tested as 16 x 48 and then stored as 0 x 0.
        const bool keep = ((t == kEcc200 || t == kEccPlain) && m_nOptimal == 0) || t == kEccPlain;
        if (!keep)
            m_nRows = m_nColumns = 0;
    }
    set.SetRows(m_nRows);
    set.SetColumns(m_nColumns);
    set.SetDotCodeRowColModeFixed(m_nFixedRowsColumns);
    set.SetFillInverted(m_nFillInverted);
    set.SetQuietZone(static_cast<float>(m_nQuietZone));
    // The checked button's position is the stored value. Jump distance and line displacement enter
    // the set and the mask for swipe alone, so another rendering does not pass on their defaults
    // as a change.
    for (int r = 0; r < 4; ++r) {
        if (!IsChecked(kRenderingButtons[r]))
            continue;
        set.SetRepresentation(r);
        if (r == 3) {
            set.SetJumpDistance(m_fJumpDistance);
            set.SetLineDisplacement(m_fLineDisplacement);
            mask |= 0xC0000000;
        }
    }
    // Added for each type, on top of the bits collected above; the sum is 0x7808, the reduced
    // dialog's 0x7800 plus 0x8.
    mask |= 0x3800 | 0x4008;
    Apply(set, mask, refusal);
}
