#pragma once
#include "core/graphics/PPolygroup.h"

#include <cstdint>
#include <vector>

// A 2-D code item. Its data are one entry per byte, as the code's drawing path
// builds them from its fields' texts. The symbol generators extend this class;
// until they are in place a code has no symbol to draw.
class CIDMatrix : public PPolygroup {
public:
    CIDMatrix() = default;
    ~CIDMatrix() override = default;

    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    // Empty while the code has no data.
    bool IsEmpty() const override { return m_vData.empty(); }

    qx::ItemKind GetKind() const override { return qx::ItemKind::IDMatrix; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // Takes the data (one entry per byte, each -128..255) and encodes them.
    // Returns what Encode returns.
    virtual int SetData(std::vector<int32_t> data);
    // Encodes the current data now: non-zero on success, 0 when they cannot be
    // encoded.
    virtual int Encode(int flag);

    const std::vector<int32_t>& GetData() const { return m_vData; }

    // Set when the data hold bytes of binary prompts.
    bool IsBinary() const { return m_bBinary; }
    void SetBinary(bool binary) { m_bBinary = binary; }

    // Box, data and binary flag of another code; nothing for itself.
    void Assign(const CIDMatrix& source);

protected:
    std::vector<int32_t> m_vData;
    bool m_bBinary = false;
};
