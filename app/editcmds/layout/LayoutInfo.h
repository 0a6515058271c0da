#pragma once
#include <array>
#include <cstdint>
#include <string>

class CInfoDC;
class QWidget;
namespace qx::platform {
class ProfileStore;
}

// The figures of the layout information dialogs, without a window: the counters of a
// dry run turned into the texts, shares and box the dialogs show.

namespace qx::editcmds {

// "%.2f ms" below 1 s, "%.2f s" below a minute, "mm:ss min" below an hour, "hh:mm h"
// from there; empty for a negative time (milliseconds).
std::string FormatInfoTime(float milliseconds);
// The classic dialog's form of whole milliseconds: "%ld ms" below 1 s, then as above.
std::string FormatClassicInfoTime(std::int64_t milliseconds);

// The display unit of lengths: profile "Unit"/"Unit" 1 gives inch (25.4 mm), anything
// else millimetre.
struct InfoUnit {
    std::string text;
    float factor = 1.0f;
};
InfoUnit ReadInfoUnit(const qx::platform::ProfileStore& profile);

// What a dry run counted (times in microseconds, lengths and extent in 1/10000 mm).
struct InfoCounters {
    std::int64_t markTime = 0, jumpTime = 0, markDelayTime = 0, jumpDelayTime = 0, strokeDelayTime = 0;
    std::int32_t jumpCount = 0, markCount = 0, markLength = 0, jumpLength = 0;
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::int64_t extraTime = 0;  // the job's extra marking time
};
// The device's counters; an extent of nothing drawn counts as 0 to 0.
InfoCounters ReadInfoCounters(const CInfoDC& device, std::int64_t extraTime);

enum InfoPart { kPartMarking = 0, kPartJump, kPartMarkDelays, kPartJumpDelays, kPartStrokeDelays, kInfoParts };

struct InfoFigures {
    std::array<float, kInfoParts> times{};   // milliseconds
    std::array<float, kInfoParts> shares{};  // percent of the total
    float total = 0.0f;
    std::array<std::string, kInfoParts> timeTexts;
    std::array<std::string, kInfoParts> shareTexts;
    std::string totalText;
    std::string polygons, wayPoints, markedDistance, jumpedDistance;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the extent in the unit
};
InfoFigures ComputeInfoFigures(const InfoCounters& counters, const InfoUnit& unit);

// The classic dialog's texts.
struct ClassicInfoFigures {
    std::string markingTime, polygons, wayPoints, markedDistance, jumpedDistance;
    std::string xRange, yRange, width, height;
};
ClassicInfoFigures ComputeClassicInfoFigures(const InfoCounters& counters, const InfoUnit& unit);

}  // namespace qx::editcmds

class COrder;
namespace qx::editcmds {
class ILayoutEditor;

// The dry run of both dialogs: the panel's template text drawn into a timing device
// (with the editor's fonts, or without the controller with the job's parameter set),
// then the job prepared for its extra marking time. A template that does not build
// counts nothing.
InfoCounters DryRunLayout(ILayoutEditor& editor, COrder& job);
// The dialog centred on the panel's window: ((W - w) / 2, (H - h) / 2).
void CentreOnEditor(QWidget& dialog, ILayoutEditor& editor);

}  // namespace qx::editcmds
