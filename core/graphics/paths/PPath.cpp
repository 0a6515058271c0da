#include "core/graphics/paths/PPath.h"

#include "core/graphics/paths/internal/RecordBlocks.h"

#include "core/devices/PDC.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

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

// What most records never have: an owned item, a second parameter, a
// projection, the recording and what the last drawing went by, a cached
// parameter, owned fill parameters; and the flags, since a record is drawn (or
// made owning) only with this part.
struct PPath::Rare : RareHead {
    // Set only in an owning record; shared with the other copies of its list.
    std::shared_ptr<PPolygroup> m_pOwnedItem;
    ParamRef m_SecondParameter;
    // The own transform with its projection, its coefficients kept equal to the
    // record's; null without a projection.
    std::unique_ptr<CTransMatrix> m_pProjected;
    std::unique_ptr<CCacheDC> m_pRecording;
    std::unique_ptr<Rendering> m_pRendering;
    std::unique_ptr<PParameter> m_pCachedParameter;  // kept for 2-D codes and bitmaps
    // Fill parameters this record owns (made by assignment). Kept until the
    // record goes even when other ones are attached, since a device may still
    // point at them.
    std::shared_ptr<CDrawOptions> m_pOwnedDrawOptions;
    Marks m_Marks;
    bool m_bChanged = true;
    bool m_bDrawn = false;
    bool m_bOwns = false;

    // Every drawn record has this part, and so has every record of a job's copy:
    // hundreds of thousands in a large template, in blocks of storage as the records.
    static void* operator new(std::size_t size);
    static void operator delete(void* rare, std::size_t size) noexcept;
    // Never destroyed, as the records' storage.
    static qx::RecordBlocks& Storage()
    {
        static auto* const blocks = new qx::RecordBlocks(sizeof(Rare), alignof(Rare));
        return *blocks;
    }
};

void* PPath::Rare::operator new(std::size_t size)
{
    if (!kRecordsInBlocks || size != sizeof(Rare))
        return ::operator new(size);
    return Storage().Allocate();
}

void PPath::Rare::operator delete(void* rare, std::size_t size) noexcept
{
    if (!kRecordsInBlocks || size != sizeof(Rare))
        ::operator delete(rare);
    else
        Storage().Free(rare);
}

// A glyph's record: item, translation, labels.
static_assert(sizeof(void*) != 8 || sizeof(PPath) == 24);

void PPath::RareDeleter::operator()(RareHead* head) const { delete static_cast<Rare*>(head); }

PPath::Rare* PPath::RarePart() const { return static_cast<Rare*>(m_ItemOrRare.GetSecond()); }

void PPath::SetItemPointer(PPolygroup* item)
{
    if (Rare* rare = RarePart())
        rare->item = item;
    else
        m_ItemOrRare.SetFirst(item);
}

bool PPath::IsChanged() const
{
    return !HasRare() || RarePart()->m_bChanged;
}
bool PPath::IsDrawn() const
{
    return HasRare() && RarePart()->m_bDrawn;
}
bool PPath::OwnsItem() const
{
    return HasRare() && RarePart()->m_bOwns;
}

void PPath::SetChangedRarely(bool changed) { Rarely().m_bChanged = changed; }

CTransMatrix PPath::Plain() const
{
    const Linear l = m_pLabels ? m_pLabels->LinearPart() : kIdentity;
    return CTransMatrix(l[0], l[1], l[2], l[3], m_Translation.x, m_Translation.y);
}

const CTransMatrix* PPath::Projected() const
{
    return HasRare() ? RarePart()->m_pProjected.get() : nullptr;
}

PPath::MatrixView PPath::GetMatrix() const { return MatrixView(Plain(), Projected()); }

void PPath::Place(const CTransMatrix& source, bool whole)
{
    StepLinear({source.a11, source.a12, source.a21, source.a22});
    // The common placement: nothing drawn, no projection.
    if (!HasRare() && source.GetProjection() == nullptr) {
        m_Translation.Set(source.tx, source.ty);
        return;
    }
    if (source.GetProjection() != nullptr) {
        Rare& rare = Rarely();
        if (!rare.m_pProjected)
            rare.m_pProjected = std::make_unique<CTransMatrix>();
        rare.m_pProjected->SetProjection(source.GetProjection());
    } else if (whole && HasRare()) {
        RarePart()->m_pProjected.reset();
    }
    m_Translation.Set(source.tx, source.ty);
    if (Rare* rare = RarePart(); rare && rare->m_pProjected) {
        CTransMatrix& own = *rare->m_pProjected;
        own.a11 = source.a11;
        own.a12 = source.a12;
        own.a21 = source.a21;
        own.a22 = source.a22;
        own.tx = source.tx;
        own.ty = source.ty;
    }
}

