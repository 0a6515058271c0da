/*
 * Puts a Qt text widget behind the surface interface that the edit control works on, and turns
 * Qt's events into calls of that control. Keys, clicks, composed text, drops and pastes go to
 * m_Ctrl, which keeps the element list and writes back through SetSel, ReplaceSel and FormatRange.
 * Qt's own key and button handling runs as a callback that the control calls when it wants it, so
 * the document doesn't change without the list. Offsets are UTF-16 units on both sides, with a
 * paragraph break counting as one.
 */
#include "app/components/textedit/CGraphTextEditSurface.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace textedit_surface {

// QChar and char16_t are both one UTF-16 unit, so the data can be read in place; the QString then
// makes its own copy.
QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// An unknown value, kKeep included, falls back to left, so callers that want no change must not
// get here.
Qt::Alignment QtAlignment(int alignment)
{
    switch (alignment) {
    case qx::components::ITextSurface::kRight: return Qt::AlignRight;
    case qx::components::ITextSurface::kCenter: return Qt::AlignHCenter;
    case qx::components::ITextSurface::kJustify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// The control's virtual key of a Qt key; 0 for keys the control does not know.
int VirtualKey(const QKeyEvent& event)
{
    using C = CGraphTextEditCtrl;
    // Digits and punctuation have no case and give 0, which sends them on to the character path in
    // keyPressEvent.
    switch (event.key()) {
    case Qt::Key_Backspace: return C::VK_BACK;
    case Qt::Key_Tab: return C::VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return C::VK_RETURN;
    case Qt::Key_Shift: return C::VK_SHIFT;
    case Qt::Key_Control: return C::VK_CONTROL;
    case Qt::Key_CapsLock: return C::VK_CAPITAL;
    case Qt::Key_Escape: return C::VK_ESCAPE;
    case Qt::Key_PageUp: return C::VK_PRIOR;
    case Qt::Key_PageDown: return C::VK_NEXT;
    case Qt::Key_End: return C::VK_END;
    case Qt::Key_Home: return C::VK_HOME;
    case Qt::Key_Left: return C::VK_LEFT;
    case Qt::Key_Up: return C::VK_UP;
    case Qt::Key_Right: return C::VK_RIGHT;
    case Qt::Key_Down: return C::VK_DOWN;
    case Qt::Key_Insert: return C::VK_INSERT;
    case Qt::Key_Delete: return C::VK_DELETE;
    default: break;
    }
    // Letters map to their capital whether or not Shift is held, so the control can compare with
    // 'C' or 'Z'.
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return 'A' + (event.key() - Qt::Key_A);
    return 0;
}

// The ids of the text toolbar's and the window's own controls: focus there keeps the edit.
constexpr int kEditControlIds[] = {1,     1001,  14754, 14759, 14763, 14765, 14927, 14931, 14933, 14935,
                                   14937, 14939, 14941, 14942, 14943, 14944, 14947, 14948, 14968, 17140,
                                   // the layout editor toolbar's copy, cut, paste, undo and redo
                                   14818, 14752, 14820, 14822, 14824};

}  // namespace textedit_surface


// The order of the settings hardly matters, but the control needs its keyboard state and clipboard
// before the first event arrives.
CGraphTextEditSurface::CGraphTextEditSurface(QWidget* parent) : CGraphEditCtrl(parent), m_Ctrl(*this)
{
    setObjectName(QString::number(kControlId));
    SetMultiLine(true);
    // The control keeps its own history. Qt's undo would change the document and leave the element
    // list as it was.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    // Without wrapping, a line ends only at a real break, and the ideal width used by
    // RequestedSize is that of the longest line.
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    QFont face(CGraphTextEditCtrl::kWindowFace);
    // A twip is a twentieth of a point, so 200 twips would be 10 points.
    face.setPointSizeF(CGraphTextEditCtrl::kWindowTwips / 20.0);
    document()->setDefaultFont(face);
    QPalette colours = palette();
    // Fixed colours keep the text readable under a dark theme and match those that FormatRange and
    // ReplaceSel write.
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    m_Ctrl.SetKeyboardState(this);
    m_Ctrl.SetClipboard(&m_Clipboard);
}

CGraphTextEditSurface::~CGraphTextEditSurface() = default;

// Decides whether focus on a widget keeps the edit open. No widget at all counts as outside.
bool CGraphTextEditSurface::BelongsToEdit(const QWidget* widget) const
{
    if (widget == nullptr)
        return false;
    if (widget == this)
        return true;
    bool number = false;
    // Controls carry their numeric id as object name. The flag is needed because a name that isn't
    // a number also converts to 0.
    const int id = widget->objectName().toInt(&number);
    if (number && std::find(std::begin(textedit_surface::kEditControlIds), std::end(textedit_surface::kEditControlIds), id) != std::end(textedit_surface::kEditControlIds))
        return true;
    // Anything nested at any depth in the owner window belongs too; without an owner window
    // nothing matches here.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (m_pOwnerWindow != nullptr && w == m_pOwnerWindow)
            return true;
    return false;
}

// ---------------------------------------------------------------- surface

std::u16string CGraphTextEditSurface::GetText() const
{
    std::u16string text = textedit_surface::FromQString(document()->toRawText());
    // Qt separates paragraphs with U+2029 and the control expects a carriage return. The swap is
    // one for one, so offsets stay the same.
    std::replace(text.begin(), text.end(), char16_t(0x2029), u'\r');
    return text;
}

int CGraphTextEditSurface::GetTextLength() const
{
    // Qt also counts the closing paragraph mark: an empty document has one character and so a
    // length of 0.
    return document()->characterCount() - 1;
}

void CGraphTextEditSurface::GetSel(int& start, int& end) const
{
    const QTextCursor cursor = textCursor();
    // The start is the smaller offset whichever way the selection was made, so the direction is
    // lost here and the control works it out itself.
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

void CGraphTextEditSurface::SetSel(int anchor, int active)
{
    const int length = GetTextLength();
    QTextCursor cursor(document());
    // The anchor is set first and the active end is then moved with the anchor kept, so an active
    // end before the anchor gives a backward selection. Both are clamped, so callers may pass
    // offsets beyond the text.
    cursor.setPosition(std::clamp(anchor, 0, length));
    cursor.setPosition(std::clamp(active, 0, length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CGraphTextEditSurface::ReplaceSel(std::u16string_view text)
{
    QString inserted = textedit_surface::ToQString(text);
    // insertText starts a new paragraph at a line feed, so the control's carriage returns are
    // turned into that.
    inserted.replace(QChar(u'\r'), QChar(u'\n'));
    QTextCursor cursor = textCursor();
    // The format is given outright; otherwise text inserted beside a field would take over its
    // link and underline.
    QTextCharFormat plain;
    plain.setFontFamilies({QString::fromLatin1(CGraphTextEditCtrl::kWindowFace)});
    plain.setFontPointSize(CGraphTextEditCtrl::kWindowTwips / 20.0);
    plain.setForeground(Qt::black);
    plain.setBackground(Qt::white);
    cursor.insertText(inserted, plain);
    setTextCursor(cursor);
}

void CGraphTextEditSurface::FormatRange(int start, int end, bool field, bool singleFormat, int alignment)
{
    const int length = GetTextLength();
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    // In a single format the font family is left out, and since the format is merged, the text
    // keeps the family it has.
    if (!singleFormat)
        format.setFontFamilies({QString::fromLatin1(CGraphTextEditCtrl::kWindowFace)});
    format.setFontPointSize(CGraphTextEditCtrl::kWindowTwips / 20.0);
    format.setBackground(Qt::white);
    // The link marks the field for the mouse: mousePressEvent and mouseMoveEvent recognise a field
    // by a non-empty anchor under the pointer.
    format.setAnchor(field);
    format.setAnchorHref(field ? QStringLiteral("field") : QString());
    format.setFontUnderline(field);
    if (field)
        format.setForeground(singleFormat ? QColor(0x80, 0x80, 0x80) : QColor(0x00, 0x00, 0xFF));
    else
        format.setForeground(Qt::black);
    // An empty range has no characters to format, so the format is set for the text that is typed
    // next.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        setCurrentCharFormat(format);
    if (alignment != kKeep)
        AlignParagraphs(start, end, alignment);
}

void CGraphTextEditSurface::AlignParagraphs(int start, int end, int alignment)
{
    const int length = GetTextLength();
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, length));
    // The larger of the two ends is used, so an end before the start shrinks to the start. An
    // empty range still aligns the paragraph that holds it.
    cursor.setPosition(std::clamp(std::max(start, end), 0, length), QTextCursor::KeepAnchor);
    QTextBlockFormat block;
    block.setAlignment(textedit_surface::QtAlignment(alignment));
    cursor.mergeBlockFormat(block);
}

int CGraphTextEditSurface::GetParagraphAlignment(int position) const
{
    const Qt::Alignment alignment = document()->findBlock(position).blockFormat().alignment();
    // Tested one flag at a time, as Qt may combine alignment flags. Left and no setting both end
    // as left.
    if (alignment & Qt::AlignRight)
        return kRight;
    if (alignment & Qt::AlignHCenter)
        return kCenter;
    if (alignment & Qt::AlignJustify)
        return kJustify;
    return kLeft;
}

QSize CGraphTextEditSurface::RequestedSize() const
{
    // Rounded up so that no part of a glyph is lost, with the frame on both sides. An ideal width
    // of 100.2 and a frame of 1 give 101 + 2 + 2 = 105.
    const int width = static_cast<int>(std::ceil(document()->idealWidth())) + 2 * frameWidth() + 2;
    const int height = static_cast<int>(std::ceil(document()->size().height())) + 2 * frameWidth();
    return {width, height};
}

void CGraphTextEditSurface::RequestResize()
{
    // Without a receiver the size isn't worked out at all.
    if (m_onResize) {
        const QSize size = RequestedSize();
        m_onResize(size.width(), size.height());
    }
}

int CGraphTextEditSurface::CharFromPos(int x, int y) const
{
    // Takes viewport coordinates, as the mouse events deliver them, and gives the nearest cursor
    // position.
    return cursorForPosition(QPoint(x, y)).position();
}

bool CGraphTextEditSurface::HasFocus() const
{
    return hasFocus();
}

void CGraphTextEditSurface::SetFocus()
{
    // Its window made the active one too: after a field's dialog, or a click on the format
    // toolbar, the keys go to the text again and a click elsewhere ends the edit.
    if (QWidget* own = window(); own != nullptr && own != this && own->isVisible())
        own->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

unsigned CGraphTextEditSurface::Modifiers() const
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    unsigned modifiers = 0;
    if (held & Qt::ShiftModifier)
        modifiers |= kShift;
    if (held & Qt::ControlModifier)
        modifiers |= kCtrl;
    if (held & Qt::AltModifier)
        modifiers |= kAlt;
    return modifiers;
}

// ---------------------------------------------------------------- events

void CGraphTextEditSurface::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    // Alt comes first, since it opens the entry of a character code and has no virtual key in the
    // table above.
    if (event->key() == Qt::Key_Alt) {
        m_Ctrl.OnSysKeyDown(CGraphTextEditCtrl::VK_MENU);
        event->accept();
        return;
    }
    if ((held & Qt::AltModifier) && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        const int digit = event->key() - Qt::Key_0;
        // Keypad and row digits stay distinct: a 5 gives VK_NUMPAD0 + 5 from the keypad and '5'
        // from the row.
        m_Ctrl.OnSysKeyDown((held & Qt::KeypadModifier) ? CGraphTextEditCtrl::VK_NUMPAD0 + digit : '0' + digit);
        event->accept();
        return;
    }
    const int key = textedit_surface::VirtualKey(*event);
    // The callback lets the control run Qt's own handling in the middle of its work, as it does
    // for the arrow keys. It must be called before OnKeyDown returns, because it refers to this
    // event.
    if (key != 0 && m_Ctrl.OnKeyDown(key, [this, event] { QTextEdit::keyPressEvent(event); })) {
        event->accept();
        return;
    }
    // Reached only when the control hasn't consumed the key; a locked edit has, so it doesn't
    // select all.
    if ((held & Qt::ControlModifier) && event->key() == Qt::Key_A) {
        m_Ctrl.SelectAll();
        event->accept();
        return;
    }
    const QString text = event->text();
    // Ctrl or Alt turns the key into a command, but Alt together with the group switch still types
    // a character.
    const bool command = (held & Qt::ControlModifier) || ((held & Qt::AltModifier) && !(held & Qt::GroupSwitchModifier));
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        // A character outside the basic plane comes as a surrogate pair: one insertion.
        if (text.size() == 1)
            m_Ctrl.OnChar(text.at(0).unicode());
        else
            m_Ctrl.TypeText(textedit_surface::FromQString(text), {});
        event->accept();
        return;
    }
    // Anything else would change the window behind the element list's back.
    event->ignore();
}

void CGraphTextEditSurface::keyReleaseEvent(QKeyEvent* event)
{
    // Shift and Alt are the only releases the control follows: one ends its Shift flag, the other
    // completes a character code.
    if (event->key() == Qt::Key_Shift)
        m_Ctrl.OnKeyUp(CGraphTextEditCtrl::VK_SHIFT);
    else if (event->key() == Qt::Key_Alt)
        m_Ctrl.OnKeyUp(CGraphTextEditCtrl::VK_MENU);
    event->accept();
}

void CGraphTextEditSurface::inputMethodEvent(QInputMethodEvent* event)
{
    // Only finished text goes in. Text still being composed isn't written to the document, as the
    // list has no element for it.
    if (!event->commitString().isEmpty())
        m_Ctrl.OnImeEndComposition(textedit_surface::FromQString(event->commitString()));
    event->accept();
}

void CGraphTextEditSurface::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are consumed, so a right click leaves the selection as it is for the context
    // menu.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint point = event->position().toPoint();
    // This must come before OnLButtonDown, which applies the caret position that a field click
    // leaves behind.
    if (!anchorAt(point).isEmpty())
        m_Ctrl.OnLinkClick(point.x(), point.y());
    m_Ctrl.OnLButtonDown([this, event] { QTextEdit::mousePressEvent(event); });
}

