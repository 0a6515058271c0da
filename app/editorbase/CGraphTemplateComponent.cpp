/*
 * Holds a drawing component as statement text together with the CTemplate built from it, and
 * paints the component through that template. Changes to the settings lead to the virtual
 * UpdateTemplate, where derived classes rewrite their statement, and SetTemplateText then stores
 * the text and rebuilds the template. Draw brings a flagged template up to date, sets up the
 * device from layer, group, parameter set and job, and lets the template paint under the
 * accumulated transform. The editor session, selected database and job are fetched anew at each
 * use, and each may be null, so the code also has to work without an editor. The remaining steps
 * store and copy a component, write its framing statements, and work out the region and size it
 * takes up.
 */
#include "app/editorbase/CGraphTemplateComponent.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editorbase/PropertyItems.h"
#include "app/screen/CWindowsDC.h"
#include "app/shell/AppServices.h"
#include "core/devices/CInfoDC.h"
#include "core/devices/CLensCompensation.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CDrawOptions.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/Database.h"
#include "core/persist/Guid.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/BinArchive.h"

namespace {

// Highest parameter index the framing statements write, and the limit ResolveParameter assumes
// when the set has no MaxUsedIndex attribute.
constexpr int kMaxParameterIndex = 1024;
// Used when there is no parameter set or no parameter at or below the index. InflateBounds turns
// this 100 into 500 units on each side, which is half of 0.1 mm.
constexpr int kDefaultLineWidth = 100;
// The single-precision degrees-per-radian factor the editor has always used.
constexpr double kDegreesPerRadian = 57.29582595825195;

// The editor's selected database; null without an editor or a database.
CPerDatabase* SelectedDatabase() { return qx::editor::GetEditorDatabase(); }

// The actual job of the selected database; null without a database or job.
COrder* ActualJob() { return qx::editor::GetEditorJob(); }

// Half away from zero (DecimalText writes a zero without its sign).
float Round(float value) { return value < 0 ? -std::floor(-value + 0.5f) : std::floor(value + 0.5f); }

// "%.5f" / "%.0f" in the C locale's form. A value written as zero is written without a sign:
// "-0.00000" read back is 0 and written again unsigned, so a second store would differ.
std::string DecimalText(double value, int decimals)
{
    std::string text = qx::FormatFixed(value, decimals);
    // The formatted text is tested, not the value, because rounding decides what is zero: at five
    // decimals -0.000001 becomes "-0.00000" and loses its sign, while -0.00001 keeps it.
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

}  // namespace

CGraphTemplateComponent::CGraphTemplateComponent()
{
    // The sheet's entries of the two sets every component has (once per process).
    qx::editor::AddPropertyItem(kComponentProperty, 7342, 0, 16);
    qx::editor::AddPropertyItem(kParameterProperty, 7366, 3, 1);
    GetProperties().Add(std::make_shared<CGraphComponentProperties>());
    // Index 1 with second index 0 is the neutral state: GetParameterLines writes no parameter
    // lines for it.
    GetProperties().Add(std::make_shared<CGraphTwoIntProperty>(kParameterProperty, 1, 0));
    CPerDatabase* database = SelectedDatabase();
    m_pTemplate = std::make_unique<CTemplate>(database != nullptr ? database : &Database::GetDefault());
    // Inside the editor the templates share its system fonts and read the job's set.
    if (IEditorSession* session = qx::editor::GetEditorSession()) {
        m_pTemplate->SetFontPool(session->GetFontPool());
        m_pTemplate->SetOwnerObject(FindParameterSet(nullptr));
    }
    m_DirtyFlags.Clear(3);
    if (const qx::shell::AppServices* services = qx::editor::GetEditorServices()) {
        m_pFlagRegistry = &services->dirtyFlags;
        // The registry gets the address of this object's own flags, so the destructor has to take
        // it out again. The registry pointer is kept so that both calls reach the same registry.
        m_pFlagRegistry->Register(&m_DirtyFlags);
    }
    // A negative id means no layer; GetLayer then returns null without asking a list.
    m_iLayerId = -1;
}

// Delegating to the default constructor gives the copy its own template, property sets and flag
// registration before any state is taken over. The uid is copied as well, so the copy carries the
// same identity. The text comes last and is built afresh, even if the source still had its build
// pending.
CGraphTemplateComponent::CGraphTemplateComponent(const CGraphTemplateComponent& source) : CGraphTemplateComponent()
{
    source.CopyInto(*this);
    SetPoints(source.GetPoints());
    m_strUid = source.m_strUid;
    m_fPosition = source.m_fPosition;
    m_bExtentFrame = source.m_bExtentFrame;
    m_iMarkingOrder = source.m_iMarkingOrder;
    m_bBarcode = source.m_bBarcode;
    m_iLayerId = source.m_iLayerId;
    m_fMarkerScale = source.m_fMarkerScale;
    m_iPointMarkers = source.m_iPointMarkers;
    m_DirtyFlags = source.m_DirtyFlags;
    m_strName = source.m_strName;
    m_strLaserParameter = source.m_strLaserParameter;
    m_iZOffset = source.m_iZOffset;
    SetTemplateText(source.m_strText);
}

CGraphTemplateComponent::~CGraphTemplateComponent()
{
    // The template is still alive here; members are destroyed only after this body has run, so the
    // barcode items are detached before it goes.
    if (m_pTemplate)
        m_pTemplate->DetachBarcodeItems();
    if (m_pFlagRegistry != nullptr)
        m_pFlagRegistry->Unregister(&m_DirtyFlags);
}

// The base has no duplicate of its own and answers null; component kinds that can be duplicated
// override this.
std::unique_ptr<CGraphTemplateComponent> CGraphTemplateComponent::Duplicate(bool) const { return nullptr; }

// The base takes over none of the fields: clearing the list destroys them, and false tells the
// caller that nothing was adopted. A caller must not keep pointers to the fields across this call.
bool CGraphTemplateComponent::AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields)
{
    fields.clear();
    return false;
}