void PPath::PlaceAt(float x, float y)
{
    m_Translation.Set(x, y);
    if (Rare* rare = RarePart(); rare && rare->m_pProjected) {
        rare->m_pProjected->tx = x;
        rare->m_pProjected->ty = y;
    }
}

const PPath::Marks& PPath::GetMarks() const
{
    static const Marks defaults;
    return HasRare() ? RarePart()->m_Marks : defaults;
}

void PPath::SetMarks(const Marks& marks)
{
    if (HasRare() || !(marks == Marks()))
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
    if (Rare* rare = RarePart())
        return *rare;
    auto rare = std::make_unique<Rare>();
    rare->item = GetItem();
    m_ItemOrRare.SetSecond(rare.get());
    return *rare.release();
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
    const Rare* rare = RarePart();
    return rare && rare->m_pRecording ? *rare->m_pRecording : none;
}

void PPath::FreeOwned()
{
    SetItemPointer(nullptr);
    Rare* rare = RarePart();
    if (rare == nullptr)
        return;
    rare->m_pOwnedItem.reset();
    rare->m_pOwnedDrawOptions.reset();
    rare->m_pCachedParameter.reset();
}

ParamRef PPath::GetSecondParameter() const
{
    return HasRare() ? RarePart()->m_SecondParameter : ParamRef();
}

void PPath::SetParameters(ParamRef parameter, ParamRef secondParameter)
{
    if (!(parameter == GetParameter())) {
        LabelsView labels = CurrentLabels();
        labels.parameter = parameter;
        SetLabels(labels);
    }
    if (HasRare() || !secondParameter.IsNone())
        Rarely().m_SecondParameter = secondParameter;
}

const PParameter* PPath::GetCachedParameter() const
{
    return HasRare() ? RarePart()->m_pCachedParameter.get() : nullptr;
}


void PPath::Init(const CTransMatrix& transform, PPolygroup* item, ParamRef parameter, int32_t repeatCount,
                 int32_t layerDelay, int32_t layerSequence, bool startScript, bool endScript,
                 const char* layerUid, int32_t controllerScript, ParamRef secondParameter)
{
    Init(transform, item, parameter, repeatCount, layerDelay, layerSequence, startScript, endScript, layerUid,
         controllerScript, secondParameter, Naming());
}

void PPath::Init(const CTransMatrix& transform, PPolygroup* item, ParamRef parameter, int32_t repeatCount,
                 int32_t layerDelay, int32_t layerSequence, bool startScript, bool endScript,
                 const char* layerUid, int32_t controllerScript, ParamRef secondParameter, const Naming& naming)
{
    LabelsView labels;
    if (naming.componentName != nullptr) {
        labels.componentName = naming.componentName;
        labels.hasComponentName = true;
    }
    labels.texts = {naming.uid, std::string_view()};
    labels.drawOptions = naming.drawOptions;
    if (layerUid != nullptr) {
        labels.layerUid = std::string_view(layerUid).substr(0, kLayerUidLength);
        labels.hasLayerUid = true;
    }
    labels.layer = {repeatCount, layerDelay, layerSequence};
    labels.parameter = parameter;
    labels.linear = {transform.a11, transform.a12, transform.a21, transform.a22};
    // Made first: the fill parameters freed below may be the ones the old labels name.
    LabelsRef shared = ShareLabels(labels);
    // The item may be one this record owns; keep it alive until it is replaced.
    std::shared_ptr<PPolygroup> previousItem = HasRare() ? std::move(RarePart()->m_pOwnedItem) : nullptr;
    FreeOwned();
    m_pLabels = std::move(shared);
    SetItemPointer(item);
    if (previousItem && item == previousItem.get())
        Rarely().m_pOwnedItem = std::move(previousItem);
    if (Rare* rare = RarePart())
        rare->m_bOwns = rare->m_pOwnedItem != nullptr;
    SetParameters(parameter, secondParameter);
    Place(transform, true);
    if (Rare* rare = RarePart()) {
        rare->m_pRendering.reset();
        if (rare->m_pRecording)
            rare->m_pRecording->Reset();
        rare->m_bChanged = true;
        rare->m_bDrawn = false;
    }
    Marks marks;
    marks.startScript = startScript;
    marks.endScript = endScript;
    marks.controllerScript = controllerScript;
    SetMarks(marks);
}

