#pragma once
#include "core/devices/CCacheDC.h"
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/ParamRef.h"
#include "core/persist/OneOfTwo.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class CParameterSet;
class PDC;
class PParameter;
struct CDrawOptions;

// One graphic item placed in a template: the item, the parameters to draw it
// with, its own transform, its layer data, its matrix cell and its component.
// The record keeps a recording of its last rendering and replays it while
// nothing that affects the rendering has changed; a change of position alone
// moves the recorded coordinates instead of rendering again.
//
// A record made by Init or Clone shares its item and fill parameters with the
// template that made them. A record filled by assignment owns deep copies of
// both (shared with the other copies of one list, see Copies) and lets them go
// with itself; given another item it lets its copy go. A record filled by
// AssignKept borrows the copies a Copies kept beside its list holds.
class PPath {
public:
    // Line width and overlap assumed when the parameter does not resolve.
    static constexpr int32_t kDefaultLineWidth = 10;
    static constexpr float kDefaultLineOverlap = 1.0f;
    // Longest layer uid kept ("a" and a 36-character GUID).
    static constexpr std::size_t kLayerUidLength = 37;
    // Rotation change (degrees) that makes codes, barcodes and bitmaps stale.
    static constexpr float kRotationTolerance = 0.00001f;

    PPath();
    PPath(const PPath&) = delete;
    ~PPath();

    // Records made with new share blocks of storage (a large template makes
    // hundreds of thousands); each is still made and deleted on its own.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;

    // Deep, owning copy; the recording is not copied. Whatever the target
    // owned before is freed first.
    PPath& operator=(const PPath& source);

    // The copies made while a list of records is copied (a job's copy of its
    // template): records that share an item or fill parameters (a font's glyph,
    // a layer's fill) share one copy of it, as the originals share the source.
    // A template of a megabyte holds hundreds of thousands of glyph records
    // drawn from a few hundred glyphs.
    class Copies {
    public:
        Copies();
        ~Copies();
        Copies(const Copies&) = delete;
        Copies& operator=(const Copies&) = delete;

    private:
        friend class PPath;
        std::unordered_map<const PPolygroup*, std::shared_ptr<PPolygroup>> m_Items;
        std::unordered_map<const CDrawOptions*, std::shared_ptr<CDrawOptions>> m_Options;
    };
    // The same owning copy as assignment, its item and fill parameters taken
    // from `copies` when an earlier record of the list had them.
    void AssignShared(const PPath& source, Copies& copies);
    // The same copy, its item and fill parameters held by `copies` alone, which the
    // taker keeps beside the list and lets go after it (a job's copy of its template).
    // The record owns nothing, so one that has no rare part gets none: a glyph's record
    // stays as small as the template's own.
    void AssignKept(const PPath& source, Copies& copies);

    // The component a record belongs to and its fill parameters, given to Init with the
    // rest: a reader labels every glyph's record so, and one set of labels made at once
    // costs a quarter of four made in steps.
    struct Naming {
        const char* componentName = nullptr;  // null: none
        std::string_view uid;
        CDrawOptions* drawOptions = nullptr;  // not owned
    };
    void Init(const CTransMatrix& transform, PPolygroup* item, ParamRef parameter, int32_t repeatCount,
              int32_t layerDelay, int32_t layerSequence, bool startScript, bool endScript,
              const char* layerUid, int32_t controllerScript, ParamRef secondParameter, const Naming& naming);
    void Init(const CTransMatrix& transform, PPolygroup* item, ParamRef parameter, int32_t repeatCount,
              int32_t layerDelay, int32_t layerSequence, bool startScript, bool endScript,
              const char* layerUid, int32_t controllerScript, ParamRef secondParameter);

    // A non-owning record on the same item and fill parameters, changed, with
    // an empty recording and the default line width and overlap.
    std::unique_ptr<PPath> Clone() const;

    // Draws the item, replaying the recording while it is valid. `useDeviceOptions`:
    // the device's fill parameters instead of the record's; `keepFill`: leave the
    // fill switch as it is.
    void Draw(PDC* device, const CTransMatrix* outer, bool useDeviceOptions, bool keepFill);
    // The same drawing for a measuring device: a record never drawn is left as it was,
    // without a recording (a large template's extent would otherwise keep one of every
    // glyph, though most are never shown); a drawn one replays its recording.
    void DrawOnce(PDC* device, const CTransMatrix* outer, bool useDeviceOptions, bool keepFill);
    // Brings the recording up to date for a device; a record never drawn is left alone.
    void Refresh(PDC* device);
    // The first recorded point in device units; false when there is none.
    bool GetFirstPoint(int32_t& x, int32_t& y);

