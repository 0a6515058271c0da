#pragma once
#include <string_view>

namespace qx::jobrix {

// Widths of texts in the main window's font, in twips; the grid's column widths follow them.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    virtual int TextWidth(std::string_view utf8) const = 0;
};

// The same width for every character (code point): for tests, benchmarks and a host without a
// font.
class FixedWidthMeasurer final : public ITextMeasurer {
public:
    explicit FixedWidthMeasurer(int twipsPerCharacter) : m_twips(twipsPerCharacter) {}
    int TextWidth(std::string_view utf8) const override;

private:
    int m_twips;
};

}  // namespace qx::jobrix
