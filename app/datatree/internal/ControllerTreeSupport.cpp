#include "app/datatree/internal/ControllerTreeSupport.h"

#include <charconv>
#include <cstdio>

#include "app/datatree/DataTreeCodes.h"

namespace qx::ctree {

using W = CXmlLibWrapper;

SystemValue ReadSystemValue(const CXmlDomTreeCtrl& tree, int identifier)
{
    char buffer[200] = {};
    SystemValue value;
    value.available = tree.GetSystemValue(identifier, buffer, sizeof buffer);
    // Ends the text whatever the call wrote, so a value that filled all 200 bytes is cut to 199
    // characters.
    buffer[sizeof buffer - 1] = '\0';
    value.text = buffer;
    return value;
}

std::string ChildText(const CXmlDomTreeCtrl& tree, const ChildSpec& spec)
{
    if (spec.fill == Fill::Fixed)
        return spec.text ? spec.text : "";
    std::string text = ReadSystemValue(tree, spec.identifier).text;
    if (spec.fill == Fill::ZeroWhenEmpty && text.empty())
        return "0";
    if (spec.fill == Fill::ZeroWhenNotNumber && !StartsWithNumber(text))
        return "0";
    return text;
}

namespace {

xmlNodePtr MakeChild(const CXmlDomTreeCtrl& tree, xmlNodePtr parent, const ChildSpec& spec)
{
    const std::string text = ChildText(tree, spec);
    return W::NewChild(parent, spec.name, text.empty() ? nullptr : text.c_str());
}

}  // namespace

bool AddChildren(const CXmlDomTreeCtrl& tree, xmlNodePtr parent, std::span<const ChildSpec> specs, int& code)
{
    bool all = true;
    for (const ChildSpec& spec : specs) {
        if (!MakeChild(tree, parent, spec)) {
            // Record keeps an earlier code, so the caller must start with 0 to learn of a failure
            // here.
            Record(code, treecode::kCannotCreate);
            all = false;
        }
    }
    return all;
}

bool AddChildrenOrStop(const CXmlDomTreeCtrl& tree, xmlNodePtr parent, std::span<const ChildSpec> specs)
{
    for (const ChildSpec& spec : specs) {
        if (!MakeChild(tree, parent, spec))
            return false;
    }
    return true;
}

bool StartsWithNumber(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    // from_chars reads a minus itself but refuses a plus, so the plus is skipped by hand. Without
    // the check below, "+-5" would then pass as -5.
    if (at < text.size() && text[at] == '+') {
        ++at;
        if (at < text.size() && text[at] == '-')  // one sign only
            return false;
    }
    double value = 0;
    const char* first = text.data() + at;
    auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
    // A value out of range is still a number that "%lf" reads.
    return ptr != first && (ec == std::errc() || ec == std::errc::result_out_of_range);
}

void PrintXmlError(int code, const char* where)
{
    const std::string line = "XML error " + std::to_string(code) + where + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace qx::ctree
