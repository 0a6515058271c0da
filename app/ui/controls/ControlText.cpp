#include "app/ui/controls/ControlText.h"

#include <QString>
#include <QWidget>

#include "core/persist/TextHelpers.h"
#include "platform/sys/TextCatalog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WindowText.h"

int SetDlgItemTextFromId(QWidget* dialog, unsigned id)
{
    if (!dialog)
        return -1;
    QWidget* control = dialog->findChild<QWidget*>(QString::number(id));
    if (!control)
        return -1;
    const std::u16string text = qx::appui::LoadTextW(id);
    if (!text.empty())
        qx::appui::SetWindowTextW(*control, text);
    return 0;
}

namespace qx::appui {

std::u16string LoadTextW(unsigned id)
{
    return Utf8ToCStringW(qx::platform::TextCatalog::Instance().GetText(int(id)));
}

void SetWindowTextW(QWidget& control, std::u16string_view text)
{
    qx::ui::SetWindowText(control, qx::ui::ToQString(text));
}

std::u16string GetWindowTextW(const QWidget& control)
{
    return qx::ui::ToU16(qx::ui::GetWindowText(control));
}

}  // namespace qx::appui
