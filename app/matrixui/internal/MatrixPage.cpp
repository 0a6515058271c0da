/*
 * Holds the common ground of the matrix dialog's pages: unit helpers, a base page that stores the
 * matrix, and a page driven by a table of value fields. ShowValues reads the matrix into m_Values,
 * writes the fields and keeps in m_Shown what they read back. ApplyChanges goes the other way: it
 * reads the fields into m_Values and sends a command for each value that differs from m_Shown.
 * Lengths are held as whole 1/10000 mm whatever the unit; m_fFactor changes just their display.
 * Leaving a field or releasing a spin starts the apply, and a success shows the matrix again.
 */
#include "app/matrixui/internal/MatrixPage.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/CGraphMatrixPP.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

namespace qx::matrixui {

bool IsInchDisplay()
{
    // Without an editor session the display counts as millimetres.
    const IEditorSession* session = qx::editor::GetEditorSession();
    return session != nullptr && session->GetUnitSettings().m_iUnit == 1;
}

float DisplayFactor() { return IsInchDisplay() ? 25.4f : 1.0f; }

// In 1/10000 mm: one spin step is 1 mm, or 2.5399 mm when inches are shown.
int LengthStep() { return IsInchDisplay() ? 25399 : 10000; }

int SpinPosition(int internal, float factor)
{
    // Spins count whole display units: 254000 (25.4 mm) gives position 25 in millimetres and 1 in
    // inches.
    return static_cast<int>(RoundHalfAway(static_cast<double>(internal) / 10000.0 / static_cast<double>(factor)));
}

void ShowTooBigMessage() { UniMessageBoxId(kMsgMatrixTooBig, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION); }

namespace {

// A whole number without sign or point.
bool ReadPlainWhole(const QString& text, int& value)
{
    const std::string s = text.trimmed().toStdString();
    // Nine digits give at most 999999999, which fits an int, so the loop below cannot overflow.
    if (s.empty() || s.size() > 9)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // Written on success alone; callers pass in the old value and rely on it staying when the text
    // is no plain number.
    value = v;
    return true;
}

bool Holds(const std::vector<std::unique_ptr<qx::diagram::Node>>& nodes, const qx::diagram::Node* wanted,
           CGraphMatrixComponent*& found)
{
    for (const auto& node : nodes) {
        // Compares addresses and never reads through wanted, which may point to a deleted node.
        // The cast is done on the node the model owns; found becomes null when that is no matrix.
        if (node.get() == wanted) {
            found = dynamic_cast<CGraphMatrixComponent*>(node.get());
            return true;
        }
        if (Holds(node->GetChildren(), wanted, found))
            return true;
    }
    return false;
}

}  // namespace

// --- CMatrixTabPage -------------------------------------------------------------------------

CMatrixTabPage::CMatrixTabPage(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent)
    : CUnicodeDialog(dialogTemplate, parent, true)
{
    setWindowFlags(Qt::Widget);
    SetEditorLock(false);
}

bool CMatrixTabPage::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    return true;
}

void CMatrixTabPage::SetComponent(CGraphMatrixComponent* matrix)
{
    m_pMatrix = matrix;
    ShowValues();
}

void CMatrixTabPage::DropStaleMatrix()
{
    // The page holds a bare pointer to a node the model owns, so the pointer is looked up in the
    // model's tree before use and becomes null when the node is gone. Without a controller there
    // is no model to ask and it stays as it is.
    if (m_pMatrix == nullptr || m_pController == nullptr)
        return;
    CGraphMatrixComponent* live = nullptr;
    if (!Holds(m_pController->GetModel().GetNodes(), m_pMatrix, live))
        live = nullptr;
    m_pMatrix = live;
}

void CMatrixTabPage::EnableControls(bool on)
{
    m_bEnabled = on;
    // Direct children are enough, since Qt disables the widgets inside them along with them.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(on);
}

void CMatrixTabPage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    case Qt::Key_Escape:
        return;
    default:
        CUnicodeDialog::keyPressEvent(event);
    }
}

// --- CMatrixValuePage -----------------------------------------------------------------------

