/*
 * Collects the values of an operator prompt and keeps them in plain members that the caller sets
 * before and reads after the dialog. ReadControls and WriteControls carry length, behaviour and
 * encoding between members and controls; the standard text comes in through OnStandardTextChange,
 * which also makes the length follow it. m_bInitialised and m_bWriting keep the dialog's own
 * writes from being handled as typing. Since the handlers change the members while the dialog is
 * open, the values count only after it ends with OK.
 */
#include "app/editcmds/fields/CGraphBarcodeExternTextDlg.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fonts/UniMessageBox.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using ExternDlg = CGraphBarcodeExternTextDlg;
namespace ed = qx::editcmds;

namespace {

// The spin starts at x 109, one unit after the length edit (72 + 36 = 108), so the two look like
// one control; moving one means moving the other.
constexpr DialogItem kExternItems[] = {
    {ExternDlg::IDC_NAME_LABEL, qx::appui::kStatic, 7, 9, 62, 10, ExternDlg::IDC_NAME_LABEL},
    {ExternDlg::IDC_NAME, MakeControl<CGraphEditCtrl>, 72, 7, 181, 14, 0},
    {ExternDlg::IDC_TEXT_LABEL, qx::appui::kStatic, 7, 28, 62, 10, ExternDlg::IDC_TEXT_LABEL},
    {ExternDlg::IDC_TEXT, MakeControl<CGraphEditCtrl>, 72, 26, 181, 14, 0},
    {ExternDlg::IDC_LENGTH_LABEL, qx::appui::kStatic, 7, 47, 62, 10, ExternDlg::IDC_LENGTH_LABEL},
    {ExternDlg::IDC_LENGTH, qx::appui::kEdit, 72, 45, 36, 13, 0},
    {ExternDlg::IDC_LENGTH_SPIN, ed::MakeFieldSpin, 109, 45, 12, 13, 0},
    {ExternDlg::IDC_BEHAVIOUR_GROUP, qx::appui::kGroupBox, 7, 64, 246, 56, ExternDlg::IDC_BEHAVIOUR_GROUP},
    {ExternDlg::IDC_STANDARD, qx::appui::kRadioButton, 14, 77, 200, 10, ExternDlg::IDC_STANDARD},
    {ExternDlg::IDC_ONCE_WARNING, qx::appui::kRadioButton, 14, 91, 200, 10, ExternDlg::IDC_ONCE_WARNING},
    {ExternDlg::IDC_ONCE_ERROR, qx::appui::kRadioButton, 14, 105, 200, 10, ExternDlg::IDC_ONCE_ERROR},
    {ExternDlg::IDC_ENCODING_GROUP, qx::appui::kGroupBox, 7, 124, 246, 30, ExternDlg::IDC_ENCODING_GROUP},
    {ExternDlg::IDC_PLAIN, qx::appui::kRadioButton, 14, 137, 90, 10, ExternDlg::IDC_PLAIN},
    {ExternDlg::IDC_BINARY, qx::appui::kRadioButton, 110, 137, 90, 10, ExternDlg::IDC_BINARY},
    {1, MakeControl<CBackgroundButton>, 147, 160, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 203, 160, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kExternTemplate{ExternDlg::kTemplateId, 260, 181, kExternItems, "MS Shell Dlg", 8};

// The position in this array is the value of m_nOnceMode: 0 standard, 1 warning, 2 error.
constexpr int kOnceIds[3] = {ExternDlg::IDC_STANDARD, ExternDlg::IDC_ONCE_WARNING, ExternDlg::IDC_ONCE_ERROR};

// True when no character lies above 0x7F; an empty text passes too.
bool IsPlainAscii(const std::u16string& text)
{
    for (const char16_t c : text)
        if (c > 0x7F)
            return false;
    return true;
}

}  // namespace

ExternDlg::CGraphBarcodeExternTextDlg(QWidget* parent) : CFieldDialogBase(kExternTemplate, parent, true) {}

ExternDlg::~CGraphBarcodeExternTextDlg() = default;

bool ExternDlg::OnInitDialog()
{
    CFieldDialogBase::OnInitDialog();
    ColourButtons({1, 2});
    if (auto* text = Item<CGraphEditCtrl>(IDC_TEXT)) {
        // Adds the change event to the edit's mask, as OnControlNotify depends on that notice to
        // follow the typing.
        text->SetEventMask(text->GetEventMask() | CRichEditCtrl::ENM_CHANGE);
        text->setCursor(Qt::IBeamCursor);
        const QSignalBlocker block(text);
        text->SetTextW(m_strText, false);
    }
    SetupNameEdit(IDC_NAME, m_strName);
    // A set once flag needs one of the two once modes: flag 1 with mode 0 becomes mode 2 (error),
    // while mode 1 (warning) is kept.
    if (m_bOnce && m_nOnceMode != 1)
        m_nOnceMode = 2;
    // Two groups of radios in one dialog.
    auto* behaviour = new QButtonGroup(this);
    for (int mode = 0; mode < 3; ++mode)
        if (auto* radio = Item<QRadioButton>(kOnceIds[mode])) {
            // Qt makes radio buttons under one parent exclude each other; with separate groups,
            // choosing an encoding does not clear the behaviour.
            behaviour->addButton(radio);
            // Flag and mode change together here. ReadControls takes only the mode from the
            // radios, so this handler keeps m_bOnce in step with the user's choice.
            connect(radio, &QRadioButton::clicked, this, [this, mode] {
                m_bOnce = mode == 0 ? 0 : 1;
                m_nOnceMode = mode;
            });
        }
    auto* encoding = new QButtonGroup(this);
    for (const int id : {IDC_PLAIN, IDC_BINARY})
        if (auto* radio = Item<QRadioButton>(id)) {
            encoding->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, id] { SetBinary(id == IDC_BINARY); });
        }
    if (auto* length = Item<QLineEdit>(IDC_LENGTH)) {
        // Three digits are enough for kMaxLength, 512.
        length->setMaxLength(3);
        length->installEventFilter(this);
        // Text that is no unsigned number is replaced by the last length. Writes by WriteControls
        // are skipped through m_bWriting, and the blocker keeps the correction from calling this
        // handler again.
        connect(length, &QLineEdit::textChanged, this, [this, length] {
            if (m_bWriting || IsUnsignedNumber(length->text().toStdString()))
                return;
            const QSignalBlocker block(length);
            length->setText(QString::fromStdString(ed::IntText(m_nLength)));
        });
    }
    // Must be set before SetBinary, which otherwise leaves the controls unwritten.
    m_bInitialised = true;
    SetBinary(m_nBinary != 0);
    WriteControls();
    return true;
}

