/*
 * Keeps a text field as a list of dynamic field runs with a text and a fill property set, and
 * turns them into template statements that are built for drawing. UpdateTemplate is the hub: it
 * composes the text from runs and sets, hands it over to be built and then refreshes points and
 * region, so a change made without it stays invisible until it is called. The built template is
 * measured in turn, for the width of a plain field, for the region, and for the shift that holds
 * one side still while scaling. Loading runs the other way and makes the runs from the stored
 * text.
 */
#include "app/editorbase/CGraphTextFieldComponent.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editorbase/PropertyItems.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Database.h"
#include "core/persist/NumberText.h"
#include "core/persist/Utf.h"
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/BinArchive.h"

namespace {

using qx::diagram::IntPoint;
using qx::diagram::IntRect;

constexpr std::uint32_t kFillPropertyText = 16119;
constexpr std::uint32_t kFontPropertyText = 7306;
// Anchor sides of a scaling.
constexpr int kLowSide = 0;
// SideShift treats this value through its default branch, so any side other than low or high
// counts as the centre.
constexpr int kCentre = 1;
constexpr int kHighSide = 2;

// Drops the fraction towards zero, so -1.7 becomes -1. The clamp comes first because converting a
// double outside the 32-bit range is undefined in C++.
std::int32_t Truncate(double value)
{
    return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Grows a rectangle (an empty one is taken over) by a point.
struct Bounds {
    // The limits start inside out, so the first point added replaces all four of them without a
    // special case.
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::lowest();
    // Tells whether a point was ever added. Without one, ToRect would give the clamped start
    // values, an inside-out rectangle, so a caller that may have no points has to look here first.
    bool any = false;

    void Add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        any = true;
    }
    IntRect ToRect() const { return {Truncate(left), Truncate(top), Truncate(right), Truncate(bottom)}; }
};

// The side of [low, high] (with its centre) nearest to the anchor.
int NearestSide(double anchor, std::int32_t low, std::int32_t high)
{
    // The difference is taken in 64 bits because high - low can exceed the 32-bit range.
    const std::int64_t centre = low + (static_cast<std::int64_t>(high) - low) / 2;
    const double toLow = std::fabs(anchor - low);
    const double toCentre = std::fabs(anchor - static_cast<double>(centre));
    const double toHigh = std::fabs(anchor - high);
    // Both comparisons are strict, so a tie goes to the centre. With low 0 and high 100 the centre
    // is 50: an anchor at 20 is 20 from the low side and 30 from the centre and picks the low
    // side, while one at 25 is equally far from both and picks the centre. An empty range gives
    // the centre too.
    if (toLow < toCentre && toLow < toHigh)
        return kLowSide;
    if (toHigh < toLow && toHigh < toCentre)
        return kHighSide;
    return kCentre;
}

// Takes ownership of the field and wraps it in a run with the default font, left-aligned. The
// alignment matters later: TakeMeasuredText counts a run with an alignment as one written with a
// FIELD.
std::unique_ptr<CDynamicFieldRef> NewTextRun(std::unique_ptr<PDynamic> field, float height)
{
    auto run = std::make_unique<CDynamicFieldRef>();
    run->m_strFontName = CDatabaseClient::GetDefaultFontName();
    run->m_bSystemFont = 0;
    run->m_fHeight = height;
    run->m_strAlignment = "Left";
    run->SetField(std::move(field));
    return run;
}

bool HasPropertyItem(std::uint32_t id)
{
    for (const auto& item : qx::editor::GetPropertyItems())
        if (item.id == id)
            return true;
    return false;
}

}  // namespace

// Leaves out the text and fill sets, which lets Clone fill the new object through CopyInto. Until
// a text set is there, GetTextProperties returns null and GetTextExtent reports no extent.
CGraphTextFieldComponent::CGraphTextFieldComponent(NoProperties)
{
    m_Items.reserve(4);
    RegisterPropertyItems();
}

CGraphTextFieldComponent::CGraphTextFieldComponent() : CGraphTextFieldComponent(NoProperties{})
{
    GetProperties().Add(std::make_shared<CGraphTextProperties>());
    GetProperties().Add(std::make_shared<CGraphFillProperties>());
}

CGraphTextFieldComponent::~CGraphTextFieldComponent()
{
    m_Items.clear();
    m_ParseLists.ClearDrawingLists();
}

void CGraphTextFieldComponent::RegisterPropertyItems()
{
    // Once per process; a failed registration is tried again by the next text field.
    static bool registered = false;
    if (registered)
        return;
    // An id that cannot be added but is already in the list counts as registered. The fill item is
    // only tried once the font item is there, and the static flag is set only when both are.
    const bool font = qx::editor::AddPropertyItem(kTextProperty, kFontPropertyText, 0, 16) || HasPropertyItem(kTextProperty);
    if (!font)
        return;
    const bool fill = qx::editor::AddPropertyItem(kFillProperty, kFillPropertyText, 0, 16) || HasPropertyItem(kFillProperty);
    registered = fill;
}

