/*
 * Edits a serial-number field through m_Choice, which stands between the controls and the CSerial
 * object in m_pField. SetSerialField stores a copy, OnInitDialog reads it into the choice and
 * WriteControls shows it. Both Test and OK first call ReadControls, which brings the typed values
 * back and validates them. Test then paints a preview for the current count, while OK settles a
 * name already used in the template, builds the field, checks its start text against the barcode
 * and closes. GetSerialField returns a fresh copy.
 */
#include "app/editcmds/fields/CGraphBarcodeSerialDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <climits>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CSerial.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using SerialDlg = CGraphBarcodeSerialDlg;
namespace ed = qx::editcmds;

namespace {

// "„%s“ zählt in dieser Vorlage schon von %s bis %s (Schrittweite %s). ..."
constexpr unsigned kTakeTheCounter = 16281;

// An edit with a spin box is 44 wide at x 228 and ends at 272, and its spin follows at 273. The
// spins are tied to their edits by ConfigureFieldSpin in OnInitDialog, not by their place here.
constexpr DialogItem kSerialItems[] = {
    {SerialDlg::IDC_NAME_GROUP, qx::appui::kGroupBox, 7, 4, 286, 30, SerialDlg::IDC_NAME_GROUP},
    {SerialDlg::IDC_NAME, MakeControl<CGraphEditCtrl>, 14, 15, 272, 14, 0},
    {SerialDlg::IDC_COUNTER_GROUP, qx::appui::kGroupBox, 7, 38, 286, 96, SerialDlg::IDC_COUNTER_GROUP},
    {SerialDlg::IDC_START_LABEL, qx::appui::kStatic, 14, 52, 62, 10, SerialDlg::IDC_START_LABEL},
    {SerialDlg::IDC_START, qx::appui::kEdit, 78, 50, 80, 13, 0},
    {SerialDlg::IDC_END_LABEL, qx::appui::kStatic, 14, 68, 62, 10, SerialDlg::IDC_END_LABEL},
    {SerialDlg::IDC_END, qx::appui::kEdit, 78, 66, 80, 13, 0},
    {SerialDlg::IDC_RANGE_LABEL, qx::appui::kStatic, 14, 84, 62, 10, SerialDlg::IDC_RANGE_LABEL},
    {SerialDlg::IDC_LOWEST, qx::appui::kEdit, 78, 82, 20, 13, 0},
    {SerialDlg::IDC_TO_LABEL, qx::appui::kStatic, 104, 84, 16, 10, SerialDlg::IDC_TO_LABEL},
    {SerialDlg::IDC_HIGHEST, qx::appui::kEdit, 122, 82, 20, 13, 0},
    {SerialDlg::IDC_INCREMENT_LABEL, qx::appui::kStatic, 168, 52, 58, 10, SerialDlg::IDC_INCREMENT_LABEL},
    {SerialDlg::IDC_INCREMENT, qx::appui::kEdit, 228, 50, 44, 13, 0},
    {SerialDlg::IDC_INCREMENT_SPIN, ed::MakeFieldSpin, 273, 50, 12, 13, 0},
    {SerialDlg::IDC_REPEAT_LABEL, qx::appui::kStatic, 168, 68, 58, 10, SerialDlg::IDC_REPEAT_LABEL},
    {SerialDlg::IDC_REPEAT, qx::appui::kEdit, 228, 66, 44, 13, 0},
    {SerialDlg::IDC_REPEAT_SPIN, ed::MakeFieldSpin, 273, 66, 12, 13, 0},
    {SerialDlg::IDC_FILL, qx::appui::kCheckBox, 14, 102, 140, 10, SerialDlg::IDC_FILL},
    {SerialDlg::IDC_STOP, qx::appui::kCheckBox, 14, 117, 140, 10, SerialDlg::IDC_STOP},
    {SerialDlg::IDC_PREVIEW_GROUP, qx::appui::kGroupBox, 7, 138, 286, 42, SerialDlg::IDC_PREVIEW_GROUP},
    {SerialDlg::IDC_PREVIEW, MakeControl<CQuorvantixStatic>, 14, 150, 150, 24, 0},
    {SerialDlg::IDC_TESTS_LABEL, qx::appui::kStatic, 172, 148, 70, 10, SerialDlg::IDC_TESTS_LABEL},
    {SerialDlg::IDC_TESTS, qx::appui::kEdit, 172, 161, 40, 13, 0},
    {SerialDlg::IDC_TESTS_SPIN, ed::MakeFieldSpin, 213, 161, 12, 13, 0},
    {SerialDlg::IDC_TEST, MakeControl<CBackgroundButton>, 236, 160, 50, 14, SerialDlg::IDC_TEST},
    {1, MakeControl<CBackgroundButton>, 187, 186, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 243, 186, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kSerialTemplate{SerialDlg::kTemplateId, 300, 207, kSerialItems, "MS Shell Dlg", 8};

}  // namespace

SerialDlg::CGraphBarcodeSerialDlg(QWidget* parent) : CFieldDialogBase(kSerialTemplate, parent, true) {}

SerialDlg::~CGraphBarcodeSerialDlg() = default;

void SerialDlg::SetPreviewFont(const std::string& fontName, unsigned char systemFont)
{
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
}

void SerialDlg::SetSerialField(const PDynamic* field)
{
    // Drops the former field first, so a null or a field of another class leaves the dialog
    // without one and m_Choice as it was.
    m_pField.reset();
    if (!field)
        return;
    std::unique_ptr<PDynamic> copy = field->Clone(false);
    if (auto* serial = dynamic_cast<CSerial*>(copy.get())) {
        // Ownership moves only after the cast has succeeded; otherwise copy still owns the clone
        // and deletes it. Releasing before the reset keeps two owners from deleting one object.
        copy.release();
        m_pField.reset(serial);
    }
}

// The caller owns the returned clone, and the dialog keeps its own field. Null when no field was
// set or built.
std::unique_ptr<PDynamic> SerialDlg::GetSerialField() const
{
    return m_pField ? m_pField->Clone(false) : nullptr;
}

bool SerialDlg::OnInitDialog()
{
    CFieldDialogBase::OnInitDialog();
    ColourButtons({1, 2, IDC_TEST});
    ed::ConfigureFieldSpin(Item<QSpinBox>(IDC_TESTS_SPIN), Item<QLineEdit>(IDC_TESTS), 1, 1000, 1);
    ed::ConfigureFieldSpin(Item<QSpinBox>(IDC_REPEAT_SPIN), Item<QLineEdit>(IDC_REPEAT), 1, 9999999, 1);
    ed::ConfigureFieldSpin(Item<QSpinBox>(IDC_INCREMENT_SPIN), Item<QLineEdit>(IDC_INCREMENT), -9999999, 9999999, 1);
    // The lengths fit the ranges: "-9999999" has 8 characters and 9999999 has 7. The lowest and
    // highest values of the range are single characters.
    const std::pair<int, int> limits[] = {{IDC_INCREMENT, 8}, {IDC_REPEAT, 7}, {IDC_START, 20},
                                          {IDC_END, 20},      {IDC_LOWEST, 1}, {IDC_HIGHEST, 1}};
    for (const auto& [id, characters] : limits)
        if (auto* edit = Item<QLineEdit>(id))
            edit->setMaxLength(characters);
    // Must come before SetupNameEdit and WriteControls, which show what is in m_Choice.
    if (m_pField)
        ed::ReadSerial(*m_pField, m_Choice);
    SetupNameEdit(IDC_NAME, m_Choice.name);
    WriteControls();
    // Connected after the controls are filled. The id is captured by value because the handler
    // outlives this loop.
    for (const int id : {IDC_START, IDC_END, IDC_LOWEST, IDC_HIGHEST, IDC_INCREMENT, IDC_REPEAT, IDC_TESTS})
        if (auto* edit = Item<QLineEdit>(id))
            connect(edit, &QLineEdit::textChanged, this, [this, id] { RestoreRefused(id); });
    return true;
}

void SerialDlg::WriteControls()
{
    const std::pair<int, std::string> texts[] = {
        {IDC_START, m_Choice.start},
        {IDC_END, m_Choice.end},
        {IDC_LOWEST, m_Choice.lowest},
        {IDC_HIGHEST, m_Choice.highest},
        {IDC_INCREMENT, ed::IntText(m_Choice.increment)},
        {IDC_REPEAT, ed::IntText(m_Choice.repeat)},
        {IDC_TESTS, ed::IntText(static_cast<int>(m_nTestCount))},
    };
    for (const auto& [id, text] : texts) {
        if (auto* edit = Item<QLineEdit>(id)) {
            // setText would emit textChanged and run RestoreRefused on a value that comes from the
            // choice itself.
            const QSignalBlocker block(edit);
            edit->setText(QString::fromStdString(text));
        }
    }
    if (auto* fill = Item<QCheckBox>(IDC_FILL))
        fill->setChecked(m_Choice.fill != 0);
    if (auto* stop = Item<QCheckBox>(IDC_STOP))
        stop->setChecked(m_Choice.stop != 0);
}

// A typed text the field cannot take brings its last value back.
void SerialDlg::RestoreRefused(int id)
{
    auto* edit = Item<QLineEdit>(id);
    if (!edit)
        return;
    const std::string text = edit->text().toStdString();
    // The value brought back is the one in m_Choice or m_nTestCount, which ReadControls updates,
    // not the text before the last key. With a stored increment of 1, typing 25 and then a refused
    // character gives 1 again.
    std::string last;
    bool accepted = true;
    switch (id) {
    case IDC_START: last = m_Choice.start; accepted = IsUnsignedNumber(text) || IsAsciiText(text); break;
    case IDC_END: last = m_Choice.end; accepted = IsUnsignedNumber(text) || IsAsciiText(text); break;
    case IDC_LOWEST: last = m_Choice.lowest; accepted = IsUnsignedNumber(text) || IsAsciiText(text); break;
    case IDC_HIGHEST: last = m_Choice.highest; accepted = IsUnsignedNumber(text) || IsAsciiText(text); break;
    case IDC_INCREMENT: last = ed::IntText(m_Choice.increment); accepted = IsSignedNumber(text); break;
    case IDC_REPEAT: last = ed::IntText(m_Choice.repeat); accepted = IsUnsignedNumber(text); break;
    case IDC_TESTS: last = ed::IntText(static_cast<int>(m_nTestCount)); accepted = IsUnsignedNumber(text); break;
    default: return;
    }
    if (accepted)
        return;
    // Blocks the signal so that putting the old text back does not call this method again.
    const QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(last));
}

bool SerialDlg::ReadControls()
{
    // Forgets the control of an earlier refusal, so FocusRemembered cannot jump to it after a
    // failure of another kind.
    m_nFocusControl = -1;
    // Read before the copy below is made; otherwise m_Choice = read would bring the old name back.
    m_Choice.name = ReadNameEdit();
    qx::ui::FieldExchange exchange(*this, true);
    // The exchange fills a copy, so a failed one leaves the stored settings and the test count
    // unchanged. Only the name has been taken over by then.
    ed::SerialChoice read = m_Choice;
    int tests = static_cast<int>(m_nTestCount);
    exchange.Int(IDC_INCREMENT, read.increment, -9999999, 9999999);
    exchange.Int(IDC_REPEAT, read.repeat, 1, 9999999);
    exchange.Check(IDC_FILL, read.fill);
    exchange.Check(IDC_STOP, read.stop);
    exchange.Text(IDC_START, read.start, 20);
    exchange.Text(IDC_END, read.end, 20);
    exchange.Text(IDC_LOWEST, read.lowest, 1);
    exchange.Text(IDC_HIGHEST, read.highest, 1);
    // Zero is accepted here and raised to 1 by OnTest.
    exchange.Int(IDC_TESTS, tests, 0, INT_MAX);
    // m_nFocusControl is still -1 here, so FocusRemembered leaves the focus alone.
    if (exchange.Failed())
        return false;
    m_Choice = read;
    m_nTestCount = static_cast<unsigned>(tests);
    // A text id of 0 means the settings are accepted. Otherwise the refused field is mapped to its
    // control, which gets the focus once the message has been shown.
    const ed::SerialRefusal refusal = ed::ValidateSerial(m_Choice);
    if (refusal.textId == 0)
        return true;
    switch (refusal.field) {
    case ed::SerialField::Start: m_nFocusControl = IDC_START; break;
    case ed::SerialField::End: m_nFocusControl = IDC_END; break;
    case ed::SerialField::Lowest: m_nFocusControl = IDC_LOWEST; break;
    case ed::SerialField::Highest: m_nFocusControl = IDC_HIGHEST; break;
    case ed::SerialField::Increment: m_nFocusControl = IDC_INCREMENT; break;
    case ed::SerialField::None: break;
    }
    Refuse(static_cast<unsigned>(refusal.textId), m_nFocusControl);
    return false;
}

void SerialDlg::FocusRemembered()
{
    if (m_nFocusControl >= 0)
        FocusItem(m_nFocusControl);
}

void SerialDlg::OnTest()
{
    if (!ReadControls()) {
        FocusRemembered();
        return;
    }
    // An unchanged count means Test was pressed again, so it moves one on. m_nLastTest starts at
    // 0, so the first press with count 1 shows the first value.
    if (m_nTestCount == m_nLastTest)
        ++m_nTestCount;
    if (m_nTestCount == 0)
        m_nTestCount = 1;
    // True for an empty end text as well as for one made of zeros; the preview then uses a fixed
    // cycle of 1000.
    const bool zerosOnly = m_Choice.end.find_first_not_of('0') == std::string::npos;
    // Start and end both count, hence the + 1, and each value is used repeat times: 9 steps with a
    // repeat of 2 give 20 markings, and count 21 goes back to 1. The cast comes before the
    // multiplication, because a repeat of up to 9999999 could overflow an int.
    const long long cycle =
        zerosOnly ? 1000 : (static_cast<long long>(ed::CountSteps(m_Choice, m_pField)) + 1) * m_Choice.repeat;
    if (m_nTestCount > cycle)
        m_nTestCount = 1;
    m_nLastTest = m_nTestCount;
    // The only place that sets m_strExpression, so GetExpression gives the statement of the last
    // test and is empty before it.
    m_strExpression = ed::SerialStatement(m_Choice);
    // The count starts at 1 but the preview position at 0, so count 1 is painted with 0.
    if (auto* preview = Item<CQuorvantixStatic>(IDC_PREVIEW))
        ed::PaintFieldPreview(*preview, ed::PreviewFontStatement(m_strFontName, m_bSystemFont) + m_strExpression,
                              static_cast<int>(m_nTestCount) - 1);
    // Shows the count after stepping or wrapping. The next press reads it back from this edit and
    // compares it with m_nLastTest.
    if (auto* tests = Item<QLineEdit>(IDC_TESTS)) {
        const QSignalBlocker block(tests);
        tests->setText(QString::fromStdString(ed::IntText(static_cast<int>(m_nTestCount))));
    }
}

bool SerialDlg::OnCommand(int id)
{
    if (id == IDC_TEST) {
        OnTest();
        return true;
    }
    return qx::editcmds::CFieldDialogBase::OnCommand(id);
}

bool SerialDlg::KeepsTheTemplatesCounter()
{
    // Null means no other field has this name, so there is nothing to reconcile.
    const PDynamic* other = FieldNamedElsewhere(m_Choice.name);
    if (other == nullptr)
        return true;
    const auto* counter = dynamic_cast<const CSerial*>(other);
    // Both the class and the type letter must fit before the other field counts as the same kind
    // of counter.
    if (counter == nullptr || other->GetType() != 'S') {
        RefuseNameOfOtherKind(m_Choice.name);
        return false;
    }
    ed::SerialChoice theirs;
    // The name is set as well because m_Choice = theirs below replaces the whole choice.
    theirs.name = m_Choice.name;
    ed::ReadSerial(*counter, theirs);
    if (ed::SameCounter(theirs, m_Choice))
        return true;
    // One name is one counter in the template: the one there is kept, or another name chosen.
    const std::u16string question =
        FormatText(kTakeTheCounter, {m_Choice.name, theirs.start, theirs.end, ed::IntText(theirs.increment)});
    // Any answer but Yes keeps the typed settings and sends the user back to the name.
    if (UniMessageBox(question, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES) {
        FocusItem(IDC_NAME);
        return false;
    }
    m_Choice = theirs;
    // Shows the settings taken over, since the dialog can stay open if the content check in OnOK
    // refuses.
    WriteControls();
    return true;
}

void SerialDlg::OnOK()
{
    if (!ReadControls()) {
        FocusRemembered();
        return;
    }
    // Checked only here, so a field can be tested before it has a name.
    if (m_Choice.name.empty()) {
        Refuse(16233, IDC_NAME);
        return;
    }
    if (!KeepsTheTemplatesCounter())
        return;
    // Runs after the name is settled, because KeepsTheTemplatesCounter may have replaced m_Choice.
    // m_pField is changed even if the check below then keeps the dialog open.
    ed::BuildSerial(m_pField, m_Choice);
    const std::optional<std::u16string> start = m_pField->GetDefaultW(0);
    constexpr int kPostnet = 9;
    // The content check is left out when there is no barcode or its code type is kPostnet. A field
    // without a default text is checked as empty text.
    if (GetBarcode() && GetBarcode()->m_iCodeType != kPostnet &&
        !CheckBarcodeContent(start.value_or(u""), GetBarcode()->m_bComposite != 0, false, IDC_NAME, true))
        return;
    EndDialog(qx::ui::IDOK);
}
