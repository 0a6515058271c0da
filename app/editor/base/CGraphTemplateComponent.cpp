/*
 * Keeps a component's template text together with the CTemplate built from it, and draws that
 * template through a window device. SetTemplateText stores and builds the text; Draw rebuilds it
 * if flagged, then sets colour, database and parameter on the way to the template's own Draw.
 * Other methods turn the component's settings into pieces of template text: matrix, projection,
 * parameter lines, uid and name. The selected database, the actual job and the editor session are
 * looked up anew at each use and may be absent, so the methods fall back to defaults or do
 * nothing.
 */
#include "app/editor/base/CGraphTemplateComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/editor/base/CGraphComponentProperties.h"
#include "app/editor/base/CGraphTemplateTextGenerator.h"
#include "app/editor/base/CUnitSettings.h"
#include "app/editor/base/CGraphTextProperties.h"
#include "app/editor/base/CLayerList.h"
#include "app/editor/base/IEditorSession.h"
#include "app/editor/base/PropertyItems.h"
#include "app/screen/CWindowsDC.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/geometry/CTransMatrix.h"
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

// Also the limit assumed for a parameter set that has no MaxUsedIndex attribute.
constexpr int kMaxParameterIndex = 1024;
constexpr int kDefaultLineWidth = 100;
// The single-precision degrees-per-radian factor the editor has always used.
constexpr double kDegreesPerRadian = 57.29582595825195;

CPerDatabase* SelectedDatabase()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client != nullptr ? client->GetDatabase() : nullptr;
}

// The actual job of the selected database; null without a database or job.
COrder* ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    CPerDatabase* database = client != nullptr ? client->GetDatabase() : nullptr;
    if (database == nullptr || client->GetActualJobName().empty())
        return nullptr;
    return dynamic_cast<COrder*>(database->GetEntry("Order", client->GetActualJobName().c_str()));
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain floor(value + 0.5)
// would give -2.
float Round(float value) { return value < 0 ? -std::floor(-value + 0.5f) : std::floor(value + 0.5f); }

// "%.5f" / "%.0f" in the C locale's form.
std::string DecimalText(double value, int decimals) { return qx::FormatFixed(value, decimals); }

}  // namespace

CGraphTemplateComponent::CGraphTemplateComponent()
{
    // The sheet's entries of the two sets every component has (once per process).
    qx::editor::AddPropertyItem(kComponentProperty, 7342, 0, 16);
    qx::editor::AddPropertyItem(kParameterProperty, 7366, 3, 1);
    GetProperties().Add(std::make_shared<CGraphComponentProperties>());
    GetProperties().Add(std::make_shared<CGraphTwoIntProperty>(kParameterProperty, 1, 0));
    CPerDatabase* database = SelectedDatabase();
    // The template gets a database in either case: the default one stands in when nothing is
    // selected.
    m_pTemplate = std::make_unique<CTemplate>(database != nullptr ? database : &Database::GetDefault());
    // A negative id means no layer; GetLayer answers null for it.
    m_iLayerId = -1;
}

// Delegates to the default constructor first, so the property sets and an own CTemplate exist
// before anything is copied into them. The template is not shared with the source; it is built
// again from the text in the last step. The dirty flags come along, so a rebuild pending in the
// source is pending here too.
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
    m_uDirty = source.m_uDirty;
    m_strName = source.m_strName;
    SetTemplateText(source.m_strText);
}

// The barcode items have to be detached while the template still exists, before the member is
// destroyed.
CGraphTemplateComponent::~CGraphTemplateComponent()
{
    if (m_pTemplate)
        m_pTemplate->DetachBarcodeItems();
}

std::unique_ptr<CGraphTemplateComponent> CGraphTemplateComponent::Duplicate(bool) const { return nullptr; }

// Takes over no fields: the ones passed in are destroyed by the clear, and false is returned.
bool CGraphTemplateComponent::AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields)
{
    fields.clear();
    return false;
}

std::unique_ptr<qx::diagram::Node> CGraphTemplateComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphTemplateComponent(*this));
}

// The text is stored before it is built and stays stored when the build fails, so m_strText can
// hold text that does not build; m_bTemplateValid tells the two cases apart. The database is
// chosen again on each call, because the selection may have changed since the last build.
bool CGraphTemplateComponent::SetTemplateText(const std::string& text)
{
    m_strText = text;
    m_pTemplate->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
    CPerDatabase* database = SelectedDatabase();
    m_pTemplate->SetDatabase(database != nullptr ? database : &Database::GetDefault());
    m_bTemplateValid = m_pTemplate->Build();
    return m_bTemplateValid;
}

