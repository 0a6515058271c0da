#pragma once
#include "core/model/ParamRef.h"

#include <cstdint>
#include <memory>

class PDC;
struct CTransMatrix;

namespace qx {
// The kinds of graphic items. Copy by kind tries them in this order; a barcode
// is never copied by kind, and None stands for items that cannot be copied.
enum class ItemKind {
    None,
    GraphObject,
    PolyPoint,
    DynamicPoly,
    IDMatrix,
    ScaleBitmap,
    Polygroup,
    Barcode,
};
}  // namespace qx

// A graphic item: a box in the item's own units and two operations, draw
// yourself and tell whether you are empty. Where an item stands is the path
// record's business.
class PPolygroup {
public:
    PPolygroup() = default;
    PPolygroup(const PPolygroup&) = delete;
    PPolygroup& operator=(const PPolygroup&) = delete;
    virtual ~PPolygroup() = default;

    virtual void Draw(PDC* device, const CTransMatrix* transform, float lineWidth,
                      ParamRef parameter, ParamRef secondParameter) = 0;
    virtual bool IsEmpty() const = 0;

    // The kind of the most derived item class.
    virtual qx::ItemKind GetKind() const { return qx::ItemKind::None; }
    // A new item of this item's kind filled by that kind's copy operation;
    // null for kinds that are not copied (barcodes, unknown items).
    virtual std::unique_ptr<PPolygroup> CopyByKind() const { return nullptr; }
    // A new empty item of this item's kind (null where CopyByKind is null).
    virtual std::unique_ptr<PPolygroup> NewOfKind() const { return nullptr; }
    // A combining mark sits on the glyph before it and moves the pen no further;
    // only glyph items (polygroups, vector drawings) can be one.
    virtual bool IsCombiningMark() const { return false; }

    // Width / height, 0 when the height is 0.
    float GetAspect() const
    {
        return m_iHeight == 0 ? 0.0f : static_cast<float>(m_iWidth) / static_cast<float>(m_iHeight);
    }
    // The four box fields of another item.
    void CopyBoxFrom(const PPolygroup& other)
    {
        m_sRefX = other.m_sRefX;
        m_sRefY = other.m_sRefY;
        m_iWidth = other.m_iWidth;
        m_iHeight = other.m_iHeight;
    }

    int16_t GetRefX() const { return m_sRefX; }
    int16_t GetRefY() const { return m_sRefY; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    void SetRefPoint(int16_t x, int16_t y) { m_sRefX = x; m_sRefY = y; }
    void SetWidth(int32_t width) { m_iWidth = width; }
    void SetHeight(int32_t height) { m_iHeight = height; }

protected:
    int16_t m_sRefX = 0;   // x origin in the item's units
    int16_t m_sRefY = 0;   // baseline in the item's units
    int32_t m_iWidth = 0;  // nominal width (advance of a glyph or code)
    int32_t m_iHeight = 0; // nominal height (em height of a glyph)
};
