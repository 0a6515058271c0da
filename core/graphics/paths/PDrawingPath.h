#pragma once
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"
#include "core/model/ParamRef.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CParameterSet;
class PDynamic;
class PPath;

namespace qx {
// The classes of drawing paths. The steps that depend on a path's class (the
// deep copy of a code's text path, the width limit of a line of text) go
// through GetPathKind, CopyByKind and SetWidthLimit, which each class overrides.
enum class PathKind {
    None,
    Line,
    Circle,
    Barcode,
    IDMatrix,
};
}  // namespace qx

// A run of path records laid out together: a text line, a ring of text, a
// barcode or a 2-D code. The path computes each record's transform from its
// geometry and lays its records out again whenever the content changes.
//
// Records belong to the template that made them, unless the path is a copy
// (Assign): a copy owns the records its copy operation made (MakeOwnedCopies).
// A clone shares that ownership with its source, and the records go with the
// last of them, so every record is deleted exactly once whichever goes first.
// The record list object always belongs to the path that holds it.
class PDrawingPath {
public:
    static constexpr float kDefaultSpacing = 0.2f;
    // Measured states.
    static constexpr int kStateChanged = 0;
    static constexpr int kStateNew = 1;
    static constexpr int kStateMeasured = 2;

    PDrawingPath();
    PDrawingPath(float height, float spacing, int alignment, const CTransMatrix& transform);
    PDrawingPath& operator=(const PDrawingPath&) = delete;
    virtual ~PDrawingPath();

    // A new path of the same class on a new list of the same records.
    virtual std::unique_ptr<PDrawingPath> Clone() const = 0;
    // Lays the records out again. Modes: 0 content changed (mark for measuring),
    // 1 measure and place, 2 measure and place when marked, 3 place (measuring
    // first when marked). `value` is the advance a mode-0 change adds, in heights.
    virtual void Update(int mode, float value, PDynamic* field) = 0;
    virtual STLpIntVector* GetPaths() const { return m_bHasPaths ? &m_Paths : nullptr; }
    // Installs a new list (may be null); the old list object is freed, its
    // records are left alone.
    virtual void SetPaths(std::unique_ptr<STLpIntVector> list);
    // Appends the record and the height; nothing when the list cannot grow.
    virtual void AddPathWithHeight(PPath* record, float height);
    // Appends the record, and the path's height when the path has heights.
    virtual void AddPath(PPath* record);
    // Hands the parameter of a code's text to the symbology; nothing here.
    virtual void SetTextItem(ParamRef /*parameter*/) {}
    // Hands the template's parameter set on; true when that changed the path.
    virtual bool SetOwnerObject(const CParameterSet* /*owner*/) { return false; }
    // Deletes every record of the list and the list.
    virtual void DeletePaths();
    // The heights become a copy of `count` entries (none for null).
    virtual void SetHeights(const float* heights, int count);
    virtual bool IsDirty() const { return m_iMeasuredState == kStateChanged; }
    // Whether the content can be produced.
    virtual bool IsValid() const { return true; }
    // Records a dynamic field of `n` characters takes in this path.
    virtual int GetPositionCount(int n) const { return n; }

    // The same operations under the names the barcode path uses.
    bool NeedsLayout() const { return IsDirty(); }
    int GetTextLength(int n) const { return GetPositionCount(n); }
    void AddPath(PPath* record, float height) { AddPathWithHeight(record, height); }
    void SetParameter(ParamRef parameter) { SetTextItem(parameter); }
    void AddHeight(float height) { AppendHeight(height); }

    // Class dispatch (see qx::PathKind). CopyByKind: a new path of this class
    // filled by its copy operation; null for classes that cannot be copied.
    virtual qx::PathKind GetPathKind() const { return qx::PathKind::None; }
    virtual std::unique_ptr<PDrawingPath> CopyByKind() const { return nullptr; }
    // Field width the text must fit into; only lines of text have one.
    virtual void SetWidthLimit(float /*width*/) {}

    // The common part of a copy: the path becomes an owning path without
    // records; heights (own copy), height, spacing, transform, alignment, end
    // point and measured width are copied. What the path owned is released.
    void Assign(const PDrawingPath& source);
    void AppendHeight(float height);
    // The record list and the heights give back the room they keep for growth:
    // for a path whose records are all there (a large template holds many).
    void TrimToSize();
    // The largest height; the path's height when there are none.
    float GetMaxHeight() const;

