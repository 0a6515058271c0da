// The geometry particular to codes: Data Matrix sizes, the sample text of the content,
// the outline of a 2-D symbol and the measured region of a linear code.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CurrentShift.h"
#include "app/editorbase/IEditorSession.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/templatetext/CTemplate.h"
#include "platform/datamatrix/DmEncoder.h"
#include "platform/sys/Utf16.h"

using qx::diagram::IntPoint;

namespace {

constexpr int kMatrixCodeType = 20;
// This and the two constants below are compared with GetIdMatrixType, while kMatrixCodeType is
// compared with GetCodeType; the two numberings must not be mixed.
constexpr int kEcc200 = 5;
constexpr int kEccPlain = 6;
constexpr int kDotCode = 9;

// One symbol size with its capacity in digits, the densest content. Other text may need a larger
// size than its length suggests, so this count only gives a starting point and FitTest decides.
struct SizeCapacity {
    int rows, columns, digits;
};

// The digits each ECC 200 size holds: the squares, then the rectangles.
constexpr SizeCapacity kCapacities[] = {
    {10, 10, 6},     {12, 12, 10},    {14, 14, 16},     {16, 16, 24},     {18, 18, 36},     {20, 20, 44},
    {22, 22, 60},    {24, 24, 72},    {26, 26, 88},     {32, 32, 124},    {36, 36, 172},    {40, 40, 228},
    {44, 44, 288},   {48, 48, 348},   {52, 52, 408},    {64, 64, 560},    {72, 72, 736},    {80, 80, 912},
    {88, 88, 1152},  {96, 96, 1392},  {104, 104, 1632}, {120, 120, 2100}, {132, 132, 2608}, {144, 144, 3116},
    {8, 18, 10},     {8, 32, 20},     {12, 26, 32},     {12, 36, 44},     {16, 36, 64},     {16, 48, 98},
};
// Number of leading square entries in kCapacities. AutoSize looks no further, so it never proposes
// a rectangle; the squares must stay first and in rising capacity, and this count must follow the
// table.
constexpr std::size_t kSquareCount = 24;

// Sets the encoder up on the first call, also when several threads arrive together. The result is
// kept, so after a failed setup later calls get the same error without another attempt.
int InitEncoderOnce()
{
    static std::once_flag once;
    static int result = 0;
    std::call_once(once, [] { result = qx::DmInit(); });
    return result;
}

// Maps an encoder code to three answers: 1 fits, 0 does not fit, -1 any other error. Callers that
// test for != 0 therefore let an encoder error pass and react only to a plain "does not fit".
int AnswerOf(int error) { return error == qx::kDmOk ? 1 : error == qx::kDmDoesNotFit ? 0 : -1; }

// The template's first path item when it is a 2-D symbol; the copies die with paths.
const CIDMatrix* FirstSymbol(const qx::OwnedList<PPath>* paths)
{
    if (paths == nullptr || paths->empty())
        return nullptr;
    const PPath* first = paths->front().get();
    // The cast gives null when the first item is of another class, so callers need only one null
    // check.
    return first != nullptr ? dynamic_cast<const CIDMatrix*>(first->GetItem()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Data Matrix size

int CGraphBarcodeComponent::FitTest(int rows, int columns, std::u16string_view text)
{
    // A setup error goes through the same mapping as an encoding error, so callers handle both
    // alike.
    const int init = InitEncoderOnce();
    if (init != qx::kDmOk)
        return AnswerOf(init);
    // Longer data than the encoder's input cannot be encoded at any size.
    if (text.size() > static_cast<std::size_t>(qx::kDmMaxInput))
        return 0;
    std::array<char, qx::kDmMaxInput> input{};
    // The encoder takes bytes: each character's low 8 bits.
    for (std::size_t i = 0; i < text.size(); ++i)
        input[i] = static_cast<char>(text[i] & 0xff);
    qx::DmResult result;
    // A trial encoding: the symbol is dropped and only the error code counts. The length is passed
    // along because the zero-filled buffer does not show where the text ends.
    const int error = qx::DmEncode(6, qx::kDmEcc200, static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns),
                                   0, 0, input.data(), static_cast<int>(text.size()), &result);
    return AnswerOf(error);
}

// Exact lookup with rows first: 8 by 18 gives 10, but 18 by 8 is not in the table and gives 0.
// CheckFixedSize uses that 0 as the sign of an unknown size.
int CGraphBarcodeComponent::NumericCapacity(int rows, int columns)
{
    for (const SizeCapacity& c : kCapacities)
        if (c.rows == rows && c.columns == columns)
            return c.digits;
    return 0;
}

// Finds the smallest square that takes the text. The length picks the first candidate and the
// encoder confirms it: 7 characters skip 10x10 (6 digits) and try 12x12 (10 digits); if that is
// refused, needed becomes 11 and 14x14 (16 digits) is next. An empty text starts at 10x10.
void CGraphBarcodeComponent::AutoSize(int& rows, int& columns, std::u16string_view text)
{
    std::size_t needed = text.size();
    std::size_t square = 0;
    for (;;) {
        // square only moves forward, so each size is tried at most once and the loop must end.
        while (square < kSquareCount && static_cast<std::size_t>(kCapacities[square].digits) < needed)
            ++square;
        // Past the last square nothing is left to try; 0 by 0 tells the caller that no size was
        // found.
        if (square >= kSquareCount) {
            rows = columns = 0;
            return;
        }
        rows = columns = kCapacities[square].rows;
        // An encoder error (-1) also ends the search and leaves the current candidate in place;
        // only 0 is a reason to go on to a larger size.
        if (FitTest(rows, columns, text) != 0)
            return;
        // Every count up to this size's capacity picks the same size again: go on
        // with the next size at once.
        needed = static_cast<std::size_t>(kCapacities[square].digits) + 1;
    }
}

// True means the set size can stay. False leaves rows and columns untouched when there is no
// symbology or the size is not in the table, and otherwise fills them with AutoSize's proposal, so
// the caller should give them a value beforehand.
bool CGraphBarcodeComponent::CheckFixedSize(int& rows, int& columns, std::u16string_view text) const
{
    const CGraphBarcodeProperties* set = GetSymbology();
    if (set == nullptr)
        return false;
    // Other matrix types, and a size with a zero row or column count, pass without a trial
    // encoding.
    if (set->GetIdMatrixType() != kEcc200 || set->GetRows() == 0 || set->GetColumns() == 0)
        return true;
    if (NumericCapacity(set->GetRows(), set->GetColumns()) == 0)
        return false;
    if (FitTest(set->GetRows(), set->GetColumns(), text) != 0)
        return true;
    // The proposal goes only into the arguments, not into the properties, and can be 0 by 0 when
    // no square takes the text.
    AutoSize(rows, columns, text);
    return false;
}

bool CGraphBarcodeComponent::FitsMatrixSize(int rows, int columns) const
{
    const CGraphBarcodeProperties* set = GetSymbology();
    if (set == nullptr)
        return false;
    if (set->GetIdMatrixType() != kEcc200)
        return true;
    return FitTest(rows, columns, GetContentSampleText()) != 0;
}

// Leaves rows and columns as they were when the symbology is absent or of another matrix type.
void CGraphBarcodeComponent::AutoSizeContent(int& rows, int& columns) const
{
    const CGraphBarcodeProperties* set = GetSymbology();
    if (set != nullptr && set->GetIdMatrixType() == kEcc200)
        AutoSize(rows, columns, GetContentSampleText());
}

std::u16string CGraphBarcodeComponent::GetDynamicSampleText(const CDynamicFieldRef& element)
{
    PDynamic* field = element.GetField();
    if (field == nullptr)
        return {};
    // Stays null for a field type not listed below, which then gives an empty sample.
    const char* text = nullptr;
    switch (field->GetType()) {
    case 'C':
    case 'P':
        // A shift field returns the text of the current shift at once; other fields of these two
        // types give their stored value.
        if (const auto* shift = dynamic_cast<const CShift*>(field))
            return qx::components::CurrentShiftText(*shift);
        text = field->GetValue();
        break;
    case 'D':
    case 'T':
        // These types are updated before their display text is read, so taking a sample changes
        // the field although the element is const. The types in the next group are read as they
        // stand.
        field->Update(3);
        text = field->GetDisplayText();
        break;
    case 'S':
    case 'V':
        text = field->GetDisplayText();
        break;
    default:
        break;
    }
    return text != nullptr ? qx::platform::Utf8ToUtf16(text) : std::u16string();
}

// Joins the samples in element order without a separator, skipping empty slots. FitsMatrixSize and
// AutoSizeContent measure this text, so its length steers the chosen size.
std::u16string CGraphBarcodeComponent::GetContentSampleText() const
{
    std::u16string text;
    for (const auto& element : m_Elements)
        if (element)
            text += GetDynamicSampleText(*element);
    return text;
}

// ---------------------------------------------------------------- outline and region

double CGraphBarcodeComponent::CurrentLineWidth() const { return GetPulseParameter(); }

// Keeps the module width of a linear code from falling below the line width. False means the width
// was raised and the statement rewritten; true means nothing had to change.
bool CGraphBarcodeComponent::CheckLineWidth()
{
    CGraphBarcodeProperties* set = GetSymbology();
    if (set == nullptr || set->GetCodeType() == kMatrixCodeType)
        return true;
    // Brings the line width to the module width's unit: 250 becomes 0.25.
    const float line = static_cast<float>(CurrentLineWidth() / 1000.0);
    if (set->GetModuleWidth() >= line)
        return true;
    set->SetModuleWidth(line);
    UpdateTemplateText();
    return false;
}

// Gives the total of the gaps between modules in each direction, or 0 for other types or without a
// symbol. A row of w modules has w - 1 gaps: 20 modules with a gap of 0.5 give 0.5 * 10 * 19 = 95.
void CGraphBarcodeComponent::GetDotCodeGaps(float& width, float& height) const
{
    width = height = 0.0f;
    const CGraphBarcodeProperties* set = GetSymbology();
    if (set == nullptr || set->GetIdMatrixType() != kDotCode || GetTemplate() == nullptr)
        return;
    const std::unique_ptr<qx::OwnedList<PPath>> paths = GetTemplate()->ClonePaths();
    if (const CIDMatrix* symbol = FirstSymbol(paths.get())) {
        int w = 0, h = 0;
        symbol->GetModuleCount(w, h);
        width = set->GetGap() * 10.0f * static_cast<float>(w - 1);
        height = set->GetGap() * 10.0f * static_cast<float>(h - 1);
    }
}

// Sets a matrix code's outline from its symbol size, or from the template's extent if that size is
// unusable, and then updates the region. Everything else goes to UpdateRegion, which measures
// linear codes.
void CGraphBarcodeComponent::UpdateDynamicPaths()
{
    const CGraphBarcodeProperties* set = GetSymbology();
    CTemplate* tmpl = GetTemplate();
    if (set == nullptr || set->GetCodeType() != kMatrixCodeType || tmpl == nullptr) {
        UpdateRegion();
        return;
    }
    float w = 0.0f, h = 0.0f;
    {
        const std::unique_ptr<qx::OwnedList<PPath>> paths = tmpl->ClonePaths();
        if (const CIDMatrix* symbol = FirstSymbol(paths.get())) {
            symbol->GetBitmapSize(w, h, set->GetFillInverted() != 0);
            // A symbol of this type that reports 0 by 0 is asked again once the template has
            // calculated its extent.
            if (w == 0.0f && h == 0.0f && set->GetIdMatrixType() == kEccPlain) {
                tmpl->CalcExtent();
                symbol->GetBitmapSize(w, h, set->GetFillInverted() != 0);
            }
        }
    }
    qx::diagram::IntRect box;
    // One missing dimension is enough to fall back on the template's extent. It is widened on all
    // four sides by half the line: a line width of 250 gives 1250 layout units.
    if (w == 0.0f || h == 0.0f) {
        const auto e = static_cast<std::int32_t>(CurrentLineWidth() * 10000.0 / 2000.0);
        if (!tmpl->IsExtentValid())
            tmpl->CalcExtent();
        tmpl->GetExtent(box.left, box.top, box.right, box.bottom);
        box = {box.left - e, box.top - e, box.right + e, box.bottom + e};
    } else {
        // The outline starts at the local origin, in layout units: a width of 12.5 becomes 125000.
        box = {0, 0, static_cast<std::int32_t>(w * 10000.0f), static_cast<std::int32_t>(h * 10000.0f)};
    }
    m_bInRegion = true;
    SetPoints({{box.left, box.top}, {box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}});
    m_bInRegion = false;
    CGraphTemplateComponent::UpdateRegion();
}

// Draws copies of the paths into a measuring device and returns the box they cover. On failure
// outline is left unchanged. The result is cached even though the method is const.
bool CGraphBarcodeComponent::MeasureLinearOutline(std::vector<IntPoint>& outline) const
{
    CTemplate* tmpl = GetTemplate();
    if (tmpl == nullptr || GetTemplateText().empty())
        return false;
    // The cache is keyed by the template text alone; a hit skips both copying and drawing the
    // paths.
    if (m_bMeasured && m_strMeasuredText == GetTemplateText()) {
        outline = m_MeasuredOutline;
        return true;
    }
    const std::unique_ptr<qx::OwnedList<PPath>> paths = tmpl->ClonePaths();
    if (!paths || paths->empty())
        return false;
    CInfoDC info;
    info.Begin();
    CTransMatrix identity;
    for (auto& path : *paths)
        if (path)
            path->Draw(&info, &identity, true, true);
    std::int32_t x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    info.GetExtent(x0, y0, x2, y2);
    // Only a reversed extent is refused; a box of zero width or height passes.
    if (x2 < x0 || y2 < y0)
        return false;
    // Widened by half the line on each side, within the coordinates' range (a code whose
    // extent already reaches the range's end stays there).
    const auto e = static_cast<std::int64_t>(CurrentLineWidth() * 10000.0 / 2000.0);
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The sum is taken in 64 bits before clamping, so it cannot wrap. Only left and right move:
    // with e = 1250, an x0 of 0 becomes -1250, while y0 and y2 stay.
    x0 = clamp(std::int64_t{x0} - e);
    x2 = clamp(std::int64_t{x2} + e);
    outline = {{x0, y0}, {x0, y2}, {x2, y2}, {x2, y0}};
    // Stored only after a successful measurement, so a failed one is tried again on the next call.
    m_strMeasuredText = GetTemplateText();
    m_MeasuredOutline = outline;
    m_bMeasured = true;
    return true;
}

void CGraphBarcodeComponent::UpdateRegion()
{
    const CGraphBarcodeProperties* set = GetSymbology();
    std::vector<IntPoint> outline;
    // The flag is set while SetPoints runs below. Should that call lead back here, it goes
    // straight to the base class instead of measuring and setting the points again without end.
    if (m_bInRegion || set == nullptr || set->GetCodeType() == kMatrixCodeType || !MeasureLinearOutline(outline)) {
        CGraphTemplateComponent::UpdateRegion();
        return;
    }
    // The points are the measured box (local); the region is its box in the model.
    m_bInRegion = true;
    SetPoints(outline);
    m_bInRegion = false;
    CGraphTemplateComponent::UpdateRegion();
}
