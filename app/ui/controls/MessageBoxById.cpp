#include "app/ui/controls/MessageBoxById.h"

#include <string>

#include "app/ui/controls/ControlText.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"

namespace {

int ShowWithProductName(std::string_view utf8, unsigned type)
{
    std::u16string product;
    CQxConfig::Instance()->GetProductName(product);
    return qx::ui::MessageBoxes::Show(utf8, CStringWToUtf8(product), type | qx::ui::MB_TASKMODAL);
}

}  // namespace

int UniMessageBox(std::u16string_view text, unsigned type)
{
    return ShowWithProductName(CStringWToUtf8(text), type);
}

int UniMessageBoxId(unsigned textId, unsigned type)
{
    return ShowWithProductName(qx::appui::LoadText(int(textId)), type);
}

namespace qx::appui {

qx::MessageSink UniMessageSink()
{
    return [](std::string_view text, unsigned type) { return ShowWithProductName(text, type); };
}

}  // namespace qx::appui