    bool OwnsRecords() const { return Owned() != nullptr; }
    int GetMeasuredState() const { return m_iMeasuredState; }
    int GetRecordCount() const;
    float GetHeight() const { return m_fHeight; }
    float GetSpacing() const { return m_fSpacing; }
    int GetAlignment() const { return m_iAlignment; }
    const CTransMatrix& GetTransform() const { return m_Transform; }
    void SetTransform(const CTransMatrix& transform) { m_Transform = transform; }
    const CPointF& GetEndPoint() const { return m_EndPoint; }
    float GetMeasuredWidth() const { return m_fMeasuredWidth; }
    bool HasHeights() const { return m_bHasHeights; }
    // Entries of the heights (0 when the path has none); entry i for 0 <= i < count.
    int GetHeightCount() const { return m_iHeightCount; }
    float GetHeightAt(int i) const
    {
        const float* heights = Heights();
        return heights != nullptr ? heights[i] : m_fUniformHeight;
    }
    // A copy of the heights; empty when the path has none.
    std::vector<float> GetHeightList() const;

protected:
    // Every field but the record list, which the clone makes its own; record
    // ownership is shared with the source.
    PDrawingPath(const PDrawingPath& source);

    // Copies of the given records, owned by this path (which must own records,
    // see Assign), in a new list of the same capacity. Records the list cannot
    // take are dropped.
    std::unique_ptr<STLpIntVector> MakeOwnedCopies(const STLpIntVector& records);
    // Takes a record someone handed to this path into the ownership it shares
    // with its clones; nothing for null or a record already owned.
    void AdoptRecord(PPath* record);
    // A clone's lists: its own copy of this path's record list (the records are
    // shared, not copied) and of the heights.
    void CopyListsTo(PDrawingPath& clone) const;

    // Runs the common update modes over the two layout steps below.
    void StepLayout(int mode);
    virtual void Measure() {}
    virtual void Place() {}

    // Ordered to leave no gaps: a large template holds a path for every line.
    std::int8_t m_iMeasuredState = kStateNew;

private:
    bool m_bHasHeights = false;
    bool m_bHasPaths = false;  // whether m_Paths stands for a list (GetPaths)

protected:
    std::int8_t m_iAlignment = 0;  // a code of a few values (see the classes)
    float m_fHeight = 0.0f;
    float m_fSpacing = kDefaultSpacing;

private:
    // The heights, one an entry: none (!m_bHasHeights), or m_iHeightCount
    // entries, all m_fUniformHeight while there is no array (a line in one
    // height needs none) or in the array of the extra block.
    float m_fUniformHeight = 0.0f;

protected:
    CTransMatrix m_Transform;
    CPointF m_EndPoint;
    float m_fMeasuredWidth = 0.0f;

private:
    // Lets go of the heights (none from here on).
    void ClearHeights();
    // The list, made empty when the path has none; no list from DropPaths on.
    STLpIntVector& MakePaths();
    void DropPaths();
    void CopyHeightsFrom(const PDrawingPath& source);

    struct OwnedRecords;
    // What few paths have: the records a copy made (shared with its clones by
    // a count in that block) and an array of unequal heights. A path of the
    // reader in one height has no block.
    struct Extra {
        OwnedRecords* owned = nullptr;
        float* heights = nullptr;
        int heightCapacity = 0;
    };
    Extra& MakeExtra();
    // Frees the block once it holds nothing.
    void DropEmptyExtra();
    // Holds a new, empty block of owned records, letting go of the one held.
    void MakeNewOwned();
    static void ReleaseOwned(OwnedRecords* owned);
    float* Heights() const { return m_pExtra != nullptr ? m_pExtra->heights : nullptr; }
    OwnedRecords* Owned() const { return m_pExtra != nullptr ? m_pExtra->owned : nullptr; }

    int m_iHeightCount = 0;
    // The record list, held in place: a separate list object would cost a
    // heap block for every line of a large template. Empty without a list.
    mutable STLpIntVector m_Paths{0};
    Extra* m_pExtra = nullptr;
};