    // Placement. A new translation with the same linear part shifts the recording.
    void SetMatrix(const CTransMatrix& matrix, bool allowShift);
    // The own transform as a value that lives to the end of the statement:
    // `->` reads it (a projection named there is the record's own), `*` gives a
    // copy. A record keeps the numbers and the projection apart.
    class MatrixView {
    public:
        const CTransMatrix* operator->() const { return m_pProjected != nullptr ? m_pProjected : &m_Plain; }
        CTransMatrix operator*() const { return *operator->(); }

    private:
        friend class PPath;
        MatrixView(const CTransMatrix& plain, const CTransMatrix* projected)
            : m_Plain(plain), m_pProjected(projected)
        {
        }
        CTransMatrix m_Plain;
        const CTransMatrix* m_pProjected;
    };
    MatrixView GetMatrix() const;
    void SetPosition(float x, float y);
    // Offset plus the own translation.
    void GetPosition(float& x, float& y) const;
    void SetOffset(float x, float y);
    CPointF GetOffset() const { return m_pLabels ? m_pLabels->Offset() : CPointF(); }
    void SetOuterTransform(CTransMatrix transform);
    const CTransMatrix& GetOuterTransform() const { return LastRendering().outer; }

    // Makes another item current (not owned) and returns the change of aspect; an
    // item the record owned (a copy made by assignment) is freed.
    float SetItem(PPolygroup* item);
    // Attaches fill parameters without copying them.
    void SetDrawOptions(CDrawOptions* options);
    // A record without its rare part is changed already (the common case when
    // a symbol places its records again).
    void SetChanged(bool changed)
    {
        if (HasRare() || !changed)
            SetChangedRarely(changed);
    }
    void SetParameterSet(const CParameterSet* set);
    // Replaces both parameter references (a private copy points them at its
    // own parameter objects).
    void SetParameters(ParamRef parameter, ParamRef secondParameter);

    PPolygroup* GetItem() const
    {
        const RareHead* rare = m_ItemOrRare.GetSecond();
        return rare != nullptr ? rare->item : m_ItemOrRare.GetFirst();
    }
    ParamRef GetParameter() const { return Common() ? Common()->parameter : ParamRef(); }
    ParamRef GetSecondParameter() const;
    const PParameter* GetCachedParameter() const;
    int32_t GetRepeatCount() const { return Common() ? Common()->layer.repeatCount : 0; }
    void SetRepeatCount(int32_t count);
    int32_t GetLayerDelay() const { return Common() ? Common()->layer.delay : 0; }
    int32_t GetLayerSequence() const { return Common() ? Common()->layer.sequence : 0; }
    bool HasStartScript() const;
    bool HasEndScript() const;
    int32_t IsControllerScript() const;
    // Null when the record has no layer uid.
    const char* GetLayerUid() const { return Common() && Common()->hasLayerUid ? Common()->LayerUid() : nullptr; }
    int32_t GetLineWidth() const { return LastRendering().lineWidth; }
    float GetLineOverlap() const { return LastRendering().lineOverlap; }
    bool IsChanged() const;
    bool IsDrawn() const;
    bool OwnsItem() const;
    float GetRotation() const { return LastRendering().rotation; }
    float GetFillLineDistance() const { return LastRendering().fillLineDistance; }
    float GetCurveStep() const { return LastRendering().curveStep; }
    int32_t GetCellIndex() const;
    void SetCellIndex(int32_t index);
    int32_t GetCellCounter() const;
    void SetCellCounter(int32_t counter);
    // Null when none.
    const char* GetComponentName() const
    {
        return m_pLabels && m_pLabels->Has(Labels::kHasName) ? m_pLabels->ComponentName() : nullptr;
    }
    // Keeps a copy of the text; null clears it.
    void SetComponentName(const char* name);
    int32_t GetZOffset() const;
    void SetZOffset(int32_t z);
    CDrawOptions* GetDrawOptions() const { return Common() ? Common()->drawOptions : nullptr; }
    // Uid and name of the component the record belongs to.
    void SetTexts(std::string_view uid, std::string_view name);
    void SetTexts(const std::array<std::string, 2>& texts) { SetTexts(texts[0], texts[1]); }
    // Valid while the record keeps its labels.
    std::array<std::string_view, 2> GetTexts() const;

