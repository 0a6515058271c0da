#include "core/graphics/paths/PPath.h"

#include "core/graphics/paths/internal/RecordBlocks.h"

#include "core/devices/PDC.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A whole copy: a transform's own assignment keeps the target's projection
// when the source has none, which a copied record must not inherit.
void CopyTransform(CTransMatrix& target, const CTransMatrix& source)
{
    target.TakeProjection();
    target = source;
}

// Cached parameters are carried over only for the pulsed-laser classes (the
// CO2 class derives from the pulsed one).
std::unique_ptr<PParameter> CopyCachedParameter(const PParameter* cached)
{
    if (dynamic_cast<const CNdYAGParameter*>(cached) == nullptr)
        return nullptr;
    return cached->Clone();
}

bool RotationMoved(float a, float b)
{
    return std::fabs(a - b) > PPath::kRotationTolerance;
}

// Under AddressSanitizer each record keeps its own heap block, so that a use
// after delete is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecordsInBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecordsInBlocks = false;
#else
constexpr bool kRecordsInBlocks = true;
#endif
#else
constexpr bool kRecordsInBlocks = true;
#endif

// Never destroyed: records of static objects may be deleted after it would be.
qx::RecordBlocks& RecordStorage()
{
    static auto* const blocks = new qx::RecordBlocks(sizeof(PPath), alignof(PPath));
    return *blocks;
}

}  // namespace

// What most records never have: an owned item, a second parameter, the
// recording and what the last drawing went by, a cached parameter, owned fill
// parameters.
struct PPath::Rare {
    std::unique_ptr<PPolygroup> m_pOwnedItem;  // set only in an owning record
    ParamRef m_SecondParameter;
    std::unique_ptr<CCacheDC> m_pRecording;
    std::unique_ptr<Rendering> m_pRendering;
    std::unique_ptr<PParameter> m_pCachedParameter;  // kept for 2-D codes and bitmaps
    // Fill parameters this record owns (made by assignment). Kept until the
    // record goes even when other ones are attached, since a device may still
    // point at them.
    std::unique_ptr<CDrawOptions> m_pOwnedDrawOptions;
    Marks m_Marks;
};

const PPath::Marks& PPath::GetMarks() const
{
    static const Marks defaults;
    return m_pRare ? m_pRare->m_Marks : defaults;
}

void PPath::SetMarks(const Marks& marks)
{
    if (m_pRare || !(marks == Marks()))
        Rarely().m_Marks = marks;
}

bool PPath::HasStartScript() const { return GetMarks().startScript; }
bool PPath::HasEndScript() const { return GetMarks().endScript; }
int32_t PPath::IsControllerScript() const { return GetMarks().controllerScript; }
int32_t PPath::GetCellIndex() const { return GetMarks().cellIndex; }
int32_t PPath::GetCellCounter() const { return GetMarks().cellCounter; }
int32_t PPath::GetZOffset() const { return GetMarks().zOffset; }

void PPath::SetCellIndex(int32_t index)
{
    Marks marks = GetMarks();
    marks.cellIndex = index;
    SetMarks(marks);
}

void PPath::SetCellCounter(int32_t counter)
{
    Marks marks = GetMarks();
    marks.cellCounter = counter;
    SetMarks(marks);
}

void PPath::SetZOffset(int32_t z)
{
    Marks marks = GetMarks();
    marks.zOffset = z;
    SetMarks(marks);
}

void* PPath::operator new(std::size_t size)
{
    if (!kRecordsInBlocks || size != sizeof(PPath))
        return ::operator new(size);
    return RecordStorage().Allocate();
}

void PPath::operator delete(void* record, std::size_t size) noexcept
{
    if (!kRecordsInBlocks || size != sizeof(PPath))
        ::operator delete(record);
    else
        RecordStorage().Free(record);
}

PPath::PPath() = default;

PPath::~PPath() = default;

PPath::Rare& PPath::Rarely()
{
    if (!m_pRare)
        m_pRare = std::make_unique<Rare>();
    return *m_pRare;
}

