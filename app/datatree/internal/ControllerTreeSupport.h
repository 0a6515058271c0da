#pragma once
#include <span>
#include <string>

#include "app/datatree/CXmlDomTreeCtrl.h"

// Shared steps of the controller-skeleton builders.
namespace qx::ctree {

// Keeps the first failure: later ones do not overwrite it.
inline void Record(int& code, int value)
{
    if (code == 0)
        code = value;
}

// A system value as text; `available` is GetSystemValue's answer.
struct SystemValue {
    bool available = false;
    std::string text;
};
SystemValue ReadSystemValue(const CXmlDomTreeCtrl& tree, int identifier);

// How a child's text is made: from a system value (with an optional stand-in for an
// empty or non-numeric value) or fixed.
enum class Fill { Value, Fixed, ZeroWhenEmpty, ZeroWhenNotNumber };
struct ChildSpec {
    const char* name;
    int identifier;               // for the Value kinds
    const char* text = nullptr;   // for Fixed
    Fill fill = Fill::Value;
};
constexpr ChildSpec Value(const char* name, int identifier) { return {name, identifier, nullptr, Fill::Value}; }
constexpr ChildSpec Fixed(const char* name, const char* text = nullptr) { return {name, -1, text, Fill::Fixed}; }

// The child's text by its spec.
std::string ChildText(const CXmlDomTreeCtrl& tree, const ChildSpec& spec);
// Appends the children in order; each one not made records 40004 and the rest are
// still tried. True when all were made.
bool AddChildren(const CXmlDomTreeCtrl& tree, xmlNodePtr parent, std::span<const ChildSpec> specs, int& code);
// Appends the children in order, stopping at the first one not made (false).
bool AddChildrenOrStop(const CXmlDomTreeCtrl& tree, xmlNodePtr parent, std::span<const ChildSpec> specs);

// Whether a floating-point number can be read from the start of the text, as
// "%lf" would (leading blanks skipped).
bool StartsWithNumber(const std::string& text);

// "XML error <code><where>" and a line end on the standard output.
void PrintXmlError(int code, const char* where);

// Holds the tree lock for a scope.
class TreeLockGuard {
public:
    explicit TreeLockGuard(CXmlDomTreeCtrl& tree) : m_tree(tree) { m_tree.Lock(); }
    ~TreeLockGuard() { m_tree.Unlock(); }
    TreeLockGuard(const TreeLockGuard&) = delete;
    TreeLockGuard& operator=(const TreeLockGuard&) = delete;

private:
    CXmlDomTreeCtrl& m_tree;
};

}  // namespace qx::ctree
