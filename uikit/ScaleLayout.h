#pragma once
#include <QObject>
#include <QRect>
#include <QSize>
#include <map>

class QWidget;

// Children that scale in place and size with their window. Each added child keeps the
// geometry it had at the reference size; at any other window size it is placed at that
// geometry times (window size / reference size), per axis. Children not added keep
// their geometry. The second size is kept as the caller gave it (see
// docs/platform-ui.md); it does not change the placement.

namespace qx::ui {

class ScaleLayout : public QObject {
public:
    ScaleLayout(QWidget* window, QSize reference, QSize second);

    // Takes the child's geometry now as its geometry at the reference size.
    void Add(QWidget* child);
    // Every direct child widget.
    void AddAll();
    void Remove(QWidget* child);

    // Places the children for the window's size now.
    void Recalc();

    QSize Reference() const { return m_reference; }
    QSize Second() const { return m_second; }
    // A reference geometry at the given window size.
    static QRect Scaled(const QRect& design, QSize reference, QSize now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pWindow;
    QSize m_reference;
    QSize m_second;
    std::map<QWidget*, QRect> m_children;
};

}  // namespace qx::ui
