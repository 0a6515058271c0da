/*
 * Edits a time field through one shared state, m_Choice: ReadControls pulls the controls into it
 * and WriteControls pushes it back. Changes in the controls end in BuildExpression, which turns
 * the choice into the expression text and repaints the preview; a timer repaints it between
 * changes so that the time runs on. m_bLoading keeps the change handlers quiet while code fills
 * the controls. The CDate itself stays untouched until OnOK has validated the choice and writes it
 * with BuildTime.
 */
#include "app/editcmds/fields/CGraphBarcodeTimeDlg.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "core/graphics/fields/CDate.h"
#include "core/persist/Guid.h"
#include "core/persist/NumberText.h"
#include "core/persist/STLpIntVector.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using TimeDlg = CGraphBarcodeTimeDlg;
namespace ed = qx::editcmds;

namespace {

constexpr DialogItem kTimeItems[] = {
    {TimeDlg::IDC_NAME_LABEL, qx::appui::kStatic, 7, 9, 48, 10, TimeDlg::IDC_NAME_LABEL},
    {TimeDlg::IDC_NAME, MakeControl<CGraphEditCtrl>, 58, 7, 150, 14, 0},
    {TimeDlg::IDC_PRESET_LABEL, qx::appui::kStatic, 7, 28, 48, 10, TimeDlg::IDC_PRESET_LABEL},
    {TimeDlg::IDC_PRESET, MakeControl<CUnicodeComboboxEx>, 58, 26, 150, 14, 0},
    {TimeDlg::IDC_FORMAT_GROUP, qx::appui::kGroupBox, 7, 45, 266, 66, 14515},
    {14562, MakeControl<CUnicodeComboboxEx>, 14, 57, 124, 14, 0},
    {14563, MakeControl<CUnicodeComboboxEx>, 14, 74, 124, 14, 0},
    {14564, MakeControl<CUnicodeComboboxEx>, 14, 91, 124, 14, 0},
    {14565, MakeControl<CUnicodeComboboxEx>, 142, 57, 124, 14, 0},
    {14566, MakeControl<CUnicodeComboboxEx>, 142, 74, 124, 14, 0},
    {14567, MakeControl<CUnicodeComboboxEx>, 142, 91, 124, 14, 0},
    {TimeDlg::IDC_OFFSET_GROUP, qx::appui::kGroupBox, 7, 115, 266, 32, TimeDlg::IDC_OFFSET_GROUP},
    {TimeDlg::IDC_OFFSET, qx::appui::kEdit, 14, 127, 40, 13, 0},
    {TimeDlg::IDC_SECONDS, qx::appui::kRadioButton, 62, 129, 60, 10, TimeDlg::IDC_SECONDS},
    {TimeDlg::IDC_MINUTES, qx::appui::kRadioButton, 128, 129, 60, 10, TimeDlg::IDC_MINUTES},
    {TimeDlg::IDC_HOURS, qx::appui::kRadioButton, 194, 129, 60, 10, TimeDlg::IDC_HOURS},
    {TimeDlg::IDC_PREVIEW_GROUP, qx::appui::kGroupBox, 7, 151, 266, 46, TimeDlg::IDC_PREVIEW_GROUP},
    {TimeDlg::IDC_PREVIEW, MakeControl<CQuorvantixStatic>, 14, 163, 252, 28, 0},
    {1, MakeControl<CBackgroundButton>, 167, 203, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 223, 203, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kTimeTemplate{TimeDlg::kTemplateId, 280, 224, kTimeItems, "MS Shell TimeDlg", 8};

// The position is the unit number in m_Choice.unit: 0 seconds, 1 minutes, 2 hours. TimeOffsets and
// BuildTimeExpression count the same way, so the order must not change.
constexpr int kTimeUnitIds[3] = {TimeDlg::IDC_SECONDS, TimeDlg::IDC_MINUTES, TimeDlg::IDC_HOURS};

}  // namespace

TimeDlg::CGraphBarcodeTimeDlg(QWidget* parent) : CFieldDialogBase(kTimeTemplate, parent, true) {}

TimeDlg::~CGraphBarcodeTimeDlg()
{
    if (m_pField)
        m_pField->ReleasePaths();
}

void TimeDlg::SetPreviewFont(const std::string& fontName, unsigned char systemFont)
{
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
}

void TimeDlg::SetTimeField(const PDynamic* field)
{
    // The old field goes first, so a null argument or a field of another class leaves the dialog
    // without one, and OnOK then creates a new CDate.
    m_pField.reset();
    if (!field)
        return;
    std::unique_ptr<PDynamic> copy = field->Clone(false);
    if (auto* time = dynamic_cast<CDate*>(copy.get())) {
        // Ownership moves only after the cast has succeeded; a clone of another class stays with
        // `copy` and is deleted at the end of the function.
        copy.release();
        m_pField.reset(time);
        m_pField->SetPaths(nullptr);
        m_Choice.name = time->GetName() ? time->GetName() : "";
    }
}

std::unique_ptr<PDynamic> TimeDlg::GetTimeField() const
{
    // Each call makes a new clone that belongs to the caller; the dialog keeps its own field.
    return m_pField ? m_pField->Clone(false) : nullptr;
}

bool TimeDlg::OnInitDialog()
{
    CFieldDialogBase::OnInitDialog();
    SetupNameEdit(IDC_NAME, m_Choice.name);
    ColourButtons({1, 2});
    m_bLoading = true;
    for (const int id : kFormatIds)
        ed::FillComboLines(Item<CUnicodeComboboxEx>(id), 16014);
    auto* presets = Item<CUnicodeComboboxEx>(IDC_PRESET);
    ed::FillComboLines(presets, 16015);
    if (presets)
        presets->setCurrentIndex(0);
    // The starting format is hh:mm:ss. It stays in place for a field without items, because
    // ReadTime then returns before it touches the choice.
    SelectCombos(ed::TimePreset(0));
    if (m_pField) {
        // ReadTime overwrites the name with the field's own, which may be empty. The saved one
        // brings back what SetFieldName or SetTimeField stored.
        const std::string name = m_Choice.name;
        if (const std::optional<int> preset = ed::ReadTime(*m_pField, m_Choice)) {
            // The preset list is not connected yet, so this does not run ApplyPreset. If it did, a
            // format that matches no preset, reported as 0, would be replaced by hh:mm:ss.
            if (presets)
                presets->setCurrentIndex(*preset);
        }
        if (m_Choice.name.empty())
            m_Choice.name = name;
    }
    WriteControls();
    if (presets)
        connect(presets, &QComboBox::currentIndexChanged, this, [this](int) {
            if (!m_bLoading)
                ApplyPreset();
        });
    for (const int id : kFormatIds)
        if (auto* combo = Item<CUnicodeComboboxEx>(id))
            connect(combo, &QComboBox::currentIndexChanged, this, [this](int) {
                if (!m_bLoading)
                    BuildExpression();
            });
    for (const int id : kTimeUnitIds)
        if (auto* radio = Item<QRadioButton>(id))
            connect(radio, &QRadioButton::clicked, this, [this] { BuildExpression(); });
    if (auto* offset = Item<QLineEdit>(IDC_OFFSET))
        connect(offset, &QLineEdit::textChanged, this, [this] {
            if (!m_bLoading)
                OnOffsetChange();
        });
    if (auto* name = Item<CGraphEditCtrl>(IDC_NAME))
        connect(name, &QTextEdit::textChanged, this, [this] {
            if (!m_bLoading)
                BuildExpression();
        });
    // From here on the handlers respond. The first expression is built by hand, since the changes
    // made while loading were ignored.
    m_bLoading = false;
    BuildExpression();
    if (auto* preview = Item<CQuorvantixStatic>(IDC_PREVIEW))
        preview->StartRefreshTimer();
    SetTimer(kRefreshTimer, CQuorvantixStatic::kTimerMs);
    return true;
}

void TimeDlg::OnTimer(int id)
{
    if (id == kRefreshTimer)
        RepaintPreview();
    CFieldDialogBase::OnTimer(id);
}

void TimeDlg::SelectCombos(const ed::FormatIndices& indices)
{
    for (int i = 0; i < ed::kFormatCombos; ++i) {
        if (auto* combo = Item<CUnicodeComboboxEx>(kFormatIds[i])) {
            // Without the blocker the first change would run BuildExpression, and ReadControls
            // would copy the old indices of the remaining lists into m_Choice. WriteControls
            // passes m_Choice.combos itself as `indices`, so the values still to be set would be
            // lost.
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(indices[static_cast<std::size_t>(i)]);
        }
        m_Choice.combos[static_cast<std::size_t>(i)] = indices[static_cast<std::size_t>(i)];
    }
}

bool TimeDlg::ReadControls()
{
    // A list without a selection reports -1 and is stored as 0, the empty item.
    for (int i = 0; i < ed::kFormatCombos; ++i)
        if (const auto* combo = Item<CUnicodeComboboxEx>(kFormatIds[i]))
            m_Choice.combos[static_cast<std::size_t>(i)] = std::max(0, combo->currentIndex());
    for (int unit = 0; unit < 3; ++unit)
        if (const auto* radio = Item<QRadioButton>(kTimeUnitIds[unit]); radio && radio->isChecked())
            m_Choice.unit = unit;
    m_Choice.name = ReadNameEdit();
    qx::ui::FieldExchange exchange(*this, true);
    int offset = m_Choice.offset;
    exchange.Int(IDC_OFFSET, offset, ed::kTimeOffsetMin, ed::kTimeOffsetMax);
    // Lists, unit and name are already stored when the offset fails; the offset alone keeps its
    // last accepted value.
    if (exchange.Failed())
        return false;
    m_Choice.offset = offset;
    return true;
}

bool TimeDlg::WriteControls()
{
    // The flag is restored, not cleared, because OnInitDialog calls this while it is still
    // loading.
    const bool loading = m_bLoading;
    m_bLoading = true;
    SelectCombos(m_Choice.combos);
    for (int unit = 0; unit < 3; ++unit)
        if (auto* radio = Item<QRadioButton>(kTimeUnitIds[unit]))
            radio->setChecked(unit == m_Choice.unit);
    if (auto* offset = Item<QLineEdit>(IDC_OFFSET))
        offset->setText(QString::fromStdString(ed::IntText(m_Choice.offset)));
    if (auto* name = Item<CGraphEditCtrl>(IDC_NAME)) {
        std::string shown;
        name->GetTextUtf8(shown, false);
        // An equal text is left alone, so writing back after OK does not reset an edit that
        // already shows the name.
        if (shown != m_Choice.name)
            name->SetTextUtf8(m_Choice.name, false);
    }
    m_bLoading = loading;
    // The format must hold at least one item. The test comes after the controls are written, so
    // the false result tells OnOK to stay open but undoes nothing.
    if (std::all_of(m_Choice.combos.begin(), m_Choice.combos.end(), [](int index) { return index == 0; })) {
        Refuse(16142, kFormatIds[0]);
        return false;
    }
    return true;
}

void TimeDlg::ApplyPreset()
{
    const auto* presets = Item<CUnicodeComboboxEx>(IDC_PRESET);
    // The lists change with their signals blocked, so the expression is built once below and not
    // up to six times.
    SelectCombos(ed::TimePreset(presets ? std::max(0, presets->currentIndex()) : 0));
    BuildExpression();
}

void TimeDlg::BuildExpression()
{
    // The result is ignored on purpose of the live preview: with an unusable offset the expression
    // is still rebuilt, using the last accepted one.
    ReadControls();
    if (m_Choice.offset < ed::kTimeOffsetMin || m_Choice.offset > ed::kTimeOffsetMax)
        return;
    m_strExpression = ed::BuildTimeExpression(m_Choice);
    RepaintPreview();
}

void TimeDlg::RepaintPreview()
{
    // The font statement is put in front for painting only; m_strExpression, which GetExpression
    // returns, stays without it.
    if (auto* preview = Item<CQuorvantixStatic>(IDC_PREVIEW))
        ed::PaintFieldPreview(*preview, ed::PreviewFontStatement(m_strFontName, m_bSystemFont) + m_strExpression, 0);
}

void TimeDlg::OnOffsetChange()
{
    auto* offset = Item<QLineEdit>(IDC_OFFSET);
    if (!offset)
        return;
    if (IsSignedNumber(offset->text().toStdString())) {
        BuildExpression();
        return;
    }
    // A text that is no signed number is replaced by the last accepted offset: after 12, typing
    // "12x" brings back "12". The blocker stops setText from calling this handler again.
    const QSignalBlocker block(offset);
    offset->setText(QString::fromStdString(ed::IntText(m_Choice.offset)));
}

void TimeDlg::OnOK()
{
    if (!ReadControls())
        return;
    if (m_Choice.name.empty()) {
        Refuse(16233, IDC_NAME);
        return;
    }
    BuildExpression();
    if (!WriteControls())
        return;
    // A new field gets its GUID here. If a later check refuses the content, the next OK finds the
    // field present and reuses it.
    if (!m_pField) {
        m_pField = std::make_unique<CDate>();
        m_pField->SetUuid(NewGuidId().c_str());
    }
    ed::BuildTime(*m_pField, m_Choice);
    m_pField->Update(1);
    // The check needs the text the new format really yields, so it follows BuildTime and Update. A
    // field without display text is checked as empty.
    const std::optional<std::u16string> shown = m_pField->GetDisplayTextW(0);
    if (!CheckBarcodeContent(shown.value_or(u""), GetBarcode() && GetBarcode()->m_bLinearPart != 0, false,
                             kFormatIds[0]))
        return;
    const ed::FieldDialogServices& services = ed::GetFieldDialogServices();
    // The variable is set after the last check, so a refused dialog leaves the job unchanged.
    if (services.setJobVariable)
        services.setJobVariable(m_Choice.name, ed::TimeOffsetVariable(m_pField->GetOffsets()));
    EndDialog(qx::ui::IDOK);
}
