#pragma once
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/logos/PLogo.h"
#include "core/graphics/polygroups/PPolygroup.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PDC;
namespace qx {
class ShapeCells;
struct BitmapFrame;
}  // namespace qx

// A one-bit-per-pixel image marked as a raster: a bitmap logo of the database
// (category "Logo", own file "<name>.lgo.gz") or the module bitmap of a 2-D code.
//
// Pixel (x, y) is bit (1 << x % 8) of byte y * bytes-per-row + x / 8; it is ink
// when that bit differs from the inverted flag. In the bitmap's own units pixel
// (x, y) covers [x, x + 1] x [y, y + 1]; the drawing transform maps them to
// device units. The rasterising (CScaleBitmapRaster.cpp) turns ink pixels into
// DOT, GRID, MEANDER or SWIPE marks.
class CScaleBitmap : public PPolygroup, public PLogo {
public:
    enum Representation { kDot = 0, kGrid = 1, kMeander = 2, kSwipe = 3 };
    static constexpr int kDefaultIntensity = 127;

    explicit CScaleBitmap(CPerDatabase* database = nullptr);
    ~CScaleBitmap() override;

    // Factory of the class registry ("CScaleBitmap").
    static std::unique_ptr<PPersistent> Create(CPerDatabase* database);

    // Graphic item side.
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    bool IsEmpty() const override { return !m_pPixels; }
    qx::ItemKind GetKind() const override { return qx::ItemKind::ScaleBitmap; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // Persistent side: "V3.2:" uuid ":" width ":" height ":" raw rows, trailer.
    void Store(COStream& os) override;
    // Inline, or from the own file "<name>.lgo.gz" when the own-file flag is set
    // (1793 without an acceptable name, 2323 when the file cannot be read).
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return "CScaleBitmap"; }
    // "Intensity" and "Invert" as decimal text.
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    // Persistent assignment: base slots, size and pixels, UUID; not the
    // inverted flag, intensity or drawing settings.
    void Assign(const PPersistent& other) override;

    // The record body after the class name. A bad body sets the stream's fail
    // state and leaves the bitmap as it was.
    void ReadBody(CIStream& is);
    // Full copy: metrics, flags, drawing settings, pixels and UUID.
    void Copy(const CScaleBitmap& other);

    // Pixel grid.
    void GetSize(int& width, int& height) const
    {
        width = m_iPixWidth;
        height = m_iPixHeight;
    }
    int GetBytesPerRow() const { return m_iBytesPerRow; }
    // New pixel rows for width x height pixels, all bits cleared; false (and no
    // pixels) for a negative or too large size. Width 0 or height 0 leaves none.
    bool Resize(int width, int height);
    // Every pixel byte 255 or 0; nothing without pixels.
    void Clear(bool value);
    std::uint8_t* GetPixels() { return m_pPixels.get(); }
    const std::uint8_t* GetPixels() const { return m_pPixels.get(); }
    // Whether the bit of pixel (x, y) is set; false outside the bitmap.
    bool GetPixel(int x, int y) const;
    void SetPixel(int x, int y, bool on);
    // Whether pixel (x, y) is ink (its bit differs from the inverted flag).
    bool IsInk(int x, int y) const { return InBitmap(x, y) && GetPixel(x, y) != m_bInverted; }

    int GetIntensity() const { return m_iIntensity; }
    void SetIntensity(int intensity) { m_iIntensity = intensity; }
    bool IsInverted() const { return m_bInverted; }
    void SetInvert(bool inverted) { m_bInverted = inverted; }

    // Drawing settings; each drawing takes them from the device's bitmap
    // options when it has any.
    int GetRepresentation() const { return m_iRepresentation; }
    void SetRepresentation(int representation) { m_iRepresentation = representation; }
    bool IsScalable() const { return m_bScalable; }
    void SetScalable(bool scalable) { m_bScalable = scalable; }
    int GetDithering() const { return m_iDithering; }
    float GetSwipeJumpDistance() const { return m_fSwipeJump; }
    float GetSwipeLineDisplacement() const { return m_fSwipeDisplacement; }
    void SetSwipe(float jumpDistance, float lineDisplacement)
    {
        m_fSwipeJump = jumpDistance;
        m_fSwipeDisplacement = lineDisplacement;
    }

