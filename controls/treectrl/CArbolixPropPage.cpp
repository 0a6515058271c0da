/*
 * Names the empty page after its template number and titles it with the library's caption.
 */
#include "controls/treectrl/CArbolixPropPage.h"

#include "controls/treectrl/ArbolixLib.h"
#include "uikit/QtText.h"

CArbolixPropPage::CArbolixPropPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(qx::ui::ToQString(ArbolixLib.propPageCaption));
}
