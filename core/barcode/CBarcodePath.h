#pragma once
#include "core/graphics/paths/PDrawingPath.h"
#include "core/persist/STLpIntVector.h"

#include <memory>
#include <vector>

class CBarcode;

// The drawing path of a linear barcode: it owns the barcode and, optionally, a
// text path for the human-readable text; it joins the texts of its dynamic
// fields into the barcode's data, makes the barcode regenerate and places it
// with its lower-left corner on the position, scaled to the path's height.
//
// Who owns what:
// - The path owns the barcode, the text path and the list objects; never the
//   dynamic fields (the template's or order's).
// - Own (text) records belong to the template or order that made them, except
//   records appended to a copy (Copy): those the copy owns, shared with its
//   clones, and the last of them deletes them.
// - The barcode's items are deleted by DetachItems, which templates and orders
//   call before they release their record lists.
// - The barcode's segment records belong to the path, except those it has
//   handed out: CopyBarcodePaths hands the records of that moment to whoever
//   takes the combined list (the template), and records given by SetPaths
//   stay with the giver (the order). A clone's barcode makes records of its
//   own, which the clone keeps. The path deletes the records it keeps (and any
//   items left in them) when it goes or gets another barcode.
// - Records the barcode makes once its records were handed out (a value longer
//   than any before needs more bars) are the path's until AdoptNewRecords hands
//   them to the holder of the others.
class CBarcodePath : public PDrawingPath {
public:
    CBarcodePath();
    // Height of the bars in mm; the barcode and the text path are owned.
    CBarcodePath(float height, const CTransMatrix& transform, CPointF position, float scaleValue,
                 std::unique_ptr<CBarcode> barcode, std::unique_ptr<PDrawingPath> textPath);
    ~CBarcodePath() override;

    // A path on the same records and fields, with a clone of the text path and
    // of the barcode (which generates records of its own).
    std::unique_ptr<PDrawingPath> Clone() const override;
    // Layout step: 0 content changed, 1 regenerate now, 2 regenerate when
    // changed; other steps go to the text path only.
    void Update(int type, float advance, PDynamic* field) override;
    // The combined list: own records, then the barcode's segment records.
    STLpIntVector* GetPaths() const override { return m_pCombined.get(); }
    // Takes over a list laid out as the combined list (see the class comment).
    void SetPaths(std::unique_ptr<STLpIntVector> list) override;
    // Appends to the own records and to the text path.
    void AddPath(PPath* record) override;
    using PDrawingPath::AddPath;
    // The barcode's parameter.
    void SetTextItem(ParamRef parameter) override;
    // Hands the parameter set to the barcode; true (and a regeneration due)
    // when it changed.
    bool SetOwnerObject(const CParameterSet* owner) override;
    bool IsDirty() const override { return m_bDirty; }
    bool IsValid() const override;
    // Twice n for GS1-128, whose bracketed text is up to twice as long.
    int GetPositionCount(int n) const override;
    qx::PathKind GetPathKind() const override { return qx::PathKind::Barcode; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override;

    // Like Update with the regeneration mode of the data group: 1 the fields
    // from the first (and the next group starts after them), 2 the fields of
    // the second group. Returns 1 when the step reached a text path.
    int AttachDynamic(int type, float advance, PDynamic* field, int mode);
    // Gives the field the next index and appends it.
    void AddDynamic(PDynamic* field);
    // The new field takes the old one's index and place (appended when that
    // index is not in the list).
    void ReplaceDynamic(PDynamic* oldField, PDynamic* newField);
    void SetBarcode(std::unique_ptr<CBarcode> barcode);
    void SetTextPath(std::unique_ptr<PDrawingPath> path);
    // Rebuilds the combined list from the own records and the barcode's
    // records, and hands those records to whoever takes the list.
    void CopyBarcodePaths();
    // Rebuilds the item list (own records, then the barcode's) without handing
    // any record out: the path keeps and deletes its barcode's records.
    void RebuildItemList() { BuildCombinedList(); }
    // Hands the records the barcode made since its records were handed out to
    // `holder`, the list that holds (and owns) the others: they join right after
    // the code's records there, with their cell, component and outer transform.
    // Nothing before a hand-over.
    void AdoptNewRecords(std::vector<std::unique_ptr<PPath>>& holder);
    // Deletes the items of the barcode's segment records and clears them.
    void DetachItems();
    // Deletes the segment items and records and the records of the combined
    // list; the path is left without records.
    void ReleaseItems();
    // Deep copy of the settings; the barcode is made of the source barcode's
    // exact class, the text path of the source text path's class. The dynamic
    // fields are re-bound by the copier (ReplaceDynamic).
    void Copy(const CBarcodePath& source);

    CBarcode* GetBarcode() const { return m_pBarcode.get(); }
    PDrawingPath* GetTextPath() const { return m_pTextPath.get(); }
    // The own (text) records.
    STLpIntVector* GetOwnPaths() const { return PDrawingPath::GetPaths(); }
    const CPointF& GetPosition() const { return m_Position; }
    float GetScaleValue() const { return m_fScaleValue; }
    int GetGroupStart() const { return m_iGroupStart; }
    bool IsCopy() const { return m_bIsCopy; }
    int GetDynamicCount() const { return m_Dynamics.Count(); }
    PDynamic* GetDynamic(int i) const;

private:
    CBarcodePath(const CBarcodePath& source);

    // Data from the fields, regeneration and placement.
    void Regenerate(int mode);
    // Stores the field at its index; true when the list changed.
    bool StoreDynamic(PDynamic* field);
    void HandTextPathToBarcode();
    // Deletes the segment records the path keeps (see the class comment) and
    // the barcode; the barcode never touches its records on the way.
    void DropBarcode();
    void BuildCombinedList();
    void DropTextPath();

    // Ordered without holes: a path for every code in a template.
    bool m_bDirty = true;
    bool m_bIsCopy = false;
    bool m_bHandedOut = false;  // the leading records below belong to a holder
    CPointF m_Position;
    float m_fScaleValue = 0.0f;
    int m_iGroupStart = 0;
    int m_iHandedSegments = 0;  // leading segment records owned elsewhere
    std::unique_ptr<STLpIntVector> m_pCombined;
    std::unique_ptr<CBarcode> m_pBarcode;
    STLpIntVector m_Dynamics{4};
    std::unique_ptr<PDrawingPath> m_pTextPath;
};
