#include "app/editorpanel/StoreCheck.h"

#include "app/ui/controls/ControlText.h"
#include "core/templatetext/CParser.h"
#include "platform/sys/Utf16.h"
#include "uikit/WaitCursor.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace qx::editorpanel {

namespace {

constexpr unsigned kUnreadableText = 16295;
constexpr unsigned kTooLongText = 16296;
constexpr std::size_t kShownLine = 160;

std::string LineOf(const std::string& text, int line)
{
    std::size_t at = 0;
    for (int n = 1; n < line && at != std::string::npos; ++n) {
        at = text.find('\n', at);
        if (at != std::string::npos)
            ++at;
    }
    if (at == std::string::npos || at >= text.size())
        return {};
    std::string shown = text.substr(at, std::min(text.find('\n', at), text.size()) - at);
    if (shown.size() > kShownLine)
        shown = shown.substr(0, kShownLine) + " ...";
    return shown;
}

std::u16string Format(unsigned id, std::initializer_list<std::string> values)
{
    std::string text = qx::appui::LoadText(id);
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return qx::platform::Utf8ToUtf16(text);
}

}  // namespace

ReadCheck CheckReads(const std::string& text, CPerDatabase* database, CSysFontPool* fonts,
                     const CParameterSet* owner, StoreRefusal& refusal)
{
    CParser reader(database, text.c_str(), static_cast<int>(text.size()), 1);
    reader.SetFontPool(fonts);
    reader.SetOwnerObject(owner);
    reader.SetStepHook(&qx::ui::LongWork::Step);
    try {
        reader.Parse();
        return ReadCheck::Reads;
    } catch (const CParser::Exception& e) {
        if (qx::ui::LongWork::StopRequested())
            return ReadCheck::Interrupted;
        refusal = StoreRefusal{};
        refusal.reason = StoreRefusal::Reason::Unreadable;
        refusal.line = e.line;
        refusal.code = e.code;
        refusal.lineText = LineOf(text, e.line);
    } catch (const std::exception&) {
        refusal = StoreRefusal{};
        refusal.reason = StoreRefusal::Reason::Unreadable;
        refusal.code = -1;
    }
    return ReadCheck::Stops;
}

std::u16string RefusalMessage(const StoreRefusal& refusal)
{
    switch (refusal.reason) {
    case StoreRefusal::Reason::Unreadable:
        return Format(kUnreadableText, {refusal.component.empty() ? std::string("?") : refusal.component,
                                        std::to_string(refusal.line), std::to_string(refusal.code), refusal.lineText});
    case StoreRefusal::Reason::TooLong:
        return Format(kTooLongText, {std::to_string(refusal.size), std::to_string(refusal.limit)});
    case StoreRefusal::Reason::None:
        break;
    }
    return {};
}

}  // namespace qx::editorpanel