// A derived class has to override this, otherwise its clone would be a plain base component
// without the derived members.
std::unique_ptr<qx::diagram::Node> CGraphTemplateComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphTemplateComponent(*this));
}

// Stores the text before building, so it stays stored even when the build fails; the result is
// both returned and kept in m_bTemplateValid. Callers may pass m_strText itself, as the
// self-assignment leaves it intact. The database is set before every build because the selection
// may have changed since the last one.
bool CGraphTemplateComponent::SetTemplateText(const std::string& text)
{
    m_strText = text;
    m_pTemplate->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
    CPerDatabase* database = SelectedDatabase();
    m_pTemplate->SetDatabase(database != nullptr ? database : &Database::GetDefault());
    m_bTemplateValid = m_pTemplate->Build();
    m_bBuildPending = false;
    return m_bTemplateValid;
}

// Rebuilds the template from its unchanged text when at least one dynamic field has type 'P';
// without such a field nothing is done.
void CGraphTemplateComponent::UpdatePromptText()
{
    const qx::OwnedList<PDynamic>* fields = m_pTemplate ? m_pTemplate->GetDynamicList() : nullptr;
    if (fields == nullptr)
        return;
    for (const auto& field : *fields) {
        if (field && field->GetType() == 'P') {
            // One rebuild covers all fields, and the loop must end here because the list it walks
            // belongs to the template just rebuilt.
            SetTemplateText(m_strText);
            return;
        }
    }
}

// Called by Draw before painting. The flag is cleared whether or not the build succeeded, so a
// text that cannot be built is not tried again at every paint.
void CGraphTemplateComponent::RebuildIfFlagged()
{
    if (!m_DirtyFlags.Test(kRebuildFlag))
        return;
    SetTemplateText(m_strText);
    m_DirtyFlags.Clear(kRebuildFlag);
}

void CGraphTemplateComponent::OnPropertyChanged(std::uint32_t id)
{
    // These two sets feed the framing lines: the component settings hold the projection, the
    // parameter property the two indices. A change to either therefore has to reach the statement.
    if (id == kComponentProperty || id == kParameterProperty)
        UpdateTemplate();
}

int CGraphTemplateComponent::GetParameterIndex() const
{
    const qx::diagram::Property* p = GetProperties().Find(kParameterProperty);
    return p != nullptr ? p->GetInt() : 1;
}

int CGraphTemplateComponent::GetSecondParameterIndex() const
{
    const auto* p = dynamic_cast<const CGraphTwoIntProperty*>(GetProperties().Find(kParameterProperty));
    return p != nullptr ? p->GetSecond() : 0;
}

void CGraphTemplateComponent::SetParameterIndex(int index, int second)
{
    auto* p = dynamic_cast<CGraphTwoIntProperty*>(GetProperties().Find(kParameterProperty));
    if (p == nullptr) {
        GetProperties().Add(std::make_shared<CGraphTwoIntProperty>(kParameterProperty, index, second));
        return;
    }
    p->SetInt(index);
    p->SetSecond(second);
}

// A job that names a set gets it from the selected database; if it is not found there the result
// is null, with no fall back to the job's own set, which counts only when the name is missing or
// empty. maxUsedIndex is written only when a set is found, so callers give it a start value.
CParameterSet* CGraphTemplateComponent::FindParameterSet(int* maxUsedIndex)
{
    COrder* job = ActualJob();
    if (job == nullptr)
        return nullptr;
    CParameterSet* set = nullptr;
    const char* name = job->GetParameterName();
    if (name != nullptr && *name != '\0') {
        CPerDatabase* database = SelectedDatabase();
        set = database != nullptr ? dynamic_cast<CParameterSet*>(database->GetEntry("PSet", name)) : nullptr;
    } else {
        set = job->GetParameterSet();
    }
    if (set != nullptr && maxUsedIndex != nullptr) {
        std::string text;
        *maxUsedIndex = set->GetAttribute("MaxUsedIndex", text) ? std::atoi(text.c_str()) : kMaxParameterIndex;
    }
    return set;
}

