/*
 * Reads a list of keys with their expected change categories and holds outcomes against it. Load
 * must run first; Check then compares one outcome at a time and remembers its key, and Unchecked
 * uses that memory to find listed keys that were not asked for. Messages quote list lines in the
 * form Load reads, so they can be pasted into the file.
 */
#include "tests/support/marks/KnownChanges.h"

#include <fstream>
#include <sstream>

namespace qx::test {

namespace known_changes_detail {

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The set is sorted, so equal categories give equal text whatever order they were found in:
// {"layer sequence", "box"} becomes "box,layer_sequence".
std::string Joined(const std::set<std::string>& categories)
{
    std::string text;
    for (const std::string& category : categories) {
        std::string word = category;
        for (char& c : word)
            if (c == ' ')
                c = '_';
        text += (text.empty() ? "" : ",") + word;
    }
    return text;
}

}  // namespace known_changes_detail

bool KnownChanges::Load(const std::string& path, std::string& error)
{
    using namespace known_changes_detail;
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The cut is made at the first '#' anywhere in the line, so a key cannot contain one.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        // The key may hold a blank ("seed 12"): the categories are the last word.
        const std::size_t blank = line.find_last_of(" \t");
        if (blank == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": no categories after the key";
            return false;
        }
        const std::string key = Trim(line.substr(0, blank));
        std::set<std::string> categories;
        std::stringstream words(line.substr(blank + 1));
        std::string word;
        // Empty pieces are dropped: "box,,lost" gives two categories, and a lone "," gives none
        // and is refused below as malformed.
        while (std::getline(words, word, ',')) {
            for (char& c : word)
                if (c == '_')
                    c = ' ';
            if (!word.empty())
                categories.insert(word);
        }
        // The emplace runs only when key and categories are both present, and its failure means
        // the key is already there. Lines accepted before a bad one stay in the list, and a second
        // Load adds to the first.
        if (key.empty() || categories.empty() || !m_listed.emplace(key, categories).second) {
            error = path + ":" + std::to_string(number) + ": " +
                    (key.empty() || categories.empty() ? "malformed" : "listed twice");
            return false;
        }
    }
    return true;
}

std::string KnownChanges::Check(const std::string& key, const std::set<std::string>& categories)
{
    // Remembered before the lookup and whatever the result, so a listed key that fails its
    // comparison is not reported by Unchecked as well.
    m_checked.insert(key);
    const auto listed = m_listed.find(key);
    if (listed == m_listed.end())
        return categories.empty() ? std::string() : "changes and is not listed: add \"" + Line(key, categories) + "\"";
    if (categories.empty())
        return "marks the same now: remove \"" + Line(key, listed->second) + "\" from the list";
    if (categories != listed->second)
        return "changes otherwise than listed: \"" + Line(key, listed->second) + "\" is now \"" +
               Line(key, categories) + "\"";
    return std::string();
}

std::set<std::string> KnownChanges::Unchecked(const Scope& inScope) const
{
    std::set<std::string> keys;
    for (const auto& [key, categories] : m_listed)
        if (inScope(key) && m_checked.count(key) == 0)
            keys.insert(key);
    return keys;
}

std::size_t KnownChanges::Count(const Scope& inScope) const
{
    std::size_t count = 0;
    for (const auto& [key, categories] : m_listed)
        count += inScope(key) ? 1 : 0;
    return count;
}

std::string KnownChanges::Line(const std::string& key, const std::set<std::string>& categories)
{
    return key + " " + known_changes_detail::Joined(categories);
}

}  // namespace qx::test