CGraphTextProperties* CGraphTextFieldComponent::GetTextProperties() const
{
    // The cast gives null both for a missing set and for one of another type, so callers test the
    // result before using it.
    return dynamic_cast<CGraphTextProperties*>(GetProperties().Find(kTextProperty));
}

CGraphFillProperties* CGraphTextFieldComponent::GetFill() const
{
    return dynamic_cast<CGraphFillProperties*>(GetProperties().Find(kFillProperty));
}

bool CGraphTextFieldComponent::IsRing() const
{
    const CGraphTextProperties* text = GetTextProperties();
    return text != nullptr && text->m_iRinged != 0;
}

std::unique_ptr<qx::diagram::Node> CGraphTextFieldComponent::Clone() const
{
    std::unique_ptr<CGraphTextFieldComponent> copy(new CGraphTextFieldComponent(NoProperties{}));
    CopyInto(*copy);
    copy->SetPoints(GetPoints());
    return copy;
}

void CGraphTextFieldComponent::OnPropertyChanged(std::uint32_t id)
{
    // The base rebuilds for its own sets (65600 among them) already.
    CGraphTemplateComponent::OnPropertyChanged(id);
    // Both sets feed ComposeText, so a change in either makes the written text out of date.
    if (id == kTextProperty || id == kFillProperty)
        UpdateTemplate();
}

// ---------------------------------------------------------------- text

std::string CGraphTextFieldComponent::ComposeText(bool withName, bool ring, float width, bool fixed) const
{
    // GetParameterLines fills two pieces that enclose everything else: the first opens the text,
    // the second follows END_TEXTCOMP.
    std::string before;
    std::string after;
    GetParameterLines(before, after);
    std::string text = before;
    if (const CGraphFillProperties* fill = GetFill()) {
        std::string line;
        CGraphTemplateTextGenerator().WriteFillParam(*fill, line);
        text += line;
    }
    if (const CGraphTextProperties* props = GetTextProperties()) {
        // The spacing is written with a leading d inside the parentheses, unlike the feed. Both
        // have three decimals.
        text += "Spacing(d" + qx::FormatFixed(props->m_fSpacing, 3) + ")\n";
        text += "Feed(" + qx::FormatFixed(props->m_fLineFeed, 3) + ")\n";
        if (ring) {
            text += std::string("Ring(") + (props->m_iRingType != 0 ? "out" : "in") + ", " +
                    qx::FormatFixed(props->m_fStartAngle, 3) + ", " + qx::FormatFixed(props->m_fEndAngle, 3) + ")\n";
            // The ring's centre is stored in ten-thousandths of the written unit, so a stored
            // 125000 is written as 12.5 with three decimals. The transform's displacement is not
            // added here, unlike in GetOffsetX.
            text += "Mid(" + qx::FormatFixed(m_fRingX / 10000.0f, 3) + ", " + qx::FormatFixed(m_fRingY / 10000.0f, 3) +
                    ")\n";
            text += "Radius(" + qx::FormatFixed(props->m_fRadius, 3) + ")\n";
        }
    }
    const std::string layer = std::to_string(GetLayerId());
    const std::string alignment = m_Alignment.Format();
    text += "BEG_TEXTCOMP(";
    // The name is written only together with a uid. A component without a uid loses its name in
    // the text even when withName is set.
    if (!m_strUid.empty()) {
        text += "uid=\"" + CGraphTemplateTextGenerator::DoubleQuotes(m_strUid) + "\",";
        if (withName)
            text += "name=\"" + CGraphTemplateTextGenerator::DoubleQuotes(GetComponentName()) + "\",";
    }
    // No separator is added between the alignment and the layer number, so whatever Format returns
    // has to end in a way that the number can follow.
    text += alignment + layer + ")\n";
    // The items need a string of their own because WriteTextItems replaces its output; passing
    // text would wipe the lines composed so far.
    std::string body;
    CGraphTemplateTextGenerator().WriteTextItems(m_Items, body, ring, width, fixed, GetParameterStatement());
    text += body + " END_TEXTCOMP\n" + after;
    return text;
}

bool CGraphTextFieldComponent::TakeText(const std::string& text)
{
    // An unchanged text is not read again; one that did not read still does not.
    if (text == GetTemplateText() && !IsBuildPending())
        return IsTemplateValid();
    return SetTemplateText(text);
}

bool CGraphTextFieldComponent::UpdateTemplate()
{
    CGraphTemplateComponent::UpdateTemplate();
    const bool ring = IsRing();
    // A field marked as fixed but without a positive width still takes the first branch below,
    // where it is written with width 0 and not as fixed. It is not measured.
    const bool fixed = IsFixedWidth() && m_fFieldWidth > 0.0f;
    if (IsFixedWidth() || ring) {
        // A text that is not taken ends the update here, before points and region are touched, so
        // these keep their last state.
        if (!TakeText(ComposeText(false, ring, fixed ? m_fFieldWidth : 0.0f, fixed)))
            return false;
    } else if (!TakeMeasuredText()) {
        return false;
    }
    // UpdateRegion passes a component without points on to the base class, so a new field first
    // gets four points at the origin as placeholders.
    if (GetPoints().empty())
        SetPoints(std::vector<IntPoint>(4));
    else
        UpdateRegion();
    return true;
}