CCacheDC& PPath::Recording()
{
    Rare& rare = Rarely();
    if (!rare.m_pRecording)
        rare.m_pRecording = std::make_unique<CCacheDC>();
    return *rare.m_pRecording;
}

const CCacheDC& PPath::GetRecording() const
{
    static const CCacheDC none;
    return m_pRare && m_pRare->m_pRecording ? *m_pRare->m_pRecording : none;
}

void PPath::FreeOwned()
{
    m_pItem = nullptr;
    if (!m_pRare)
        return;
    m_pRare->m_pOwnedItem.reset();
    m_pRare->m_pOwnedDrawOptions.reset();
    m_pRare->m_pCachedParameter.reset();
}

ParamRef PPath::GetSecondParameter() const
{
    return m_pRare ? m_pRare->m_SecondParameter : ParamRef();
}

void PPath::SetParameters(ParamRef parameter, ParamRef secondParameter)
{
    m_Parameter = parameter;
    if (m_pRare || !secondParameter.IsNone())
        Rarely().m_SecondParameter = secondParameter;
}

const PParameter* PPath::GetCachedParameter() const
{
    return m_pRare ? m_pRare->m_pCachedParameter.get() : nullptr;
}


void PPath::Init(const CTransMatrix& transform, PPolygroup* item, ParamRef parameter, int32_t repeatCount,
                 int32_t layerDelay, int32_t layerSequence, bool startScript, bool endScript,
                 const char* layerUid, int32_t controllerScript, ParamRef secondParameter)
{
    LabelsView labels;
    if (layerUid != nullptr) {
        labels.layerUid = std::string_view(layerUid).substr(0, kLayerUidLength);
        labels.hasLayerUid = true;
    }
    labels.layer = {repeatCount, layerDelay, layerSequence};
    // Made first: the fill parameters freed below may be the ones the old labels name.
    LabelsRef shared = ShareLabels(labels);
    // The item may be one this record owns; keep it alive until it is replaced.
    std::unique_ptr<PPolygroup> previousItem = m_pRare ? std::move(m_pRare->m_pOwnedItem) : nullptr;
    FreeOwned();
    m_pLabels = shared;
    m_pItem = item;
    if (previousItem && item == previousItem.get())
        Rarely().m_pOwnedItem = std::move(previousItem);
    m_bOwns = m_pRare && m_pRare->m_pOwnedItem != nullptr;
    SetParameters(parameter, secondParameter);
    CopyTransform(m_Matrix, transform);
    if (m_pRare) {
        m_pRare->m_pRendering.reset();
        if (m_pRare->m_pRecording)
            m_pRare->m_pRecording->Reset();
    }
    m_bChanged = true;
    Marks marks;
    marks.startScript = startScript;
    marks.endScript = endScript;
    marks.controllerScript = controllerScript;
    SetMarks(marks);
    m_bDrawn = false;
    m_Offset = CPointF();
}

std::unique_ptr<PPath> PPath::Clone() const
{
    auto clone = std::make_unique<PPath>();
    clone->Init(m_Matrix, m_pItem, m_Parameter, GetRepeatCount(), GetLayerDelay(), GetLayerSequence(),
                HasStartScript(), HasEndScript(), GetLayerUid(), IsControllerScript(), GetSecondParameter());
    if (m_pRare && m_pRare->m_pRendering)
        CopyTransform(clone->Rendered().outer, m_pRare->m_pRendering->outer);
    clone->m_bDrawn = m_bDrawn;
    clone->SetMarks(GetMarks());
    clone->m_pLabels = m_pLabels;
    clone->m_Offset = m_Offset;
    return clone;
}