void CGraphTextEditSurface::mouseMoveEvent(QMouseEvent* event)
{
    m_Ctrl.OnSetCursor();
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    // Without the left button this is no drag, so the control's transfer isn't told about the
    // move.
    if (!(event->buttons() & Qt::LeftButton)) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    m_Ctrl.OnMouseMove([this, event] { QTextEdit::mouseMoveEvent(event); });
}

void CGraphTextEditSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_Ctrl.OnLButtonUp([this, event] { QTextEdit::mouseReleaseEvent(event); });
}

void CGraphTextEditSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_Ctrl.OnLButtonDblClk([this, event] { QTextEdit::mouseDoubleClickEvent(event); });
}

void CGraphTextEditSurface::contextMenuEvent(QContextMenuEvent* event)
{
    m_Ctrl.OnContextMenu(event->globalPos());
    event->accept();
}

void CGraphTextEditSurface::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // A popup (the context menu) takes the focus only for a moment.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* to = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    // Applies only when no widget has the focus and the active window is another one that belongs
    // to the edit. Focus on a real widget goes on to OnKillFocus below.
    if (to == nullptr && active != nullptr && active != window() && BelongsToEdit(active)) {
        // A window of the edit's own (its toolbar) made the active one as it was shown, with
        // nothing in it to type into: the keys stay with the text.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the focus may have found a place, or the edit been hidden,
            // before the timer runs. Passing this as context cancels the call if the widget is
            // gone.
            if (QApplication::focusWidget() == nullptr && isVisible()) {
                window()->activateWindow();
                setFocus(Qt::OtherFocusReason);
            }
        });
        return;
    }
    // With the focus nowhere in the application the first argument is false, so the control treats
    // it as leaving the edit.
    m_Ctrl.OnKillFocus(BelongsToEdit(to), hasFocus());
}