// The flag is cleared whatever the build returns, so a text that does not build is not tried again
// at each Draw.
void CGraphTemplateComponent::RebuildIfFlagged()
{
    if ((m_uDirty & kRebuildFlag) == 0)
        return;
    SetTemplateText(m_strText);
    m_uDirty &= ~kRebuildFlag;
}

void CGraphTemplateComponent::OnPropertyChanged(std::uint32_t id)
{
    if (id == kComponentProperty || id == kParameterProperty)
        UpdateTemplate();
}

int CGraphTemplateComponent::GetParameterIndex() const
{
    const qx::diagram::Property* p = GetProperties().Find(kParameterProperty);
    return p != nullptr ? p->GetInt() : 1;
}

// Zero stands for no second index, and GetParameterLines then leaves it out.
int CGraphTemplateComponent::GetSecondParameterIndex() const
{
    const auto* p = dynamic_cast<const CGraphTwoIntProperty*>(GetProperties().Find(kParameterProperty));
    return p != nullptr ? p->GetSecond() : 0;
}

// Changes the property in place if the component has one, and adds it otherwise.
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

// A job that names a parameter set gets the set of that name from the database, or null if there
// is none; the job's own set is used only when the name is empty. maxUsedIndex is written only
// when a set is found, so the caller has to give it a start value.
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

// Checks only the parameter index and leaves the template text alone. An index above the set's
// MaxUsedIndex goes back to 1 while the second index is kept: with a limit of 5, (7,2) becomes
// (1,2). True means the actual job names a parameter set, even if no set of that name was found.
bool CGraphTemplateComponent::UpdateTemplate()
{
    COrder* job = ActualJob();
    if (job == nullptr || job->GetParameterName() == nullptr || *job->GetParameterName() == '\0')
        return false;
    // Needs no null check, since ActualJob finds a job only in a selected database.
    CPerDatabase* database = SelectedDatabase();
    auto* set = dynamic_cast<CParameterSet*>(database->GetEntry("PSet", job->GetParameterName()));
    std::string text;
    if (set != nullptr && set->GetAttribute("MaxUsedIndex", text) && GetParameterIndex() > std::atoi(text.c_str()))
        SetParameterIndex(1, GetSecondParameterIndex());
    return true;
}

// Takes the width from the nearest parameter at or below the index: if 5 and 4 do not exist, 3 is
// used. An index outside the range starts at 1, and the default width applies when there is no set
// or the search finds nothing.
float CGraphTemplateComponent::GetLineWidth() const
{
    int index = GetParameterIndex();
    if (index < 1 || index >= kMaxParameterIndex)
        index = 1;
    CParameterSet* set = FindParameterSet(nullptr);
    if (set == nullptr)
        return static_cast<float>(kDefaultLineWidth);
    for (int i = index; i >= 1; --i) {
        if (PParameter* parameter = set->GetParameter(i))
            return static_cast<float>(parameter->GetLineWidth());
    }
    return static_cast<float>(kDefaultLineWidth);
}

