/*
 * Keeps a list of windows with their tip texts and writes each text into the window's own Qt
 * tooltip, so that Qt shows it on hover. While the control is inactive the Qt tooltips are empty
 * but the list keeps the texts, from which Activate restores them. Windows are held by QPointer,
 * so one destroyed elsewhere becomes null and is dropped at the next non-const lookup.
 */
#include "controls/tooltip/CGraphToolTipCtrl.h"

#include <QAbstractScrollArea>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

#include "platform/sys/TextCatalog.h"
#include "uikit/QtText.h"

CGraphToolTipCtrl::CGraphToolTipCtrl(bool alwaysTip) : m_bAlwaysTip(alwaysTip) {}

CGraphToolTipCtrl::~CGraphToolTipCtrl()
{
    for (const Tool& tool : m_tools)
        if (tool.window)
            tool.window->setToolTip(QString());
}

// The returned pointer goes into the vector and holds only until the list next changes.
CGraphToolTipCtrl::Tool* CGraphToolTipCtrl::Find(const QWidget* window)
{
    std::erase_if(m_tools, [](const Tool& tool) { return tool.window.isNull(); });
    auto it = std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& tool) { return tool.window == window; });
    return it == m_tools.end() ? nullptr : &*it;
}

const CGraphToolTipCtrl::Tool* CGraphToolTipCtrl::Find(const QWidget* window) const
{
    // A const lookup cannot remove entries of destroyed windows, so it skips them. Without the
    // first test a null argument would match such an entry.
    auto it = std::find_if(m_tools.begin(), m_tools.end(),
                           [&](const Tool& tool) { return tool.window && tool.window == window; });
    return it == m_tools.end() ? nullptr : &*it;
}

void CGraphToolTipCtrl::Apply(const Tool& tool) const
{
    if (!tool.window)
        return;
    tool.window->setToolTip(m_bActive ? tool.text : QString());
    if (m_bAlwaysTip) {
        // Qt asks the tool's top window whether tips show while it is not active.
        tool.window->setAttribute(Qt::WA_AlwaysShowToolTips);
        tool.window->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
}

bool CGraphToolTipCtrl::AddTool(QWidget* window, const QString& text)
{
    if (!window)
        return false;
    Tool* tool = Find(window);
    if (!tool) {
        m_tools.push_back({window, {}});
        tool = &m_tools.back();
    }
    tool->text = text;
    Apply(*tool);
    // A control without a name of its own (an icon button) is named by its tip for screen
    // readers and the accessibility interface.
    static const char* const kNamedByTip = "qxNamedByTip";
    // (A view's area names the row under the mouse: no name.)
    const bool viewArea = qobject_cast<QAbstractScrollArea*>(window->parentWidget()) != nullptr;
    // The property marks a name that came from a tip. A new tip text may replace such a name, but
    // a name set by other code stays.
    if (!text.isEmpty() && !viewArea &&
        (window->accessibleName().isEmpty() || window->property(kNamedByTip).toBool())) {
        window->setAccessibleName(text);
        window->setProperty(kNamedByTip, true);
    }
    return true;
}

bool CGraphToolTipCtrl::AddTool(QWidget* window, unsigned stringId)
{
    return AddTool(window, qx::ui::ToQString(qx::platform::TextCatalog::Instance().GetText(static_cast<int>(stringId))));
}

void CGraphToolTipCtrl::DelTool(QWidget* window)
{
    Tool* tool = Find(window);
    if (!tool)
        return;
    if (tool->window) {
        tool->window->setToolTip(QString());
        if (QToolTip::isVisible())
            QToolTip::hideText();
    }
    // The pointer's distance from the start of the vector is the index of the tool.
    m_tools.erase(m_tools.begin() + (tool - m_tools.data()));
}

bool CGraphToolTipCtrl::HasTool(const QWidget* window) const
{
    return Find(window) != nullptr;
}

QString CGraphToolTipCtrl::GetText(const QWidget* window) const
{
    const Tool* tool = Find(window);
    return tool ? tool->text : QString();
}

void CGraphToolTipCtrl::Activate(bool active)
{
    m_bActive = active;
    for (const Tool& tool : m_tools)
        Apply(tool);
    // Clearing the tooltips does not close a tip already on screen, so it is hidden here.
    if (!active)
        Pop();
}

void CGraphToolTipCtrl::Update(QWidget* window, const QPoint& globalPos)
{
    const Tool* tool = Find(window);
    if (!m_bActive || !tool || tool->text.isEmpty()) {
        Pop();
        return;
    }
    QToolTip::showText(globalPos, tool->text, window);
}

void CGraphToolTipCtrl::Pop()
{
    if (QToolTip::isVisible())
        QToolTip::hideText();
}