// The base writes no statement. True only says that the job names a parameter set and that the
// index was checked against it, not that the text changed.
bool CGraphTemplateComponent::UpdateTemplate()
{
    COrder* job = ActualJob();
    if (job == nullptr || job->GetParameterName() == nullptr || *job->GetParameterName() == '\0')
        return false;
    CheckParameterSetIndex();
    return true;
}

// Puts the index back to 1 when it lies above the set's MaxUsedIndex: with a maximum of 20, index
// 25 becomes 1 while 20 stays, and the second index is kept. Returns 1 when the named set was
// found, even if the index did not change, and 0 otherwise.
int CGraphTemplateComponent::CheckParameterSetIndex()
{
    COrder* job = ActualJob();
    CPerDatabase* database = SelectedDatabase();
    if (job == nullptr || database == nullptr || job->GetParameterName() == nullptr || *job->GetParameterName() == '\0')
        return 0;
    auto* set = dynamic_cast<CParameterSet*>(database->GetEntry("PSet", job->GetParameterName()));
    if (set == nullptr)
        return 0;
    std::string text;
    if (set->GetAttribute("MaxUsedIndex", text) && GetParameterIndex() > std::atoi(text.c_str()))
        SetParameterIndex(1, GetSecondParameterIndex());
    return 1;
}

float CGraphTemplateComponent::GetLineWidth() const
{
    int index = GetParameterIndex();
    if (index < 1 || index >= kMaxParameterIndex)
        index = 1;
    CParameterSet* set = FindParameterSet(nullptr);
    if (set == nullptr)
        return static_cast<float>(kDefaultLineWidth);
    // Walks down to the nearest parameter that exists: for index 5 in a set holding only 1 and 3,
    // the width of parameter 3 is used.
    for (int i = index; i >= 1; --i) {
        if (PParameter* parameter = set->GetParameter(i))
            return static_cast<float>(parameter->GetLineWidth());
    }
    return static_cast<float>(kDefaultLineWidth);
}

// Finds the corners by x + y and x - y, whatever order the points come in. For (0,0), (0,10),
// (20,10), (20,0) the sums are 0, 10, 30, 20 and the differences 0, -10, 10, 20, which gives
// indices 0, 1, 2, 3. The list must not be empty, as the result would then point at nothing.
std::array<std::size_t, 4> CGraphTemplateComponent::CornerIndices(const std::vector<qx::diagram::IntPoint>& points)
{
    // The first point wins among equals.
    auto pick = [&points](auto key, bool largest) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto k = key(points[i]);
            const auto b = key(points[best]);
            if (largest ? k > b : k < b)
                best = i;
        }
        return best;
    };
    // Widened to 64 bits because the sum or difference of two large coordinates can overflow 32
    // bits.
    auto sum = [](const qx::diagram::IntPoint& p) { return static_cast<long long>(p.x) + p.y; };
    auto diff = [](const qx::diagram::IntPoint& p) { return static_cast<long long>(p.x) - p.y; };
    return {pick(sum, false), pick(diff, false), pick(sum, true), pick(diff, true)};
}

void CGraphTemplateComponent::InflateBounds(std::vector<qx::diagram::IntPoint>& points) const
{
    if (points.size() != 4)
        return;
    // Half the line width in units of 1/10000 mm, with the width in thousandths of a millimetre: a
    // width of 100 gives 100 * 10000 / 2000 = 500.
    const auto d = static_cast<std::int32_t>(GetLineWidth() * 10000.0f / 2000.0f);
    const auto [minSum, minDiff, maxSum, maxDiff] = CornerIndices(points);
    std::vector<qx::diagram::IntPoint> moved = points;
    moved[minSum].x -= d;
    moved[minSum].y -= d;
    moved[minDiff].x -= d;
    moved[minDiff].y += d;
    moved[maxSum].x += d;
    moved[maxSum].y += d;
    moved[maxDiff].x += d;
    moved[maxDiff].y -= d;
    points = std::move(moved);
}

// Frames the statement text with the transform and the empty TransMatrix() that closes it.
std::string CGraphTemplateComponent::GetTransMatrixText(const qx::diagram::Xform& t) const
{
    return TransformStatement(t) + "\n\n" + m_strText + "TransMatrix()";
}

// Writes m21 before m12, and rounds the offsets to whole units although they are written with five
// decimals: a dx of 12.5 becomes "13.00000". TransformToMatrix uses the same order and rounding,
// and the two must stay in step so that the written text and the painting agree.
std::string CGraphTemplateComponent::TransformStatement(const qx::diagram::Xform& t)
{
    return "TransMatrix(" + DecimalText(t.m11, 5) + "," + DecimalText(t.m21, 5) + "," + DecimalText(t.m12, 5) + "," +
           DecimalText(t.m22, 5) + "," + DecimalText(Round(t.dx), 5) + "," + DecimalText(Round(t.dy), 5) + ")";
}

