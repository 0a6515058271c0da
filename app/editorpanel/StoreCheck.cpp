/*
 * Test-parses a template text to learn whether it can be read, and words the message for a
 * refusal. CheckReads fills a StoreRefusal with line, code and excerpt when the parser throws, and
 * RefusalMessage formats such a record. The component name and the size and limit of a too long
 * text are only read here, so the caller supplies them.
 */
#include "app/editorpanel/StoreCheck.h"

#include "app/ui/controls/ControlText.h"
#include "core/templatetext/CParser.h"
#include "platform/sys/Utf16.h"
#include "uikit/WaitCursor.h"

#include <algorithm>
#include <exception>

namespace qx::editorpanel {

namespace {

constexpr int kUnreadableText = 16295;
constexpr int kTooLongText = 16296;
constexpr std::size_t kShownLine = 160;

std::string LineOf(const std::string& text, int line)
{
    const std::size_t at = LineStart(text, line);
    if (at == std::string::npos)
        return {};
    std::string shown = text.substr(at, std::min(text.find('\n', at), text.size()) - at);
    // Counted in bytes: 160 are shown whole, 161 are cut to 160 plus the dots.
    if (shown.size() > kShownLine)
        shown = shown.substr(0, kShownLine) + " ...";
    return shown;
}

}  // namespace

std::size_t LineStart(const std::string& text, int line)
{
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) {
        at = text.find('\n', at);
        if (at == std::string::npos)
            return std::string::npos;
        ++at;
    }
    return at < text.size() ? at : std::string::npos;
}

ReadCheck CheckReads(const std::string& text, CPerDatabase* database, CSysFontPool* fonts,
                     const CParameterSet* owner, StoreRefusal& refusal)
{
    CParser reader(database, text.c_str(), static_cast<int>(text.size()), 1);
    reader.SetFontPool(fonts);
    reader.SetOwnerObject(owner);
    // The hook lets the long-running work take its steps during the parse.
    reader.SetStepHook(&qx::ui::LongWork::Step);
    try {
        reader.Parse();
        return ReadCheck::Reads;
    } catch (const CParser::Exception& e) {
        // Tested before the refusal is touched: a parse that ends after a stop request says
        // nothing about the text, and the caller's record stays unchanged.
        if (qx::ui::LongWork::StopRequested())
            return ReadCheck::Interrupted;
        refusal = StoreRefusal{};
        refusal.reason = StoreRefusal::Reason::Unreadable;
        refusal.line = e.line;
        refusal.code = e.code;
        refusal.lineText = LineOf(text, e.line);
    } catch (const std::exception&) {
        // Other exceptions bring no parser position, so the record is reset and marked with code
        // -1, without an excerpt.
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
        // An unnamed component appears as a question mark, so the message keeps its four
        // arguments.
        return qx::platform::Utf8ToUtf16(
            qx::appui::FormatText(kUnreadableText, refusal.component.empty() ? std::string("?") : refusal.component,
                                  std::to_string(refusal.line), std::to_string(refusal.code), refusal.lineText));
    case StoreRefusal::Reason::TooLong:
        return qx::platform::Utf8ToUtf16(
            qx::appui::FormatText(kTooLongText, std::to_string(refusal.size), std::to_string(refusal.limit)));
    case StoreRefusal::Reason::None:
        break;
    }
    // Without a reason the message is empty.
    return {};
}

}  // namespace qx::editorpanel
