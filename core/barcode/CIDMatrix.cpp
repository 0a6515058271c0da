#include "core/barcode/CIDMatrix.h"

void CIDMatrix::Draw(PDC* /*device*/, const CTransMatrix* /*transform*/, float /*lineWidth*/,
                     ParamRef /*parameter*/, ParamRef /*secondParameter*/)
{
    // No symbol yet: the symbol generators draw their module images.
}

std::unique_ptr<PPolygroup> CIDMatrix::CopyByKind() const
{
    auto copy = std::make_unique<CIDMatrix>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<PPolygroup> CIDMatrix::NewOfKind() const
{
    return std::make_unique<CIDMatrix>();
}

int CIDMatrix::SetData(std::vector<int32_t> data)
{
    m_vData = std::move(data);
    return Encode(0);
}

int CIDMatrix::Encode(int /*flag*/)
{
    // Without a symbology every data list is accepted; the generators decide.
    return 1;
}

void CIDMatrix::Assign(const CIDMatrix& source)
{
    if (&source == this)
        return;
    CopyBoxFrom(source);
    m_vData = source.m_vData;
    m_bBinary = source.m_bBinary;
}