std::unique_ptr<PPath> PPath::Clone() const
{
    auto clone = std::make_unique<PPath>();
    clone->Init(*GetMatrix(), GetItem(), GetParameter(), GetRepeatCount(), GetLayerDelay(), GetLayerSequence(),
                HasStartScript(), HasEndScript(), GetLayerUid(), IsControllerScript(), GetSecondParameter());
    if (const Rare* rare = RarePart(); rare && rare->m_pRendering)
        CopyTransform(clone->Rendered().outer, rare->m_pRendering->outer);
    if (IsDrawn())
        clone->Rarely().m_bDrawn = true;
    clone->SetMarks(GetMarks());
    clone->m_pLabels = m_pLabels;
    return clone;
}

PPath::Copies::Copies() = default;
PPath::Copies::~Copies() = default;

PPath& PPath::operator=(const PPath& source)
{
    Copies copies;
    AssignShared(source, copies);
    return *this;
}

void PPath::AssignShared(const PPath& source, Copies& copies) { CopyFrom(source, copies, true); }

void PPath::AssignKept(const PPath& source, Copies& copies) { CopyFrom(source, copies, false); }

void PPath::CopyFrom(const PPath& source, Copies& copies, bool own)
{
    if (&source == this)
        return;
    // Copies first: the source may share an object this record owns (a clone).
    std::shared_ptr<PPolygroup> item;
    if (const PPolygroup* sourceItem = source.GetItem()) {
        std::shared_ptr<PPolygroup>& copy = copies.m_Items[sourceItem];
        if (!copy)
            copy = sourceItem->CopyByKind();
        item = copy;
    }
    std::shared_ptr<CDrawOptions> options;
    if (const CDrawOptions* sourceOptions = source.GetDrawOptions()) {
        std::shared_ptr<CDrawOptions>& copy = copies.m_Options[sourceOptions];
        if (!copy)
            copy = std::make_shared<CDrawOptions>(*sourceOptions);
        options = copy;
    }
    LabelsView wanted = source.CurrentLabels();
    wanted.drawOptions = options.get();
    LabelsRef labels = ShareLabels(wanted);
    const Rare* from = source.RarePart();
    if (!own && from == nullptr && !HasRare()) {
        // A record without the rare part has the defaults it holds (changed, not drawn,
        // no projection, no marks): item, translation and labels make the whole copy.
        SetItemPointer(item.get());
        m_pLabels = std::move(labels);
        Place(*source.GetMatrix(), true);
        return;
    }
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
    SetItemPointer(item.get());
    if (own) {
        rare.m_pOwnedItem = std::move(item);
        rare.m_pOwnedDrawOptions = std::move(options);
    }
    rare.m_pCachedParameter = std::move(cached);
    rare.m_bOwns = own;

    rare.m_SecondParameter = source.GetSecondParameter();
    m_pLabels = std::move(labels);
    Place(*source.GetMatrix(), true);
    rare.m_pRendering = std::move(rendering);
    rare.m_bDrawn = source.IsDrawn();
    rare.m_bChanged = source.IsChanged();
    rare.m_Marks = source.GetMarks();
    // The recording is not copied; an old one of this record shows another item.
    if (rare.m_pRecording)
        rare.m_pRecording->Reset();
}