PPath& PPath::operator=(const PPath& source)
{
    if (&source == this)
        return *this;
    // Copies first: the source may share an object this record owns (a clone).
    std::unique_ptr<PPolygroup> item = source.m_pItem ? source.m_pItem->CopyByKind() : nullptr;
    CDrawOptions* sourceOptions = source.GetDrawOptions();
    std::unique_ptr<CDrawOptions> options = sourceOptions ? std::make_unique<CDrawOptions>(*sourceOptions) : nullptr;
    LabelsView wanted = source.CurrentLabels();
    wanted.drawOptions = options.get();
    LabelsRef labels = ShareLabels(wanted);
    const Rare* from = source.m_pRare.get();
    std::unique_ptr<PParameter> cached = CopyCachedParameter(source.GetCachedParameter());
    std::unique_ptr<Rendering> rendering;
    if (from && from->m_pRendering) {
        const Rendering& last = *from->m_pRendering;
        rendering = std::make_unique<Rendering>();
        CopyTransform(rendering->outer, last.outer);
        rendering->rotation = last.rotation;
        rendering->fillLineDistance = last.fillLineDistance;
        rendering->curveStep = last.curveStep;
        rendering->lineWidth = last.lineWidth;
        rendering->lineOverlap = last.lineOverlap;
    }

    FreeOwned();
    Rare& rare = Rarely();
    rare.m_pOwnedItem = std::move(item);
    m_pItem = rare.m_pOwnedItem.get();
    rare.m_pOwnedDrawOptions = std::move(options);
    rare.m_pCachedParameter = std::move(cached);
    m_bOwns = true;

    m_Parameter = source.m_Parameter;
    rare.m_SecondParameter = source.GetSecondParameter();
    CopyTransform(m_Matrix, source.m_Matrix);
    rare.m_pRendering = std::move(rendering);
    m_Offset = source.m_Offset;
    m_bDrawn = source.m_bDrawn;
    m_bChanged = source.m_bChanged;
    rare.m_Marks = source.GetMarks();
    m_pLabels = labels;
    // The recording is not copied; an old one of this record shows another item.
    if (rare.m_pRecording)
        rare.m_pRecording->Reset();
    return *this;
}

void PPath::Draw(PDC* device, const CTransMatrix* outer, bool useDeviceOptions, bool keepFill)
{
    if (device == nullptr)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = outer != nullptr ? *outer : identity;

    m_bDrawn = true;
    if (m_pItem == nullptr || m_pItem->IsEmpty()) {
        CopyTransform(Rendered().outer, t);
        return;
    }

    device->SetParameter(m_Parameter);
    PParameter* parameter = device->GetParameter();
    const std::array<std::string, 2>& texts = GetTexts();
    device->SetObjectIds(texts[0], texts[1]);

    using qx::ItemKind;
    const ItemKind kind = m_pItem->GetKind();
    const bool bitmap = kind == ItemKind::ScaleBitmap;
    const bool codeOrBitmap = kind == ItemKind::IDMatrix || bitmap;
    const bool turnsWithDevice = codeOrBitmap || kind == ItemKind::Barcode;
    const bool usesParameter = kind == ItemKind::Barcode || bitmap || kind == ItemKind::PolyPoint ||
                               kind == ItemKind::GraphObject;

    const bool changedOnEntry = m_bChanged;
    m_bChanged = false;
    float fillLineDistance = 0.0f;
    float curveStep = 0.0f;
    const CDrawOptions* options = GetDrawOptions();
    if (options != nullptr) {
        fillLineDistance = std::max(options->m_fLineSpace, device->GetMinResolution());
        curveStep = std::max(options->m_fCurveStep, device->GetMinCurveResolution());
    }

    const Rendering& last = LastRendering();
    if (t != last.outer)
        m_bChanged = true;
    else if (options != nullptr && fillLineDistance != last.fillLineDistance)
        m_bChanged = true;
    else if (options != nullptr && curveStep != last.curveStep)
        m_bChanged = true;
    else if (parameter != nullptr && (parameter->GetLineWidth() != last.lineWidth ||
                                      parameter->GetLineOverlapFactor() != last.lineOverlap))
        m_bChanged = true;
    else if (turnsWithDevice && RotationMoved(device->GetRotation(), last.rotation))
        m_bChanged = true;
    else if (usesParameter) {
        const PParameter* cached = GetCachedParameter();
        if (parameter == nullptr) {
            if (cached)
                m_bChanged = true;
        } else if (bitmap && (!cached || !(*cached == *parameter))) {
            Rarely().m_pCachedParameter = parameter->Clone();
            m_bChanged = true;
        }
    }
    if (changedOnEntry)
        m_bChanged = true;

    Recording().SetTarget(device);
    Rare& rare = *m_pRare;

    if (m_bChanged) {
        Rendering& now = Rendered();
        CopyTransform(now.outer, t);
        if (parameter != nullptr) {
            now.lineWidth = parameter->GetLineWidth();
            now.lineOverlap = parameter->GetLineOverlapFactor();
            if (codeOrBitmap && (!rare.m_pCachedParameter || !(*rare.m_pCachedParameter == *parameter)))
                rare.m_pCachedParameter = parameter->Clone();
        } else {
            now.lineWidth = kDefaultLineWidth;
            now.lineOverlap = kDefaultLineOverlap;
            // Rendered without a parameter object: a clone kept from before would
            // make every later drawing stale.
            rare.m_pCachedParameter.reset();
        }
        rare.m_pRecording->Reset();
        now.fillLineDistance = fillLineDistance;
        now.curveStep = curveStep;
    } else {
        if (rare.m_pRecording->Replay(device))
            return;
        rare.m_pRecording->Reset();
    }
    Render(device, t, useDeviceOptions, keepFill);
}

