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

QWidget* MakeStatic()
{
    return new QLabel;
}

QWidget* MakePushButton()
{
    return new QPushButton;
}

QWidget* MakeEdit()
{
    return new QLineEdit;
}

QWidget* MakeCheckBox()
{
    return new QCheckBox;
}

QWidget* MakeRadioButton()
{
    return new QRadioButton;
}

QWidget* MakeGroupBox()
{
    return new QGroupBox;
}

QWidget* MakeComboBox()
{
    auto* combo = new QComboBox;
    UseDropDownList(*combo);
    return combo;
}

}  // namespace qx::appui
