#pragma once
#include <optional>
#include <string>
#include <string_view>

// Predicates that select tree elements by an ID, a name or a text. The value goes
// between quotes unchanged, so a value holding the closing quote could end the
// literal early and widen the selection (the IDs come from remote commands and from
// the controller's stored tree). Such a value gets no expression at all: the
// builders answer none, and look-ups treat that as "selects nothing".

namespace qx {

inline constexpr char kIdPredicate[] = "[attribute::ID=";
inline constexpr char kNamePredicate[] = "[attribute::Name=";
inline constexpr char kStartsWithOpen[] = "[starts-with(.,";
inline constexpr char kStartsWithClose[] = ")]";
inline constexpr char kTextEqualsOpen[] = "[. ='";
inline constexpr char kTextEqualsClose[] = "']";
inline constexpr char kAnywhere[] = "//";
inline constexpr char kTextNode[] = "text()";
inline constexpr char kGraphObjectRef[] = "GraphObjectRef";

// True when the value can go between double quotes (holds none).
bool FitsDoubleQuotes(std::string_view value);

// prefix + '"' + value + '"' + "]", the prefix ending in "[attribute::ID=" or
// "[attribute::Name=" (see DatabasePaths.h).
std::optional<std::string> ByAttributePath(std::string_view prefix, std::string_view value);
// [attribute::ID="id"], as a location step carries it.
std::optional<std::string> IdPredicate(std::string_view id);
// "//" + element + [attribute::ID="id"]: the element anywhere in the tree.
std::optional<std::string> AnywhereByIdPath(std::string_view element, std::string_view id);
// path + [starts-with(.,"text")]
std::optional<std::string> StartsWithPath(std::string_view path, std::string_view text);
// //GraphObjectRef[. ='id']; none when the id holds an apostrophe.
std::optional<std::string> GraphObjectRefPath(std::string_view id);
// [child="value"]: an element by the text of its child.
std::optional<std::string> ChildTextPredicate(std::string_view child, std::string_view value);
// path + "/" + "text()"
std::string TextNodePath(std::string_view path);

}  // namespace qx
