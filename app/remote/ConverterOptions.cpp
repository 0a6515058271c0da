/*
 * Checks a converter command line against an allow-list and hands back its words only when all of
 * them pass. The constructor parses the list into rules once; Check splits the peer's text, looks
 * up each option with Find and consumes the values after it, and Normalised joins what Check
 * accepted. The rules do not change after construction.
 */
#include "app/remote/ConverterOptions.h"


namespace qx::remote {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Digits, optionally a '.' and more digits.
bool IsNumber(std::string_view word)
{
    // "12" and "12.5" pass; "12.", ".5", "-3" and "1e3" do not, as a digit is needed on both sides
    // of the point and no other character may remain.
    std::size_t i = 0, digits = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9')
        ++i, ++digits;
    if (i < word.size() && word[i] == '.') {
        ++i;
        std::size_t fraction = 0;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9')
            ++i, ++fraction;
        if (fraction == 0)
            return false;
    }
    return digits > 0 && i == word.size();
}

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        // Empty parts are dropped, so "a,,b" gives two parts and a trailing separator adds none.
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

ConverterOptions::ConverterOptions(std::string_view allowList)
{
    for (const std::string& entry : Split(allowList, ';')) {
        const std::size_t equals = entry.find('=');
        // An entry without an option, '=' or value is skipped, which leaves its option refused.
        // Only the first '=' separates, so a value may contain more of them.
        if (equals == 0 || equals == std::string::npos || equals + 1 == entry.size())
            continue;
        Rule rule;
        rule.option = entry.substr(0, equals);
        const std::string values = entry.substr(equals + 1);
        if (values == "#")
            rule.number = true;
        else
            rule.values = Split(values, ',');
        m_Rules.push_back(std::move(rule));
    }
}

const ConverterOptions::Rule* ConverterOptions::Find(std::string_view option) const
{
    for (const Rule& rule : m_Rules) {
        // The first matching rule wins; a second entry for the same option has no effect.
        if (EqualsNoCase(rule.option, option))
            return &rule;
    }
    return nullptr;
}

std::optional<std::vector<std::string>> ConverterOptions::Check(std::string_view text) const
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    for (std::size_t w = 0; w < words.size();) {
        const Rule* rule = Find(words[w++]);
        // An option at the end of the text has no value and refuses the whole text.
        if (!rule || w >= words.size())
            return std::nullopt;
        if (rule->number) {
            // One or more numbers ("-size" takes width and height).
            if (!IsNumber(words[w]))
                return std::nullopt;
            // For "-size 100 200 -x" with a '#' rule for "-size", both numbers are taken and "-x"
            // is looked up as the next option.
            while (w < words.size() && IsNumber(words[w]))
                ++w;
            continue;
        }
        bool allowed = false;
        for (const std::string& candidate : rule->values)
            allowed = allowed || EqualsNoCase(candidate, words[w]);
        if (!allowed)
            return std::nullopt;
        ++w;
    }
    // A text that is empty or all blanks gives an empty list, not a refusal.
    return words;
}

std::optional<std::string> ConverterOptions::Normalised(std::string_view text) const
{
    const auto words = Check(text);
    if (!words)
        return std::nullopt;
    std::string joined;
    for (const std::string& word : *words) {
        if (!joined.empty())
            joined += ' ';
        joined += word;
    }
    return joined;
}

}  // namespace qx::remote
