#include "uikit/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace qx::ui {

WaitCursor::WaitCursor()
{
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace qx::ui
