#pragma once
#include "core/graphics/paths/PDrawingPath.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>
#include <memory>
#include <vector>

class CIDMatrix;

// The drawing path of a 2-D code: its first record draws the code, whose data
// are the texts of its dynamic fields; an optional linked path (owned) lays out
// the human-readable text under the code.
class CIDMatrixPath : public PDrawingPath {
public:
    CIDMatrixPath();
    // `code` is not owned; the linked path is.
    CIDMatrixPath(float height, const CTransMatrix& transform, CPointF position, float scaleX, CIDMatrix* code,
                  std::unique_ptr<PDrawingPath> linkedPath);
    ~CIDMatrixPath() override;

    std::unique_ptr<PDrawingPath> Clone() const override;
    void Update(int mode, float value, PDynamic* field) override;
    // Also takes the code from the first record and hands the records after it
    // to the linked path.
    void SetPaths(std::unique_ptr<STLpIntVector> list) override;
    void AddPath(PPath* record) override;
    bool IsDirty() const override { return m_bChanged; }
    // True without a code, else whether the code can encode its current data.
    bool IsValid() const override;

    qx::PathKind GetPathKind() const override { return qx::PathKind::IDMatrix; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override;

    // Gives the field the next index and appends it; nothing when the list is full.
    void AddDynamic(PDynamic* field);
    // The new field takes the old one's place (appended when that index is not in the list).
    void ReplaceDynamic(PDynamic* oldField, PDynamic* newField);
    void SetLinkedPath(std::unique_ptr<PDrawingPath> path);
    // Deep, owning copy of another code path. The code and the dynamic fields
    // are re-bound by the copier; the linked path is copied by its class.
    void Copy(const CIDMatrixPath& source);

    // Data of a binary prompt: pairs of hexadecimal digits ("0"-"9", "A"-"F";
    // anything else counts as 0), an odd last digit paired with 0.
    static void AppendHexText(std::vector<int32_t>& data, const char* text);
    // Each byte of the text as a signed 8-bit value.
    static void AppendText(std::vector<int32_t>& data, const char* text);

    CIDMatrix* GetCode() const { return m_pCode; }
    PDrawingPath* GetLinkedPath() const { return m_pLinkedPath.get(); }
    const CPointF& GetPosition() const { return m_Position; }
    float GetScaleX() const { return m_fScaleX; }
    int GetDynamicCount() const { return m_Dynamics.Count(); }
    PDynamic* GetDynamic(int i) const;

private:
    CIDMatrixPath(const CIDMatrixPath& source);

    // Encodes the fields' texts and places the code record.
    void Rebuild();

    bool m_bChanged = true;
    CPointF m_Position;
    float m_fScaleX = 0.0f;
    CIDMatrix* m_pCode = nullptr;
    STLpIntVector m_Dynamics{4};
    std::unique_ptr<PDrawingPath> m_pLinkedPath;
};
