/*
 * Reads or writes a widget's main text by probing its runtime type; both functions test the same
 * classes in the same order, so a new widget kind needs a branch in each.
 */
#include "uikit/WindowText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace qx::ui {

void SetWindowText(QWidget& control, const QString& text)
{
    // Pointer casts yield null on a mismatch, and subclasses match too: a QCheckBox takes the
    // QAbstractButton branch.
    if (auto* edit = dynamic_cast<QLineEdit*>(&control))
        edit->setText(text);
    else if (auto* label = dynamic_cast<QLabel*>(&control))
        label->setText(text);
    else if (auto* button = dynamic_cast<QAbstractButton*>(&control))
        button->setText(text);
    else if (auto* group = dynamic_cast<QGroupBox*>(&control))
        group->setTitle(text);
    else if (auto* combo = dynamic_cast<QComboBox*>(&control); combo && combo->isEditable())
        combo->setEditText(text);
    else
        control.setWindowTitle(text);
}

QString GetWindowText(const QWidget& control)
{
    if (auto* edit = dynamic_cast<const QLineEdit*>(&control))
        return edit->text();
    if (auto* label = dynamic_cast<const QLabel*>(&control))
        return label->text();
    if (auto* button = dynamic_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* group = dynamic_cast<const QGroupBox*>(&control))
        return group->title();
    // A non-editable combo showing "A" fails this test and returns its window title, not "A".
    if (auto* combo = dynamic_cast<const QComboBox*>(&control); combo && combo->isEditable())
        return combo->currentText();
    // Empty if no title was ever set.
    return control.windowTitle();
}

}  // namespace qx::ui
