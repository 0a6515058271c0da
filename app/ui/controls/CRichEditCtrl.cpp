/*
 * Wraps a plain-text QTextEdit in a UTF-16 interface and checks text on its way in. Typed keys,
 * pasted or dropped data and input method commits go through Admit, which unifies line breaks,
 * asks FilterInput, and then cuts the result to one line and to the length limit. Texts set by the
 * program through SetTextW skip the filter and the limit and are only cut to one line. Inside,
 * "\n" is the one line break; GetTextW turns it into "\r" on the way out.
 */
#include "app/ui/controls/CRichEditCtrl.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include "app/ui/controls/ControlMessages.h"
#include "uikit/QtText.h"

namespace {

// Line breaks of any kind as paragraph breaks ("\n" for Qt).
QString UnifiedBreaks(QString text)
{
    // The pair goes first; otherwise "a\r\nb" would become two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    return text;
}

}  // namespace

CRichEditCtrl::CRichEditCtrl(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    SetMultiLine(false);
    connect(this, &QTextEdit::textChanged, this, [this] {
        // The mask is read at each change, so SetEventMask works at once in both directions.
        if (m_nEventMask & ENM_CHANGE)
            qx::appui::SendCommand(*this, qx::appui::EN_CHANGE);
    });
}

CRichEditCtrl::~CRichEditCtrl() = default;

void CRichEditCtrl::SetMultiLine(bool multiLine)
{
    // Only later input is affected: text already there keeps its line breaks.
    m_bMultiLine = multiLine;
    setLineWrapMode(multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(multiLine ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(!multiLine);
}

void CRichEditCtrl::LimitText(int characters)
{
    // A negative limit means none, and text already longer is not cut.
    m_nLimit = std::max(characters, 0);
}

unsigned CRichEditCtrl::SetEventMask(unsigned mask)
{
    const unsigned previous = m_nEventMask;
    m_nEventMask = mask;
    return previous;
}

bool CRichEditCtrl::SetTextW(std::u16string_view text, bool selectionOnly)
{
    QString value = UnifiedBreaks(qx::ui::ToQString(text));
    if (!m_bMultiLine) {
        const auto end = value.indexOf(QLatin1Char('\n'));
        if (end >= 0)
            value.truncate(end);
    }
    if (selectionOnly)
        textCursor().insertText(value);
    else
        setPlainText(value);
    return true;
}

bool CRichEditCtrl::GetTextW(std::u16string& text, bool selectionOnly) const
{
    // QTextCursor marks paragraphs with U+2029 and toPlainText with "\n"; UnifiedBreaks brings
    // both to one form.
    QString value = selectionOnly ? textCursor().selectedText() : toPlainText();
    value = UnifiedBreaks(std::move(value));
    value.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    text = qx::ui::ToU16(value);
    return true;
}

std::optional<QString> CRichEditCtrl::FilterInput(const QString& text, bool)
{
    return text;
}

std::optional<QString> CRichEditCtrl::Admit(const QString& text, bool typed)
{
    // The filter runs before the cuts, so whatever it returns still has to fit one line and the
    // limit.
    std::optional<QString> value = FilterInput(UnifiedBreaks(text), typed);
    if (!value)
        return std::nullopt;
    if (!m_bMultiLine) {
        const auto end = value->indexOf(QLatin1Char('\n'));
        if (end >= 0)
            value->truncate(end);
    }
    if (m_nLimit > 0) {
        // characterCount includes the closing paragraph mark, hence the 1. Selected text will be
        // replaced and counts as room: limit 10, 8 characters, 3 selected give 5, and a paste of 7
        // is cut to 5.
        const int room = m_nLimit - (int(document()->characterCount()) - 1) + int(textCursor().selectedText().size());
        if (room <= 0 && !value->isEmpty())
            return std::nullopt;
        if (value->size() > room)
            value->truncate(room);
    }
    return value;
}

void CRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!m_bMultiLine && enter) {
        // The dialog's default button.
        event->ignore();
        return;
    }
    const QString text = event->text();
    // Arrows, Backspace and shortcuts go straight to QTextEdit; a paste comes back through
    // insertFromMimeData and is checked there.
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !event->matches(QKeySequence::Paste);
    if (typed) {
        const std::optional<QString> admitted = Admit(text, true);
        if (!admitted || admitted->isEmpty()) {
            // Accepted although nothing is inserted, so that the refused key does not travel on to
            // the parent.
            event->accept();
            return;
        }
        if (*admitted != text) {
            // QTextEdit inserts the event's own text, so a changed text needs a new event; its
            // accepted state is copied back for the caller.
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), *admitted, event->isAutoRepeat(),
                              ushort(event->count()));
            QTextEdit::keyPressEvent(&changed);
            event->setAccepted(changed.isAccepted());
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

bool CRichEditCtrl::canInsertFromMimeData(const QMimeData* source) const
{
    if (!source || !source->hasText())
        return false;
    // Only a question: an override of FilterInput may be called here without any insertion
    // following.
    return const_cast<CRichEditCtrl*>(this)->FilterInput(UnifiedBreaks(source->text()), false).has_value();
}

void CRichEditCtrl::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const std::optional<QString> admitted = Admit(source->text(), false);
    if (admitted && !admitted->isEmpty())
        textCursor().insertText(*admitted);
}

void CRichEditCtrl::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        const std::optional<QString> admitted = Admit(event->commitString(), true);
        const QString commit = admitted.value_or(QString());
        if (commit != event->commitString()) {
            // Even a refused commit is passed on, with an empty string, so that QTextEdit still
            // updates the text being composed.
            QInputMethodEvent changed(event->preeditString(), event->attributes());
            changed.setCommitString(commit, event->replacementStart(), event->replacementLength());
            QTextEdit::inputMethodEvent(&changed);
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

void CRichEditCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    OnLButtonDblClk(event);
}

void CRichEditCtrl::OnLButtonDblClk(QMouseEvent* event)
{
    if (!m_keyboard.enabled) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    std::u16string text;
    GetTextW(text, false);
    if (const auto accepted = m_keyboard.Run(text))
        SetTextW(*accepted, false);
    // Comes after the text is set, so the word is selected in the new text; the focus moves last.
    QTextEdit::mouseDoubleClickEvent(event);
    m_keyboard.MoveFocus(*this);
}