std::string CGraphTemplateComponent::GetProjectionText() const
{
    const auto* set = dynamic_cast<const CGraphComponentProperties*>(GetProperties().Find(kComponentProperty));
    if (set == nullptr)
        return {};
    // Kind 1 writes a plane, kind 2 a sphere with three more values in the middle; with another
    // kind the text is empty and GetParameterLines adds no projection.
    const int kind = static_cast<int>(set->GetValue(1));
    std::string text;
    if (kind == 1)
        text = "Project(Plane,";
    else if (kind == 2)
        text = "Project(Sphere,";
    else
        return {};
    // Every value as the reader reads it back to the same number.
    auto number = [](double v) {
        // Without a precision, to_chars writes the shortest digits that give the same float again,
        // so 0.1 stays "0.1". The cast to float comes first, since the full double would need more
        // digits. The buffer holds the longest fixed form of a float.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v), std::chars_format::fixed);
        std::string written(buffer, result.ptr);
        return written == "-0" ? std::string("0") : written;
    };
    auto value = [&number](double v) { return number(v) + ","; };
    text += value(set->GetValue(2)) + value(set->GetValue(3)) + value(set->GetValue(4));
    if (kind == 2) {
        // Values 11 and 12 are cut to whole numbers before they multiply values 5 and 6.
        text += value(static_cast<int>(set->GetValue(11)) * set->GetValue(5)) +
                value(static_cast<int>(set->GetValue(12)) * set->GetValue(6)) + value(set->GetValue(7));
    }
    text += value(set->GetValue(8)) + value(set->GetValue(9)) + number(set->GetValue(10)) + ")\n";
    return text;
}

// Gives the angle in degrees from the accumulated, the parent's or the local transform; wholeChain
// wins when both flags are set. A missing parent counts as the identity, and a zero scale takes
// the cosine as 1 or the sine as 0 instead of dividing by it.
double CGraphTemplateComponent::GetRotation(bool wholeChain, bool parentChain) const
{
    qx::diagram::Xform t;
    if (wholeChain)
        t = GetAccumulatedXform();
    else if (parentChain)
        t = GetParent() != nullptr ? GetParent()->GetAccumulatedXform() : qx::diagram::Xform{};
    else
        t = GetLocalXform();
    const double sx = t.GetScaleX();
    const double sy = t.GetScaleY();
    double c = sx != 0 ? t.m11 / sx : 1.0;
    double s = sy != 0 ? t.m12 / sy : 0.0;
    // Rounding in the division can push a value just past 1, for which acos and asin return NaN.
    c = std::clamp(c, -1.0, 1.0);
    s = std::clamp(s, -1.0, 1.0);
    double angle = std::acos(c) * kDegreesPerRadian;
    // acos alone covers only the half turn from 0 to 180, and the sign of the sine picks the side:
    // cosine 0 with sine -1 gives 90, then -90, and finally 270.
    if (std::asin(s) < 0)
        angle = -angle;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

// Rounding can reach the full turn: 359.7 degrees comes back as 360, so callers have to expect
// both 0 and 360.
int CGraphTemplateComponent::GetScaledRotation(bool wholeChain, bool parentChain) const
{
    return static_cast<int>(std::lround(GetRotation(wholeChain, parentChain)));
}

void CGraphTemplateComponent::TransformToMatrix(CTransMatrix& matrix, const qx::diagram::Xform& t)
{
    matrix = CTransMatrix(t.m11, t.m21, t.m12, t.m22, Round(t.dx), Round(t.dy));
}

void CGraphTemplateComponent::RenewUid()
{
    IEditorSession* session = qx::editor::GetEditorSession();
    if (session == nullptr || !session->MayRenewUids())
        return;
    m_strUid = NewGuidId();
    // GetUidNameText writes the uid as a statement argument, so derived classes get the chance to
    // rewrite their text with the new one.
    UpdateTemplate();
}

// Changes only the id and, on request, repaints; the statement text is not rewritten here.
void CGraphTemplateComponent::SetLayerId(int id, bool notify)
{
    m_iLayerId = id;
    if (notify) {
        if (IEditorSession* session = qx::editor::GetEditorSession())
            session->Repaint(this);
    }
}

// A list passed in takes precedence over the session's own; without either the result is null,
// which Draw treats as a component without a layer.
CLayer* CGraphTemplateComponent::GetLayer(const CLayerList* list) const
{
    if (m_iLayerId < 0)
        return nullptr;
    if (list != nullptr)
        return list->GetLayer(m_iLayerId);
    IEditorSession* session = qx::editor::GetEditorSession();
    CLayerList* own = session != nullptr ? session->GetLayerList() : nullptr;
    return own != nullptr ? own->GetLayer(m_iLayerId) : nullptr;
}

// The order of the fields is the storage format, so both halves must change together and new
// fields need a higher schema number. A layer id of -1 is stored as 4294967295 and becomes -1
// again on loading.
void CGraphTemplateComponent::Serialize(qx::platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        // Schema 1 adds the laser parameters and the z offset after the name.
        ar << std::uint32_t{1};
        for (float v : m_fPosition)
            ar << v;
        ar.WriteString(GetArchiveText());
        ar << static_cast<std::uint32_t>(m_iPointMarkers) << m_fMarkerScale << static_cast<std::uint32_t>(m_iLayerId);
        ar.WriteString(m_strUid);
        ar.WriteString(m_strName);
        ar.WriteString(m_strLaserParameter);
        ar << static_cast<std::uint32_t>(m_iZOffset);
        PointNode::Serialize(ar);
        return;
    }
    std::uint32_t schema = 0;
    ar >> schema;
    std::array<float, 5> position{};
    for (float& v : position)
        ar >> v;
    std::string text = ar.ReadString();
    std::uint32_t markers = 0;
    float scale = 0;
    std::uint32_t layer = 0;
    ar >> markers >> scale >> layer;
    std::string uid = ar.ReadString();
    std::string name = ar.ReadString();
    std::string laser;
    std::uint32_t zOffset = 0;
    // Schema 0 ends its own fields with the name; such a component gets an empty laser parameter
    // and a z offset of 0.
    if (schema >= 1) {
        laser = ar.ReadString();
        ar >> zOffset;
    }
    PointNode::Serialize(ar);
    // The members are set only after the base class has read its part, so they change together
    // once the whole record has been taken from the archive.
    m_fPosition = position;
    m_iPointMarkers = static_cast<int>(markers);
    m_fMarkerScale = scale;
    m_iLayerId = static_cast<int>(layer);
    m_strUid = std::move(uid);
    m_strName = std::move(name);
    m_strLaserParameter = std::move(laser);
    m_iZOffset = static_cast<int>(zOffset);
    if (BuildsStoredText()) {
        SetTemplateText(text);
    } else {
        // The text is only kept here; the pending mark stays until SetTemplateText builds it.
        m_strText = std::move(text);
        m_bBuildPending = true;
    }
}