// Pushes the four corners of a frame outwards by an amount that depends on the line width; with
// another number of points nothing changes.
void CGraphTemplateComponent::InflateBounds(std::vector<qx::diagram::IntPoint>& points) const
{
    if (points.size() != 4)
        return;
    // Works out at five units per unit of line width, so the default of 100 moves a corner by 500.
    const auto d = static_cast<std::int32_t>(GetLineWidth() * 10000.0f / 2000.0f);
    // Returns the index of the smallest or largest key; on a tie the earlier point wins.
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
    // Widened before adding, so that large coordinates cannot overflow the sum or difference.
    auto sum = [](const qx::diagram::IntPoint& p) { return static_cast<long long>(p.x) + p.y; };
    auto diff = [](const qx::diagram::IntPoint& p) { return static_cast<long long>(p.x) - p.y; };
    // Sum and difference of x and y find the corners whatever order the points come in. For (0,0),
    // (1000,0), (1000,1000), (0,1000) the smallest sum is (0,0) and the smallest difference
    // (0,1000); the largest sum is (1000,1000) and the largest difference (1000,0). With d = 500
    // they move to (-500,-500), (-500,1500), (1500,1500) and (1500,-500).
    const std::size_t minSum = pick(sum, false);
    const std::size_t minDiff = pick(diff, false);
    const std::size_t maxSum = pick(sum, true);
    const std::size_t maxDiff = pick(diff, true);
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

// Wraps the text between a matrix line and an empty TransMatrix(). The coefficients go out as m11,
// m21, m12, m22, the same order as in TransformToMatrix. The shift is rounded to whole units
// before it is printed, so a dx of 12.6 appears as 13.00000.
std::string CGraphTemplateComponent::GetTransMatrixText(const qx::diagram::Xform& t) const
{
    return "TransMatrix(" + DecimalText(t.m11, 5) + "," + DecimalText(t.m21, 5) + "," + DecimalText(t.m12, 5) + "," + DecimalText(t.m22, 5) +
           "," + DecimalText(Round(t.dx), 5) + "," + DecimalText(Round(t.dy), 5) + ")\n\n" + m_strText + "TransMatrix()";
}

// Empty without the property or for a kind other than 1 and 2. The offsets are added to the
// centre's x and y only: a plane with centre 10, 20, 0, offsets 5 and 5 and angles 0, 0, 90 gives
// Project(Plane,15,25,0,0,0,90) and a line break.
std::string CGraphTemplateComponent::GetProjectionText(float ox, float oy) const
{
    const auto* set = dynamic_cast<const CGraphComponentProperties*>(GetProperties().Find(kComponentProperty));
    if (set == nullptr)
        return {};
    const int kind = static_cast<int>(set->GetValue(1));
    std::string text;
    if (kind == 1)
        text = "Project(Plane,";
    else if (kind == 2)
        text = "Project(Sphere,";
    else
        return {};
    auto value = [](double v) { return DecimalText(v, 0) + ","; };
    text += value(set->GetValue(2) + ox) + value(set->GetValue(3) + oy) + value(set->GetValue(4));
    if (kind == 2) {
        // The integer switches multiply the first two radii: with a radius of 50, a switch of 0
        // writes 0 and one of -1 writes -50.
        text += value(static_cast<int>(set->GetValue(11)) * set->GetValue(5)) +
                value(static_cast<int>(set->GetValue(12)) * set->GetValue(6)) + value(set->GetValue(7));
    }
    text += value(set->GetValue(8)) + value(set->GetValue(9)) + DecimalText(set->GetValue(10), 0) + ")\n";
    return text;
}

// Angle in degrees, brought to 0 or above. wholeChain takes precedence over parentChain; with
// neither, the component's local transform counts. A parent request without a parent uses a
// default transform.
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
    // Dividing out the scale leaves cosine and sine. A zero scale falls back to 1 and 0, and the
    // clamp catches rounding just beyond 1, for which acos and asin would return NaN.
    double c = sx != 0 ? t.m11 / sx : 1.0;
    double s = sy != 0 ? t.m12 / sy : 0.0;
    c = std::clamp(c, -1.0, 1.0);
    s = std::clamp(s, -1.0, 1.0);
    double angle = std::acos(c) * kDegreesPerRadian;
    // acos alone covers 0 to 180, so the sign of the sine picks the half: cosine 0 with sine -1
    // gives 90, then -90, and finally 270.
    if (std::asin(s) < 0)
        angle = -angle;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

// Rounded to the nearest whole degree, so 359.6 comes out as 360 and not as 0.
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
    UpdateTemplate();
}

void CGraphTemplateComponent::SetLayerId(int id, bool notify)
{
    m_iLayerId = id;
    if (notify) {
        if (IEditorSession* session = qx::editor::GetEditorSession())
            session->Repaint(this);
    }
}

// A list passed in is the only one searched; the session's list is used just when list is null.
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

// Both branches must keep the same field order, with the base class's part last. Reading goes into
// locals first, so a read that throws leaves this class's own fields as they were. The text is set
// at the very end, as that also builds the template.
void CGraphTemplateComponent::Serialize(qx::platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::uint32_t{0};
        for (float v : m_fPosition)
            ar << v;
        ar.WriteString(m_strText);
        // Negative values survive the unsigned form: a layer id of -1 is stored as 4294967295 and
        // cast back on reading.
        ar << static_cast<std::uint32_t>(m_iPointMarkers) << m_fMarkerScale << static_cast<std::uint32_t>(m_iLayerId);
        ar.WriteString(m_strUid);
        ar.WriteString(m_strName);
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
    PointNode::Serialize(ar);
    m_fPosition = position;
    m_iPointMarkers = static_cast<int>(markers);
    m_fMarkerScale = scale;
    m_iLayerId = static_cast<int>(layer);
    m_strUid = std::move(uid);
    m_strName = std::move(name);
    SetTemplateText(text);
}

// The base class's region stands unless there are four points, a session and a bound mode other
// than 0; then the inflated frame replaces it.
void CGraphTemplateComponent::UpdateRegion()
{
    PointNode::UpdateRegion();
    IEditorSession* session = qx::editor::GetEditorSession();
    if (GetPoints().size() != 4 || session == nullptr || session->GetUnitSettings().m_iBoundMode == 0)
        return;
    std::vector<qx::diagram::IntPoint> points = GetReferencePoints();
    InflateBounds(points);
    qx::diagram::Region region;
    region.polygons.push_back(std::move(points));
    SetRegion(std::move(region));
}