    // The recording (tests, benchmarks); an empty one before the first drawing.
    const CCacheDC& GetRecording() const;

private:
    // What the last drawing went by; a record never drawn has the defaults
    // (identity, no rotation, the default line width and overlap).
    struct Rendering {
        CTransMatrix outer;
        float rotation = 0.0f;
        float fillLineDistance = 0.0f;
        float curveStep = 0.0f;
        int32_t lineWidth = kDefaultLineWidth;
        float lineOverlap = kDefaultLineOverlap;
    };
    const Rendering& LastRendering() const;
    // Made at first use: a record of a template just read has never been drawn.
    Rendering& Rendered();

    // Moves the recording by the outer transform's linear part applied to
    // (dx, dy); false when there is nothing to move.
    bool ShiftRecording(float dx, float dy);
    // Renders the item into the recording (which passes every call on to `device`).
    void Render(PDC* device, const CTransMatrix& outer, bool useDeviceOptions, bool keepFill);
    // The item drawn into `recording` with these values of the drawing state.
    void Paint(CCacheDC& recording, const CTransMatrix& outer, int32_t lineWidth, ParamRef secondParameter,
               const CTransMatrix* projected, bool useDeviceOptions, bool keepFill);
    void FreeOwned();
    // The recording, made on first use: most records of a large template are
    // never drawn one by one, and an empty recording is a good part of a record.
    CCacheDC& Recording();

    // A large template holds hundreds of thousands of records (one per glyph):
    // a record holds its item, its translation and its labels. What a run of
    // records has in common is shared (labels below, with the linear part of
    // the transform), and what most records never have lives apart, made at
    // first use: the values below, which keep their defaults in almost every
    // record, the projection, and the state of drawing (the recording, and the
    // flags: a record without that part is changed, not drawn and owns nothing).
    // A record with that part points at it instead of its item, and the part
    // holds the item.
    struct RareHead {
        PPolygroup* item = nullptr;
    };
    struct Rare;
    // Deletes the whole rare part its head begins.
    struct RareDeleter {
        void operator()(RareHead* head) const;
    };
    bool HasRare() const { return m_ItemOrRare.HoldsSecond(); }
    // Null without the rare part.
    Rare* RarePart() const;
    void SetItemPointer(PPolygroup* item);
    Rare& Rarely();
    void SetChangedRarely(bool changed);
    // The linear part of a transform: a11, a12, a21, a22.
    using Linear = std::array<float, 4>;
    static constexpr Linear kIdentity{1.0f, 0.0f, 0.0f, 1.0f};
    // The own transform without its projection.
    CTransMatrix Plain() const;
    // The transform with its projection, kept in the rare part; null without one.
    const CTransMatrix* Projected() const;
    // Moves the record to the labels with this linear part (when it has another).
    void StepLinear(const Linear& linear);
    // AssignShared (`own`) or AssignKept.
    void CopyFrom(const PPath& source, Copies& copies, bool own);
    // Takes the source's coefficients and, when `whole` or the source has one,
    // its projection (a clone); `whole` drops a projection the source lacks.
    void Place(const CTransMatrix& source, bool whole);
    // Sets the translation alone.
    void PlaceAt(float x, float y);
    struct Marks {
        int32_t controllerScript = 0;
        int32_t cellIndex = -1;
        int32_t cellCounter = -1;
        int32_t zOffset = 0;
        bool startScript = false;
        bool endScript = false;
        bool operator==(const Marks&) const = default;
    };
    const Marks& GetMarks() const;
    // Sets the values, making the rare part only when they differ from the defaults.
    void SetMarks(const Marks& marks);
    qx::OneOfTwo<qx::Borrowed<PPolygroup>, qx::Owned<RareHead, RareDeleter>> m_ItemOrRare;
    CPointF m_Translation;  // of the own transform
    // What the records made in a run of one layer, component, fill and line have
    // in common, in two parts: the component's own (its name and texts, the
    // line's offset and the linear part of their transforms: a glyph's size and
    // slant, a geometry object's scale) and, shared by the records of many
    // components, the rest: the layer's numbers and uid, the fill parameters and
    // the laser parameter. Records with equal values share one copy of each part
    // (never changed in place), counted by the records and parts that hold it.
    // Null when all are unset.
    struct LayerNumbers {
        int32_t repeatCount = 0, delay = 0, sequence = 0;
        bool operator==(const LayerNumbers&) const = default;
    };
    // Holds a share of one set of labels (either part): a pointer's size, as
    // every record has one.
    template <class Part>
    class SharedRef {
    public:
        SharedRef() = default;
        explicit SharedRef(const Part* part);
        SharedRef(const SharedRef& other) : SharedRef(other.m_p) {}
        // A share handed on: no count to change.
        SharedRef(SharedRef&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
        SharedRef& operator=(const SharedRef& other);
        SharedRef& operator=(SharedRef&& other) noexcept;
        ~SharedRef() { reset(); }
        void reset();
        const Part* get() const { return m_p; }
        const Part* operator->() const { return m_p; }
        explicit operator bool() const { return m_p != nullptr; }

    private:
        const Part* m_p = nullptr;
    };
    // The part shared across components. One block: these fields, then the
    // layer uid ended by a NUL.
    struct CommonLabels {
        LayerNumbers layer;
        mutable std::atomic<int> holders{0};
        CDrawOptions* drawOptions = nullptr;  // not owned
        std::uint32_t layerUidLength = 0;
        // The flag takes the room the reference leaves unused at its end.
        [[no_unique_address]] ParamRef parameter;
        bool hasLayerUid = false;

