/*
 * Joins four small line edits into one dotted address field and translates between them and text.
 * Typing, a "." key and focus changes arrive through signal handlers and one shared event filter,
 * and they all end in Changed(), which runs the owner's callback if one is set. Setting an address
 * parses the whole text first and touches the edits only when all four numbers are good. Reading
 * goes straight to the edits, so they are the sole store of the address.
 */
#include "app/config/pages/CIpAddressCtrl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <charconv>

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto* part = new QLineEdit(this);
        part->setObjectName(QStringLiteral("part%1").arg(i));
        part->setAlignment(Qt::AlignCenter);
        // Three characters is also the length that triggers the jump to the next part below.
        part->setMaxLength(3);
        // 0 to 255: a plain integer validator would let "999" through as unfinished input.
        static const QRegularExpression kPart(QStringLiteral("25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9]"));
        part->setValidator(new QRegularExpressionValidator(kPart, part));
        part->installEventFilter(this);
        // textEdited fires for typing but not for setText, so filling the field from code never
        // moves the focus. "192" jumps on by itself, while "10" waits for a "." or Tab.
        connect(part, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // A full part moves on, as the old control did.
            if (text.size() == 3 && i + 1 < m_parts.size()) {
                m_parts[i + 1]->setFocus(Qt::TabFocusReason);
                m_parts[i + 1]->selectAll();
            }
        });
        // textChanged also fires for setText and clear, so the owner hears of changes made by code
        // as well.
        connect(part, &QLineEdit::textChanged, this, [this] { Changed(); });
        m_parts[i] = part;
        layout->addWidget(part, 1);
    }
    // Focus given to the whole field lands in the first part.
    setFocusProxy(m_parts[0]);
}

CIpAddressCtrl::~CIpAddressCtrl() = default;

bool CIpAddressCtrl::SetAddress(std::string_view dotted)
{
    std::array<int, 4> values{};
    std::size_t part = 0;
    const char* p = dotted.data();
    const char* end = dotted.data() + dotted.size();
    bool valid = !dotted.empty();
    while (valid && part < values.size()) {
        const auto [next, ec] = std::from_chars(p, end, values[part]);
        // from_chars leaves next at p when it finds no number, and the error ends the loop. The
        // length limit refuses "0001", whose value alone would pass.
        valid = ec == std::errc() && next - p <= 3 && values[part] >= 0 && values[part] <= 255;
        p = next;
        ++part;
        if (part < values.size())
            valid = valid && p < end && *p++ == '.';
    }
    // The leftover check refuses text after the fourth number: "1.2.3.4.5" stops with p at the
    // last dot and empties the field.
    if (!valid || p != end) {
        ClearAddress();
        return false;
    }
    // Each setText that alters a part reports at once, so a callback that reads the address here
    // can see new parts mixed with old ones.
    for (std::size_t i = 0; i < values.size(); ++i)
        m_parts[i]->setText(QString::number(values[i]));
    return true;
}

std::string CIpAddressCtrl::GetAddress() const
{
    std::string dotted;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (i > 0)
            dotted.push_back('.');
        const QString text = m_parts[i]->text();
        // The validator does not restrain setText on a part, so the value is capped here too:
        // "300" reads as 255.
        dotted += text.isEmpty() ? std::string("0") : std::to_string(std::min(text.toInt(), 255));
    }
    return dotted;
}

void CIpAddressCtrl::ClearAddress()
{
    for (QLineEdit* part : m_parts)
        part->clear();
}

bool CIpAddressCtrl::IsBlank() const
{
    for (QLineEdit* part : m_parts)
        if (!part->text().isEmpty())
            return false;
    return true;
}

void CIpAddressCtrl::Changed()
{
    if (m_onChange)
        m_onChange();
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Moving from one part to another reports as well, not just entering the field from
        // outside.
        Changed();
    } else if (event->type() == QEvent::KeyPress) {
        // "." moves on to the next part.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == QStringLiteral(".")) {
            for (std::size_t i = 0; i + 1 < m_parts.size(); ++i)
                if (watched == m_parts[i]) {
                    m_parts[i + 1]->setFocus(Qt::TabFocusReason);
                    m_parts[i + 1]->selectAll();
                    return true;
                }
            // In the last part the dot is swallowed, as there is no part to move to.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
