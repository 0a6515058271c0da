/*
 * A hidden-text line edit that trades UTF-8 with its callers and can be limited to upper-case
 * hexadecimal digits. Changes of the text reach the dialog as EN_CHANGE while the event mask asks
 * for them. In the hexadecimal mode two parts work together: keyPressEvent capitalises typed
 * letters, and the validator then refuses whatever is still no such digit. A double-click may open
 * the on-screen keyboard, whose result comes back through SetTextUtf8.
 */
#include "app/ui/access/CPasswordEditCtrl.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"
#include "uikit/QtText.h"

namespace {

// Lets only upper-case hexadecimal digits in, however they come.
class UpperHexValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Answering Invalid and not Intermediate makes the line edit drop an unfit entry at once,
        // pasted text included.
        return qx::appui::IsUpperHexText(input) ? Acceptable : Invalid;
    }
};

}  // namespace

CPasswordEditCtrl::CPasswordEditCtrl(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // textChanged also fires for text set by the program, and the mask is read at each change, so
    // a new mask works from the next change on.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_nEventMask & ENM_CHANGE)
            qx::appui::SendCommand(*this, qx::appui::EN_CHANGE);
    });
}

CPasswordEditCtrl::~CPasswordEditCtrl() = default;

bool CPasswordEditCtrl::GetTextUtf8(std::string& utf8) const
{
    utf8 = CStringWToUtf8(qx::ui::ToU16(text()));
    return !utf8.empty();
}

void CPasswordEditCtrl::SetTextUtf8(std::string_view utf8)
{
    // Set before the text, so that this very change is already reported.
    SetEventMask(ENM_CHANGE);
    QString value = qx::ui::ToQString(std::u16string_view(Utf8ToCStringW(utf8)));
    // Cuts at the first line break of any of the four kinds: "AB\r\nCD" becomes "AB", and a text
    // that starts with a break becomes empty.
    const auto end = value.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029]")));
    if (end >= 0)
        value.truncate(end);
    setText(value);
}

unsigned CPasswordEditCtrl::SetEventMask(unsigned mask)
{
    const unsigned previous = m_nEventMask;
    m_nEventMask = mask;
    return previous;
}

bool CPasswordEditCtrl::SetHexOnly(bool on)
{
    m_bHexOnly = on;
    if (on) {
        setValidator(nullptr);
        const QString hex = qx::appui::HexModeText(text());
        // setText moves the cursor and clears the undo history, so a text that already fits is
        // left alone.
        if (hex != text())
            setText(hex);
        setValidator(new UpperHexValidator(this));
    } else {
        setValidator(nullptr);
    }
    return m_bHexOnly;
}

void CPasswordEditCtrl::SetOnScreenKeypad(unsigned captionId, int nextControl, int type, unsigned position)
{
    m_keyboard.Set(qx::appui::LoadTextW(captionId), nextControl, type, position);
}

bool CPasswordEditCtrl::SetOnScreenKeypadW(std::u16string_view caption, int nextControl, int type, unsigned position)
{
    return m_keyboard.Set(std::u16string(caption), nextControl, type, position);
}

void CPasswordEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // Typed letters become capitals in the hexadecimal mode.
    const QString typed = event->text();
    if (m_bHexOnly && !typed.isEmpty() && typed != typed.toUpper() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Without the capital the validator would refuse a typed "a". Ctrl and Meta combinations
        // pass unchanged, so shortcuts keep working.
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        // The base class judged the copy; the original must carry its answer, so that an ignored
        // key still goes on to the parent.
        event->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CPasswordEditCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    OnLButtonDblClk(event);
}

void CPasswordEditCtrl::OnLButtonDblClk(QMouseEvent* event)
{
    if (!qx::appui::IsSoftkeyEnabled()) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    if (const auto accepted =
            qx::appui::RunPasswordKeyboard(m_keyboard.type, m_keyboard.position, qx::ui::ToU16(text())))
        SetTextUtf8(CStringWToUtf8(*accepted));
    QLineEdit::mouseDoubleClickEvent(event);
    // The window the keyboard covered takes the input again.
    if (QWidget* parent = parentWidget()) {
        parent->activateWindow();
        if (parent->isVisible()) {
            // Qt lets only visible widgets grab the mouse, hence the check; the release follows at
            // once, so the parent does not keep it.
            parent->grabMouse();
            parent->releaseMouse();
        }
    } else {
        setFocus(Qt::OtherFocusReason);
        activateWindow();
    }
}