// Lets the base work out the region first and replaces it only if the fill outline or the line
// width changes the outline. The measured extent has to come before the inflation, since it can
// replace the points that InflateBounds then moves outwards.
void CGraphTemplateComponent::UpdateRegion()
{
    PointNode::UpdateRegion();
    if (GetPoints().empty())
        return;
    std::vector<qx::diagram::IntPoint> points = GetReferencePoints();
    bool changed = false;
    qx::diagram::IntRect extent;
    if (m_pTemplate && MeasureFillOutline(extent)) {
        PlaceMeasuredExtent(points, extent);
        changed = true;
    }
    IEditorSession* session = qx::editor::GetEditorSession();
    if (points.size() == 4 && session != nullptr && session->GetUnitSettings().m_iBoundMode != 0) {
        InflateBounds(points);
        changed = true;
    }
    if (!changed)
        return;
    qx::diagram::Region region;
    region.polygons.push_back(std::move(points));
    SetRegion(std::move(region));
}

// Writes the lines that go before and after the statement, nested like brackets: projection
// outermost, then z offset, then parameter. Index 5 with z offset 200 gives
// "ZOffset(200)\nParameter(5)\n" before, and "\nParameter(1)\nZOffset\n" after. Index 1 without a
// second index, laser parameter, offset or projection leaves both empty.
void CGraphTemplateComponent::GetParameterLines(std::string& before, std::string& after) const
{
    int n = GetParameterIndex();
    int s = GetSecondParameterIndex();
    if (n > kMaxParameterIndex)
        n = 1;
    before.clear();
    after.clear();
    if (s > kMaxParameterIndex)
        s = 1;
    if (!m_strLaserParameter.empty()) {
        // Its own laser parameters take the index's place; the second index stays.
        if (s != 0)
            before = "Parameter(1," + std::to_string(s) + ")\n";
        before += m_strLaserParameter + "\n";
        after = "\nParameter(1)";
    } else {
        if (GetSecondParameterIndex() > kMaxParameterIndex)
            before = "Parameter(" + std::to_string(n) + ",1)\n";
        else if (s != 0)
            before = "Parameter(" + std::to_string(n) + "," + std::to_string(s) + ")\n";
        else if (n > 1)
            before = "Parameter(" + std::to_string(n) + ")\n";
        if ((n > 1 && n <= kMaxParameterIndex) || s != 0)
            after = "\nParameter(1)";
    }
    if (m_iZOffset != 0) {
        before = "ZOffset(" + std::to_string(m_iZOffset) + ")\n" + before;
        after += "\nZOffset\n";  // a bare keyword: the next statement must not run into it
    }
    // The projection the component is marked under, and its end after it.
    const std::string projection = GetProjectionText();
    if (!projection.empty()) {
        before = projection + before;
        after += "\nProject\n";
    }
}

