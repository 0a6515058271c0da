/*
 * Provides a Code 39 variant that puts a fixed prefix before the text it shows.
 */
#include "core/barcode/linear/CPZN.h"

CPZN::CPZN(const char* text) : CBC39Standard(text) {}

CPZN::CPZN(const CPZN& other) : CBC39Standard(other) {}

CPZN::~CPZN() = default;

void CPZN::Assign(const CPZN& other)
{
    CBC39Standard::Assign(other);
}

std::unique_ptr<CBarcode> CPZN::CopyByClass() const
{
    auto copy = std::make_unique<CPZN>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CPZN::Clone() const
{
    auto clone = std::make_unique<CPZN>(*this);
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

// The result points into m_Shown, so it is valid until the next call or the object's end;
// "1234567" yields "PZN - 1234567".
const char* CPZN::GetData() const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return nullptr;
    // The format's text before its "%s".
    m_Shown.assign(kTextFormat, kPrefixLength);
    m_Shown += text;
    return m_Shown.c_str();
}
