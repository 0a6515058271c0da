/*
 * Makers of plain Qt controls with one common signature, so that a dialog's table can name them as
 * its kinds. Each new widget is a child of the dialog passed in, which deletes it.
 */
#include "app/ui/controls/DialogTemplate.h"

#include "app/ui/controls/ComboDropHeight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qx::appui {

QWidget* MakeStatic(QWidget* dialog)
{
    return new QLabel(dialog);
}

QWidget* MakePushButton(QWidget* dialog)
{
    return new QPushButton(dialog);
}

QWidget* MakeEdit(QWidget* dialog)
{
    return new QLineEdit(dialog);
}

QWidget* MakeCheckBox(QWidget* dialog)
{
    return new QCheckBox(dialog);
}

QWidget* MakeRadioButton(QWidget* dialog)
{
    return new QRadioButton(dialog);
}

QWidget* MakeGroupBox(QWidget* dialog)
{
    return new QGroupBox(dialog);
}

QWidget* MakeComboBox(QWidget* dialog)
{
    auto* combo = new QComboBox(dialog);
    // Sets only how the list opens; no row count is stored, so GetDropRows still gives 0.
    UseDropDownList(*combo);
    return combo;
}

}  // namespace qx::appui
