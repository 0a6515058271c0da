/*
 * Turns a number into the widths of a set of elements by counting, with binomial coefficients, how
 * many patterns each candidate width leaves for the rest.
 */
#include "core/barcode/databar/internal/RssWidthMath.h"

namespace qx::rss {

int Combinations(int n, int r)
{
    int minDenom = r;
    int maxDenom = n - r;
    if (n - r < r) {
        minDenom = n - r;
        maxDenom = r;
    }
    long long val = 1;
    int j = 1;
    for (int i = n; i > maxDenom; --i) {
        val *= i;
        if (j <= minDenom) {
            // Each division is exact: for 5 over 2, val goes 5 / 1 = 5, then 5 * 4 / 2 = 10.
            val /= j;
            ++j;
        }
    }
    for (; j <= minDenom; ++j)
        val /= j;
    return static_cast<int>(val);
}

void ValueToWidths(int value, int modules, int elements, int maxWidth, bool noNarrow, int* widths)
{
    int narrowMask = 0;
    int bar = 0;
    for (; bar < elements - 1; ++bar) {
        int width = 1;
        int subVal = 0;
        // An element's mask bit stays set only while its width is 1, so a zero mask means no
        // narrow element so far.
        for (narrowMask |= (1 << bar);; ++width, narrowMask &= ~(1 << bar)) {
            subVal = Combinations(modules - width - 1, elements - bar - 2);
            if (!noNarrow && narrowMask == 0 && modules - width - (elements - bar - 1) >= elements - bar - 1)
                subVal -= Combinations(modules - width - (elements - bar), elements - bar - 2);
            if (elements - bar - 1 > 1) {
                int lessVal = 0;
                for (int mxw = modules - width - (elements - bar - 2); mxw > maxWidth; --mxw)
                    lessVal += Combinations(modules - width - mxw - 1, elements - bar - 3);
                subVal -= lessVal * (elements - 1 - bar);
            } else if (modules - width > maxWidth) {
                --subVal;
            }
            value -= subVal;
            if (value < 0)
                break;
        }
        // The value falls within this width, so its count is given back and the remainder numbers
        // the later elements. With 4 modules, 2 elements, maxWidth 3 and noNarrow set, value 1
        // gives widths 2 and 2.
        value += subVal;
        modules -= width;
        widths[bar] = width;
    }
    widths[bar] = modules;
}

}  // namespace qx::rss