// Gives the lines to put around a text so that it uses this component's parameters. Indices (3,0)
// give Parameter(3), (1,2) give Parameter(1,2), and (1,0) need no line, so both strings stay
// empty. An index above the maximum is taken as 1.
void CGraphTemplateComponent::GetParameterLines(std::string& before, std::string& after) const
{
    int n = GetParameterIndex();
    int s = GetSecondParameterIndex();
    if (n > kMaxParameterIndex)
        n = 1;
    before.clear();
    after.clear();
    if (s > kMaxParameterIndex) {
        s = 1;
        before = "Parameter(" + std::to_string(n) + ",1)\n";
    } else if (s != 0) {
        before = "Parameter(" + std::to_string(n) + "," + std::to_string(s) + ")\n";
    } else if (n > 1) {
        before = "Parameter(" + std::to_string(n) + ")\n";
    }
    // Holds exactly when an opening line was written, so that whatever follows the text is back on
    // parameter 1.
    if ((n > 1 && n <= kMaxParameterIndex) || s != 0)
        after = "\nParameter(1)";
}

// Each part ends with a comma, so further arguments can follow directly; an empty uid or name is
// left out.
std::string CGraphTemplateComponent::GetUidNameText() const
{
    std::string text;
    if (!m_strUid.empty())
        text += "uid=\"" + CGraphTemplateTextGenerator::DoubleQuotes(m_strUid) + "\",";
    if (!m_strName.empty())
        text += "name=\"" + CGraphTemplateTextGenerator::DoubleQuotes(m_strName) + "\",";
    return text;
}

// Unchanged text is not built again and counts as success, whatever its last build returned. If
// new text does not build, it is already stored but the region keeps its old shape.
bool CGraphTemplateComponent::ApplyText(const std::string& text)
{
    if (text != m_strText && !SetTemplateText(text))
        return false;
    UpdateRegion();
    return true;
}

// Leaves out the template text, which the caller has to set. With newUid the copy gets an identity
// of its own; a source without a transform leaves the present one in place.
void CGraphTemplateComponent::CopyCommonFrom(const CGraphTemplateComponent& source, bool newUid)
{
    m_strUid = newUid ? NewGuidId() : source.m_strUid;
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
    SetParameterIndex(source.GetParameterIndex(), source.GetSecondParameterIndex());
}

// Hands the set and the chosen parameter to the device. An index out of range or above
// MaxUsedIndex becomes 1, for example 8 with a limit of 5. The device keeps the set even when that
// parameter does not exist and null is returned.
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
    // Property 380 hides the component when it is 0; a component without it is drawn.
    if (const qx::diagram::Property* visible = GetProperties().Find(380)) {
        if (visible->GetInt() == 0)
            return;
    }
    const CLayer* layer = GetLayer(nullptr);
    if (layer != nullptr && !layer->m_bVisible)
        return;
    const bool inGroup = GetParent() != nullptr && GetParent()->GetName() == qx::diagram::GroupNode::kGroupName;
    // A layer whose m_iRepeat is 0 suppresses the point markers; without a layer they stay on.
    const int markers = layer != nullptr && layer->m_iRepeat == 0 ? 0 : m_iPointMarkers;

    CWindowsDC device(dc, qx::ui::Rect{0, 0, 1000, 1000}, markers != 0, false, m_bExtentFrame != 0);
    device.SetDrawMode(m_iMarkingOrder);
    if (!inGroup && session != nullptr && session->IsLayerTransparencyOn()) {
        const CLayerList* layers = session->GetLayerList();
        // One layer in the whole list with an alpha other than 255 is enough, even if this
        // component lies on another.
        bool translucent = false;
        if (layers != nullptr) {
            for (int id : layers->GetIds())
                translucent = translucent || layers->GetLayer(id)->m_iAlpha != 255;
        }
        device.SetLayerTransparency(translucent);
    }
    // Group membership outranks the layer's colour, and that outranks the component's own property
    // 10. If none applies, the device keeps the colour it started with.
    if (inGroup) {
        device.SetCustomColour(kGroupColour, 255);
    } else if (layer != nullptr) {
        device.SetCustomColour(layer->m_uColour, layer->m_iAlpha);
    } else if (const qx::diagram::Property* line = GetProperties().Find(10)) {
        device.SetCustomColour(static_cast<std::uint32_t>(line->GetInt()), 255);
    }
    // The rebuild comes first so that the current text is drawn. Without a selected database the
    // template stays on the one set at its last build, and no parameter is passed to the device.
    RebuildIfFlagged();
    if (CPerDatabase* database = SelectedDatabase()) {
        m_pTemplate->SetDatabase(database);
        ResolveParameter(device);
    }
    CTransMatrix matrix;
    TransformToMatrix(matrix, GetAccumulatedXform());
    m_pTemplate->Draw(&device, matrix, inGroup, inGroup);
}
