/*
 * Parses the controller's reply to the message log request into property maps, one per entry. Read
 * checks the head and the entry count, then takes two counted fields per entry: the message text,
 * and the flags with the code. The fields are cut from one shared view, rest, which shrinks from
 * the front, so the order of the reads must match the order in the reply.
 */
#include "server/lasercontrol/MessageLog.h"

#include <optional>

#include "core/persist/AsciiChars.h"
#include "server/controller/ProtocolText.h"
#include "server/lists/CPropertyMapList.h"

namespace qx::messagelog {
namespace {

using qx::protocol::CountField;
using qx::protocol::NextField;

// A length, ':', that many characters and one separator. A field announcing more
// than is left takes the rest of the reply as empty.
std::optional<std::string_view> CountedField(std::string_view& rest)
{
    const auto lengthField = NextField(rest);
    if (!lengthField)
        return std::nullopt;
    const auto length = CountField(*lengthField);
    if (!length)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(*length);
    // Tested before the cut, since remove_prefix with more than is left is undefined.
    if (size > rest.size()) {
        rest = {};
        return std::string_view();
    }
    std::string_view field = rest.substr(0, size);
    rest.remove_prefix(size);
    if (!rest.empty())
        rest.remove_prefix(1);
    return field;
}

}  // namespace

std::string CodeText(std::string_view field)
{
    std::string code(field.empty() ? std::string_view() : field.substr(1));
    // The field "cW123450000" arrives here as "W123450000", 10 characters, and loses the zeros at
    // 6 to 9 to give "W12345"; "c0123450000" ends as "E12345". The size test also keeps positions
    // 6 to 9 in range.
    if (code.size() > 9) {
        if (qx::IsDigit(code[0]))
            code[0] = 'E';
        if (code.compare(6, 4, "0000") == 0)
            code.erase(6, 4);
    }
    return code;
}

bool Read(std::string_view reply, CPropertyMapList& list)
{
    constexpr std::string_view head = qx::ctrl::kMsgList.text;
    if (!reply.starts_with(head))
        return false;
    std::string_view rest = reply.substr(head.size());
    if (!NextField(rest))
        return false;
    const auto countField = NextField(rest);
    const auto count = countField ? CountField(*countField) : std::nullopt;
    if (!count)
        return false;
    for (int entry = 0; entry < *count; ++entry) {
        if (entry > 0 && rest.empty())
            return false;
        const auto text = CountedField(rest);
        if (!text)
            return false;
        const auto flags = CountedField(rest);
        if (!flags)
            return false;
        // Without a second character there is no type to read, and the entry counts as an error of
        // type "E".
        const bool shortFlags = flags->size() < 2;
        // The text "Door open" with the flags "cW12" gives Msg "Door open W12", Confirmed "true",
        // Error "false" and Type "W".
        const std::string message = std::string(*text) + ' ' + CodeText(*flags);
        if (!list.AddMap() || !list.SetValue("Msg", message) ||
            !list.SetValue("Confirmed", !flags->empty() && (*flags)[0] == 'c' ? "true" : "false") ||
            !list.SetValue("Error", !shortFlags && (*flags)[1] == 'W' ? "false" : "true"))
            return false;
        list.SetValue("Type", shortFlags ? std::string_view("E") : flags->substr(1, 1));
    }
    return rest.empty();
}

}  // namespace qx::messagelog
