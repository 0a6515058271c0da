#pragma once
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;

// Tips for whole windows: a tool is a window and the text its tip shows. Tips show
// also while the window's program is not the active one (the always-tip style), and
// only while the control is active. A tool lives until it is deleted or its window
// goes; deleting it leaves the window without a tip.
class CGraphToolTipCtrl {
public:
    explicit CGraphToolTipCtrl(bool alwaysTip = true);
    ~CGraphToolTipCtrl();
    CGraphToolTipCtrl(const CGraphToolTipCtrl&) = delete;
    CGraphToolTipCtrl& operator=(const CGraphToolTipCtrl&) = delete;

    // The window becomes a tool with that text; an existing tool of it takes the new text.
    bool AddTool(QWidget* window, const QString& text);
    // The same with the text of a string id of the program's catalogue.
    bool AddTool(QWidget* window, unsigned stringId);
    void DelTool(QWidget* window);

    bool HasTool(const QWidget* window) const;
    // The tool's text; empty for a window that is none.
    QString GetText(const QWidget* window) const;

    // Tips show only while active (the default); off hides the one showing.
    void Activate(bool active);
    bool IsActive() const { return m_bActive; }
    // Shows the tip of the tool at a global point now, as the cursor resting there
    // would; hides the tip when the window is no tool.
    void Update(QWidget* window, const QPoint& globalPos);
    void Pop();

private:
    struct Tool {
        QPointer<QWidget> window;
        QString text;
    };
    Tool* Find(const QWidget* window);
    const Tool* Find(const QWidget* window) const;
    void Apply(const Tool& tool) const;

    bool m_bAlwaysTip;
    bool m_bActive = true;
    std::vector<Tool> m_tools;
};
