#pragma once
// The texts a route is known to change today, each with the categories of its change, read
// from a data file: a comparison over many texts lands green while the faults are being
// mended, and fails both for a text that changes but is not listed and for a listed text
// that no longer changes as listed (the list then shrinks). Free of gtest.
//
// File form, one text a line; '#' starts a comment:
//   <key> <category>[,<category>...]
// The key names the text (a corpus file relative to the checkout, "seed <n>" for a
// generated template); the categories are those of MarksDiff ("box", "parameter", "lost",
// ..., with blanks written as '_': "layer_sequence") and "unstable" (a second store gives
// another text).
#include <functional>
#include <map>
#include <set>
#include <string>

namespace qx::test {

class KnownChanges {
public:
    // False (and the reason in `error`) when the file does not read or a line is malformed.
    bool Load(const std::string& path, std::string& error);

    // An outcome against the list: empty when it is as listed (a text that marks the same
    // and is not listed, or a listed text with exactly these categories); otherwise what is
    // wrong and the line the list needs. Each key checked is remembered.
    std::string Check(const std::string& key, const std::set<std::string>& categories);

    // The listed keys of a scope (a corpus folder, a range of seeds) that no Check asked
    // for: texts gone, or a range the list has more of than is run.
    using Scope = std::function<bool(const std::string& key)>;
    std::set<std::string> Unchecked(const Scope& inScope) const;
    // The listed keys of a scope.
    std::size_t Count(const Scope& inScope) const;

    // The list line of an outcome ("key cat1,cat2").
    static std::string Line(const std::string& key, const std::set<std::string>& categories);

private:
    std::map<std::string, std::set<std::string>> m_listed;
    std::set<std::string> m_checked;
};

}  // namespace qx::test
