/*
 * Edits a date field through six format lists, a preset list, an offset with its unit and a day
 * change, with a live preview. m_Choice holds the state in between: ReadControls fills it from the
 * controls, WriteControls puts it back, and the model functions in qx::editcmds turn it into an
 * expression or into the dialog's own CDate. User changes end in BuildExpression, which rereads
 * the controls and repaints the preview, while m_bLoading holds the handlers off during
 * programmatic changes. The CDate itself is rebuilt only in OnOK, so SetDateField must come before
 * the dialog opens and GetDateField after it closes with OK.
 */
#include "app/editcmds/fields/CGraphBarcodeDateDlg.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <charconv>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CDate.h"
#include "core/persist/Guid.h"
#include "core/persist/NumberText.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using DateDlg = CGraphBarcodeDateDlg;
namespace ed = qx::editcmds;

namespace {

// The six lists stand in the order of kFormatIds: the left column (x 14) from top to bottom, then
// the right one (x 142). That order is also the order of the parts in m_Choice.combos, so a list
// moved here must keep its place in kFormatIds.
constexpr DialogItem kDateItems[] = {
    {DateDlg::IDC_NAME_LABEL, qx::appui::kStatic, 7, 9, 48, 10, DateDlg::IDC_NAME_LABEL},
    {DateDlg::IDC_NAME, MakeControl<CGraphEditCtrl>, 58, 7, 150, 14, 0},
    {DateDlg::IDC_PRESET_LABEL, qx::appui::kStatic, 7, 28, 48, 10, DateDlg::IDC_PRESET_LABEL},
    {DateDlg::IDC_PRESET, MakeControl<CUnicodeComboboxEx>, 58, 26, 150, 14, 0},
    {DateDlg::IDC_EDIT_IDENTIFIERS, MakeControl<CBackgroundButton>, 214, 26, 59, 14, DateDlg::IDC_EDIT_IDENTIFIERS},
    {DateDlg::IDC_FORMAT_GROUP, qx::appui::kGroupBox, 7, 45, 266, 66, DateDlg::IDC_FORMAT_GROUP},
    {14503, MakeControl<CUnicodeComboboxEx>, 14, 57, 124, 14, 0},
    {14504, MakeControl<CUnicodeComboboxEx>, 14, 74, 124, 14, 0},
    {14506, MakeControl<CUnicodeComboboxEx>, 14, 91, 124, 14, 0},
    {14509, MakeControl<CUnicodeComboboxEx>, 142, 57, 124, 14, 0},
    {14505, MakeControl<CUnicodeComboboxEx>, 142, 74, 124, 14, 0},
    {14507, MakeControl<CUnicodeComboboxEx>, 142, 91, 124, 14, 0},
    {DateDlg::IDC_OFFSET_GROUP, qx::appui::kGroupBox, 7, 115, 170, 46, DateDlg::IDC_OFFSET_GROUP},
    {DateDlg::IDC_OFFSET, qx::appui::kEdit, 14, 129, 40, 13, 0},
    {DateDlg::IDC_DAYS, qx::appui::kRadioButton, 62, 127, 52, 10, DateDlg::IDC_DAYS},
    {DateDlg::IDC_WEEKS, qx::appui::kRadioButton, 118, 127, 52, 10, DateDlg::IDC_WEEKS},
    {DateDlg::IDC_MONTHS, qx::appui::kRadioButton, 62, 143, 52, 10, DateDlg::IDC_MONTHS},
    {DateDlg::IDC_YEARS, qx::appui::kRadioButton, 118, 143, 52, 10, DateDlg::IDC_YEARS},
    {DateDlg::IDC_DAYCHANGE_LABEL, qx::appui::kStatic, 185, 121, 88, 10, DateDlg::IDC_DAYCHANGE_LABEL},
    {DateDlg::IDC_DAYCHANGE, qx::appui::kEdit, 185, 135, 40, 13, 0},
    {DateDlg::IDC_PREVIEW_GROUP, qx::appui::kGroupBox, 7, 165, 266, 46, DateDlg::IDC_PREVIEW_GROUP},
    {DateDlg::IDC_PREVIEW, MakeControl<CQuorvantixStatic>, 14, 177, 252, 28, 0},
    {1, MakeControl<CBackgroundButton>, 167, 217, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 223, 217, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kDateTemplate{DateDlg::kTemplateId, 280, 238, kDateItems, "MS Shell DateDlg", 8};

// The position in this array is the value of m_Choice.unit (0 days, 1 weeks, 2 months, 3 years).
// It also indexes ed::kDateUnits and the divisors in BuildExpression, so all three must keep one
// order.
constexpr int kDateUnitIds[4] = {DateDlg::IDC_DAYS, DateDlg::IDC_WEEKS, DateDlg::IDC_MONTHS, DateDlg::IDC_YEARS};

}  // namespace

DateDlg::CGraphBarcodeDateDlg(QWidget* parent) : CFieldDialogBase(kDateTemplate, parent, true), m_OwnDateDlg(nullptr)
{
}

// The copy was made together with its paths, so they are released before the unique_ptr destroys
// the field.
DateDlg::~CGraphBarcodeDateDlg()
{
    if (m_pField)
        m_pField->ReleasePaths();
}

void DateDlg::SetPreviewFont(const std::string& fontName, unsigned char systemFont)
{
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
}

// Replaces the working copy, releasing the paths of the previous one first. With null, or with a
// field that is not a CDate, the dialog ends up without a field, and OnInitDialog then starts a
// new date; the name set by SetFieldName stays in that case.
void DateDlg::SetDateField(const PDynamic* field)
{
    if (m_pField)
        m_pField->ReleasePaths();
    m_pField.reset();
    if (!field)
        return;
    std::unique_ptr<PDynamic> copy = field->CloneWithPaths(false);
    if (auto* date = dynamic_cast<CDate*>(copy.get())) {
        // Ownership moves by hand because the cast yields a second raw pointer to the same object;
        // copy must let go before m_pField takes it, or the field would be deleted twice.
        copy.release();
        m_pField.reset(date);
        m_Choice.name = date->GetName() ? date->GetName() : "";
    } else if (copy) {
        // A copy of another type dies with the unique_ptr at the end of this function, so its
        // paths are released here.
        copy->ReleasePaths();
    }
}

std::unique_ptr<PDynamic> DateDlg::GetDateField() const
{
    return m_pField ? m_pField->Clone(false) : nullptr;
}

// Fills the controls in a fixed order: list entries first, then the selection, then the signal
// connections, and one BuildExpression at the end for the first preview. The entries must come
// first because SelectCombos shows entry 0 for an index its list does not have yet.
bool DateDlg::OnInitDialog()
{
    CFieldDialogBase::OnInitDialog();
    SetupNameEdit(IDC_NAME, m_Choice.name);
    ColourButtons({1, 2, IDC_EDIT_IDENTIFIERS});
    m_bLoading = true;
    // Taken before CreateDefaultDate, which sets m_pField and would make a new date look like an
    // existing one.
    m_bNew = !m_pField;
    if (m_bNew)
        CreateDefaultDate();
    for (const int id : kFormatIds)
        ed::FillComboLines(Item<CUnicodeComboboxEx>(id), 16006);
    ed::FillComboLines(Item<CUnicodeComboboxEx>(IDC_PRESET), 16007);
    // Start values for an existing field. ReadDate overwrites them, except when the field has no
    // items and it returns early; then preset 0 stays selected.
    if (!m_bNew) {
        if (auto* preset = Item<CUnicodeComboboxEx>(IDC_PRESET))
            preset->setCurrentIndex(0);
        SelectCombos(ed::DatePreset(0));
    }
    ReadDate();
    // ReadDate has just loaded the default date, which brings its identifier sets into the lists
    // and the identifiers dialog. Its format is then replaced by preset 0, so a new date starts
    // with that preset while the sets remain available.
    if (m_bNew) {
        if (auto* preset = Item<CUnicodeComboboxEx>(IDC_PRESET))
            preset->setCurrentIndex(0);
        SelectCombos(ed::DatePreset(0));
    }
    if (auto* preset = Item<CUnicodeComboboxEx>(IDC_PRESET))
        connect(preset, &QComboBox::currentIndexChanged, this, [this](int) {
            if (!m_bLoading)
                ApplyPreset();
        });
    for (const int id : kFormatIds)
        if (auto* combo = Item<CUnicodeComboboxEx>(id))
            connect(combo, &QComboBox::currentIndexChanged, this, [this](int) {
                if (!m_bLoading)
                    BuildExpression();
            });
    // These need no m_bLoading check: Qt emits clicked for a user's click but not for the
    // setChecked calls in WriteControls.
    for (const int id : kDateUnitIds)
        if (auto* radio = Item<QRadioButton>(id))
            connect(radio, &QRadioButton::clicked, this, [this] { BuildExpression(); });
    if (auto* offset = Item<QLineEdit>(IDC_OFFSET))
        connect(offset, &QLineEdit::textChanged, this, [this] {
            if (!m_bLoading)
                OnOffsetChange();
        });
    if (auto* dayChange = Item<QLineEdit>(IDC_DAYCHANGE))
        connect(dayChange, &QLineEdit::textChanged, this, [this] {
            if (!m_bLoading)
                OnDayChangeChange();
        });
    if (auto* name = Item<CGraphEditCtrl>(IDC_NAME))
        connect(name, &QTextEdit::textChanged, this, [this] {
            if (!m_bLoading)
                BuildExpression();
        });
    m_bLoading = false;
    BuildExpression();
    return true;
}

// Builds a date that uses every default identifier set once, so that ReadDate can read the sets
// back out of the field like those of an existing date.
void DateDlg::CreateDefaultDate()
{
    m_pField = std::make_unique<CDate>();
    m_pField->SetUuid(NewGuidId().c_str());
    ed::DateChoice defaults;
    defaults.sets = ed::DefaultIdentifierSets();
    // The own sets follow the fixed entries in each list, so set k has index kDateFixedItems + k:
    // list 0 selects the first set, list 1 the second, and so on.
    for (std::size_t k = 0; k < defaults.sets.size(); ++k)
        defaults.combos[k] = ed::kDateFixedItems + static_cast<int>(k);
    ed::BuildDate(*m_pField, defaults);
    // The sets now live in the field alone; ReadDate brings them back into the choice.
    m_Choice.sets.clear();
}

// Loads the field into m_Choice, the lists, the identifiers dialog and the remaining controls. A
// field without items changes nothing.
void DateDlg::ReadDate()
{
    if (!m_pField || m_pField->GetItemCount() == 0)
        return;
    // ed::ReadDate writes into m_Choice and may leave the name empty; the name known before is
    // then restored.
    const std::string name = m_Choice.name;
    const std::optional<int> preset = ed::ReadDate(*m_pField, m_Choice);
    if (m_Choice.name.empty())
        m_Choice.name = name;
    // The set names must be in the lists before the selection, since an index pointing at a set
    // would otherwise show as entry 0.
    FillSetItems();
    SelectCombos(m_Choice.combos);
    if (preset)
        if (auto* presets = Item<CUnicodeComboboxEx>(IDC_PRESET))
            presets->setCurrentIndex(*preset);
    // The identifiers dialog takes its sets as four parallel lists, where one position describes
    // one set. OnEditIdentifiers reads them back the same way.
    std::vector<std::string> statements, kinds, names, identifiers;
    for (const ed::IdentifierSet& set : m_Choice.sets) {
        statements.push_back(set.statement);
        kinds.push_back(set.kind);
        names.push_back(set.name);
        identifiers.push_back(set.identifiers);
    }
    m_OwnDateDlg.SetStatements(statements);
    m_OwnDateDlg.SetNames(names);
    m_OwnDateDlg.SetIdentifiers(identifiers);
    m_OwnDateDlg.SetKinds(kinds);
    WriteControls();
}

// Cuts each list back to its fixed entries before adding the set names, so repeated calls do not
// pile up duplicates. Signals are blocked because removing a selected entry changes the current
// index and would start BuildExpression.
void DateDlg::FillSetItems()
{
    for (const int id : kFormatIds) {
        auto* combo = Item<CUnicodeComboboxEx>(id);
        if (!combo)
            continue;
        const QSignalBlocker block(combo);
        while (combo->count() > ed::kDateFixedItems)
            combo->removeItem(combo->count() - 1);
        for (const ed::IdentifierSet& set : m_Choice.sets)
            combo->AddTextUtf8(set.name);
    }
}

// Selects one entry per list without signals. An index beyond the end of a list is shown as entry
// 0, while m_Choice keeps the requested index until ReadControls next reads the lists.
void DateDlg::SelectCombos(const ed::FormatIndices& indices)
{
    for (int i = 0; i < ed::kFormatCombos; ++i) {
        if (auto* combo = Item<CUnicodeComboboxEx>(kFormatIds[i])) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(indices[static_cast<std::size_t>(i)] < combo->count() ? indices[static_cast<std::size_t>(i)] : 0);
        }
        m_Choice.combos[static_cast<std::size_t>(i)] = indices[static_cast<std::size_t>(i)];
    }
}

// Lists, unit and name are stored before the numbers are checked, so a false result still leaves
// those three updated. A list without a selection (index -1) counts as entry 0.
bool DateDlg::ReadControls()
{
    for (int i = 0; i < ed::kFormatCombos; ++i)
        if (const auto* combo = Item<CUnicodeComboboxEx>(kFormatIds[i]))
            m_Choice.combos[static_cast<std::size_t>(i)] = std::max(0, combo->currentIndex());
    for (int unit = 0; unit < 4; ++unit)
        if (const auto* radio = Item<QRadioButton>(kDateUnitIds[unit]); radio && radio->isChecked())
            m_Choice.unit = unit;
    m_Choice.name = ReadNameEdit();

    qx::ui::FieldExchange exchange(*this, true);
    // The exchange works on a local copy, so text that is no number leaves the last offset in
    // m_Choice.
    int offset = m_Choice.offset;
    exchange.Int(IDC_OFFSET, offset);
    if (exchange.Failed())
        return false;
    m_Choice.offset = offset;
    // The permitted offset depends on the chosen unit, so the unit must have been read by now. The
    // offset is already stored at this point; BuildExpression, which ignores the result of this
    // method, applies its own wider limits to it.
    const ed::DateUnit& unit = ed::kDateUnits[static_cast<std::size_t>(std::clamp(m_Choice.unit, 0, 3))];
    if (offset < unit.min || offset > unit.max) {
        const std::string message = qx::appui::FormatText(16160, qx::appui::LoadText(unit.wordId), unit.min, unit.max);
        qx::ui::MessageBoxes::Show(message, qx::ui::MessageBoxes::DefaultCaption(), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        FocusItem(IDC_OFFSET);
        return false;
    }
    int dayChange = m_Choice.dayChange;
    exchange.Int(IDC_DAYCHANGE, dayChange, -24, 24);
    if (exchange.Failed())
        return false;
    m_Choice.dayChange = dayChange;
    return true;
}

// Saves and restores m_bLoading instead of clearing it, because ReadDate calls this while
// OnInitDialog is still loading. The check for six empty lists comes last, so the controls are up
// to date even when the result is false.
bool DateDlg::WriteControls()
{
    const bool loading = m_bLoading;
    m_bLoading = true;
    SelectCombos(m_Choice.combos);
    for (int unit = 0; unit < 4; ++unit)
        if (auto* radio = Item<QRadioButton>(kDateUnitIds[unit]))
            radio->setChecked(unit == m_Choice.unit);
    if (auto* offset = Item<QLineEdit>(IDC_OFFSET))
        offset->setText(QString::fromStdString(ed::IntText(m_Choice.offset)));
    if (auto* dayChange = Item<QLineEdit>(IDC_DAYCHANGE))
        dayChange->setText(QString::fromStdString(ed::IntText(m_Choice.dayChange)));
    if (auto* name = Item<CGraphEditCtrl>(IDC_NAME)) {
        std::string shown;
        name->GetTextUtf8(shown, false);
        if (shown != m_Choice.name)
            name->SetTextUtf8(m_Choice.name, false);
    }
    m_bLoading = loading;
    if (std::all_of(m_Choice.combos.begin(), m_Choice.combos.end(), [](int index) { return index == 0; })) {
        Refuse(16142, kFormatIds[0]);
        return false;
    }
    return true;
}

// Copies the preset's six indices into the lists with signals blocked, then builds the expression
// once instead of once per list.
void DateDlg::ApplyPreset()
{
    const auto* presets = Item<CUnicodeComboboxEx>(IDC_PRESET);
    const bool loading = m_bLoading;
    m_bLoading = true;
    SelectCombos(ed::DatePreset(presets ? std::max(0, presets->currentIndex()) : 0));
    m_bLoading = loading;
    BuildExpression();
}

// Brings the choice, the expression and the preview up to date with the controls. An offset
// outside -999 to 9999 leaves the old expression and preview in place.
void DateDlg::BuildExpression()
{
    ReadControls();
    if (m_Choice.offset < -999 || m_Choice.offset > 9999)
        return;
    // Large offsets in units other than days are scaled down: 6000 becomes 1200 weeks, 300 months
    // or 3000 years. Only m_Choice changes here; the edit keeps 6000 and is read afresh by the
    // next ReadControls, so repeated calls do not divide twice.
    if (m_Choice.offset > 5000 && m_Choice.unit != 0) {
        constexpr int kDivisors[4] = {1, 5, 20, 2};
        m_Choice.offset /= kDivisors[std::clamp(m_Choice.unit, 0, 3)];
    }
    m_strExpression = ed::BuildDateExpression(m_Choice);
    RepaintPreview();
}

// The font statement is put in front for drawing only; m_strExpression, which GetExpression
// returns, stays without it.
void DateDlg::RepaintPreview()
{
    if (auto* preview = Item<CQuorvantixStatic>(IDC_PREVIEW))
        ed::PaintFieldPreview(*preview, ed::PreviewFontStatement(m_strFontName, m_bSystemFont) + m_strExpression, 0);
}

// An empty edit or a lone minus sign is a stage on the way to a number such as -5. Skipping it
// keeps the number check in ReadControls from interrupting the typing.
void DateDlg::OnOffsetChange()
{
    const auto* offset = Item<QLineEdit>(IDC_OFFSET);
    const std::string text = offset ? offset->text().toStdString() : std::string();
    if (!text.empty() && text != "-")
        BuildExpression();
}

// Text that is no signed number is replaced by the last accepted day change. The blocker keeps
// this setText from calling the handler again.
void DateDlg::OnDayChangeChange()
{
    auto* dayChange = Item<QLineEdit>(IDC_DAYCHANGE);
    if (dayChange && !IsSignedNumber(dayChange->text().toStdString())) {
        const QSignalBlocker block(dayChange);
        dayChange->setText(QString::fromStdString(ed::IntText(m_Choice.dayChange)));
    }
    BuildExpression();
}

// Takes over the sets after OK and keeps each list on its former entry as far as possible.
// Anything but OK leaves choice and lists untouched.
void DateDlg::OnEditIdentifiers()
{
    if (m_OwnDateDlg.DoModal() != qx::ui::IDOK)
        return;
    std::vector<std::string> statements, kinds, identifiers, names;
    m_OwnDateDlg.GetStatements(statements);
    m_OwnDateDlg.GetKinds(kinds);
    m_OwnDateDlg.GetIdentifiers(identifiers);
    m_OwnDateDlg.GetNames(names);
    m_Choice.sets.clear();
    // The names decide how many sets there are; a shorter companion list is filled up with empty
    // strings.
    for (std::size_t i = 0; i < names.size(); ++i)
        m_Choice.sets.push_back({i < kinds.size() ? kinds[i] : std::string(), names[i],
                                 i < identifiers.size() ? identifiers[i] : std::string(),
                                 i < statements.size() ? statements[i] : std::string()});
    m_bLoading = true;
    for (const int id : kFormatIds) {
        auto* combo = Item<CUnicodeComboboxEx>(id);
        if (!combo)
            continue;
        const QSignalBlocker block(combo);
        // Index and text must be saved before entries are removed, because removing the selected
        // one moves the selection.
        const int index = combo->currentIndex();
        const QString text = combo->itemText(index);
        while (combo->count() > ed::kDateFixedItems)
            combo->removeItem(combo->count() - 1);
        for (const ed::IdentifierSet& set : m_Choice.sets)
            combo->AddTextUtf8(set.name);
        // The old text wherever it now is (searched from after item 16, wrapping round),
        // else the old index while there is one.
        int found = -1;
        // With three sets and F fixed entries the search visits F+1, F+2, then 0 to F, so the
        // first set comes last. If a selected set was renamed or deleted, its old index stays as
        // long as the list reaches that far, otherwise entry 0 is chosen.
        const int count = combo->count();
        for (int step = 0; step < count && found < 0; ++step) {
            const int at = (ed::kDateFixedItems + 1 + step) % count;
            if (combo->itemText(at) == text)
                found = at;
        }
        combo->setCurrentIndex(found >= 0 ? found : index < count ? index : 0);
    }
    m_bLoading = false;
    BuildExpression();
}

bool DateDlg::OnCommand(int id)
{
    if (id == IDC_EDIT_IDENTIFIERS) {
        OnEditIdentifiers();
        return true;
    }
    return qx::editcmds::CFieldDialogBase::OnCommand(id);
}

// Each check that fails returns with the dialog still open. The field is rebuilt only once
// numbers, name and format have passed.
void DateDlg::OnOK()
{
    if (!ReadControls())
        return;
    if (m_Choice.name.empty()) {
        Refuse(16233, IDC_NAME);
        return;
    }
    // Reads the controls once more and scales a large offset, so WriteControls shows the value
    // that goes into the field.
    BuildExpression();
    if (!WriteControls())
        return;
    if (!m_pField) {
        m_pField = std::make_unique<CDate>();
        m_pField->SetUuid(NewGuidId().c_str());
    }
    ed::BuildDate(*m_pField, m_Choice);
    // The field is brought up to date before its display text is fetched, as that text is what the
    // barcode check examines. A missing text is checked as an empty one.
    m_pField->Update(1);
    const std::optional<std::u16string> shown = m_pField->GetDisplayTextW(0);
    if (!CheckBarcodeContent(shown.value_or(u""), GetBarcode() && GetBarcode()->m_bLinearPart != 0, false, IDC_PRESET))
        return;
    // The job variable is set only after the content check has passed, and only when the program
    // has supplied that service.
    const ed::FieldDialogServices& services = ed::GetFieldDialogServices();
    if (services.setJobVariable)
        services.setJobVariable(m_Choice.name, ed::DateOffsetVariable(m_pField->GetOffsets()));
    EndDialog(qx::ui::IDOK);
}