bool CGraphTextFieldComponent::TakeMeasuredText()
{
    // A plain field is as wide as its text: built without a width and measured, it is
    // written with that width.
    if (!SetTemplateText(ComposeText(false, false, 0.0f, false)))
        return false;
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The extent is worked out anew before it is read, since the template has just been built from
    // another text.
    GetTemplate()->CalcExtent();
    GetTemplate()->GetExtent(xMin, yMin, xMax, yMax);
    // The subtraction is done in double so that a wide extent cannot overflow 32 bits. An extent
    // whose maximum lies below its minimum gives a negative width, which the test near the end of
    // this method looks for.
    const float ink = static_cast<float>(static_cast<double>(xMax) - xMin) / 10000.0f;
    // The reader squeezes a line it measures wider than its field, and it measures a glyph
    // that is first and last by its right edge from its origin, its side bearing with it,
    // while it puts the ink at the line's start: the field is as wide as each line measures.
    float lineWidth = 0.0f;
    if (const auto* paths = GetTemplate()->GetDrawingPaths())
        for (const auto& path : *paths)
            if (path && path->GetPathKind() == qx::PathKind::Line)
                lineWidth = std::max(lineWidth, static_cast<const CLinePath&>(*path).GetWidth());
    // The widest line decides, the ink only stands in when no line has a width, and the least
    // width is the floor. A line of 12.4 with ink of 12.1 gives 12.4, but with a least width of 15
    // it gives 15.
    m_fFieldWidth = std::max(lineWidth > 0.0f ? lineWidth : ink, m_fLeastWidth);
    // Left-aligned lines not anchored at their right or middle are each laid out alone, in
    // their FIELD: one longer than it is squeezed into it, so the field read is written
    // (runs without an alignment are written without a FIELD).
    const int anchor = m_Alignment.GetFirst();
    // An empty item list gives false here, so a field without runs is not treated as squeezed.
    const bool fieldWritten = std::any_of(m_Items.begin(), m_Items.end(),
                                          [](const auto& item) { return item && !item->m_strAlignment.empty(); });
    const bool laidOutAlone = IsLeftAligned() && (anchor == 0 || anchor == 1);
    // All four conditions are needed. With a least width of 15 and a line of 20, a squeezing field
    // goes back to 15 and the line is compressed into it; without the squeeze the field would stay
    // at 20.
    const bool squeezed = m_bSqueezes && m_fLeastWidth > 0.0f && fieldWritten && laidOutAlone;
    if (squeezed)
        m_fFieldWidth = m_fLeastWidth;
    // Such lines without a FIELD of their own are written without one: a width measured now
    // would squeeze a longer text a field gives another day (a date, a serial, a prompt).
    const float written = laidOutAlone && !squeezed ? 0.0f : m_fFieldWidth;
    // This text carries the component's name, while the one built for measuring did not. The two
    // therefore differ even at equal widths, and the new one has to be handed over in either case.
    const std::string measured = ComposeText(true, false, written, false);
    // Zero stands for lines laid out alone without a squeeze, and also for a text that measures
    // nothing and has no least width. The text measured above was composed with the same width 0,
    // so its build can stay.
    if (written == 0.0f) {
        TakeTextKeepingBuild(measured);
        return true;
    }
    // Left-aligned runs start where the line does whatever its width, so the build made to
    // measure is the one shown (the width's rounding moves them tenths of a micrometre at
    // most); other alignments, a wider field (an anchor reads it) and a narrower one (it
    // squeezes the line) place runs within the width, and that text is built.
    if (!IsLeftAligned() || !(ink >= 0.0f) || m_fFieldWidth > ink || m_fFieldWidth < lineWidth)
        return TakeText(measured);
    TakeTextKeepingBuild(measured);
    return true;
}

bool CGraphTextFieldComponent::IsLeftAligned() const
{
    // A run without an alignment keeps the one before; the reader starts left-aligned.
    return std::all_of(m_Items.begin(), m_Items.end(), [](const std::unique_ptr<CDynamicFieldRef>& item) {
        return !item || item->m_strAlignment.empty() || item->m_strAlignment == "Left";
    });
}