void CGraphTextEditSurface::dropEvent(QDropEvent* event)
{
    // The drop point is taken before anything changes, as moving or inserting text would shift the
    // offsets.
    const int position = cursorForPosition(event->position().toPoint()).position();
    // Text dragged within the edit is moved by the control, so fields in the selection go through
    // the element list.
    if (event->source() == this) {
        m_Ctrl.MoveDraggedSelection(position);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (event->mimeData() != nullptr && event->mimeData()->hasText()) {
        // Text from elsewhere goes in where it was dropped, so the caret is put there before the
        // paste.
        SetSel(position, position);
        m_Ctrl.PasteText(textedit_surface::FromQString(event->mimeData()->text()));
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

bool CGraphTextEditSurface::canInsertFromMimeData(const QMimeData* source) const
{
    return source != nullptr && source->hasText();
}

void CGraphTextEditSurface::insertFromMimeData(const QMimeData* source)
{
    // Qt's own paste ends up here; handing the text to the control keeps the element list in step
    // and drops any rich formatting.
    if (source != nullptr && source->hasText())
        m_Ctrl.PasteText(textedit_surface::FromQString(source->text()));
}

// ---------------------------------------------------------------- clipboard

bool CGraphTextEditSurface::Clipboard::HasText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr && !clipboard->text().isEmpty();
}

bool CGraphTextEditSurface::Clipboard::GetText(std::u16string& text) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    // An empty clipboard empties the caller's text and returns false, while a missing clipboard
    // leaves the text as it was.
    text = textedit_surface::FromQString(clipboard->text());
    return !text.empty();
}

void CGraphTextEditSurface::Clipboard::SetText(const std::u16string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(textedit_surface::ToQString(text));
}
