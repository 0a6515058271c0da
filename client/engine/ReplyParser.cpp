/*
 * Splits one reply into keyword and fields and reports the outcome as a return code. The response
 * table supplies the field count, which decides both where splitting stops and which error
 * applies. The output is reset first, so nothing of an earlier reply survives.
 */
#include "client/engine/ReplyParser.h"

#include "client/engine/CEngine.h"
#include "client/engine/Unicode.h"

namespace qx::client {

namespace {

// Bytes of the first character, and where the last one starts, in a UTF-8 text.
std::size_t FirstCharLength(const std::string& s) {
    std::size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return n;
}
std::size_t LastCharStart(const std::string& s) {
    // The text must not be empty, or the subtraction wraps round; ParseReply returns before this
    // for an empty reply.
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

int16_t ParseReply(const CResponseTable& table, const std::string& separator, const std::string& command,
                   const std::string& reply, ParsedReply& out) {
    out = ParsedReply();
    // On failure the whole raw reply travels as the single field, behind the error name.
    const auto fail = [&out, &reply](int16_t result, const char* name) {
        out.args[0] = name;
        out.args[1] = reply;
        out.count = 1;
        out.emptiesInData = true;
        return result;
    };
    if (reply.empty()) {
        out.args[0] = "NO_RESPONSE";
        out.emptiesInData = true;
        return protNoResponse;
    }
    if (Unicode::Utf16Length(reply) < 5) return fail(protResponseTooShort, "NO_RESPONSE_TOO_SHORT");
    const std::size_t sep = separator.size();
    const std::size_t keywordStart = FirstCharLength(reply);
    const std::size_t keywordEnd = sep == 0 ? std::string::npos : reply.find(separator, keywordStart);
    if (keywordEnd == std::string::npos || keywordEnd == keywordStart)
        return fail(protNoResponseCommand, "NO_RESPONSE_COMMAND");
    const std::string keyword = reply.substr(keywordStart, keywordEnd - keywordStart);
    int16_t fields = table.LookupResponse("R", command, keyword);
    // A row for this command and keyword wins; the keyword's own "S" row is tried when there is
    // none.
    if (fields == -1) fields = table.LookupResponse("S", keyword, std::string());
    if (fields < 0) return fail(protInvalidResponse, "INVALID_RESPONSE_COMMAND");

    if (fields == 0) {
        out.args[0] = keyword;
        // The 2 allows for the opening and closing characters: ":Foo:" has 5 units, 3 + 2, and
        // passes, while ":Foo:x" is reported as trailing.
        return Unicode::Utf16Length(reply) > Unicode::Utf16Length(keyword) + 2 ? protTrailingCharacters : protOK;
    }
    const int n = fields > 16 ? 16 : fields;
    std::size_t p = keywordEnd;
    for (int j = 1; j < n; ++j) {
        const std::size_t q = reply.find(separator, p + sep);
        if (q == std::string::npos) {
            // Fields split so far are cleared, so that the error does not carry half a reply.
            out.args = {};
            return fail(protInvalidNbArguments, "RESPONSE_INVALID_NUMBER_OF_ARGUMETS");
        }
        out.args[static_cast<std::size_t>(j)] = reply.substr(p + sep, q - p - sep);
        p = q;
    }
    const std::size_t from = p + sep;
    const std::size_t end = LastCharStart(reply);
    // With ":Foo:a:b:" and two fields, the loop takes "a" and this takes "b"; with one field the
    // loop does not run and this yields "a:b".
    out.args[static_cast<std::size_t>(n)] = from < end ? reply.substr(from, end - from) : std::string();
    out.args[0] = keyword;
    out.count = static_cast<int16_t>(n);
    return protOK;
}

}  // namespace qx::client
