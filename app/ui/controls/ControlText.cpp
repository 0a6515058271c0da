/*
 * Connects the text catalogue with the widgets' texts. Lookups go through Texts() to the one
 * catalogue in UTF-8 and are widened where UTF-16 is wanted, while window texts pass through
 * QString both ways. NameByCaption derives an accessible name from a caption and records on the
 * widget where the name came from.
 */
#include "app/ui/controls/ControlText.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include "app/ui/controls/AccessibleName.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"

int SetDlgItemTextFromId(QWidget* dialog, unsigned id)
{
    if (!dialog)
        return -1;
    // Controls carry their id as a decimal object name; the search covers nested children too.
    QWidget* control = dialog->findChild<QWidget*>(QString::number(id));
    if (!control)
        return -1;
    const std::u16string text = qx::appui::LoadTextW(int(id));
    if (!text.empty())
        qx::appui::SetWindowTextW(*control, text);
    return 0;
}

namespace qx::appui {

const qx::platform::TextCatalog& Texts()
{
    return qx::platform::TextCatalog::Instance();
}

std::string LoadText(int id)
{
    return Texts().GetText(id);
}

std::u16string LoadTextW(int id)
{
    return Utf8ToCStringW(LoadText(id));
}

std::string FormatText(int id, std::initializer_list<qx::platform::FormatArg> args)
{
    return Texts().Format(id, args);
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

void qx::appui::NameByCaption(QWidget& control, std::u16string_view caption)
{
    static const char* const kNamedByCaption = "qxNamedByCaption";
    // Doubled ampersands are parked as \x01 while the single ones are removed: "Save && E&xit"
    // becomes "Save & Exit".
    QString name = QString::fromStdU16String(std::u16string(caption)).trimmed();
    // "&&" shows one '&', a single '&' marks the mnemonic.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    if (name.isEmpty() || name == control.accessibleName())
        return;
    // Its caption names it before a tip does.
    if (control.accessibleName().isEmpty() || control.property(kNamedByCaption).toBool() ||
        control.property("qxNamedByTip").toBool()) {
        // Reached only when the name was empty or came from a caption or a tip, so a name given in
        // another way stays. The marks let a later caption replace this one.
        control.setAccessibleName(name);
        control.setProperty(kNamedByCaption, true);
        control.setProperty("qxNamedByTip", false);
    }
}