void PPath::Render(PDC* device, const CTransMatrix& outer, bool useDeviceOptions, bool keepFill)
{
    // The device holds its fill parameters as read-only, but the drawing sets
    // their inverted flag and fill switch for its own time, as the marking
    // system has always done.
    CCacheDC* recording = m_pRare->m_pRecording.get();
    const ParamRef secondParameter = m_pRare->m_SecondParameter;
    CDrawOptions* fill = const_cast<CDrawOptions*>(recording->GetDrawOptions());
    recording->SetParameter(m_Parameter);
    CDrawOptions* own = GetDrawOptions();
    if (useDeviceOptions) {
        if (fill != nullptr && own != nullptr)
            fill->m_bInverted = own->m_bInverted;
        recording->SetDrawOptions(fill);
    } else {
        recording->SetDrawOptions(own);
        fill = own;
    }
    const std::uint8_t fillSwitch = fill != nullptr ? fill->m_bFillingActive : 0;
    if (fill != nullptr && !keepFill)
        fill->m_bFillingActive = 0;

    const float lineWidth = static_cast<float>(LastRendering().lineWidth);
    if (PProjection* projection = m_Matrix.GetProjection()) {
        projection->SetTransform(outer);
        projection->SetDistance(recording->GetProjectionDistance());
        m_pItem->Draw(recording, &m_Matrix, lineWidth, m_Parameter, secondParameter);
    } else {
        CTransMatrix own(m_Matrix);
        own.TranslateBy(m_Offset);
        const CTransMatrix full = outer.Multiply(own);
        m_pItem->Draw(recording, &full, lineWidth, m_Parameter, secondParameter);
    }

    m_bChanged = false;
    if (fill != nullptr)
        fill->m_bFillingActive = fillSwitch;
    Rendered().rotation = device->GetRotation();
    // A finished recording keeps only the room it fills: every drawn record holds
    // one, and the first room a recording takes is far more than a glyph needs.
    recording->Shrink();
}

void PPath::Refresh(PDC* device)
{
    if (device == nullptr || !m_bDrawn)
        return;
    const ParamRef secondParameter = GetSecondParameter();
    if (!m_bChanged && !RotationMoved(device->GetRotation(), LastRendering().rotation) &&
        (secondParameter.IsNone() || secondParameter == m_Parameter)) {
        // The plain value, without the device's own reaction to a new parameter.
        device->PDC::SetParameter(m_Parameter);
        return;
    }
    const CTransMatrix outer(LastRendering().outer);
    Draw(device, &outer, false, true);
}

bool PPath::GetFirstPoint(int32_t& x, int32_t& y)
{
    return m_pRare && m_pRare->m_pRecording && m_pRare->m_pRecording->GetFirstPoint(x, y);
}

bool PPath::ShiftRecording(float dx, float dy)
{
    const CTransMatrix& outer = LastRendering().outer;
    const float sx = outer.a11 * dx + outer.a12 * dy;
    const float sy = outer.a21 * dx + outer.a22 * dy;
    return m_pRare && m_pRare->m_pRecording && m_pRare->m_pRecording->Translate(sx, sy, 0.0f);
}