CMatrixValuePage::CMatrixValuePage(const qx::appui::DialogTemplate& dialogTemplate,
                                   std::span<const MatrixValueField> fields, std::span<const int> unitLabels,
                                   QWidget* parent)
    : CMatrixTabPage(dialogTemplate, parent), m_Fields(fields), m_UnitLabels(unitLabels),
      m_Values(fields.size(), 0), m_Shown(fields.size(), 0), m_fFactor(DisplayFactor())
{
    for (std::size_t i = 0; i < m_Fields.size(); ++i) {
        const MatrixValueField& field = m_Fields[i];
        if (CNumEdit* edit = Edit(i)) {
            edit->installEventFilter(this);
            edit->SetNoNegative(field.noNegative);
            edit->SetAllowEmpty(true);
            if (field.kind == MatrixValueField::kLength) {
                edit->SetDecimals(5);
                edit->SetScale(m_fFactor);
            } else {
                edit->SetNumberType(0);
                edit->SetDecimals(0);
            }
            if (field.kind == MatrixValueField::kGroupCount) {
                // Typing anything but a number brings the last accepted count back.
                connect(edit, &QLineEdit::textChanged, this, [this, i, edit](const QString& text) {
                    // The count is stored while it is typed; ApplyChanges still sees the change
                    // because it compares with m_Shown. Of a text such as 12.00 the part before
                    // the point counts.
                    if (IsUnsignedNumber(text.toStdU16String())) {
                        ReadPlainWhole(text.section(QLatin1Char('.'), 0, 0), m_Values[i]);
                        return;
                    }
                    // Without the block, setText would emit textChanged and enter this handler
                    // again.
                    const QSignalBlocker block(edit);
                    edit->setText(QString::number(m_Values[i]));
                });
            }
        }
        if (CMatrixSpin* spin = Spin(i)) {
            if (field.kind == MatrixValueField::kLength) {
                spin->SetRange(SpinPosition(field.minimum, m_fFactor), SpinPosition(field.maximum, m_fFactor));
                spin->onStep = [this, i](int delta) { return !OnSpinStep(i, delta); };
                // Steps change just the field's text; the command goes out on release, so holding
                // the button does not send one per step.
                spin->onRelease = [this](int) { OnFieldDone(); };
            } else {
                spin->SetRange(field.minimum, field.maximum);
                spin->onRelease = [this, i](int position) {
                    if (position < m_Fields[i].minimum || position > m_Fields[i].maximum)
                        return;
                    if (CNumEdit* edit = Edit(i))
                        edit->setText(QString::number(position));
                    OnFieldDone();
                };
            }
        }
    }
    // The exact comparison works because DisplayFactor returns either 1.0f or 25.4f, with no
    // arithmetic in between.
    const std::u16string unit = qx::appui::LoadTextW(m_fFactor == 1.0f ? kTextMillimetre : kTextInch);
    for (int id : m_UnitLabels)
        if (QWidget* control = GetDlgItem(id))
            qx::appui::SetWindowTextW(*control, unit);
}

CNumEdit* CMatrixValuePage::Edit(std::size_t index) const { return Item<CNumEdit>(m_Fields[index].editId); }

CMatrixSpin* CMatrixValuePage::Spin(std::size_t index) const { return Item<CMatrixSpin>(m_Fields[index].spinId); }

void CMatrixValuePage::WriteField(std::size_t index, int value)
{
    CNumEdit* edit = Edit(index);
    if (edit == nullptr)
        return;
    // Keeps a value the page writes itself from being taken for typing by the group count's
    // textChanged handler.
    const QSignalBlocker block(edit);
    if (m_Fields[index].kind == MatrixValueField::kLength)
        edit->SetScaledValue(value);
    else
        edit->setText(QString::number(value));
}

int CMatrixValuePage::ReadBack(std::size_t index) const
{
    CNumEdit* edit = Edit(index);
    if (edit == nullptr)
        return m_Values[index];
    if (m_Fields[index].kind == MatrixValueField::kLength) {
        int value = 0;
        bool ok = false;
        edit->GetScaledValue(value, ok);
        return value;
    }
    int value = m_Values[index];
    ReadPlainWhole(edit->text(), value);
    return value;
}

void CMatrixValuePage::SetSpinPositions()
{
    for (std::size_t i = 0; i < m_Fields.size(); ++i) {
        CMatrixSpin* spin = Spin(i);
        if (spin == nullptr)
            continue;
        if (m_Fields[i].kind == MatrixValueField::kLength) {
            // A length's lower limit may follow the matrix (the group offsets).
            spin->SetRange(SpinPosition(StepMinimum(i), m_fFactor), SpinPosition(m_Fields[i].maximum, m_fFactor));
            spin->SetPos(SpinPosition(m_Values[i], m_fFactor));
        } else {
            spin->SetPos(m_Values[i]);
        }
    }
}

void CMatrixValuePage::ShowValues()
{
    DropStaleMatrix();
    m_Values = ReadMatrix();
    // The loops index m_Values by field, so a shorter result is filled up with zeros.
    m_Values.resize(m_Fields.size(), 0);
    for (std::size_t i = 0; i < m_Fields.size(); ++i) {
        WriteField(i, m_Values[i]);
        // The value read back is kept, not the one written. Five decimals of an inch are steps of
        // 0.000254 mm, coarser than the stored 0.0001 mm, so a shown length may read back slightly
        // different. Compared with the matrix value, an untouched field could look edited and send
        // a command.
        m_Shown[i] = ReadBack(i);
    }
    SetSpinPositions();
    AfterShow();
}

float CMatrixValuePage::CommandValue(std::size_t index, int value) const
{
    // Commands take lengths in millimetres, so 25000 goes out as 2.5; counts go out unchanged.
    if (m_Fields[index].kind == MatrixValueField::kLength)
        return static_cast<float>(value / 10000.0);
    return static_cast<float>(value);
}

int CMatrixValuePage::LimitTyped(std::size_t, int value) const { return value; }