        const char* LayerUid() const { return reinterpret_cast<const char*>(this + 1); }
    };
    // The component's part, the one a record points at. One block: these
    // fields, then only what is set of the texts' lengths, the line's offset
    // and the linear part, then the component name ended by a NUL and the
    // texts (a geometry object's block is its uid and 16 bytes).
    struct Labels {
        using Texts = std::array<std::string_view, 2>;
        using TextLengths = std::array<std::uint32_t, 2>;
        static constexpr std::uint32_t kHasName = 1, kHasTexts = 2, kHasOffset = 4, kHasLinear = 8;
        static constexpr int kFlagBits = 4;
        // A name length past this is counted again when read.
        static constexpr std::uint32_t kLongName = UINT32_MAX >> kFlagBits;

        SharedRef<CommonLabels> common;  // null when all unset
        mutable std::atomic<int> holders{0};
        std::uint32_t parts = 0;  // the flags above, the name length above them

        Labels() = default;
        Labels(const Labels&) = delete;
        Labels& operator=(const Labels&) = delete;

        bool Has(std::uint32_t flag) const { return (parts & flag) != 0; }
        // Empty views when both are empty.
        Texts TextsPart() const;
        CPointF Offset() const;
        Linear LinearPart() const;
        const char* ComponentName() const;
        std::string_view Name() const;
        // Room the set parts take after the fields.
        static std::size_t TailSize(std::uint32_t flags);
    };
    using LabelsRef = SharedRef<Labels>;
    const CommonLabels* Common() const { return m_pLabels ? m_pLabels->common.get() : nullptr; }
    // The labels asked for, read from what the caller holds.
    struct LabelsView {
        std::string_view layerUid, componentName;
        std::array<std::string_view, 2> texts;
        LayerNumbers layer;
        CDrawOptions* drawOptions = nullptr;
        ParamRef parameter;
        CPointF offset;
        Linear linear = kIdentity;
        bool hasLayerUid = false, hasComponentName = false;
    };
    LabelsView CurrentLabels() const;
    // An equal set made lately, or a new one.
    static LabelsRef ShareLabels(const LabelsView& wanted);
    // The same for the part shared across components.
    static SharedRef<CommonLabels> ShareCommon(const LabelsView& wanted);
    // A change of one kind made lately on this thread, from which set to which:
    // the records of a run take the same steps one after another (a line's
    // offset, a glyph's size), so the set the last record went to from this
    // record's set is the one it goes to, found by comparing the changed value
    // alone. The step holds both sets, so an equal address is the same set.
    struct LabelsStep {
        LabelsRef from, to;
    };
    // The last two steps of one kind: a value that goes back and forth (a
    // barcode's digits sized anew for every symbol) takes both in turn.
    struct LabelsSteps {
        std::array<LabelsStep, 2> steps;
        std::size_t next = 0;
    };
    // Moves this record to the set with one value changed: `has(set)` tells
    // whether a set holds the new value, `change(view)` puts it in.
    template <class Has, class Change>
    void StepLabels(LabelsSteps& steps, Has has, Change change);
    void SetLabels(const LabelsView& wanted) { m_pLabels = ShareLabels(wanted); }
    LabelsRef m_pLabels;
};
