/*
 * Builds XPath strings by joining fixed fragments with values from the caller. The builders that
 * quote a value first look for the quote that would close its literal and answer nullopt if they
 * find it; the element, child and path parts are joined as given.
 */
#include "app/datatree/XPathFragments.h"

namespace qx {

namespace {

std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view part : parts)
        out += part;
    return out;
}

}  // namespace

bool FitsDoubleQuotes(std::string_view value) { return value.find('"') == std::string_view::npos; }

std::optional<std::string> ByAttributePath(std::string_view prefix, std::string_view value)
{
    if (!FitsDoubleQuotes(value))
        return std::nullopt;
    return Join({prefix, "\"", value, "\"]"});
}

std::optional<std::string> IdPredicate(std::string_view id) { return ByAttributePath(kIdPredicate, id); }

std::optional<std::string> AnywhereByIdPath(std::string_view element, std::string_view id)
{
    // The check is done by IdPredicate, whose nullopt is passed on. Element "Job" with id "7"
    // gives //Job[attribute::ID="7"].
    auto predicate = IdPredicate(id);
    if (!predicate)
        return std::nullopt;
    return Join({kAnywhere, element, *predicate});
}

std::optional<std::string> StartsWithPath(std::string_view path, std::string_view text)
{
    if (!FitsDoubleQuotes(text))
        return std::nullopt;
    return Join({path, kStartsWithOpen, "\"", text, "\"", kStartsWithClose});
}

std::optional<std::string> GraphObjectRefPath(std::string_view id)
{
    // This literal is closed by an apostrophe, so FitsDoubleQuotes would test the wrong character;
    // a double quote may pass here.
    if (id.find('\'') != std::string_view::npos)
        return std::nullopt;
    return Join({kAnywhere, kGraphObjectRef, kTextEqualsOpen, id, kTextEqualsClose});
}

std::optional<std::string> ChildTextPredicate(std::string_view child, std::string_view value)
{
    if (!FitsDoubleQuotes(value))
        return std::nullopt;
    return Join({"[", child, "=\"", value, "\"]"});
}

std::string TextNodePath(std::string_view path) { return Join({path, "/", kTextNode}); }

}  // namespace qx
