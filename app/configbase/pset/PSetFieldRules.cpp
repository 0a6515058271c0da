/*
 * Converts between stored parameter values and the texts or numbers of the editor's fields, and
 * works out the ranges they must keep. The functions hold no state: each result depends on the
 * arguments alone. Lengths and speeds pass through UnitFactor in both directions, texts are read
 * by NumberOf, and the timing functions divide only by a frequency that SafeFrequency has raised
 * to at least 1. Cutting and rounding are chosen per value so that a shown number reads back as
 * the stored one.
 */
#include "app/configbase/pset/PSetFieldRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/model/CXmlValidator.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"

namespace qx::pset {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Whole number toward zero; values past the int range stop at its ends.
int CutToInt(double value)
{
    // NaN and values outside the int range are dealt with before the cast, which would be
    // undefined behaviour for them.
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

LaserKind ReadLaserKind(const std::optional<std::string>& type, const std::optional<std::string>& name,
                        const std::optional<std::string>& maxPulseWidth,
                        const std::optional<std::string>& elementType, const LaserKind& previous)
{
    // Of previous only the two fiber flags can survive, and only without a TYPE; the other flags
    // are set anew below.
    LaserKind kind = previous;
    kind.qSwitched = true;
    if (type) {
        kind.pulsedFiber = *type == "Pulsed Fiber Laser";
        kind.cwFiberOrCo2 = *type == "CW Fiber Laser" || *type == "CO2";
        if (EqualsNoCase(*type, "CO2") || EqualsNoCase(*type, "CW Fiber Laser") ||
            EqualsNoCase(*type, "Pulsed Fiber Laser"))
            kind.qSwitched = false;
    }
    kind.boardFlag = true;
    kind.hasName = name.has_value();
    if (name)
        kind.boardFlag = CXmlValidator::GetControllerBoard(name->c_str()) == CXmlValidator::kBoards[kOnDelayBoard];
    kind.pulseWidth = maxPulseWidth && CutToInt(NumberOf(*maxPulseWidth)) > 0;
    // A known element type other than CNdYAGParameter switches the flag off whatever TYPE said; a
    // missing one leaves it alone.
    if (elementType && !EqualsNoCase(*elementType, "CNdYAGParameter"))
        kind.qSwitched = false;
    return kind;
}

double UnitFactor(bool inch)
{
    return inch ? 25.4 : 1.0;
}

std::string SpeedText(int mmPerSecond, bool inch)
{
    if (!inch)
        return qx::FormatInt(mmPerSecond);
    // 1000 mm/s is 39.37008 in/s and shows as "39.370"; SpeedFromField turns that into 999.998 and
    // rounds it back to 1000.
    return qx::FormatFixed(mmPerSecond / 25.4 + 0.0001, 3);
}

int GreyFromStored(std::string_view stored)
{
    // The stored fraction has two decimals; cutting "0.29" × 100 gave 28 and the value
    // drifted down on every save.
    return RoundToInt(NumberOf(stored) * 100.0);
}

std::string GreyText(int grey)
{
    // Pads to two characters: 7 becomes " 7", while 100 stays as it is.
    std::string text = qx::FormatInt(grey);
    return text.size() < 2 ? std::string(2 - text.size(), ' ') + text : text;
}

std::string GreyToStored(int grey)
{
    return qx::FormatFixed(grey / 100.0, 2);
}

double OverlapFromStored(int perMille)
{
    // 900 per mille gives an overlap of 10 %, 1100 gives -10 %, and 499 counts as 1000 and gives 0
    // %. OverlapToStored is the way back: 10 % becomes 900.
    if (perMille < 500)
        perMille = 1000;
    return RoundHalfAway((100.0 - perMille / 10.0) * 10.0) / 10.0;
}

std::string OverlapText(double overlap)
{
    return qx::FormatInt(CutToInt(overlap));
}

int OverlapToStored(double overlap)
{
    return RoundToInt(RoundHalfAway((100.0 - overlap) * 10.0));
}

std::string CutDecimals(double value, int decimals)
{
    // Rounding to five decimals comes before the cut and absorbs binary noise: with two decimals
    // 0.129999 becomes "0.13000" and then "0.13", but 0.12999 becomes "0.12".
    std::string text = qx::FormatFixed(value, 5);
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return text;
    if (decimals <= 0)
        return text.substr(0, point);
    return text.substr(0, std::min(text.size(), point + 1 + static_cast<std::size_t>(decimals)));
}

std::string LineWidthText(int micrometres, bool inch, int decimals)
{
    return CutDecimals(micrometres / 1000.0 / UnitFactor(inch), decimals);
}

std::string VectorText(unsigned micrometres, bool inch, int decimals)
{
    // The small allowance keeps a value just under a decimal step from being cut to the step
    // below. VectorFromField adds the same amounts, so both must change together.
    return CutDecimals(micrometres / 1000.0 / UnitFactor(inch) + (inch ? 0.000001 : 0.0001), decimals);
}

int SpeedFromField(double value, bool inch)
{
    return RoundToInt(value * UnitFactor(inch));
}

int LineWidthFromField(double value, bool inch)
{
    const double scale = UnitFactor(inch) * 1000.0;
    // For 0.009 the cut can give 8; "0.008000" then differs from "0.009000", and as 0.008 is the
    // smaller, n becomes 9.
    int n = CutToInt(value * scale);
    // 0.009 mm × 1000 is 8.99999…; the text comparison catches the lost micrometre.
    if (qx::FormatFixed(n / scale, 6) != qx::FormatFixed(value, 6))
        n += n / scale <= value ? 1 : -1;
    return n;
}

unsigned VectorFromField(double value, bool inch)
{
    const int n = CutToInt((value + (inch ? 0.000001 : 0.0001)) * 1000.0 * UnitFactor(inch));
    return n < 0 ? 0u : static_cast<unsigned>(n);
}

Limits MakeLimits(int minLineWidth, int minVectorLength, int maxVectorLength, long long headMaxJump,
                  long long headMaxMark)
{
    Limits limits;
    limits.minLineWidth = minLineWidth;
    limits.minVector = minVectorLength;
    limits.maxVector = maxVectorLength;
    // A head maximum of 0 is taken over as known; only negative ones leave the default.
    if (headMaxJump >= 0)
        limits.maxJumpSpeed = headMaxJump;
    if (headMaxMark >= 0)
        limits.maxMarkSpeed = headMaxMark;
    return limits;
}

void ApplyLimits(LimitedValues& values, const Limits& limits)
{
    // std::clamp needs its lower bound not above its upper one. The std::max keeps that true for
    // odd configurations, and the minimum wins.
    values.lineWidth = std::clamp(values.lineWidth, limits.minLineWidth, std::max(limits.minLineWidth, limits.maxLineWidth));
    const auto clampU = [](unsigned v, long long lo, long long hi) {
        return static_cast<unsigned>(std::clamp<long long>(v, lo, std::max(lo, hi)));
    };
    values.minVector = clampU(values.minVector, limits.minVector, limits.maxMinVector);
    values.maxVector = clampU(values.maxVector, limits.minVector, limits.maxVector);
    // With a lower limit of 10, the pair 5000 and 3000 becomes 10 and 3000; the pair 10 and 10
    // becomes 10 and 11, even if that passes the upper limit.
    if (values.minVector >= values.maxVector) {
        values.minVector = static_cast<unsigned>(limits.minVector);
        if (values.maxVector < values.minVector + 1)
            values.maxVector = values.minVector + 1;
    }
    values.vJump = static_cast<int>(std::clamp<long long>(values.vJump, 500, std::max<long long>(500, limits.maxJumpSpeed)));
    values.vMark = static_cast<int>(std::clamp<long long>(values.vMark, 1, std::max<long long>(1, limits.maxMarkSpeed)));
}

int SafeFrequency(int frequency, int minFrequency)
{
    // An empty or "0" frequency text, or a stored 0, must not reach a division.
    return std::max({frequency, minFrequency, 1});
}

double LargestQSwitchTime(int frequency, int minFrequency)
{
    // At 20000 Hz the period is 50 µs and the result 47.5 µs; LargestFrequency turns 47.5 back
    // into 20000.
    return 950000.0 / SafeFrequency(frequency, minFrequency);
}

int LargestFrequency(double qSwitchTime)
{
    return qSwitchTime > 0 ? CutToInt(950000.0 / qSwitchTime) : 0;
}

int LaserOnDelayMinimum(const LaserKind& kind, int jumpDelay, int frequency, int minFrequency)
{
    // With a jump delay of 100 µs at 20000 Hz this gives -100 + 50 = -50; the next case gives -100
    // without the period. Neither goes below -1000, and the remaining lasers allow no negative
    // delay.
    if (kind.pulsedFiber && !kind.boardFlag)
        return std::max(-1000, -jumpDelay + 1000000 / SafeFrequency(frequency, minFrequency));
    if (kind.pulsedFiber || kind.cwFiberOrCo2)
        return std::max(-1000, -jumpDelay);
    return 0;
}

double NumberOf(std::string_view text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // Reading stops at the first character that does not fit, so "12 mm" gives 12 and "1,5" gives
    // 1. Numbers out of range, "inf" and "nan" all end as 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

}  // namespace qx::pset