// Unlike GetParameterLines this gives a statement even for index 1, with no line break at its end
// and no closing line. An index outside 1 to 1024 is written as 1.
std::string CGraphTemplateComponent::GetParameterStatement() const
{
    int n = GetParameterIndex();
    int s = GetSecondParameterIndex();
    if (n < 1 || n > kMaxParameterIndex)
        n = 1;
    if (s > kMaxParameterIndex)
        s = 1;
    if (!m_strLaserParameter.empty())
        return "Parameter(1" + (s != 0 ? "," + std::to_string(s) : std::string()) + ")\n" + m_strLaserParameter;
    return "Parameter(" + std::to_string(n) + (s != 0 ? "," + std::to_string(s) : std::string()) + ")";
}

// Each entry ends with a comma so that further arguments can follow directly; an empty uid or name
// is left out altogether.
std::string CGraphTemplateComponent::GetUidNameText() const
{
    std::string text;
    if (!m_strUid.empty())
        text += "uid=\"" + CGraphTemplateTextGenerator::DoubleQuotes(m_strUid) + "\",";
    if (!m_strName.empty())
        text += "name=\"" + CGraphTemplateTextGenerator::DoubleQuotes(m_strName) + "\",";
    return text;
}

bool CGraphTemplateComponent::ApplyText(const std::string& text)
{
    // An unchanged text is not built again, but the region is still refreshed, since it also
    // depends on points, transform and line width. After a failed build the old region stays.
    if (text != m_strText && !SetTemplateText(text))
        return false;
    UpdateRegion();
    return true;
}

// Copies what component kinds have in common, but not the statement text or the built template,
// which are left to the caller. A source without a transform leaves this component's own in place.
void CGraphTemplateComponent::CopyCommonFrom(const CGraphTemplateComponent& source, bool newUid)
{
    m_strUid = newUid ? NewGuidId() : source.m_strUid;
    // The qualified call sets the node's name, which is separate from m_strName, the name written
    // into the statement.
    qx::diagram::Node::SetName(source.GetName());
    m_strName = source.m_strName;
    m_iLayerId = source.m_iLayerId;
    m_fPosition = source.m_fPosition;
    m_iPointMarkers = source.m_iPointMarkers;
    m_bBarcode = source.m_bBarcode;
    m_fMarkerScale = source.m_fMarkerScale;
    SetPoints(source.GetPoints());
    if (source.GetTransform())
        SetTransform(source.GetTransform());
    CopyMarkingFrom(source);
}

// Covers the values GetParameterLines writes: both indices, laser parameter, z offset and
// projection. A new value used there has to be copied here too, or a duplicate would be marked
// differently.
void CGraphTemplateComponent::CopyMarkingFrom(const CGraphTemplateComponent& source)
{
    SetParameterIndex(source.GetParameterIndex(), source.GetSecondParameterIndex());
    m_strLaserParameter = source.m_strLaserParameter;
    m_iZOffset = source.m_iZOffset;
    // The component settings hold the projection it is marked under.
    const qx::diagram::Property* settings = source.GetProperties().Find(kComponentProperty);
    if (qx::diagram::Property* own = GetProperties().Find(kComponentProperty); own != nullptr && settings != nullptr)
        own->CopyValues(settings, 0xFFFFFFFFu);
}

// Hands the set and then the chosen parameter to the device. An index the set does not use falls
// back to 1, and there is no search for a lower one as in GetLineWidth: if that parameter is
// missing, the device gets the set only and the result is null.
PParameter* CGraphTemplateComponent::ResolveParameter(PDC& device) const
{
    int maxUsed = kMaxParameterIndex;
    CParameterSet* set = FindParameterSet(&maxUsed);
    if (set == nullptr)
        return nullptr;
    device.SetParameterSet(set);
    int index = GetParameterIndex();
    if (index < 1 || index > kMaxParameterIndex || index > maxUsed)
        index = 1;
    PParameter* parameter = set->GetParameter(index);
    if (parameter != nullptr)
        device.SetParameter(ParamRef::Index(index));
    return parameter;
}