    // The size in pixel units that the last drawing used (snapping and gaps).
    void GetPhysicalSize(float& width, float& height) const
    {
        width = m_fDrawnWidth;
        height = m_fDrawnHeight;
    }

    // Rasterising. R maps pixel units to device units; spacing is the gap
    // between neighbouring pixels in micrometres (a 2-D code's module gap).
    // With `wholeModules` (the modules of a 2-D code) GRID and SWIPE give
    // every pixel row lines of its own that cover its full drawn size.
    void DrawWith(PDC* device, const CTransMatrix& R, float spacing, bool wholeModules = false);
    // GRID, or SWIPE with run-up jumps and shifted lines.
    void DrawLines(PDC* device, const CTransMatrix& R, float spacing, bool swipe, bool wholeModules = false);
    void DrawMeander(PDC* device, const CTransMatrix& R, float spacing);
    // DOT: the dot shapes per pixel, kept while nothing they depend on changes.
    void PrepareDots(PDC* device, const CTransMatrix& R, float spacing);
    void DrawDots(PDC* device, const CTransMatrix& R, float spacing);
    // As the two above, for a device that draws rasters anew each time: no shapes kept.
    void DrawDotsUnkept(PDC* device, const CTransMatrix& R, float spacing);
    // x, y pairs: MoveTo the first point with the point count, LineTo the others.
    static void DrawPolyline(PDC* device, std::span<const std::int32_t> points);
    // Every x, y pair of in mapped by transform and cut to integers, into out
    // (emptied first).
    static void TransformPolyline(const CTransMatrix& transform, std::vector<std::int32_t>& out,
                                  std::span<const std::int32_t> in);
    // width x height empty dot shapes, pixel (x, y) at x + y * width.
    void MakeShapeCells(int width, int height);
    // Forgets the kept DOT preparation.
    void ResetRaster();
    // The dot shape kept for pixel (x, y); empty when none.
    std::span<const std::int32_t> GetShapeCell(int x, int y) const;
    // Bytes held by the kept dot shapes.
    std::size_t GetShapeCellBytes() const;
    // How many DOT preparations were made (the cache at work).
    int GetDotPreparationCount() const { return m_iDotPreparations; }

private:
    // What the last DOT preparation was made for.
    struct RasterCache {
        bool valid = false;
        int cellsAlong = 0, cellsAcross = 0;
        int width = 0, height = 0;
        bool column = false, far = false;
        double startX = 0, startY = 0, stepX = 0, stepY = 0;
        float alongX = 0, alongY = 0, acrossX = 0, acrossY = 0;  // turned cell pitches
        CTransMatrix dot;                                        // dot transform
        double lineWidth = 0, overlap = 0;
        bool operator==(const RasterCache& o) const;
    };

    bool InBitmap(int x, int y) const
    {
        return m_pPixels && x >= 0 && y >= 0 && x < m_iPixWidth && y < m_iPixHeight;
    }
    void DropShapes();
    // Takes the drawing settings from the device's bitmap options.
    void TakeDeviceOptions(const PDC& device);
    // Measures the drawing; none when the box has no device size.
    bool MakeFrame(PDC* device, const CTransMatrix& R, float spacing, bool cells, qx::BitmapFrame& frame);
    // prepare: the dot shapes into the cells (unless they are there for this frame); else
    // the cells' shapes drawn. unkept: each dot made and drawn, nothing kept.
    void WalkDots(PDC* device, const CTransMatrix& R, const qx::BitmapFrame& frame, bool prepare,
                  bool unkept = false);

    float m_fDrawnWidth = 0.0f;
    float m_fDrawnHeight = 0.0f;
    bool m_bInverted = false;
    int m_iPixWidth = 0;
    int m_iPixHeight = 0;
    int m_iBytesPerRow = 0;
    int m_iIntensity = kDefaultIntensity;
    RasterCache m_Cache;
    std::unique_ptr<qx::ShapeCells> m_pShapeCells;
    int m_iDotPreparations = 0;
    int m_iDithering = 0;
    int m_iRepresentation = kGrid;
    bool m_bScalable = true;
    std::unique_ptr<std::uint8_t[]> m_pPixels;
    float m_fSwipeJump = 0.0f;          // micrometres
    float m_fSwipeDisplacement = 0.0f;  // micrometres
};

namespace qx {
// Enters "CScaleBitmap" in the class registry.
void RegisterScaleBitmapClass();
}  // namespace qx
