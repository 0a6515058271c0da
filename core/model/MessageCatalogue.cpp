/*
 * Parses line-based message blocks into a CSysMessage and fills the caller's data into the texts
 * looked up there. At installation the built-in bytes are parsed into a new catalogue, which goes
 * into the database only after the whole text was accepted. Lookups by owner or by numeric code
 * narrow step by step to the overload with a text code, which finds the text and hands it to
 * FormatMessageText.
 */
#include "core/model/MessageCatalogue.h"

#include "core/model/ParameterClasses.h"
#include "core/model/ProductClasses.h"
#include "core/model/internal/ModelText.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"

#include <memory>
#include <set>

namespace qx::detail {
// Generated from core/model/data/messages.txt at build time.
extern const unsigned char kBuiltInMessages[];
extern const std::size_t kBuiltInMessagesSize;
}  // namespace qx::detail

namespace qx {

using product::FormatInt;
using product::Trim;

std::string FormatMessageText(std::string_view text, const char* data)
{
    std::string out;
    // Enough for any result, since the data goes in at most once and every placeholder only
    // shortens the text.
    out.reserve(text.size() + (data ? std::char_traits<char>::length(data) : 0));
    bool used = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Past the end '\0' stands in, so a trailing '%' matches no pair and is copied.
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Both characters are consumed here, so "%%s" gives "%s" and the 's' is not taken for a
        // placeholder.
        if (c == '%' && next == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && (next == 's' || next == 'd')) {
            // Inserted data is not scanned again, so a '%' in it stays. With data "3", "%s of %d"
            // becomes "3 of ".
            if (!used && data)
                out += data;
            used = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> FormatSysMessage(const CSysMessage& catalogue, std::string_view language,
                                            std::string_view group, std::string_view code, const char* data)
{
    const std::string* text = catalogue.FindMessage(language, group, code);
    if (!text)
        return std::nullopt;
    return FormatMessageText(*text, data);
}

std::optional<std::string> FormatSysMessage(const CSysMessage& catalogue, std::string_view language,
                                            std::string_view group, int32_t code, const char* data)
{
    // The code is looked up as decimal text. The temporary string lives until the call has
    // returned, so the view stays valid.
    return FormatSysMessage(catalogue, language, group, std::string_view(FormatInt(code)), data);
}

std::optional<std::string> FormatSysMessage(const CSysMessage& catalogue, std::string_view owner, int32_t code,
                                            const char* data)
{
    return FormatSysMessage(catalogue, GetDatabaseLanguage(catalogue.GetDatabase()), owner, code, data);
}

std::string GetDatabaseLanguage(const CPerDatabase* database)
{
    if (database) {
        // The cast gives null for a missing entry and for one of another class; both end in "EN".
        if (auto* entry = dynamic_cast<const CTextString*>(database->GetEntry("Config", "Language"))) {
            std::string_view language = Trim(entry->GetView());
            if (!language.empty())
                return std::string(language);
        }
    }
    return "EN";
}

std::string_view GetBuiltInMessageText()
{
    return {reinterpret_cast<const char*>(detail::kBuiltInMessages), detail::kBuiltInMessagesSize};
}

namespace {

struct Block {
    std::string group;
    std::string code;
    std::size_t line = 0;
    std::vector<std::pair<std::string, std::string>> texts;
};

bool IsKnownLanguage(std::string_view language)
{
    // The comparison is exact, so "en" or a language with a blank before it is refused.
    for (const char* known : kMessageLanguages) {
        if (language == known)
            return true;
    }
    return false;
}

// Returns false in every case, so the parser can report and leave in one statement.
bool Error(std::string* error, std::size_t line, const std::string& why)
{
    if (error)
        *error = "line " + FormatInt(static_cast<int64_t>(line)) + ": " + why;
    return false;
}

}  // namespace

bool LoadMessageCatalogue(CSysMessage& catalogue, std::string_view text, std::string* error)
{
    // Blocks are collected here first, so an error in a late line leaves the catalogue unchanged.
    std::vector<Block> blocks;
    std::set<std::pair<std::string, std::string>> seen;
    std::size_t lineNo = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A last line without a newline is still read; start then equals the size and ends the
        // loop.
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // '#' opens a comment only in the first column. Past this point the line is not empty, so
        // front() and back() may be used.
        if (Trim(line).empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            std::size_t blank = line.find(' ');
            // Group and code must each have a character. "[A 1]" has its blank at 2 and size 5, so
            // 4 < 5 passes and the code is "1"; "[A ]" has size 4 and fails.
            if (line.back() != ']' || blank == std::string_view::npos || blank < 2 || blank + 2 >= line.size())
                return Error(error, lineNo, "a block starts with [<group> <code>]");
            Block block;
            block.group = std::string(line.substr(1, blank - 1));
            block.code = std::string(line.substr(blank + 1, line.size() - blank - 2));
            block.line = lineNo;
            // The first blank ended the group, so a further one, as in "[A 1 2]", lands in the
            // code.
            if (block.code.find(' ') != std::string::npos)
                return Error(error, lineNo, "a block starts with [<group> <code>]");
            if (!seen.emplace(block.group, block.code).second)
                return Error(error, lineNo, "block " + block.group + " " + block.code + " given twice");
            blocks.push_back(std::move(block));
            continue;
        }
        // Only the first colon separates; later ones belong to the message.
        std::size_t colon = line.find(':');
        if (blocks.empty() || colon == std::string_view::npos)
            return Error(error, lineNo, "expected <language>: <text> inside a block");
        std::string_view language = line.substr(0, colon);
        std::string_view message = line.substr(colon + 1);
        // One blank after the colon is dropped; further ones are part of the message.
        if (!message.empty() && message.front() == ' ')
            message.remove_prefix(1);
        if (!IsKnownLanguage(language))
            return Error(error, lineNo, "unknown language \"" + std::string(language) + "\"");
        for (const auto& [known, ignored] : blocks.back().texts) {
            if (known == language)
                return Error(error, lineNo, "language " + known + " given twice");
        }
        blocks.back().texts.emplace_back(std::string(language), std::string(message));
    }
    for (const Block& block : blocks) {
        // The languages in a block are known and distinct by now, so a matching count means that
        // none is missing.
        if (block.texts.size() != std::size(kMessageLanguages))
            return Error(error, block.line, "block " + block.group + " " + block.code + " lacks a language");
    }
    for (const Block& block : blocks) {
        for (const auto& [language, message] : block.texts)
            catalogue.SetMessage(language, block.group, block.code, message);
    }
    return true;
}

bool InstallMessageCatalogue(CPerDatabase& database)
{
    RegisterParameterClasses();
    RegisterProductClasses();
    auto catalogue = std::make_unique<CSysMessage>(&database);
    if (!LoadMessageCatalogue(*catalogue, GetBuiltInMessageText()))
        return false;
    // When the insert is refused, the unique_ptr still owns the catalogue and deletes it on
    // return.
    if (!database.InsertEntry(catalogue.get(), "Message", "Error"))
        return false;
    catalogue.release();  // the database owns it now
    return true;
}

bool InstallMessageCatalogue()
{
    return InstallMessageCatalogue(Database::GetDefault());
}

}  // namespace qx

std::optional<std::string> CSysMessage::Format(std::string_view language, std::string_view group, std::int32_t code,
                                               const char* data) const {
    return qx::FormatSysMessage(*this, language, group, code, data);
}

std::optional<std::string> CSysMessage::Format(std::string_view owner, std::int32_t code, const char* data) const {
    return qx::FormatSysMessage(*this, owner, code, data);
}
