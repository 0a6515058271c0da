/*
 * Edits a layout text, optionally limited to upper-case hexadecimal digits. SetHexOnly converts
 * the text already present, and from then on FilterInput checks what is entered. The text methods
 * convert between the control's UTF-16 and the model's UTF-8.
 */
#include "app/ui/controls/CGraphEditCtrl.h"

#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"

namespace qx::appui {
namespace {

bool IsUpperHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

bool IsUpperHexText(const QString& text)
{
    // An empty text passes, so an empty insertion or an empty edit counts as valid.
    return std::all_of(text.begin(), text.end(), IsUpperHex);
}

QString HexModeText(const QString& text)
{
    QString upper = text.toUpper();
    if (!IsUpperHexText(upper))
        return QString();
    // Clearing the lowest bit rounds the length down to even, leaving whole digit pairs: "a1b2c"
    // becomes "A1B2C", then "A1B2". A text such as "12G4" has already been answered with nothing.
    upper.truncate(upper.size() & ~qsizetype(1));
    return upper;
}

}  // namespace qx::appui

CGraphEditCtrl::CGraphEditCtrl(QWidget* parent) : CRichEditCtrl(parent) {}

CGraphEditCtrl::~CGraphEditCtrl() = default;

std::optional<QString> CGraphEditCtrl::FilterInput(const QString& text, bool typed)
{
    if (!m_bHexOnly)
        return text;
    // Typed letters become capitals; pasted text must be capitals already.
    const QString value = typed ? text.toUpper() : text;
    // A single other character rejects the whole insertion. Typed "af" enters as "AF", while
    // pasted "af" is refused.
    if (!qx::appui::IsUpperHexText(value))
        return std::nullopt;
    return value;
}

bool CGraphEditCtrl::SetHexOnly(bool on)
{
    m_bHexOnly = on;
    if (on) {
        std::u16string text;
        GetTextW(text, false);
        const QString hex = qx::appui::HexModeText(QString::fromStdU16String(text));
        // The control is rewritten only when the conversion changes something. Switching the mode
        // off leaves the text as it stands.
        if (hex != QString::fromStdU16String(text))
            SetTextW(hex.toStdU16String(), false);
    }
    return m_bHexOnly;
}

bool CGraphEditCtrl::SetTextW(std::u16string_view text, bool selectionOnly)
{
    return CRichEditCtrl::SetTextW(text, selectionOnly);
}

bool CGraphEditCtrl::SetTextUtf8(std::string_view utf8, bool selectionOnly)
{
    SetEventMask(ENM_CHANGE);
    return SetTextW(Utf8ToCStringW(utf8), selectionOnly);
}

bool CGraphEditCtrl::GetTextW(std::u16string& text, bool selectionOnly) const
{
    return CRichEditCtrl::GetTextW(text, selectionOnly);
}

bool CGraphEditCtrl::GetTextUtf8(std::string& utf8, bool selectionOnly) const
{
    std::u16string text;
    // Unlike CFilteredEdit, this treats an empty text as a failure and clears the output, so the
    // caller cannot tell the two cases apart.
    if (!GetTextW(text, selectionOnly) || text.empty()) {
        utf8.clear();
        return false;
    }
    utf8 = CStringWToUtf8(text);
    return true;
}

void CGraphEditCtrl::SetOnScreenKeypad(unsigned captionId, int nextControl, int type, unsigned position)
{
    m_keyboard.Set(qx::appui::LoadTextW(captionId), nextControl, type, position);
}

bool CGraphEditCtrl::SetOnScreenKeypadW(std::u16string_view caption, int nextControl, int type, unsigned position)
{
    return m_keyboard.Set(std::u16string(caption), nextControl, type, position);
}