bool CGraphTextFieldComponent::SetCharacterData(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items,
                                                bool rebuild, bool newUuid)
{
    // The copies are complete before m_Items is replaced, so the list passed in may be the
    // component's own. Null entries are dropped here.
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    copies.reserve(std::max<std::size_t>(items.size(), 4));
    for (const auto& item : items)
        if (item)
            copies.push_back(item->Clone(newUuid));
    m_Items = std::move(copies);
    // New runs have heights that no earlier ring scaling has touched, so the recorded factor no
    // longer applies; zero makes the next ring step use its factor in full.
    m_fRingScale = 0.0f;
    // Without a rebuild the template text still describes the old runs. The caller then has to
    // call UpdateTemplate, as Duplicate and InitFromContext do once the rest is in place.
    return rebuild ? UpdateTemplate() : true;
}

int CGraphTextFieldComponent::SetElements(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements,
                                          bool rewrite, bool newUuid)
{
    // Passes the result on as 1 or 0; without rewrite it is 1 whatever the items are.
    return SetCharacterData(elements, rewrite, newUuid) ? 1 : 0;
}

bool CGraphTextFieldComponent::SetText(const std::u16string& wide, float height)
{
    // The old runs go before the conversion, so a text that cannot be converted to UTF-8 leaves
    // the field without runs instead of keeping the old ones.
    m_Items.clear();
    m_bSqueezes = false;  // a text typed in widens the field
    m_fRingScale = 0.0f;
    std::string text = WideToUtf8(wide).value_or(std::string());
    auto addConstant = [this, height](const std::string& line) {
        // The line is passed as a C string, so a NUL character inside it ends the constant there.
        m_Items.push_back(NewTextRun(CPrompt::MakeConstant(line.c_str()), height));
    };
    std::size_t start = 0;
    // Only the pair of carriage return and line feed splits the text. "AB", a line end and "CD"
    // give three runs: the constant AB, a field of type E and the constant CD. A line end at the
    // very start gives a constant with an empty text before its E run.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", start)) {
        addConstant(text.substr(start, p - start));
        auto end = std::make_unique<CPrompt>();
        end->SetType('E');
        m_Items.push_back(NewTextRun(std::move(end), height));
        start = p + 2;
    }
    // A text that ends with a line end has nothing left here, so its last run is the E field.
    if (start < text.size())
        addConstant(text.substr(start));
    return UpdateTemplate();
}

void CGraphTextFieldComponent::InitFromContext(const CParseContext& context,
                                               const std::vector<std::unique_ptr<CDynamicFieldRef>>& items)
{
    m_fPosition[0] = context.m_fStartX;
    m_fPosition[1] = context.m_fStartY;
    m_fPosition[4] = context.m_fAngle;
    auto props = std::make_shared<CGraphTextProperties>(kTextProperty);
    static constexpr const char* kAlignmentWords[] = {"FIT", "LEFT", "RIGHT", "CENTER", "BLOCK"};
    // The number indexes the word list, so 0 is FIT and 3 is CENTER. A number outside 0 to 4
    // leaves the alignment the new property set came with.
    if (context.m_iAlignment >= 0 && context.m_iAlignment < 5)
        props->m_strAlignment = kAlignmentWords[context.m_iAlignment];
    props->m_fSpacing = context.m_fSpacing;
    props->m_fLineFeed = context.m_fLineFeed;
    std::string category;
    std::string name;
    // The context holds the font as an object while the set holds a name, hence the search in the
    // default database. A font not found there leaves the set's own font name.
    if (context.m_pFont != nullptr && Database::GetDefault().FindEntryName(context.m_pFont, category, name))
        props->m_strFontName = name;
    props->m_fHeight = context.m_fHeight;
    // The runs are stored without a rebuild because the set they are to be composed with is only
    // put in place below.
    SetCharacterData(items, false, false);
    GetProperties().Set(std::move(props));
    OnPropertyChanged(kTextProperty);
    UpdateTemplate();
}

// ---------------------------------------------------------------- geometry

float CGraphTextFieldComponent::GetFieldWidth() const
{
    // The stored width is free of the transform. A stored 10 under an x scale of 2 is reported as
    // 20.
    return GetTransform() ? m_fFieldWidth * static_cast<float>(GetTransform()->GetScaleX()) : m_fFieldWidth;
}

void CGraphTextFieldComponent::SetFieldWidth(float width, bool normalise)
{
    if (normalise && GetTransform()) {
        const double scale = GetTransform()->GetScaleX();
        // With normalise the width is divided by the scale, so that GetFieldWidth returns what was
        // passed in: 20 under a scale of 2 is stored as 10. A scale of zero cannot be divided by
        // and leaves the width as given.
        if (scale != 0.0)
            width = static_cast<float>(width / scale);
    }
    m_fFieldWidth = width;
}

void CGraphTextFieldComponent::SetOffset(float x, float y, bool relative)
{
    m_fRingX = x * 10000.0f;
    m_fRingY = y * 10000.0f;
    // A relative offset has the transform's displacement taken out, because GetOffsetX and
    // GetOffsetY add it again. With x 5 and dx 20000, 50000 - 20000 = 30000 is stored, and reading
    // gives (30000 + 20000) / 10000 = 5.
    if (relative && GetTransform()) {
        m_fRingX -= GetTransform()->dx;
        m_fRingY -= GetTransform()->dy;
    }
}

