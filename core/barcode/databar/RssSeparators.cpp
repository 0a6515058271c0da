// Separator rows of the stacked DataBar forms, built module by module.
#include "core/barcode/databar/RssEncoders.h"

#include <vector>

namespace {

// Expands `count` widths into modules (true = dark) after `lead` light modules.
void Expand(const int* widths, int count, bool firstLight, std::vector<bool>& modules)
{
    bool dark = !firstLight;
    for (int e = 0; e < count; ++e, dark = !dark)
        modules.insert(modules.end(), static_cast<std::size_t>(widths[e] > 0 ? widths[e] : 0), dark);
}

// Run lengths of `sep`, light first; 0 when `out` is too small.
int ToRuns(const std::vector<bool>& sep, std::span<int> out)
{
    std::size_t n = 0;
    bool colour = false;
    int run = 0;
    for (const bool m : sep) {
        if (m != colour) {
            if (n >= out.size())
                return 0;
            out[n++] = run;
            colour = m;
            run = 0;
        }
        ++run;
    }
    if (n >= out.size())
        return 0;
    out[n++] = run;
    return static_cast<int>(n);
}

void LightEnds(std::vector<bool>& sep)
{
    for (std::size_t i = 0; i < 4 && i < sep.size(); ++i) {
        sep[i] = false;
        sep[sep.size() - 1 - i] = false;
    }
}

}  // namespace

int BuildStackedSeparator(const RssWidths& widths, std::span<int> out)
{
    std::vector<bool> top(2, false);
    std::vector<bool> bottom(2, false);
    Expand(widths.data(), 21, true, top);
    Expand(widths.data() + 21, 21, false, bottom);
    top.resize(50, false);
    bottom.resize(50, false);
    std::vector<bool> sep(50, false);
    for (std::size_t i = 1; i < 50; ++i)
        sep[i] = top[i] == bottom[i] ? !top[i] : !sep[i - 1];
    LightEnds(sep);
    return ToRuns(sep, out);
}

int BuildRowSeparator(std::span<const int> rowWidths, std::span<int> out, int count, bool firstLight, bool reversed)
{
    if (count < 0 || static_cast<std::size_t>(count) > rowWidths.size())
        return 0;
    struct Element {
        std::size_t begin;
        int width;
        bool dark;
    };
    std::vector<Element> finderElements;  // in drawing order, five per finder
    std::vector<bool> row(2, false);
    std::vector<bool> finder(2, false);
    for (int e = 0; e < count; ++e) {
        const int fromStart = reversed ? count - 1 - e : e;
        const bool inFinder = fromStart % kRssPairElements >= 8 && fromStart % kRssPairElements <= 12;
        const bool dark = (e % 2 == 0) != firstLight;
        const int w = rowWidths[static_cast<std::size_t>(e)] > 0 ? rowWidths[static_cast<std::size_t>(e)] : 0;
        if (inFinder)
            finderElements.push_back({row.size(), w, dark});
        row.insert(row.end(), static_cast<std::size_t>(w), dark);
        finder.insert(finder.end(), static_cast<std::size_t>(w), inFinder);
    }
    row.insert(row.end(), 2, false);
    finder.insert(finder.end(), 2, false);
    std::vector<bool> sep(row.size(), false);
    for (std::size_t i = 0; i < row.size(); ++i)
        sep[i] = !row[i];
    // Under a finder's light elements the separator alternates, dark first
    // next to a bar, in the direction the row is read: the separator of a
    // row drawn right to left is the mirror image of its forward one.
    for (std::size_t k = 1; k + 1 < row.size(); ++k) {
        const std::size_t i = reversed ? row.size() - 1 - k : k;
        const std::size_t before = reversed ? i + 1 : i - 1;
        if (finder[i] && !row[i] && !row[before] && sep[before])
            sep[i] = false;
    }
    // ISO/IEC 24724: over the reversed finder of value 3 (bars 1, 9 and 3 with
    // single-module spaces) the one dark module between the wide bars moves
    // one module right, onto the start of the 3-module bar.
    for (std::size_t f = 0; f + 5 <= finderElements.size(); f += 5) {
        const Element* e = &finderElements[f];
        if (e[0].dark && e[0].width == 1 && e[1].width == 1 && e[2].width == 9 && e[3].width == 1 &&
            e[4].width == 3) {
            sep[e[3].begin] = false;
            sep[e[4].begin] = true;
        }
    }
    LightEnds(sep);
    return ToRuns(sep, out);
}
