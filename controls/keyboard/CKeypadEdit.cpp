/*
 * Wraps one Qt text widget, single-line or multi-line, behind one set of text and caret calls.
 * Setup deletes the previous widget and makes the new one, leaving one of m_pLine and m_pMulti
 * set; the other methods choose their branch by those pointers. Before the first Setup both are
 * null, so reads give an empty text or 0 and text changes are dropped.
 */
#include "controls/keyboard/CKeypadEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextCursor>

#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

namespace {

// The line edit's caret width: none while the owner hides it.
class CaretStyle final : public QProxyStyle {
public:
    // Keeps a reference to the owner's flag, not a copy, so a later change shows at the next
    // repaint without a new style. The flag must stay alive as long as the style is used.
    explicit CaretStyle(const bool& hidden) : m_hidden(hidden) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth && m_hidden)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    const bool& m_hidden;
};

}  // namespace

CKeypadEdit::CKeypadEdit(CKeypadDlg* keyboard, QWidget* parent) : QWidget(parent), m_pKeyboard(keyboard)
{
    setObjectName(QStringLiteral("1"));
}

CKeypadEdit::~CKeypadEdit() = default;

void CKeypadEdit::Setup(int type, const QFont& font, qx::ui::COLORREF background)
{
    delete m_pLine;
    delete m_pMulti;
    m_pLine = nullptr;
    m_pMulti = nullptr;
    m_bCaretHidden = false;
    m_background = background;
    QWidget* edit = nullptr;
    if (type == 3 || type == 7) {
        m_pMulti = new QPlainTextEdit(this);
        m_pMulti->setFrameStyle(QFrame::NoFrame);
        m_pMulti->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_pMulti->setTabChangesFocus(false);
        edit = m_pMulti;
    } else {
        m_pLine = new QLineEdit(this);
        m_pLine->setFrame(false);
        if (type == 2 || type == 8)
            m_pLine->setEchoMode(QLineEdit::Password);
        if (type == 4 || type == 5)
            m_pLine->setAlignment(Qt::AlignCenter);
        // A widget does not take ownership of its style, so the line edit is made its parent and
        // the two are deleted together.
        auto* style = new CaretStyle(m_bCaretHidden);
        style->setParent(m_pLine);
        m_pLine->setStyle(style);
        edit = m_pLine;
    }
    QPalette palette = edit->palette();
    const QColor colour = qx::ui::ToQColor(background);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Text, Qt::black);
    edit->setPalette(palette);
    edit->setAutoFillBackground(true);
    edit->setFont(font);
    // Input methods only for the text types.
    edit->setAttribute(Qt::WA_InputMethodEnabled, type <= 3);
    // resizeEvent handles later size changes; the present size has to be applied here.
    edit->setGeometry(rect());
    edit->show();
    setFocusProxy(edit);
}

QWidget* CKeypadEdit::Target() const
{
    if (m_pMulti)
        return m_pMulti;
    return m_pLine;
}

std::u16string CKeypadEdit::GetText() const
{
    // A text set with two-character line breaks comes back with single line feeds.
    if (m_pMulti)
        return qx::ui::ToU16(m_pMulti->toPlainText());
    return m_pLine ? qx::ui::ToU16(m_pLine->text()) : std::u16string();
}

void CKeypadEdit::SetText(std::u16string_view text)
{
    if (m_pMulti) {
        // Line breaks of any kind ("\r\n" of the old edits, "\r" of rich edits).
        QString value = qx::ui::ToQString(text);
        // The pair goes first: replacing the lone \r beforehand would turn a\r\nb into a text with
        // two line breaks.
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        m_pMulti->setPlainText(value);
    }
    else if (m_pLine)
        m_pLine->setText(qx::ui::ToQString(text));
}

int CKeypadEdit::GetCaretIndex() const
{
    if (m_pMulti)
        return m_pMulti->textCursor().position();
    return m_pLine ? m_pLine->cursorPosition() : 0;
}

void CKeypadEdit::SetCaretIndex(int index)
{
    if (m_pMulti) {
        // textCursor returns a copy, so the moved cursor has to be set back. Moving it without
        // keeping the anchor drops the selection.
        QTextCursor cursor = m_pMulti->textCursor();
        cursor.setPosition(index);
        m_pMulti->setTextCursor(cursor);
        m_pMulti->ensureCursorVisible();
    } else if (m_pLine) {
        m_pLine->deselect();
        m_pLine->setCursorPosition(index);
    }
}

void CKeypadEdit::InsertText(std::u16string_view text)
{
    if (m_pMulti)
        m_pMulti->insertPlainText(qx::ui::ToQString(text));
    else if (m_pLine)
        m_pLine->insert(qx::ui::ToQString(text));
}

void CKeypadEdit::SelectAll()
{
    if (m_pMulti) {
        m_pMulti->selectAll();
        m_pMulti->ensureCursorVisible();
    } else if (m_pLine) {
        m_pLine->selectAll();
    }
}

void CKeypadEdit::SetCaretHidden(bool hidden)
{
    // Set before the repaint, since CaretStyle reads the flag then; the multi-line edit is given
    // its caret width directly.
    m_bCaretHidden = hidden;
    if (m_pMulti)
        m_pMulti->setCursorWidth(hidden ? 0 : 1);
    else if (m_pLine)
        m_pLine->update();
}

void CKeypadEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Target is null until Setup has run.
    if (QWidget* edit = Target())
        edit->setGeometry(rect());
}
