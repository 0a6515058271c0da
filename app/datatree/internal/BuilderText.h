#pragma once
#include <cstdint>
#include <memory>
#include <ctime>
#include <string>
#include <string_view>

#include "core/persist/CXmlLibWrapper.h"
#include "core/persist/NumberText.h"
#include "core/persist/XmlTextRule.h"

// Texts and small element steps shared by the builders of database-object elements.
// Numbers are written in the C locale's form whatever the process locale.
namespace qx::builders {

// "%d" and "%u".
inline std::string IntText(long long value) { return qx::FormatInt(value); }
// Fixed point with `precision` decimals ("%.2f" and the like).
inline std::string FixedText(double value, int precision) { return qx::FormatFixed(value, precision); }
// "%Y-%m-%dT%H:%M:%S".
std::string DateTimeText(const struct tm& time);
inline const char* BoolText(bool value) { return value ? "true" : "false"; }

// Reads as atoi / atof would: leading blanks, then the longest number; 0 when none.
int ReadInt(std::string_view text);
double ReadDouble(std::string_view text);

// Appends element `name` with the text under the shared text rule (names and
// prompt texts need not be UTF-8); false when it cannot be made.
inline bool AddText(xmlNodePtr parent, const char* name, const char* text)
{
    if (!text)
        return CXmlLibWrapper::NewChild(parent, name, nullptr) != nullptr;
    return CXmlLibWrapper::NewChild(parent, name, qx::ToXmlText(text).c_str()) != nullptr;
}
inline bool AddText(xmlNodePtr parent, const char* name, const std::string& text)
{
    return AddText(parent, name, text.c_str());
}

// A detached element that frees itself unless released.
struct NodeFree {
    void operator()(xmlNode* node) const { CXmlLibWrapper::FreeNode(node); }
};
using OwnedElement = std::unique_ptr<xmlNode, NodeFree>;

// An object's identity as its elements carry it: the braced UUID's 38 characters, without
// what a longer stored identity adds.
inline std::string UuidText(std::string_view uuid) { return std::string(uuid.substr(0, 38)); }

// The text content of a node as a string; empty for none.
std::string ContentOf(xmlNodePtr node);

}  // namespace qx::builders
