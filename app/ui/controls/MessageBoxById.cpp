/*
 * Shows message boxes whose caption is the current product name. Texts given as UTF-16, by
 * catalogue id or through the message sink all meet in one helper, which reads the name afresh for
 * each box. The name is shared between threads under a mutex.
 */
#include "app/ui/controls/MessageBoxById.h"

#include <mutex>
#include <string>

#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/ProductName.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"

namespace {

// A worker's message box reads it too.
std::mutex g_productMutex;
std::u16string g_product = u"Quorvantix";

int ShowWithProductName(std::string_view utf8, unsigned type)
{
    return qx::ui::MessageBoxes::Show(utf8, CStringWToUtf8(qx::appui::ProductName()), type | qx::ui::MB_TASKMODAL);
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

namespace qx::appui {

void SelectProductName(const CQxConfig& config)
{
    std::u16string name;
    config.GetProductName(name);
    // The configuration is read before locking, so a waiting box is held up only for the move.
    const std::lock_guard lock(g_productMutex);
    g_product = std::move(name);
}

std::u16string ProductName()
{
    // Returned as a copy made under the lock, so a later change cannot touch the caller's string.
    const std::lock_guard lock(g_productMutex);
    return g_product;
}

}  // namespace qx::appui
