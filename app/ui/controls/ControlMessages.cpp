/*
 * Reads a control's numeric id from its object name and climbs the parent chain to the first
 * IdDialog, which gets the click or message.
 */
#include "app/ui/controls/ControlMessages.h"

#include <QWidget>

#include "uikit/IdDialog.h"
#include "uikit/MessageHub.h"

namespace qx::appui {

void SendCommand(QWidget& control, int code)
{
    bool ok = false;
    const int id = control.objectName().toInt(&ok);
    // A name that is no number, an empty one included, sends nothing.
    if (!ok)
        return;
    for (QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget()) {
        auto* dialog = dynamic_cast<qx::ui::IdDialog*>(parent);
        if (!dialog)
            continue;
        // Id 1005 with code 1 travels as 0x103ED: code in the high word, id in the low.
        if (code == BN_CLICKED)
            dialog->DispatchCommand(id);
        else
            qx::ui::MessageHub::Instance().Send(dialog->GetTargetId(), WM_COMMAND, MakeCommandParam(id, code), 0);
        return;
    }
}

}  // namespace qx::appui