void PPath::SetMatrix(const CTransMatrix& matrix, bool allowShift)
{
    if (matrix == m_Matrix)
        return;
    if (allowShift && matrix.GetProjection() == nullptr && m_Matrix.GetProjection() == nullptr &&
        matrix.a11 == m_Matrix.a11 && matrix.a21 == m_Matrix.a21 && matrix.a12 == m_Matrix.a12 &&
        matrix.a22 == m_Matrix.a22 && !m_bChanged &&
        ShiftRecording(matrix.tx - m_Matrix.tx, matrix.ty - m_Matrix.ty)) {
        m_Matrix = matrix;
        return;
    }
    m_bChanged = true;
    m_Matrix = matrix;
}

void PPath::SetPosition(float x, float y)
{
    if (x == m_Matrix.tx && y == m_Matrix.ty)
        return;
    if (m_bChanged || m_Matrix.GetProjection() != nullptr)
        m_bChanged = true;
    else if (!ShiftRecording(x - m_Matrix.tx, y - m_Matrix.ty))
        m_bChanged = true;
    m_Matrix.tx = x;
    m_Matrix.ty = y;
}

void PPath::GetPosition(float& x, float& y) const
{
    x = m_Offset.x + m_Matrix.tx;
    y = m_Offset.y + m_Matrix.ty;
}

void PPath::SetOffset(float x, float y)
{
    if (x != m_Offset.x || y != m_Offset.y)
        m_bChanged = true;
    m_Offset.Set(x, y);
}

void PPath::SetOuterTransform(CTransMatrix transform)
{
    if (transform != LastRendering().outer) {
        CopyTransform(Rendered().outer, transform);
        m_bChanged = true;
    }
}

float PPath::SetItem(PPolygroup* item)
{
    // The same item again (a barcode's digit glyphs, every generation) costs no divisions.
    if (item == m_pItem)
        return 0.0f;
    if (m_bOwns && m_pItem != nullptr)
        return 0.0f;
    // An item set here is never the record's own. An empty copy flagged as owning would keep
    // the first glyph a field points it at (a code's hidden text) for good.
    m_bOwns = false;
    const float oldAspect = m_pItem != nullptr ? m_pItem->GetAspect() : 0.0f;
    const float newAspect = item != nullptr ? item->GetAspect() : 0.0f;
    m_pItem = item;
    m_bChanged = true;
    return newAspect - oldAspect;
}

void PPath::SetDrawOptions(CDrawOptions* options)
{
    LabelsView labels = CurrentLabels();
    labels.drawOptions = options;
    SetLabels(labels);
    m_bChanged = true;
}

void PPath::SetRepeatCount(int32_t count)
{
    LabelsView labels = CurrentLabels();
    labels.layer.repeatCount = count;
    SetLabels(labels);
}

void PPath::SetParameterSet(const CParameterSet* set)
{
    if (set != GetRecording().GetParameterSet()) {
        m_bChanged = true;
        Recording().SetParameterSet(set);
    }
}

void PPath::SetComponentName(const char* name)
{
    LabelsView labels = CurrentLabels();
    labels.hasComponentName = name != nullptr;
    labels.componentName = name != nullptr ? std::string_view(name) : std::string_view();
    SetLabels(labels);
}

PPath::LabelsView PPath::CurrentLabels() const
{
    LabelsView view;
    if (const Labels* now = m_pLabels.get()) {
        view.layerUid = std::string_view(now->LayerUid(), now->layerUidLength);
        view.componentName = std::string_view(now->ComponentName(), now->componentNameLength);
        if (now->texts)
            view.texts = {(*now->texts)[0], (*now->texts)[1]};
        view.layer = now->layer;
        view.drawOptions = now->drawOptions;
        view.hasLayerUid = now->hasLayerUid;
        view.hasComponentName = now->hasComponentName;
    }
    return view;
}

PPath::LabelsRef::LabelsRef(const Labels* labels) : m_p(labels)
{
    if (m_p != nullptr)
        m_p->holders.fetch_add(1, std::memory_order_relaxed);
}