float CGraphTextFieldComponent::GetOffsetX() const
{
    return (m_fRingX + (GetTransform() ? GetTransform()->dx : 0.0f)) / 10000.0f;
}

float CGraphTextFieldComponent::GetOffsetY() const
{
    return (m_fRingY + (GetTransform() ? GetTransform()->dy : 0.0f)) / 10000.0f;
}

// Gives the extent in model coordinates, from the drawn items for a ring and from the template's
// extent otherwise. Without a text set it returns false and leaves the rectangle as the caller had
// it.
bool CGraphTextFieldComponent::GetTextExtent(IntRect& extent) const
{
    if (GetTextProperties() == nullptr)
        return false;
    const qx::diagram::Xform t = GetAccumulatedXform();
    Bounds bounds;
    CTemplate* tmpl = GetTemplate();
    tmpl->CalcExtent();
    if (IsRing()) {
        CTransMatrix matrix;
        TransformToMatrix(matrix, t);
        const CGraphFillProperties* fill = GetFill();
        const float widening = fill != nullptr ? fill->GetFloatValue(CGraphFillProperties::kOutlineOffset) : 0.0f;
        if (qx::OwnedList<PPath>* paths = tmpl->GetPathList()) {
            for (const auto& path : *paths) {
                if (!path || path->GetItem() == nullptr)
                    continue;
                float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
                PPolygroup* item = path->GetItem();
                // The two kinds of item report their box differently, one in floats and widened by
                // the fill's outline offset, the other in whole numbers without it. An item of
                // neither kind adds nothing to the extent.
                if (auto* graphic = dynamic_cast<CGraphObject*>(item)) {
                    graphic->GetBoundingBox(x0, x1, y0, y1, widening, true, true, nullptr);
                } else if (auto* group = dynamic_cast<CPolygroup*>(item)) {
                    std::int32_t ix0 = 0, ix1 = 0, iy0 = 0, iy1 = 0;
                    group->GetBoundingBox(ix0, ix1, iy0, iy1, true, true);
                    x0 = static_cast<float>(ix0);
                    x1 = static_cast<float>(ix1);
                    y0 = static_cast<float>(iy0);
                    y1 = static_cast<float>(iy1);
                } else {
                    continue;
                }
                const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                // All four corners are mapped because under a rotation any of them can become the
                // outermost. Order matters: the path's matrix places the item within the text,
                // then the component's matrix places the text in the model.
                for (const auto& c : corners) {
                    float x = c[0];
                    float y = c[1];
                    path->GetMatrix()->TransformXY(x, y);
                    matrix.TransformXY(x, y);
                    bounds.Add(x, y);
                }
            }
        }
        if (!bounds.any) {
            // Nothing drawn: an empty extent where the component sits.
            bounds.Add(t.dx, t.dy);
        }
    } else {
        std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        tmpl->GetExtent(xMin, yMin, xMax, yMax);
        const double corners[4][2] = {{static_cast<double>(xMin), static_cast<double>(yMin)},
                                      {static_cast<double>(xMin), static_cast<double>(yMax)},
                                      {static_cast<double>(xMax), static_cast<double>(yMax)},
                                      {static_cast<double>(xMax), static_cast<double>(yMin)}};
        for (const auto& c : corners) {
            const qx::diagram::PointF p = t.Map(c[0], c[1]);
            bounds.Add(p.x, p.y);
        }
    }
    extent = bounds.ToRect();
    return true;
}

