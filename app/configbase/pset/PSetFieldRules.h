#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the parameter-set editor's value fields without any window: which kind of
// laser a set belongs to, the display and read-back conversions between stored values and
// field texts, the ranges a value must keep, the limits the configuration and the marking
// head put on it, the laser-on delay minimum and the 95 % rule of pulse frequency and
// Q-switch time. Stored values are in mm/s, µm, µs, Hz and ns; texts in the C locale.

namespace qx::pset {

// What the database says about its laser, read when a set is opened.
struct LaserKind {
    bool qSwitched = true;
    bool pulsedFiber = false;
    bool cwFiberOrCo2 = false;
    // On unless the laser model's controller board is another than kOnDelayBoard.
    bool boardFlag = true;
    bool pulseWidth = false;
    bool hasName = false;
};

// The board of the board list (CXmlValidator::kBoards) whose lasers keep the plain
// "-JumpDelay" laser-on delay minimum; the others add one pulse period for a pulsed fiber
// laser.
inline constexpr int kOnDelayBoard = 2;

// The flags from the database's "Laser" entries ("TYPE", "NAME",
// "MAXIMUM_LASER_PULSE_WIDTH"; none: missing) and the set's "ElementType" (none: the set
// was not found). previous keeps the fiber flags when there is no TYPE.
LaserKind ReadLaserKind(const std::optional<std::string>& type, const std::optional<std::string>& name,
                        const std::optional<std::string>& maxPulseWidth,
                        const std::optional<std::string>& elementType, const LaserKind& previous = {});

// Which laser-dependent rows the dialog shows.
struct FieldVisibility {
    bool qSwitch = false;
    bool fps = false;
    bool grey = false;
    bool cwBox = false;
    bool pulseWidth = false;
};
// supported(kind) is CQxConfig::IsParameterPropertySupported for the laser's name.
template <class Supported>
FieldVisibility VisibleFields(const LaserKind& kind, Supported supported)
{
    FieldVisibility v;
    v.qSwitch = kind.qSwitched;
    v.fps = kind.qSwitched && kind.hasName && supported(3);
    v.grey = kind.qSwitched && kind.hasName && supported(1);
    v.cwBox = kind.qSwitched && kind.hasName && supported(2);
    v.pulseWidth = kind.pulseWidth;
    return v;
}

// The unit setting's factor: 1 for millimetres, 25.4 for inches.
double UnitFactor(bool inch);

// --- display conversions (stored value → field text) ------------------------------------
std::string SpeedText(int mmPerSecond, bool inch);
// The grey value (1..100 %) of a stored "GreyScale" fraction ("0.29"), rounded to the
// nearest whole number; 0 for a text that is no number.
int GreyFromStored(std::string_view stored);
std::string GreyText(int grey);  // "%2d"
std::string GreyToStored(int grey);  // "%.2f" of grey / 100
// The working overlap in % of a stored "LineOverlap" per mille (below 500 counts as 1000),
// rounded half away from zero to 0.1.
double OverlapFromStored(int perMille);
std::string OverlapText(double overlap);  // cut to a whole number
int OverlapToStored(double overlap);
// "%.5f" of µm / 1000 / factor, cut to the decimals.
std::string LineWidthText(int micrometres, bool inch, int decimals);
// "%.5f" of µm / 1000 / factor plus the rounding allowance of the unit, cut to the decimals.
std::string VectorText(unsigned micrometres, bool inch, int decimals);

// --- read-back conversions (field number → stored value) --------------------------------
int SpeedFromField(double value, bool inch);
int LineWidthFromField(double value, bool inch);
unsigned VectorFromField(double value, bool inch);

// --- ranges ---------------------------------------------------------------------------------
struct Range {
    double minimum = 0;
    double maximum = 0;
    bool Contains(double v) const { return v >= minimum && v <= maximum; }
};
inline constexpr Range kJumpDelayRange{0, 5000};
inline constexpr Range kMarkDelayRange{0, 999};
inline constexpr Range kStrokeDelayRange{0, 2000};
inline constexpr Range kLaserOffDelayRange{0, 1000};
inline constexpr Range kIntensityRange{0, 100};
inline constexpr Range kFpsRange{0, 3};
inline constexpr Range kGreyRange{1, 100};
inline constexpr Range kOverlapRange{-50, 50};
inline constexpr Range kQSwitchRange{1, 999};
inline constexpr int kLaserOnDelayMaximum = 1000;

// --- limits ---------------------------------------------------------------------------------
struct Limits {
    int minLineWidth = 5;
    int maxLineWidth = 1600;
    int minVector = 10;
    int maxMinVector = 5000;
    int maxVector = 999999;
    long long maxJumpSpeed = 40000;
    long long maxMarkSpeed = 30000;
};
// Limits of the configuration and the head's maxima (-1: unknown, the defaults hold).
Limits MakeLimits(int minLineWidth, int minVectorLength, int maxVectorLength, long long headMaxJump,
                  long long headMaxMark);

struct LimitedValues {
    int vMark = 1000;
    int vJump = 10000;
    int lineWidth = 10;
    unsigned minVector = 10;
    unsigned maxVector = 999999;
};
// Moves each value into its limits, then keeps MinVector below MaxVector.
void ApplyLimits(LimitedValues& values, const Limits& limits);

// --- pulse timing --------------------------------------------------------------------------
// The frequency a division may use: below MinLaserFrequency (and at least 1) it is raised.
int SafeFrequency(int frequency, int minFrequency);
// 95 % of the pulse period in µs: 950000 / frequency (made safe first).
double LargestQSwitchTime(int frequency, int minFrequency);
// The largest frequency a Q-switch time allows: 950000 / time, cut; 0 for a time of 0 or less.
int LargestFrequency(double qSwitchTime);
// GetLaserOnDelayMinimum's table.
int LaserOnDelayMinimum(const LaserKind& kind, int jumpDelay, int frequency, int minFrequency);

// --- the printed comment --------------------------------------------------------------------
// The text broken into lines: each the longest front part whose width (measure) stays
// below maxWidth, or the part up to and including the first line feed when that is
// shorter (printed without the line feed); at least one character per line, so a
// character wider than the box still moves on. An empty text is one empty line.
template <class Measure>
std::vector<std::u16string> WrapLines(std::u16string_view text, int maxWidth, Measure measure)
{
    std::vector<std::u16string> lines;
    do {
        const std::size_t feed = text.find(u'\n');
        const std::size_t take = feed == std::u16string_view::npos ? text.size() : feed + 1;
        std::size_t fit = 0;
        while (fit < take && measure(text.substr(0, fit + 1)) < maxWidth)
            ++fit;
        if (fit == 0 && take > 0)
            fit = 1;
        std::u16string line(text.substr(0, fit));
        if (!line.empty() && line.back() == u'\n')
            line.pop_back();
        lines.push_back(std::move(line));
        text.remove_prefix(fit);
    } while (!text.empty());
    return lines;
}

// --- text helpers -------------------------------------------------------------------------
// The leading number of the text (C locale), 0 when there is none.
double NumberOf(std::string_view text);
// "%.<decimals>f" cut (not rounded) to the decimals.
std::string CutDecimals(double value, int decimals);

}  // namespace qx::pset