bool CMatrixValuePage::ReadFields()
{
    for (std::size_t i = 0; i < m_Fields.size(); ++i) {
        CNumEdit* edit = Edit(i);
        if (edit == nullptr)
            continue;
        switch (m_Fields[i].kind) {
        case MatrixValueField::kLength: {
            int value = 0;
            bool ok = false;
            edit->GetScaledValue(value, ok);
            const int limited = LimitTyped(i, value);
            // The field is rewritten so that it shows the value that is going to be sent.
            if (limited != value)
                WriteField(i, limited);
            m_Values[i] = limited;
            break;
        }
        case MatrixValueField::kCount:
            // The field may show the count with a point: then the count stays.
            ReadPlainWhole(edit->text(), m_Values[i]);
            break;
        case MatrixValueField::kGroupCount: {
            qx::ui::FieldExchange exchange(*this, true);
            int value = m_Values[i];
            exchange.Int(m_Fields[i].editId, value, m_Fields[i].minimum, m_Fields[i].maximum);
            // A failed exchange ends the reading, and ApplyChanges then sends nothing, not even
            // for the fields read before this one.
            if (exchange.Failed())
                return false;
            m_Values[i] = value;
            break;
        }
        }
    }
    return true;
}

void CMatrixValuePage::ApplyValues()
{
    (void)ApplyChanges();
}

bool CMatrixValuePage::ApplyChanges()
{
    // Guards against re-entry: a message box opened during the apply takes the focus from the
    // field, and that FocusOut leads through OnFieldDone back here. The flag is therefore cleared
    // after the message, not before it.
    if (m_bApplying)
        return false;
    m_bApplying = true;
    DropStaleMatrix();
    if (!ReadFields()) {
        m_bApplying = false;
        return false;
    }
    SetSpinPositions();
    bool issued = false;
    bool refused = false;
    if (m_pMatrix != nullptr && m_pController != nullptr) {
        for (std::size_t i = 0; i < m_Fields.size(); ++i) {
            if (m_Values[i] == m_Shown[i])
                continue;
            // A refused value is skipped and the remaining fields are still sent; the message
            // follows once after the loop, however many were refused.
            if (!Check(i, m_Values[i])) {
                refused = true;
                continue;
            }
            m_pController->Commands().CreateMatrixPropertyCommand({m_pMatrix}, CommandValue(i, m_Values[i]),
                                                       m_Fields[i].commandType);
            issued = true;
        }
    }
    if (issued)
        CGraphMatrixPP::RefreshIfActive();
    if (refused)
        ShowTooBigMessage();
    m_bApplying = false;
    return !refused;
}

void CMatrixValuePage::OnFieldDone()
{
    // Reading the matrix again also renews m_Shown; otherwise the next focus change would send the
    // same values once more. After a refusal or failed reading the typed text stays for
    // correction.
    if (ApplyChanges())
        ShowValues();
}

bool CMatrixValuePage::OnSpinStep(std::size_t index, int delta)
{
    CNumEdit* edit = Edit(index);
    if (edit == nullptr)
        return false;
    float number = 0;
    bool ok = false;
    edit->GetValue(number, ok);
    // An empty or unreadable field has no value to step from and is left alone.
    if (!ok || edit->text().trimmed().isEmpty())
        return false;
    int value = 0;
    edit->GetScaledValue(value, ok);
    if (!ok)
        return false;
    const long long step = delta > 0 ? LengthStep() : delta < 0 ? -LengthStep() : 0;
    // Added in 64 bits and then clamped, so a value near the int limit cannot overflow. With a
    // maximum of 20000, a step of 10000 from 15000 ends at 20000.
    long long next = static_cast<long long>(value) + step;
    next = std::clamp<long long>(next, StepMinimum(index), m_Fields[index].maximum);
    WriteField(index, static_cast<int>(next));
    return true;
}

void CMatrixValuePage::SetUnits(float factor, const std::u16string& label)
{
    m_fFactor = factor;
    for (int id : m_UnitLabels)
        if (QWidget* control = GetDlgItem(id))
            qx::appui::SetWindowTextW(*control, label);
    for (std::size_t i = 0; i < m_Fields.size(); ++i) {
        if (m_Fields[i].kind != MatrixValueField::kLength)
            continue;
        if (CNumEdit* edit = Edit(i))
            edit->SetScale(factor);
    }
    // Text still in the fields was written for the old factor and would be misread with the new
    // one, so the fields are filled again from the matrix. Typing not yet applied is dropped, and
    // the spin ranges follow the new unit.
    ShowValues();
}

void CMatrixValuePage::EnableControls(bool on)
{
    CMatrixTabPage::EnableControls(on);
    // The base has just enabled all direct children alike, so the page's AfterShow gets another
    // turn to set its own control states.
    if (on)
        AfterShow();
}

bool CMatrixValuePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (std::size_t i = 0; i < m_Fields.size(); ++i)
            if (watched == Edit(i)) {
                // Leaving one field applies the whole page. The event is not consumed and still
                // reaches the base filter.
                OnFieldDone();
                break;
            }
    return CMatrixTabPage::eventFilter(watched, event);
}

}  // namespace qx::matrixui