// In binary mode the spin runs from 2 to 512 in steps of 2 and so stays on even lengths; in plain
// mode it runs from 1 to 512 in steps of 1.
void ExternDlg::ConfigureSpin()
{
    const bool binary = m_nBinary != 0;
    ed::ConfigureFieldSpin(Item<QSpinBox>(IDC_LENGTH_SPIN), Item<QLineEdit>(IDC_LENGTH), binary ? 2 : 1, kMaxLength,
                           binary ? 2 : 1);
}

// Stores the mode first because ConfigureSpin reads it. An odd length goes up by one, 7 to 8; as
// the maximum 512 is even, a length in range stays in range. Before OnInitDialog has run, the
// controls are not written.
void ExternDlg::SetBinary(bool binary)
{
    m_nBinary = binary ? 1 : 0;
    if (auto* text = Item<CGraphEditCtrl>(IDC_TEXT))
        text->SetHexOnly(binary);  // a text with other characters is emptied (and reported as a change)
    ConfigureSpin();
    if (binary && m_nLength % 2 != 0)
        ++m_nLength;
    if (m_bInitialised)
        WriteControls();
}

std::u16string ExternDlg::EditText() const
{
    std::u16string text;
    if (const auto* edit = Item<CGraphEditCtrl>(IDC_TEXT))
        edit->GetTextW(text, false);
    return text;
}

// Change notices of the text edit end here in any case, but they are acted on only when the dialog
// is set up and not writing itself.
bool ExternDlg::OnControlNotify(int id, int code)
{
    if (id == IDC_TEXT && code == qx::appui::EN_CHANGE) {
        if (m_bInitialised && !m_bWriting)
            OnStandardTextChange();
        return true;
    }
    return CFieldDialogBase::OnControlNotify(id, code);
}

void ExternDlg::OnStandardTextChange()
{
    ReadControls();
    std::u16string text = EditText();
    // Nothing to do when the text matches the stored one, so a length set larger than the text
    // survives such a notice.
    if (text == m_strText)
        return;
    // In binary mode a text with characters beyond ASCII is not taken over; the stored text and
    // length stay.
    if (!(m_nBinary && !IsPlainAscii(text))) {
        if (text.size() > static_cast<std::size_t>(kMaxLength)) {
            // Refused while typing: the edit keeps the last text.
            if (auto* edit = Item<CGraphEditCtrl>(IDC_TEXT)) {
                // Makes OnControlNotify ignore a change notice caused by putting the old text
                // back.
                m_bWriting = true;
                edit->SetTextW(m_strText, false);
                m_bWriting = false;
            }
            text.resize(kMaxLength);
        }
        // The length follows the text: five characters give 5 in plain mode and 6 in binary mode.
        // An empty text still gives the smallest length, 1 or 2.
        m_strText = text;
        m_nLength = static_cast<int>(text.size());
        if (m_nBinary && m_nLength % 2 != 0)
            ++m_nLength;
        if (m_nLength == 0)
            m_nLength = m_nBinary ? 2 : 1;
    }
    WriteControls();
}