void PPath::Draw(PDC* device, const CTransMatrix* outer, bool useDeviceOptions, bool keepFill)
{
    if (device == nullptr)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = outer != nullptr ? *outer : identity;

    Rare& rare = Rarely();
    rare.m_bDrawn = true;
    if (GetItem() == nullptr || GetItem()->IsEmpty()) {
        CopyTransform(Rendered().outer, t);
        return;
    }

    device->SetParameter(GetParameter());
    PParameter* parameter = device->GetParameter();
    const std::array<std::string_view, 2> texts = GetTexts();
    device->SetObjectIds(texts[0], texts[1]);

    using qx::ItemKind;
    const ItemKind kind = GetItem()->GetKind();
    const bool bitmap = kind == ItemKind::ScaleBitmap;
    const bool codeOrBitmap = kind == ItemKind::IDMatrix || bitmap;
    const bool turnsWithDevice = codeOrBitmap || kind == ItemKind::Barcode;
    const bool usesParameter = kind == ItemKind::Barcode || bitmap || kind == ItemKind::PolyPoint ||
                               kind == ItemKind::GraphObject;

    const bool changedOnEntry = rare.m_bChanged;
    rare.m_bChanged = false;
    float fillLineDistance = 0.0f;
    float curveStep = 0.0f;
    const CDrawOptions* options = GetDrawOptions();
    if (options != nullptr) {
        fillLineDistance = std::max(options->m_fLineSpace, device->GetMinResolution());
        curveStep = std::max(options->m_fCurveStep, device->GetMinCurveResolution());
    }

    const Rendering& last = LastRendering();
    if (t != last.outer)
        rare.m_bChanged = true;
    else if (options != nullptr && fillLineDistance != last.fillLineDistance)
        rare.m_bChanged = true;
    else if (options != nullptr && curveStep != last.curveStep)
        rare.m_bChanged = true;
    else if (parameter != nullptr && (parameter->GetLineWidth() != last.lineWidth ||
                                      parameter->GetLineOverlapFactor() != last.lineOverlap))
        rare.m_bChanged = true;
    else if (turnsWithDevice && RotationMoved(device->GetRotation(), last.rotation))
        rare.m_bChanged = true;
    else if (usesParameter) {
        const PParameter* cached = GetCachedParameter();
        if (parameter == nullptr) {
            if (cached)
                rare.m_bChanged = true;
        } else if (bitmap && (!cached || !(*cached == *parameter))) {
            Rarely().m_pCachedParameter = parameter->Clone();
            rare.m_bChanged = true;
        }
    }
    if (changedOnEntry)
        rare.m_bChanged = true;

    Recording().SetTarget(device);

    if (rare.m_bChanged) {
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

void PPath::DrawOnce(PDC* device, const CTransMatrix* outer, bool useDeviceOptions, bool keepFill)
{
    if (HasRare()) {
        Draw(device, outer, useDeviceOptions, keepFill);
        return;
    }
    // A record never drawn stays as it was, never drawn and changed: it is drawn as Draw
    // draws it the first time, through a recorder that keeps nothing, and gets no rare
    // part (a large template's extent or preview would make and drop one, with a
    // recording and its copies of the parameters, for every glyph).
    PPolygroup* item = GetItem();
    if (device == nullptr || item == nullptr || item->IsEmpty())
        return;
    const CTransMatrix identity;
    device->SetParameter(GetParameter());
    const PParameter* parameter = device->GetParameter();
    const std::array<std::string_view, 2> texts = GetTexts();
    device->SetObjectIds(texts[0], texts[1]);
    CCacheDC passOn;
    passOn.SetTarget(device);
    passOn.PassOnOnly();
    const int32_t lineWidth = parameter != nullptr ? parameter->GetLineWidth() : kDefaultLineWidth;
    Paint(passOn, outer != nullptr ? *outer : identity, lineWidth, ParamRef(), nullptr, useDeviceOptions, keepFill);
}

void PPath::Render(PDC* device, const CTransMatrix& outer, bool useDeviceOptions, bool keepFill)
{
    Rare& rare = *RarePart();
    CCacheDC* recording = rare.m_pRecording.get();
    // Kept from the symbol alone: the next drawing finds no recording and renders again.
    if (device->DrawsRastersAgain() && GetItem()->GetKind() == qx::ItemKind::IDMatrix)
        recording->PassOnOnly();
    Paint(*recording, outer, LastRendering().lineWidth, rare.m_SecondParameter, rare.m_pProjected.get(),
          useDeviceOptions, keepFill);
    rare.m_bChanged = false;
    Rendered().rotation = device->GetRotation();
    // A finished recording keeps only the room it fills: every drawn record holds
    // one, and the first room a recording takes is far more than a glyph needs.
    recording->Shrink();
}

void PPath::Paint(CCacheDC& recording, const CTransMatrix& outer, int32_t lineWidth, ParamRef secondParameter,
                  const CTransMatrix* projected, bool useDeviceOptions, bool keepFill)
{
    // The device holds its fill parameters as read-only, but the drawing sets
    // their inverted flag and fill switch for its own time, as the marking
    // system has always done.
    CDrawOptions* fill = const_cast<CDrawOptions*>(recording.GetDrawOptions());
    const ParamRef parameter = GetParameter();
    recording.SetParameter(parameter);
    CDrawOptions* own = GetDrawOptions();
    if (useDeviceOptions) {
        if (fill != nullptr && own != nullptr)
            fill->m_bInverted = own->m_bInverted;
        recording.SetDrawOptions(fill);
    } else {
        recording.SetDrawOptions(own);
        fill = own;
    }
    const std::uint8_t fillSwitch = fill != nullptr ? fill->m_bFillingActive : 0;
    if (fill != nullptr && !keepFill)
        fill->m_bFillingActive = 0;

    const float width = static_cast<float>(lineWidth);
    if (projected != nullptr) {
        PProjection* projection = projected->GetProjection();
        projection->SetTransform(outer);
        projection->SetDistance(recording.GetProjectionDistance());
        GetItem()->Draw(&recording, projected, width, parameter, secondParameter);
    } else {
        CTransMatrix placed = Plain();
        placed.TranslateBy(GetOffset());
        const CTransMatrix full = outer.Multiply(placed);
        GetItem()->Draw(&recording, &full, width, parameter, secondParameter);
    }
    if (fill != nullptr)
        fill->m_bFillingActive = fillSwitch;
}

void PPath::Refresh(PDC* device)
{
    if (device == nullptr || !IsDrawn())
        return;
    const ParamRef parameter = GetParameter();
    const ParamRef secondParameter = GetSecondParameter();
    if (!IsChanged() && !RotationMoved(device->GetRotation(), LastRendering().rotation) &&
        (secondParameter.IsNone() || secondParameter == parameter)) {
        // The plain value, without the device's own reaction to a new parameter.
        device->PDC::SetParameter(parameter);
        return;
    }
    const CTransMatrix outer(LastRendering().outer);
    Draw(device, &outer, false, true);
}

bool PPath::GetFirstPoint(int32_t& x, int32_t& y)
{
    const Rare* rare = RarePart();
    return rare && rare->m_pRecording && rare->m_pRecording->GetFirstPoint(x, y);
}

bool PPath::ShiftRecording(float dx, float dy)
{
    const CTransMatrix& outer = LastRendering().outer;
    const float sx = outer.a11 * dx + outer.a12 * dy;
    const float sy = outer.a21 * dx + outer.a22 * dy;
    const Rare* rare = RarePart();
    return rare && rare->m_pRecording && rare->m_pRecording->Translate(sx, sy, 0.0f);
}

void PPath::SetMatrix(const CTransMatrix& matrix, bool allowShift)
{
    // Compared in place: every symbol places all its records again.
    const Linear now = m_pLabels ? m_pLabels->LinearPart() : kIdentity;
    const bool sameLinear =
        matrix.a11 == now[0] && matrix.a12 == now[1] && matrix.a21 == now[2] && matrix.a22 == now[3];
    if (sameLinear && matrix.tx == m_Translation.x && matrix.ty == m_Translation.y)
        return;
    if (allowShift && sameLinear && matrix.GetProjection() == nullptr && Projected() == nullptr && !IsChanged() &&
        ShiftRecording(matrix.tx - m_Translation.x, matrix.ty - m_Translation.y)) {
        Place(matrix, false);
        return;
    }
    SetChanged(true);
    Place(matrix, false);
}

void PPath::SetPosition(float x, float y)
{
    if (x == m_Translation.x && y == m_Translation.y)
        return;
    if (IsChanged() || Projected() != nullptr)
        SetChanged(true);
    else if (!ShiftRecording(x - m_Translation.x, y - m_Translation.y))
        SetChanged(true);
    PlaceAt(x, y);
}

void PPath::GetPosition(float& x, float& y) const
{
    const CPointF offset = GetOffset();
    x = offset.x + m_Translation.x;
    y = offset.y + m_Translation.y;
}


void PPath::SetOuterTransform(CTransMatrix transform)
{
    if (transform != LastRendering().outer) {
        CopyTransform(Rendered().outer, transform);
        SetChanged(true);
    }
}

float PPath::SetItem(PPolygroup* item)
{
    // The same item again (a barcode's digit glyphs, every generation) costs no divisions.
    if (item == GetItem())
        return 0.0f;
    const float oldAspect = GetItem() != nullptr ? GetItem()->GetAspect() : 0.0f;
    const float newAspect = item != nullptr ? item->GetAspect() : 0.0f;
    // An item set here is never the record's own. A record filled by assignment (a job's
    // copy of a template) lets its copy go: it draws what its field shows now, as the
    // template's own records do, never a value from before.
    std::shared_ptr<PPolygroup> previous;
    if (Rare* rare = RarePart()) {
        rare->m_bOwns = false;
        previous = std::move(rare->m_pOwnedItem);
    }
    SetItemPointer(item);
    SetChanged(true);
    return newAspect - oldAspect;
}

void PPath::SetDrawOptions(CDrawOptions* options)
{
    LabelsView labels = CurrentLabels();
    labels.drawOptions = options;
    SetLabels(labels);
    SetChanged(true);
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
        SetChanged(true);
        Recording().SetParameterSet(set);
    }
}


const PPath::Rendering& PPath::LastRendering() const
{
    static const Rendering none;
    const Rare* rare = RarePart();
    return rare && rare->m_pRendering ? *rare->m_pRendering : none;
}

PPath::Rendering& PPath::Rendered()
{
    Rare& rare = Rarely();
    if (!rare.m_pRendering)
        rare.m_pRendering = std::make_unique<Rendering>();
    return *rare.m_pRendering;
}

