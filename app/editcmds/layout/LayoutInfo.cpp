/*
 * Measures a layout by drawing it into a counting device and turns the counters into the texts of
 * two information dialogs. DryRunLayout draws and collects through ReadInfoCounters; the result
 * then goes, with the unit from ReadInfoUnit, to ComputeInfoFigures or ComputeClassicInfoFigures.
 * The first works in floating milliseconds and adds percentages, the second in whole milliseconds.
 * Both divide lengths by the unit's factor, and no state is kept between calls.
 */
#include "app/editcmds/layout/LayoutInfo.h"

#include <QWidget>

#include "app/editcmds/ILayoutEditor.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/TemplateDrawing.h"
#include "app/ui/controls/ControlText.h"
#include "core/geometry/CTransMatrix.h"
#include "core/orders/COrder.h"

#include "core/devices/CInfoDC.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"

namespace qx::editcmds {

namespace {

constexpr int kUnitMm = 16185;
constexpr int kUnitInch = 16186;

// "%.2d": at least two digits.
std::string TwoDigits(long long value)
{
    // The sign is taken off first, so that the padding counts digits alone: -5 becomes "-05".
    std::string text = qx::FormatInt(value < 0 ? -value : value);
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

// Takes whole milliseconds and cuts off the rest instead of rounding: 3599999 gives "59:59 min",
// and 5430000 gives "01:30 h" with its half minute dropped. The hours are not limited to two
// digits.
std::string MinutesOrHours(long long whole)
{
    if (whole < 3600000)
        return TwoDigits(whole / 60000) + ":" + TwoDigits((whole % 60000) / 1000) + " min";
    return TwoDigits(whole / 3600000) + ":" + TwoDigits((whole % 3600000) / 60000) + " h";
}

std::string Length(float units, const InfoUnit& unit)
{
    return qx::FormatFixed(static_cast<double>(units), 2) + " " + unit.text;
}

// From 1/10000 mm to the display unit, whose factor is its length in millimetres and must not be
// 0: 254000 is 25.4 mm, or 1.0 in inches.
float InUnit(std::int32_t value, const InfoUnit& unit) { return static_cast<float>(value) / 10000.0f / unit.factor; }

}  // namespace

// The value picks the form: 250 gives "250.00 ms", 1500 gives "1.50 s" and 90500 gives "01:30
// min".
std::string FormatInfoTime(float t)
{
    if (t < 0.0f)
        return {};
    if (t < 1000.0f)
        return qx::FormatFixed(static_cast<double>(t), 2) + " ms";
    if (t < 60000.0f)
        return qx::FormatFixed(static_cast<double>(t / 1000.0f), 2) + " s";
    return MinutesOrHours(static_cast<long long>(t));
}

// Differs from FormatInfoTime below one second, where the whole number is shown without decimals:
// 250 gives "250 ms".
std::string FormatClassicInfoTime(std::int64_t t)
{
    if (t < 0)
        return {};
    if (t < 1000)
        return qx::FormatInt(t) + " ms";
    if (t < 60000)
        return qx::FormatFixed(static_cast<double>(static_cast<float>(t) / 1000.0f), 2) + " s";
    return MinutesOrHours(t);
}

InfoUnit ReadInfoUnit(const qx::platform::ProfileStore& profile)
{
    if (profile.GetProfileInt("Unit", "Unit", 0) == 1)
        return {qx::appui::LoadText(kUnitInch), 25.4f};
    return {qx::appui::LoadText(kUnitMm), 1.0f};
}

InfoCounters ReadInfoCounters(const CInfoDC& device, std::int64_t extraTime)
{
    InfoCounters c;
    c.markTime = device.GetMarkTime();
    c.jumpTime = device.GetJumpTime();
    c.markDelayTime = device.GetMarkDelayTime();
    c.jumpDelayTime = device.GetJumpDelayTime();
    c.strokeDelayTime = device.GetStrokeDelayTime();
    c.jumpCount = device.GetJumpCount();
    c.markCount = device.GetMarkCount();
    c.markLength = device.GetMarkLength();
    c.jumpLength = device.GetJumpLength();
    device.GetExtent(c.xMin, c.yMin, c.xMax, c.yMax);
    // Both axes must be reversed to count as empty. A single vertical line has equal x limits,
    // which is not reversed, and keeps its extent.
    if (c.xMax < c.xMin && c.yMax < c.yMin)
        c.xMin = c.yMin = c.xMax = c.yMax = 0;
    c.extraTime = extraTime;
    return c;
}

InfoFigures ComputeInfoFigures(const InfoCounters& c, const InfoUnit& unit)
{
    InfoFigures f;
    // The single-precision 0.001, widened, as the times were always scaled.
    const float milli = 0.001f;
    // In the order of InfoPart, since the results are stored by that index.
    const std::int64_t micro[kInfoParts] = {c.markTime, c.jumpTime, c.markDelayTime, c.jumpDelayTime,
                                            c.strokeDelayTime};
    float sum = 0.0f;
    for (int i = 0; i < kInfoParts; ++i) {
        f.times[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<double>(micro[i]) * static_cast<double>(milli));
        sum += f.times[static_cast<std::size_t>(i)];
    }
    // The extra time enters the total but none of the parts, so the shares add up to less than
    // 100% when there is some. Marking 3 s, jumps 1 s and extra 1 s give shares of 60% and 20%.
    f.total = sum + static_cast<float>(static_cast<double>(c.extraTime) * static_cast<double>(milli));
    // A second loop, because the shares need the finished total. A total of 0 gives shares of 0
    // instead of a division by zero.
    for (int i = 0; i < kInfoParts; ++i) {
        const auto k = static_cast<std::size_t>(i);
        f.shares[k] = f.total > 0.0f ? f.times[k] * 100.0f / f.total : 0.0f;
        f.timeTexts[k] = FormatInfoTime(f.times[k]);
        f.shareTexts[k] = qx::FormatFixed(static_cast<double>(f.shares[k]), 2) + "%";
    }
    f.totalText = FormatInfoTime(f.total);
    f.polygons = qx::FormatInt(c.jumpCount);
    f.wayPoints = qx::FormatInt(c.markCount);
    f.markedDistance = Length(InUnit(c.markLength, unit), unit);
    f.jumpedDistance = Length(InUnit(c.jumpLength, unit), unit);
    f.x1 = InUnit(c.xMin, unit);
    f.y1 = InUnit(c.yMin, unit);
    f.x2 = InUnit(c.xMax, unit);
    f.y2 = InUnit(c.yMax, unit);
    return f;
}

ClassicInfoFigures ComputeClassicInfoFigures(const InfoCounters& c, const InfoUnit& unit)
{
    ClassicInfoFigures f;
    const std::int64_t sum = c.markTime + c.jumpTime + c.markDelayTime + c.jumpDelayTime + c.strokeDelayTime;
    // Added up in microseconds and divided once, so the parts lose no fractions of their own; the
    // final fraction is cut off, and 1999 gives "1 ms".
    f.markingTime = FormatClassicInfoTime((sum + c.extraTime) / 1000);
    f.polygons = qx::FormatInt(c.jumpCount);
    f.wayPoints = qx::FormatInt(c.markCount);
    f.markedDistance = Length(InUnit(c.markLength, unit), unit);
    f.jumpedDistance = Length(InUnit(c.jumpLength, unit), unit);
    const float x1 = InUnit(c.xMin, unit), x2 = InUnit(c.xMax, unit);
    const float y1 = InUnit(c.yMin, unit), y2 = InUnit(c.yMax, unit);
    // The two escaped bytes are the plus-minus sign in UTF-8. The escape ends at the X because
    // that is no hex digit; a letter from A to F there would be read as part of it.
    f.xRange = "\xC2\xB1Xmax = " + qx::FormatFixed(x1, 2) + " ; " + qx::FormatFixed(x2, 2) + " " + unit.text;
    f.yRange = "\xC2\xB1Ymax = " + qx::FormatFixed(y1, 2) + " ; " + qx::FormatFixed(y2, 2) + " " + unit.text;
    f.width = Length(x2 - x1, unit);
    f.height = Length(y2 - y1, unit);
    return f;
}

}  // namespace qx::editcmds

namespace qx::editcmds {

InfoCounters DryRunLayout(ILayoutEditor& editor, COrder& job)
{
    std::string text;
    editor.GetTemplateText(text);
    CInfoDC device(true);
    const CTransMatrix identity;
    const int length = static_cast<int>(text.size());
    // With a controller the fonts come from its model; without one the job's parameter set name is
    // passed instead.
    try {
        if (CGraphController* controller = editor.GetController())
            DrawTemplateToDevice(&device, text.c_str(), length, 1, controller->GetModel().GetFontPool());
        else
            DrawTemplateToStream(&device, identity, text.c_str(), length, job.GetParameterName(), 1, 0, nullptr);
    } catch (const std::exception&) {
        device.Begin();  // a half-drawn layout counts nothing
    }
    std::int64_t extra = 0;
    // A separate try, so a job that cannot be prepared loses its extra time alone and the counters
    // of the drawing stay.
    try {
        job.Assign(false, false, 0, true);
        extra = job.GetExtraMarkingTime();
    } catch (const std::exception&) {
        extra = 0;
    }
    return ReadInfoCounters(device, extra);
}

// Uses the dialog's size at the time of the call, so it must have its final size before. A window
// of 1000 x 700 and a dialog of 400 x 300 give the position (300, 200). Without an editor window
// the dialog stays where it is.
void CentreOnEditor(QWidget& dialog, ILayoutEditor& editor)
{
    const QWidget* window = editor.GetEditorWindow();
    if (window == nullptr)
        return;
    dialog.move((window->width() - dialog.width()) / 2, (window->height() - dialog.height()) / 2);
}

}  // namespace qx::editcmds
