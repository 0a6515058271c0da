#pragma once
#include "core/barcode/linear/CBC39Standard.h"

#include <string>

// The PZN barcode ("PZN"): a Code 39 symbol whose text shown to people is its
// data after the prefix "PZN - ". It keeps the Code 39 data check, width
// estimate and generation.
class CPZN : public CBC39Standard {
public:
    static constexpr const char* kTextFormat = "PZN - %s";
    // The characters the prefix adds to the text.
    static constexpr int kPrefixLength = 6;

    explicit CPZN(const char* text = nullptr);
    CPZN(const CPZN& other);
    ~CPZN() override;

    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // "PZN - " followed by the data text; null without data.
    const char* GetData() const override;
    // The Code 39 assignment.
    void Assign(const CPZN& other);

private:
    mutable std::string m_Shown;
};
