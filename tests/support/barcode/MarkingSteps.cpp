/*
 * Replays marking steps as strokes and paints strokes into a grey image. StepStrokes carries the
 * current point and level from step to step and gives strokes in device units, which DrawStrokes
 * samples over an area given in millimetres. Y grows upwards in strokes but rows count downwards,
 * so rows are measured from the area's top.
 */
#include "tests/support/barcode/MarkingSteps.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace qx::test {

namespace {

constexpr double kUnitsPerMicrometre = 10.0;
constexpr double kUnitsPerMillimetre = 10000.0;

bool ReadInt(std::istringstream& in, long long& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number: "12" passes, "12.5" and "12mm" do not.
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::vector<Stroke> StepStrokes(const std::vector<std::string>& steps, const std::map<int, double>& widthByLevel,
                                std::string& problem)
{
    std::vector<Stroke> strokes;
    double x = 0, y = 0;
    // Marks before the first "parameter" step use level 1, the one "parameter 0" selects.
    int level = 1;
    for (const std::string& step : steps) {
        std::istringstream in(step);
        std::string what;
        in >> what;
        long long a = 0, b = 0;
        if (what == "parameter" && ReadInt(in, a)) {
            level = static_cast<int>(a) + 1;
        } else if ((what == "jump" || what == "mark" || what == "last") && ReadInt(in, a) && ReadInt(in, b)) {
            // A jump needs no width, so a level missing from the map matters only once something
            // is marked on it.
            if (what != "jump") {
                const auto width = widthByLevel.find(level);
                if (width == widthByLevel.end()) {
                    problem = "a mark step with parameter level " + std::to_string(level) + ", which the set lacks";
                    return {};
                }
                strokes.push_back({x, y, static_cast<double>(a), static_cast<double>(b), width->second * kUnitsPerMicrometre});
            }
            x = static_cast<double>(a);
            y = static_cast<double>(b);
        }
    }
    // `problem` is left as the caller passed it; steps without marks also give an empty list.
    return strokes;
}

GreyImage DrawStrokes(const std::vector<Stroke>& strokes, const Area& area, double micrometres)
{
    constexpr int kSamples = 4;
    // With 50 micrometres a pixel, a pixel is 500 units and a sample step 125.
    const double pixel = micrometres * kUnitsPerMicrometre, step = pixel / kSamples;
    const double left = area.left * kUnitsPerMillimetre, top = area.top * kUnitsPerMillimetre;
    GreyImage image(static_cast<int>(std::ceil((area.right - area.left) * kUnitsPerMillimetre / pixel)),
                    static_cast<int>(std::ceil((area.top - area.bottom) * kUnitsPerMillimetre / pixel)));
    // One bit per sample: strokes that overlap cover a sample once.
    std::vector<std::uint16_t> covered(image.pixels.size(), 0);
    const int columns = image.width * kSamples, rows = image.height * kSamples;
    for (const Stroke& s : strokes) {
        const double r = s.width / 2;
        // The range of samples the stroke can reach, rounded outwards and cut to the image; the
        // distance test below decides. For a stroke wholly outside, a range is empty and nothing
        // is drawn.
        const int i0 = std::max(0, static_cast<int>(std::floor((std::min(s.x0, s.x1) - r - left) / step)));
        const int i1 = std::min(columns - 1, static_cast<int>(std::ceil((std::max(s.x0, s.x1) + r - left) / step)));
        const int j0 = std::max(0, static_cast<int>(std::floor((top - std::max(s.y0, s.y1) - r) / step)));
        const int j1 = std::min(rows - 1, static_cast<int>(std::ceil((top - std::min(s.y0, s.y1) + r) / step)));
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, length2 = dx * dx + dy * dy;
        for (int j = j0; j <= j1; ++j) {
            const double cy = top - (j + 0.5) * step;
            for (int i = i0; i <= i1; ++i) {
                const double cx = left + (i + 0.5) * step;
                // The nearest point of the stroke, held between its ends, which makes the ends
                // round. For (0, 0) to (100, 0) and a sample at (130, 40), t is cut from 1.3 to 1
                // and the distance is 50. A stroke without length would divide by zero, so it
                // takes t = 0 and draws a disc.
                const double t = length2 > 0 ? std::clamp(((cx - s.x0) * dx + (cy - s.y0) * dy) / length2, 0.0, 1.0) : 0.0;
                const double ex = cx - (s.x0 + t * dx), ey = cy - (s.y0 + t * dy);
                if (ex * ex + ey * ey <= r * r)
                    covered[static_cast<std::size_t>(j / kSamples) * image.width + i / kSamples] |=
                        static_cast<std::uint16_t>(1u << (j % kSamples * kSamples + i % kSamples));
            }
        }
    }
    // 8 of the 16 samples make a pixel black; 7 leave it white.
    for (std::size_t k = 0; k < covered.size(); ++k)
        if (std::popcount(covered[k]) * 2 >= kSamples * kSamples)
            image.pixels[k] = 0;
    return image;
}

}  // namespace qx::test
