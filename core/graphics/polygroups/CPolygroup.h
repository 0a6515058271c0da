#pragma once
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/PPersistent.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class CIStream;
class COStream;

// The compact item: open contours of 16-bit points, each point packed into one
// 32-bit word (x in the upper half, y in the lower, both signed). Stroke
// glyphs, vector logos, template lines and polygons and barcode bars are drawn
// as polygroups.
//
// Record (embedded in logo and font records, which write the box themselves):
// big-endian int32 contour count, then per contour its point count and the
// packed points. No tag, no UUID, no trailer.
//
// Copies: the copy constructor, operator= and Assign all copy the box as well as
// the contours, so that a copy is the same item whichever way it was made.
//
// The contours lie in one block of 32-bit words, each as its point count and
// its packed points (a template holds thousands of polygroups of one short
// contour; fonts hold thousands of glyphs).
class CPolygroup : public PPolygroup, public PPersistent {
public:
    // One contour's packed points, inside the polygroup: valid until the
    // polygroup changes.
    class Contour {
    public:
        Contour(const int32_t* points, int count) : m_pPoints(points), m_iCount(count) {}
        int Count() const { return m_iCount; }
        // Point j (0 <= j < Count()).
        const int32_t* GetAt(int j) const { return m_pPoints + j; }

    private:
        const int32_t* m_pPoints;
        int m_iCount;
    };

    static constexpr const char* kClassName = "CP";
    // Capacity of objects the class registry makes. The capacity is a
    // setting kept and copied with the object; the contour block sizes itself.
    static constexpr int kFactoryCapacity = 5;

    CPolygroup();
    CPolygroup(CPerDatabase* database, int capacity);
    // Database, combining mark, box and deep copies of the contours; no UUID.
    explicit CPolygroup(const CPolygroup& source);
    // Box, persistent header and flags, capacity, combining mark and deep copies
    // of the contours. Nothing for self-assignment.
    CPolygroup& operator=(const CPolygroup& source);
    ~CPolygroup() override;

    // PPolygroup side.
    // Each contour: MoveTo its first point with the contour's point count, LineTo
    // the others; never closed. Line width and parameters are not used. A null
    // transform is the identity; device points saturate to the int32 range.
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    // No contour list, or a list without contours.
    bool IsEmpty() const override;
    qx::ItemKind GetKind() const override { return qx::ItemKind::Polygroup; }
    // A new polygroup filled by operator=.
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // PPersistent side.
    void Store(COStream& os) override;
    // A short or malformed record (negative count, input ending early) sets the
    // stream bad and leaves the object as it was. Counts never size an
    // allocation beyond what the input has delivered.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // Name and time stamp (base), then contours, capacity, box and combining
    // mark of another polygroup.
    void Assign(const PPersistent& source) override;

    // Starts a contour (the list is made on first use) holding the point
    // (x, y), with room for `capacity` points where the block must grow; it
    // becomes the current contour.
    void BeginContour(int x, int y, int capacity = 8);
    // Appends (x, y), each cut to 16 bits, to the current contour: 1, or 0 when
    // there is no contour list or no contour has been begun.
    int AddPoint(int x, int y);

    bool IsCombiningMark() const override { return m_bCombiningMark; }
    void SetCombiningMark(bool on) { m_bCombiningMark = on; }
    int GetCapacity() const { return m_iCapacity; }

    // Contours, in order; 0 when there is no list.
    int GetContourCount() const;
    // Contour i, or nothing when out of range.
    std::optional<Contour> GetContour(int i) const;
    bool HasContourList() const { return m_pBlock != nullptr; }
    // Deletes every contour and the list.
    void DeleteContours();

    // Packing of points.
    static int32_t Pack(int x, int y)
    {
        return static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) & 0xFFFFu));
    }
    static int16_t UnpackX(intptr_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) >> 16); }
    static int16_t UnpackY(intptr_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) & 0xFFFFu); }

    // Extremes of all points, untransformed. Nothing when neither axis is wanted
    // or there is no contour list; otherwise the wanted outputs are set to 0 and
    // then to the extremes (still 0 when there are no points).
    void GetBoundingBox(int32_t& xMin, int32_t& xMax, int32_t& yMin, int32_t& yMax, bool wantX,
                        bool wantY) const;
    void GetXExtent(int32_t& xMin, int32_t& xMax) const;
    void GetYExtent(int32_t& yMin, int32_t& yMax) const;

    // Moves every point so that the drawing is centred on the origin, drops
    // contours without points and sets the box (reference -(w/2), -(h/2), size
    // w by h). Without a contour list nothing changes; a list without points is
    // deleted and w = h = 0.
    void Centre(uint16_t& width, uint16_t& height);

    // MCL data (5-byte records: type 1..5, x and y little-endian int16) from the
    // current position; the old contours go. Returns the x of the final
    // position (a glyph's advance), 0 for empty input, or -1 when the data ends
    // before any draw record has been read (or in the middle of a record).
    int ReadMcl(CIStream& is);

    // HP-GL text (IN PA PR PU PD AA AR CI; everything else is skipped) from the
    // current position to the end, scaled so that the largest coordinate is
    // 32767. The old contours go. Always 0.
    int ReadHpgl(CIStream& is);
    int ReadHpgl(std::string_view text);

private:
    void CopyContoursFrom(const CPolygroup& source);

    // The contour list: null, or a block of words made by VectorRealloc (see
    // CPolygroup.cpp for its header); the last contour is the current one.
    int32_t* m_pBlock = nullptr;
    int32_t m_iCapacity = 0;
    bool m_bCombiningMark = false;                  // not stored
};

namespace qx {
// Puts "CP" into the class registry (static libraries drop self-registering files).
void RegisterPolygroupClass();
}  // namespace qx