void CGraphTextFieldComponent::UpdateRegion()
{
    // SetPoints below can lead back into this method; the flag makes such an inner call return at
    // once.
    if (m_bInRegion)
        return;
    IntRect e;
    // A field without text yet (a kit copy before its owner rebuilds it) keeps its points.
    if (GetPoints().empty() || GetTemplateText().empty() || !GetTextExtent(e)) {
        CGraphTemplateComponent::UpdateRegion();
        return;
    }
    std::vector<IntPoint> corners = {{e.left, e.top}, {e.left, e.bottom}, {e.right, e.bottom}, {e.right, e.top}};
    // The points are local, the extent is in model coordinates.
    std::vector<IntPoint> local = corners;
    qx::diagram::Xform inverse = GetAccumulatedXform();
    // A transform without an inverse, such as one with a zero scale, leaves the points at their
    // model coordinates.
    if (inverse.Invert()) {
        for (IntPoint& p : local) {
            const qx::diagram::PointF q = inverse.Map(p.x, p.y);
            p = {static_cast<std::int32_t>(std::lround(q.x)), static_cast<std::int32_t>(std::lround(q.y))};
        }
    }
    m_bInRegion = true;
    SetPoints(std::move(local));
    m_bInRegion = false;
    IEditorSession* session = qx::editor::GetEditorSession();
    if (session != nullptr && session->GetUnitSettings().m_iBoundMode != 0) {
        // The region grows outwards by five times the line width, so a width of 100 moves each
        // side by 500. The points were copied before this and stay on the text's own extent; only
        // the region gets the margin.
        const auto d = static_cast<std::int32_t>(GetLineWidth() * 10000.0f / 2000.0f);
        // The signs follow the order of the corners above: left top, left bottom, right bottom,
        // right top.
        const int moves[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (std::size_t i = 0; i < 4; ++i) {
            corners[i].x += moves[i][0] * d;
            corners[i].y += moves[i][1] * d;
        }
    }
    qx::diagram::Region region;
    region.polygons.push_back(std::move(corners));
    SetRegion(std::move(region));
}

// ---------------------------------------------------------------- scaling

void CGraphTextFieldComponent::ScaleHeights(float factor)
{
    for (auto& item : m_Items)
        if (item)
            item->m_fHeight = std::clamp(item->m_fHeight * factor, kMinHeight, kMaxHeight);
    UpdateTemplate();
}

bool CGraphTextFieldComponent::ClampScale(float& factor) const
{
    for (const auto& item : m_Items) {
        // A run without a height cannot limit the factor.
        if (!item || item->m_fHeight == 0.0f)
            continue;
        const float h = item->m_fHeight;
        const float sign = factor < 0.0f ? -1.0f : 1.0f;
        // The factor is changed in place, and later runs are tested against the changed one. If
        // the largest height were 100, a run of 40 with a factor of 3 would reach 120, so the
        // factor becomes 100 / 40 = 2.5. The sign is kept so that a mirroring stays one.
        if (std::fabs(h * factor) < kMinHeight)
            factor = sign * kMinHeight / h;
        else if (std::fabs(h * factor) > kMaxHeight)
            factor = sign * kMaxHeight / h;
    }
    return true;
}

void CGraphTextFieldComponent::ScaleClamped(float sx, float& sy, int anchorHandle)
{
    // Only the vertical factor is limited, since it drives the run heights in a field that is not
    // turned. The changed value goes back to the caller through the reference.
    ClampScale(sy);
    const IntPoint anchor = GetHandle(anchorHandle);
    ScaleAbout(sx, sy, {static_cast<double>(anchor.x), static_cast<double>(anchor.y)});
}

// Returns the distance to move so that the chosen side is back where it was. For 0 to 100 that is
// now 0 to 150, the low side needs 0, the high side 100 - 150 = -50 and the centre 50 - 75 = -25.
// After a mirroring the former low side is found at the high end, so the two ends change places;
// the centre does not depend on it.
double CGraphTextFieldComponent::SideShift(int side, std::int32_t lowBefore, std::int32_t highBefore,
                                           std::int32_t lowNow, std::int32_t highNow, bool mirrored)
{
    switch (side) {
    case kLowSide:
        return static_cast<double>(lowBefore) - (mirrored ? highNow : lowNow);
    case kHighSide:
        return static_cast<double>(highBefore) - (mirrored ? lowNow : highNow);
    default: {
        const std::int64_t centreBefore = lowBefore + (static_cast<std::int64_t>(highBefore) - lowBefore) / 2;
        const std::int64_t halfNow = (static_cast<std::int64_t>(highNow) - lowNow) / 2;
        return static_cast<double>(centreBefore - halfNow - lowNow);
    }
    }
}

void CGraphTextFieldComponent::ScaleAbout(double sx, double sy, qx::diagram::PointF about)
{
    // A fixed-width field can be mirrored across but not widened; a factor of zero counts as
    // negative here.
    if (IsFixedWidth())
        sx = sx > 0 ? 1.0 : -1.0;
    const bool begin = m_bBeginScale != 0;
    if (begin)
        m_fRingScale = 0.0f;
    const IntRect savedPrevious = GetPreviousBounds();
    IntRect before;
    GetTextExtent(before);
    // The extent at the start of a scaling is kept, so that later ring steps are aligned with it
    // and not with the result of the step before.
    if (begin || m_ReferenceExtent == IntRect{})
        m_ReferenceExtent = before;
    const IntRect r = m_ReferenceExtent;
    const int hSide = NearestSide(about.x, r.left, r.right);
    const int vSide = NearestSide(about.y, r.top, r.bottom);

    if (IsRing()) {
        bool mirrorX = false;
        bool mirrorY = false;
        if (sx < 0) {
            // The transform only takes the mirroring. The size itself goes into radius and heights
            // below, which need positive factors.
            PointNode::ScaleAbout(-1.0, 1.0, about);
            sx = -sx;
            mirrorX = true;
        }
        if (sy < 0) {
            PointNode::ScaleAbout(1.0, -1.0, about);
            sy = -sy;
            mirrorY = true;
        }
        // A factor of exactly 1 means that this direction was not asked for, so it follows the
        // other one; a ring keeps its shape and takes the larger of the two.
        if (sx == 1.0)
            sx = sy;
        if (sy == 1.0)
            sy = sx;
        const auto f = static_cast<float>(std::max(sx, sy));
        // Radius and heights already contain the factor recorded last, so only the ratio is
        // applied: with 2 recorded and 3 asked for, both grow by 1.5.
        const float g = m_fRingScale > 0.0f ? f / m_fRingScale : f;
        if (!begin)
            m_fRingScale = f;
        else
            m_bBeginScale = 0;
        // The radius has to change before ScaleHeights, because that call composes the text with
        // the radius in it.
        if (CGraphTextProperties* props = GetTextProperties())
            props->m_fRadius *= g;
        ScaleHeights(g);
        IntRect now;
        GetTextExtent(now);
        MoveBy(SideShift(hSide, r.left, r.right, now.left, now.right, mirrorX),
               SideShift(vSide, r.top, r.bottom, now.top, now.bottom, mirrorY));
    } else if (!begin) {
        // Past the first step only the transform is scaled; heights, widths and the template text
        // stay as they are.
        PointNode::ScaleAbout(sx, sy, about);
        return;
    } else {
        // This return leaves m_bBeginScale set, so the next call with a real factor still counts
        // as the first step.
        if (sx == 1.0 && sy == 1.0)
            return;
        const int rotation = GetScaledRotation(false, false);
        const bool across = rotation == 90 || rotation == 270;
        // Text turned by a quarter has its height along the model's x axis, so the factors are
        // swapped into the text's own axes. They are swapped back before the transform is scaled.
        if (across)
            std::swap(sx, sy);
        // The vertical factor goes into the run heights and the transform gets what is left. With
        // sx 3 and sy -2 the heights double, the transform is scaled by 3 / 2 = 1.5 across and by
        // -1 down. With sy 0 the division is skipped, and ScaleHeights raises the heights to their
        // minimum.
        const double t = std::fabs(sy);
        const double q = t != 0.0 ? sx / t : sx;
        // The transform will widen the field by this ratio, so the stored width is divided by it
        // first: 30 at a ratio of 1.5 becomes 20.
        if (std::fabs(q) != 1.0 && q != 0.0)
            m_fFieldWidth = static_cast<float>(m_fFieldWidth / std::fabs(q));
        // The field grows with the heights; the transform's x factor widens both.
        m_fLeastWidth = static_cast<float>(m_fLeastWidth * t);
        const double s = sy > 0 ? 1.0 : -1.0;
        ScaleHeights(static_cast<float>(t));
        double xFactor = q;
        double yFactor = s;
        if (across)
            std::swap(xFactor, yFactor);
        PointNode::ScaleAbout(xFactor, yFactor, about);
        // Members of a group are placed by the group.
        const Node* parent = GetParent();
        if (parent == nullptr || parent->GetName() != qx::diagram::GroupNode::kGroupName) {
            IntRect now;
            // Rebuilding the text at its new height can shift its extent, so it is measured again
            // and moved until the side nearest the anchor is where it was.
            GetTextExtent(now);
            MoveBy(SideShift(hSide, before.left, before.right, now.left, now.right, xFactor <= 0),
                   SideShift(vSide, before.top, before.bottom, now.top, now.bottom, yFactor <= 0));
        }
    }
    RecomputeRegion(true);
    FitToRect();
    // Puts back the previous bounds saved on entry, whatever the rebuilding and moving in between
    // have set.
    SetPreviousBounds(savedPrevious);
    m_bBeginScale = 0;
}

// ---------------------------------------------------------------- copies and fields

std::unique_ptr<CGraphTemplateComponent> CGraphTextFieldComponent::Duplicate(bool newUid) const
{
    // Starts as a new component with default sets and takes the values over one by one. The uid in
    // m_strUid is not among them, and newUid is only handed to the cloning of the runs.
    auto copy = std::make_unique<CGraphTextFieldComponent>();
    copy->SetLayerId(GetLayerId(), false);
    if (const qx::diagram::Property* name = GetProperties().Find(qx::diagram::kPropName))
        copy->GetProperties().Set(std::shared_ptr<qx::diagram::Property>(name->Clone()));
    copy->m_fPosition = m_fPosition;
    copy->m_iMarkingOrder = m_iMarkingOrder;
    copy->SetPointMarkers(GetPointMarkers());
    copy->SetMarkerScale(GetMarkerScale());
    copy->SetFixedWidth(IsFixedWidth() ? 1 : 0);
    // Width and offset are copied in stored form, without normalising and not relative. The
    // transform is set only later, and applying it here would count it twice.
    copy->SetFieldWidth(m_fFieldWidth, false);
    copy->SetLeastWidth(m_fLeastWidth, m_bSqueezes);
    copy->SetAlignment(m_Alignment.GetFirst(), m_Alignment.GetSecond());
    copy->SetOffset(m_fRingX / 10000.0f, m_fRingY / 10000.0f, false);
    copy->SetCharacterData(m_Items, false, newUid);
    if (GetTransform())
        copy->SetTransform(GetTransform());
    for (std::uint32_t id : {kTextProperty, kFillProperty}) {
        if (const qx::diagram::Property* own = GetProperties().Find(id)) {
            // The sets are cloned, so a later change to the copy's font or fill does not reach
            // this component.
            copy->GetProperties().Set(std::shared_ptr<qx::diagram::Property>(own->Clone()));
            copy->OnPropertyChanged(id);
        }
    }
    copy->CopyMarkingFrom(*this);
    // Builds once more, now that runs, sets, transform and marking values have all been copied.
    copy->UpdateTemplate();
    return copy;
}

bool CGraphTextFieldComponent::AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields)
{
    bool noConflict = true;
    // For callers that do not need to know about a conflict of types; the answer is dropped here.
    return AdoptDynamicFields(fields, noConflict);
}

