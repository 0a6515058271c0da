#pragma once
#include <span>

#include <QElapsedTimer>
#include <QScrollBar>

#include "app/ui/controls/DialogTemplate.h"

class QLineEdit;

namespace qx::pset {

// The arrows beside a numeric field: each step writes the new whole number (no thousands
// separator) into the field it belongs to, starting from the field's number. Held down,
// the steps grow: 1, then 2 after 2 s, 5 after 4 s, 10 after 6 s.
class UpDownControl : public QScrollBar {
public:
    UpDownControl();
    void SetBuddy(QLineEdit* buddy) { m_pBuddy = buddy; }
    void SetRangeKeepingField(int minimum, int maximum);
    // The step after an arrow was held that long.
    static int Acceleration(qint64 heldMilliseconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Step(int action);
    QLineEdit* m_pBuddy = nullptr;
    QElapsedTimer m_held;
};

// The controls of the parameter-set editor's template, its width and height.
std::span<const qx::appui::DialogItem> ParameterDlgItems();
inline constexpr int kParameterDlgWidth = 533;
inline constexpr int kParameterDlgHeight = 370;

// Field, slider or up-down and unit label of one value row (0 where it has none).
struct FieldRow {
    int label, edit, partner, unit;
};
std::span<const FieldRow> ParameterDlgRows();

}  // namespace qx::pset