// Reads everything but the standard text, which is only measured here. When the length is refused,
// mode and encoding are already stored, while length and name keep their old values.
bool ExternDlg::ReadControls()
{
    for (int mode = 0; mode < 3; ++mode)
        if (const auto* radio = Item<QRadioButton>(kOnceIds[mode]); radio && radio->isChecked())
            m_nOnceMode = mode;
    if (const auto* binary = Item<QRadioButton>(IDC_BINARY))
        m_nBinary = binary->isChecked() ? 1 : 0;
    qx::ui::FieldExchange exchange(*this, true);
    int length = m_nLength;
    const int characters = static_cast<int>(EditText().size());
    // In plain mode a length equal to the number of characters skips the range check: 0 passes
    // with an empty text, but with three characters it is tested against 1 to 512.
    if (m_nBinary)
        exchange.Int(IDC_LENGTH, length, 2, kMaxLength);
    else if (const auto* edit = Item<QLineEdit>(IDC_LENGTH); edit && edit->text().toInt() == characters)
        exchange.Int(IDC_LENGTH, length);
    else
        exchange.Int(IDC_LENGTH, length, 1, kMaxLength);
    if (exchange.Failed())
        return false;
    // The length is raised to cover the text: 3 typed with five characters gives 5, while 20 stays
    // 20. Texts beyond the maximum do not raise it.
    m_nLength = characters > kMaxLength ? length : std::max(length, characters);
    m_strName = ReadNameEdit();
    return true;
}

// Leaves the standard text and the name alone. m_bWriting holds off the length edit's handler, and
// setChecked does not emit clicked, so SetBinary is not entered again from here.
void ExternDlg::WriteControls()
{
    m_bWriting = true;
    for (int mode = 0; mode < 3; ++mode)
        if (auto* radio = Item<QRadioButton>(kOnceIds[mode]))
            radio->setChecked(mode == m_nOnceMode);
    if (auto* radio = Item<QRadioButton>(m_nBinary ? IDC_BINARY : IDC_PLAIN))
        radio->setChecked(true);
    if (auto* length = Item<QLineEdit>(IDC_LENGTH))
        length->setText(QString::fromStdString(ed::IntText(m_nLength)));
    m_bWriting = false;
}

// Only watches for the length edit losing the focus; the event still goes on to the base class.
bool ExternDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(IDC_LENGTH))
        OnLengthKillFocus();
    return CFieldDialogBase::eventFilter(watched, event);
}

// Tidies the length once typing is over: in binary mode 7 becomes 8. A refused entry is replaced
// by the last valid length, because ReadControls left m_nLength unchanged.
void ExternDlg::OnLengthKillFocus()
{
    ReadControls();
    if (m_nBinary && m_nLength % 2 != 0)
        ++m_nLength;
    WriteControls();
}

void ExternDlg::OnOK()
{
    if (!ReadControls())
        return;
    if (m_strName.empty()) {
        Refuse(16233, IDC_NAME);
        return;
    }
    if (m_strText.empty()) {
        Refuse(16159, IDC_TEXT);
        return;
    }
    if (m_nBinary) {
        // Binary text is written as pairs of hexadecimal digits, so "ABC" is refused and "ABCD"
        // passes.
        if (m_strText.size() % 2 != 0) {
            Refuse(16247, IDC_TEXT);
            return;
        }
        if (m_nLength % 2 != 0) {
            UniMessageBoxA("The length field should be even!", qx::ui::MB_OK);
            FocusItem(IDC_LENGTH);
            return;
        }
        // Small letters become capitals before the content check, so "0a1f" is checked and handed
        // to the caller as "0A1F".
        for (char16_t& c : m_strText)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
    }
    // For code types 9 and 19, and when there is no barcode, the text is accepted without the
    // content check.
    constexpr int kPostnet = 9, kPzn = 19;
    const CGraphBarcodeProperties* barcode = GetBarcode();
    if (barcode && barcode->m_iCodeType != kPostnet && barcode->m_iCodeType != kPzn &&
        !CheckBarcodeContent(m_strText, barcode->m_bLinearPart != 0, true, IDC_TEXT, true))
        return;
    EndDialog(qx::ui::IDOK);
}

// Closes without reading the controls. Changes already made by the handlers are not undone, so the
// caller has to drop the values after a cancel.
void ExternDlg::OnCancel()
{
    EndDialog(qx::ui::IDCANCEL);
}