// Replaces the runs' own fields by clones of those with the same name and type. The list passed in
// is emptied in every case, even when nothing matched.
bool CGraphTextFieldComponent::AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields,
                                                  bool& noConflict)
{
    noConflict = true;
    bool adopted = false;
    for (auto& item : m_Items) {
        PDynamic* own = item ? item->GetField() : nullptr;
        // strchr also finds the terminating NUL of its search string, so a type of NUL would pass
        // for one of the four letters without the last test.
        if (own == nullptr || std::strchr("SDTP", own->GetType()) == nullptr || own->GetType() == '\0')
            continue;
        for (const auto& entry : fields) {
            const PDynamic* other = entry ? entry->GetField() : nullptr;
            if (other == nullptr || own->GetName() == nullptr || other->GetName() == nullptr ||
                std::strcmp(own->GetName(), other->GetName()) != 0)
                continue;
            // The same name with another type is reported but does not stop the search; a later
            // entry with the right type is still adopted.
            if (other->GetType() != own->GetType()) {
                noConflict = false;
                continue;
            }
            std::unique_ptr<PDynamic> copy = other->Clone(false);
            if (!copy)
                continue;
            item->SetField(std::move(copy));
            // The pointer is read again because SetField has just replaced the field it pointed
            // to. With several matching entries the last one stays.
            own = item->GetField();
            adopted = true;
        }
    }
    // One rebuild after the loop serves all replaced fields.
    if (adopted)
        UpdateTemplate();
    fields.clear();
    return adopted;
}