void CGraphTemplateComponent::Draw(qx::ui::DeviceContext& dc)
{
    IEditorSession* session = qx::editor::GetEditorSession();
    if (session != nullptr && session->IsDrawingSuspended())
        return;
    // Only a value of 0 hides the component; without the property it is drawn.
    if (const qx::diagram::Property* visible = GetProperties().Find(380)) {
        if (visible->GetInt() == 0)
            return;
    }
    const CLayer* layer = GetLayer(nullptr);
    if (layer != nullptr && !layer->m_bVisible)
        return;
    const bool inGroup = IsInGroup();
    // A layer whose m_iRepeat is 0 suppresses the point markers of its components.
    const int markers = layer != nullptr && layer->m_iRepeat == 0 ? 0 : m_iPointMarkers;

    CWindowsDC device(dc, qx::ui::Rect{0, 0, 1000, 1000}, markers != 0, false, m_bExtentFrame != 0);
    // In maintenance mode (the editor's services say so) through the lens table.
    if (const qx::shell::AppServices* services = qx::editor::GetEditorServices(); services && services->maintenance)
        device.LoadLensTable();
    device.zoom = m_fMarkerScale;
    device.SetDrawMode(m_iMarkingOrder);
    if (!inGroup && session != nullptr && session->IsLayerTransparencyOn()) {
        const CLayerList* layers = session->GetLayerList();
        bool translucent = false;
        if (layers != nullptr) {
            // One layer with an alpha other than 255 is enough, even if this component lies on
            // another one.
            for (int id : layers->GetIds())
                translucent = translucent || layers->GetLayer(id)->m_iAlpha != 255;
        }
        device.SetLayerTransparency(translucent);
    }
    // Group members show their outlines only, at no outline distance.
    CDrawOptions groupOptions;
    // The options are declared outside the branch because the device receives their address and
    // they must live until the template has painted.
    groupOptions.m_fOutlineDist = 0.0f;
    groupOptions.m_bFillingActive = 0;
    groupOptions.m_bOutline = 1;
    // The group colour wins over the layer's colour, and property 10 counts only for a component
    // with neither group nor layer.
    if (inGroup) {
        device.SetCustomColour(kGroupColour, 255);
        device.SetDrawOptions(&groupOptions);
    } else if (layer != nullptr) {
        device.SetCustomColour(layer->m_uColour, layer->m_iAlpha);
    } else if (const qx::diagram::Property* line = GetProperties().Find(10)) {
        device.SetCustomColour(static_cast<std::uint32_t>(line->GetInt()), 255);
    }
    // The rebuild has to come before the template is painted, or the records of the outdated build
    // would be drawn.
    RebuildIfFlagged();
    if (CPerDatabase* database = SelectedDatabase()) {
        m_pTemplate->SetDatabase(database);
        ResolveParameter(device);
    }
    if (COrder* job = ActualJob())
        job->SetupDevice(&device);
    CTransMatrix matrix;
    TransformToMatrix(matrix, GetAccumulatedXform());
    // The path records keep a recording of their last paint, which they replay while
    // nothing they know of changed. A group member paints in other options than the
    // component alone: both sides of a group paint render afresh.
    if (inGroup)
        MarkPathsChanged();
    m_pTemplate->Draw(&device, matrix, inGroup, inGroup);
    if (inGroup)
        MarkPathsChanged();
}

void CGraphTemplateComponent::MarkPathsChanged()
{
    if (qx::OwnedList<PPath>* paths = m_pTemplate->GetPathList()) {
        for (auto& path : *paths) {
            if (path)
                path->SetChanged(true);
        }
    }
}

// Only the direct parent is looked at; a component deeper inside a group is not counted as a
// member.
bool CGraphTemplateComponent::IsInGroup() const
{
    return GetParent() != nullptr && GetParent()->GetName() == qx::diagram::GroupNode::kGroupName;
}

void CGraphTemplateComponent::PaintWithChildren(qx::diagram::Node& node, qx::ui::DeviceContext& dc)
{
    // A group's own paint is empty: its members paint (as in the editor's view).
    std::function<void(qx::diagram::Node&)> paint = [&dc, &paint](qx::diagram::Node& one) {
        // The old pen and brush are put back before the children paint, so each node starts from
        // the same stock objects whatever the one before it selected.
        const qx::ui::Pen pen = dc.SelectPen(qx::ui::StockPen(qx::ui::BLACK_PEN));
        const qx::ui::Brush brush = dc.SelectBrush(qx::ui::StockBrush(qx::ui::NULL_BRUSH));
        one.Draw(dc);
        dc.SelectPen(pen);
        dc.SelectBrush(brush);
        for (const auto& child : one.GetChildren())
            paint(*child);
    };
    // With fewer than two children the node paints itself and then its child, unless it is a
    // component on a hidden layer, which hides both. With two or more, only the children are
    // painted and the node's own Draw is not called.
    if (node.GetChildren().size() < 2) {
        const auto* component = dynamic_cast<const CGraphTemplateComponent*>(&node);
        const CLayer* layer = component != nullptr ? component->GetLayer(nullptr) : nullptr;
        if (layer == nullptr || layer->m_bVisible)
            paint(node);
        return;
    }
    for (const auto& child : node.GetChildren())
        paint(*child);
}