PPath::LabelsRef& PPath::LabelsRef::operator=(const LabelsRef& other)
{
    if (other.m_p != nullptr)
        other.m_p->holders.fetch_add(1, std::memory_order_relaxed);
    reset();
    m_p = other.m_p;
    return *this;
}

void PPath::LabelsRef::reset()
{
    if (m_p != nullptr && m_p->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_p->~Labels();
        ::operator delete(const_cast<Labels*>(m_p));
    }
    m_p = nullptr;
}

PPath::LabelsRef PPath::ShareLabels(const LabelsView& wanted)
{
    if (!wanted.hasLayerUid && !wanted.hasComponentName && wanted.texts[0].empty() && wanted.texts[1].empty() &&
        wanted.layer == LayerNumbers() && wanted.drawOptions == nullptr)
        return LabelsRef();
    // The sets made last on this thread: a record is labelled in steps (layer,
    // then component, then texts), and the next record of the run takes the
    // same steps.
    thread_local std::array<LabelsRef, 4> recent;
    thread_local std::size_t next = 0;
    for (const LabelsRef& made : recent) {
        if (!made)
            continue;
        const Labels& m = *made.get();
        const std::string_view noText;
        if (m.hasLayerUid == wanted.hasLayerUid && m.hasComponentName == wanted.hasComponentName &&
            m.layer == wanted.layer && m.drawOptions == wanted.drawOptions &&
            std::string_view(m.LayerUid(), m.layerUidLength) == wanted.layerUid &&
            std::string_view(m.ComponentName(), m.componentNameLength) == wanted.componentName &&
            (m.texts ? std::string_view((*m.texts)[0]) : noText) == wanted.texts[0] &&
            (m.texts ? std::string_view((*m.texts)[1]) : noText) == wanted.texts[1])
            return made;
    }
    // Copied while the record still holds its old labels, which `wanted` may view;
    // a copy that fails frees what it made and leaves the record as it was.
    const std::string_view layerUid = wanted.layerUid;
    const std::string_view componentName = wanted.componentName;
    std::unique_ptr<const std::array<std::string, 2>> texts;
    if (!wanted.texts[0].empty() || !wanted.texts[1].empty())
        texts = std::make_unique<const std::array<std::string, 2>>(
            std::array<std::string, 2>{std::string(wanted.texts[0]), std::string(wanted.texts[1])});
    void* block = ::operator new(sizeof(Labels) + layerUid.size() + 1 + componentName.size() + 1);
    auto* labels = new (block) Labels;
    char* names = reinterpret_cast<char*>(labels + 1);
    layerUid.copy(names, layerUid.size());
    names[layerUid.size()] = '\0';
    componentName.copy(names + layerUid.size() + 1, componentName.size());
    names[layerUid.size() + 1 + componentName.size()] = '\0';
    labels->layerUidLength = static_cast<std::uint32_t>(layerUid.size());
    labels->componentNameLength = static_cast<std::uint32_t>(componentName.size());
    labels->texts = std::move(texts);
    labels->layer = wanted.layer;
    labels->drawOptions = wanted.drawOptions;
    labels->hasLayerUid = wanted.hasLayerUid;
    labels->hasComponentName = wanted.hasComponentName;
    LabelsRef shared(labels);
    recent[next] = shared;
    next = (next + 1) % recent.size();
    return shared;
}

void PPath::SetTexts(std::string_view uid, std::string_view name)
{
    LabelsView labels = CurrentLabels();
    labels.texts = {uid, name};
    SetLabels(labels);
}

const PPath::Rendering& PPath::LastRendering() const
{
    static const Rendering none;
    return m_pRare && m_pRare->m_pRendering ? *m_pRare->m_pRendering : none;
}

PPath::Rendering& PPath::Rendered()
{
    Rare& rare = Rarely();
    if (!rare.m_pRendering)
        rare.m_pRendering = std::make_unique<Rendering>();
    return *rare.m_pRendering;
}

const std::array<std::string, 2>& PPath::GetTexts() const
{
    static const std::array<std::string, 2> none;
    return m_pLabels && m_pLabels->texts ? *m_pLabels->texts : none;
}