bool CGraphTextFieldComponent::ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields,
                                                  bool& ok)
{
    // AdoptDynamicFields empties the list it gets, so it works on clones and the caller's fields
    // stay whole.
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    copies.reserve(fields.size());
    for (const auto& field : fields)
        if (field != nullptr)
            copies.push_back(field->Clone(false));
    bool noConflict = true;
    const bool adopted = AdoptDynamicFields(copies, noConflict);
    // The flag is only ever cleared here, so a caller can pass the same one through several
    // components and see whether any of them had a conflict.
    if (!noConflict)
        ok = false;
    return adopted;
}

// ---------------------------------------------------------------- archive

void CGraphTextFieldComponent::Serialize(qx::platform::BinArchive& ar)
{
    CGraphTemplateComponent::Serialize(ar);
    if (ar.IsStoring()) {
        // The order and the types have to match the reading below value by value, as nothing in
        // the stream marks the fields. The least width and the squeeze flag are not among the
        // values written here.
        ar << static_cast<std::uint32_t>(kSchema) << static_cast<std::uint32_t>(m_iFixedWidth) << m_fFieldWidth
           << m_fRingX << m_fRingY << static_cast<std::uint32_t>(m_Alignment.GetFirst())
           << static_cast<std::uint32_t>(m_Alignment.GetSecond());
        return;
    }
    std::uint32_t schema = 0;
    std::uint32_t fixed = 0;
    float width = 0;
    float ringX = 0;
    float ringY = 0;
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
    ar >> schema >> fixed >> width >> ringX >> ringY >> horizontal >> vertical;
    m_iFixedWidth = static_cast<int>(fixed);
    m_fFieldWidth = width;
    m_fRingX = ringX;
    m_fRingY = ringY;
    m_Alignment.Set(static_cast<int>(horizontal), static_cast<int>(vertical));
    // The runs are not stored: the reader makes them again from the text.
    m_Items.clear();
    m_ParseLists.ClearDrawingLists();
    IComponentTextReader* reader = qx::editor::GetComponentTextReader();
    // Without a registered reader, or with a text it refuses, loading ends in an exception. The
    // runs were cleared above, so the component is then not usable as a text field with its old
    // content.
    if (reader == nullptr || !reader->ReadInto(*this, GetTemplateText()))
        throw CParser::Exception{CParser::kErrKeyword, 1, 1};
    // A new uid makes the text again and builds it; otherwise the stored text is built.
    RenewUid();
    if (IsBuildPending())
        SetTemplateText(GetTemplateText());
}