// Measures how far the fill's outline reaches by drawing into a device that only gathers the
// extent. False means there is nothing to measure, and UpdateRegion then keeps the reference
// points. The template must exist when this is called.
bool CGraphTemplateComponent::MeasureFillOutline(qx::diagram::IntRect& extent) const
{
    const auto* fill = dynamic_cast<const CGraphFillProperties*>(GetProperties().Find(kFillProperty));
    if (fill == nullptr)
        return false;
    const float offset = fill->GetFloatValue(CGraphFillProperties::kOutlineOffset);
    const float distance = fill->GetFloatValue(CGraphFillProperties::kOutlineDistance);
    const bool outlineOn = fill->GetIntValue(CGraphFillProperties::kOutlineOn) != 0;
    // With the outline on, the distance has no effect and only a nonzero offset matters. With it
    // off both count: offset 0 and distance 0.2 are measured at 0.2.
    if (offset == 0.0f && (outlineOn || distance == 0.0f))
        return false;
    // Copies of the path records: measuring must not leave its recording in the
    // records the screen paints from.
    std::unique_ptr<qx::OwnedList<PPath>> paths = m_pTemplate->ClonePaths();
    if (!paths)
        return false;
    CDrawOptions options;
    options.m_bFillingActive = 0;
    options.m_bOutline = 1;
    options.m_fOutlineDist = outlineOn ? offset : offset + distance;
    CInfoDC info;
    info.Begin();
    info.SetDrawOptions(&options);
    CTransMatrix matrix;
    TransformToMatrix(matrix, GetAccumulatedXform());
    for (auto& path : *paths) {
        if (path)
            path->Draw(&info, &matrix, true, true);
    }
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    info.GetExtent(x0, y0, x1, y1);
    // An inverted extent means that no path left anything to measure.
    if (x1 < x0 || y1 < y0)
        return false;
    extent = {x0, y0, x1, y1};
    return true;
}

void CGraphTemplateComponent::PlaceMeasuredExtent(std::vector<qx::diagram::IntPoint>& points,
                                                  const qx::diagram::IntRect& e) const
{
    // The result has four points whatever came in, so the line width can still be added by
    // InflateBounds.
    points = {{e.left, e.top}, {e.left, e.bottom}, {e.right, e.bottom}, {e.right, e.top}};
}

// Only stores the rectangle; the component is not changed until FitToRect uses it up.
void CGraphTemplateComponent::SetFitRect(const qx::diagram::IntRect& rect) { m_rcFit = rect; }

void CGraphTemplateComponent::FitToRect()
{
    const qx::diagram::IntRect fit = m_rcFit;
    // Reset to an empty rectangle before any early return, so a stored rectangle is used at most
    // once and a second call does nothing.
    m_rcFit = qx::diagram::IntRect{0, 0, -1, -1};
    if (fit.right <= fit.left || fit.bottom <= fit.top)
        return;
    const qx::diagram::IntRect own = GetBounds();
    if (own.right <= own.left || own.bottom <= own.top)
        return;
    // The factor that brings the overhanging sides of [low, high] inside [lo, hi].
    auto factor = [](double lo, double hi, double low, double high) {
        // With a fit range of 0 to 100, own sides -50 to 150 give 100 / 200 = 0.5, sides 20 to 120
        // give 80 / 100 = 0.8, and sides -10 to 90 give 90 / 100 = 0.9.
        const double size = high - low;
        if (low < lo && hi < high)
            return (hi - lo) / size;
        if (hi < high)
            return (hi - low) / size;
        if (low < lo)
            return (high - lo) / size;
        return 1.0;
    };
    double sx = factor(fit.left, fit.right, own.left, own.right);
    double sy = factor(fit.top, fit.bottom, own.top, own.bottom);
    // The side that stays fixed is the one that already fits: the right or bottom side when only
    // the left or top overhangs, and the left or top side otherwise.
    const bool leftOnly = own.left < fit.left && !(fit.right < own.right);
    const bool topOnly = own.top < fit.top && !(fit.bottom < own.bottom);
    const qx::diagram::PointF about{static_cast<double>(leftOnly ? own.right : own.left),
                                    static_cast<double>(topOnly ? own.bottom : own.top)};
    // Unequal factors would skew a component that is not aligned with the axes, so both take the
    // smaller one.
    if (!IsOrthogonal())
        sx = sy = std::min(sx, sy);
    if (sx == 1.0 && sy == 1.0)
        return;
    BeginScale();
    ScaleAbout(sx, sy, about);
    const qx::diagram::IntRect scaled = GetBounds();
    // When both sides overhang, neither is a fitting anchor, so the scaled shape still has to
    // move: -50 to 150 scaled by 0.5 about -50 becomes -50 to 50, and a shift of 50 brings it to 0
    // to 100.
    const double dx = own.left < fit.left && fit.right < own.right ? fit.left - scaled.left : 0.0;
    const double dy = own.top < fit.top && fit.bottom < own.bottom ? fit.top - scaled.top : 0.0;
    if (dx != 0.0 || dy != 0.0)
        MoveBy(dx, dy);
}
