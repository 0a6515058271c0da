#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::remote {

// The options a peer may hand to the external vector converter. The peer's text is split
// at blanks into words; every option must be on the allow-list and be followed by one
// value it allows (numbers: one or more). The allow-list reads "option=value,value,...;option=#;..." where '#'
// stands for a number (digits with an optional fraction); options and values are
// compared without regard to case. Nothing of a refused text is written or run.
class ConverterOptions {
public:
    explicit ConverterOptions(std::string_view allowList);

    // The words of the text, or none when any of them is not allowed.
    std::optional<std::vector<std::string>> Check(std::string_view text) const;
    // The checked words joined by single blanks; none when refused.
    std::optional<std::string> Normalised(std::string_view text) const;

private:
    struct Rule {
        std::string option;
        bool number = false;
        std::vector<std::string> values;
    };
    const Rule* Find(std::string_view option) const;

    std::vector<Rule> m_Rules;
};

}  // namespace qx::remote
