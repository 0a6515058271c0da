#pragma once
#include "core/barcode/linear/CBCEAN13.h"

#include <string>
#include <string_view>

// UPC-A ("UPC_A"): 11 data digits and a check digit; the first and the check
// digit are drawn at full height and printed smaller outside the guards.
class CBC_UPC_A : public CBCEAN13 {
public:
    explicit CBC_UPC_A(const char* text = nullptr);
    CBC_UPC_A(const CBC_UPC_A& other);
    ~CBC_UPC_A() override;

    // At most 11 characters up to the zero byte, each a digit; no text passes.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    void Generate(bool useParameter) override;
    void Assign(const CBC_UPC_A& other) { CBCEAN13::Assign(other); }

    // Glyph size of the first and the check digit, in text heights.
    static constexpr float kOuterDigitSize = 0.8f;

protected:
    int EncodedDigits() const override { return 11; }
};

// UPC-E ("UPC_E"): a zero-suppressed UPC-A of number system and six digits;
// the parity of the six digits carries the check digit of the expanded
// number.
class CBC_UPC_E : public CBC_UPC_A {
public:
    // Per check digit the sets of the six digits for number system 0
    // (1 = set B); inverted for any other number system.
    static const ParityTable kUpcEParity;

    explicit CBC_UPC_E(const char* text = nullptr);
    CBC_UPC_E(const CBC_UPC_E& other);
    ~CBC_UPC_E() override;

    // A text shorter than 7 characters gets the number system "0" in front.
    int SetData(const char* text, int length) override;
    // At most 7 characters up to the zero byte, each a digit; no text passes.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The data check, and a 7-digit text must begin with "0".
    bool IsValid() const override;
    void Generate(bool useParameter) override;
    void Assign(const CBC_UPC_E& other) { CBCEAN13::Assign(other); }

    // The 11 digits of the UPC-A number that the first 7 characters (number
    // system and six digits; missing ones read as "0") stand for.
    static std::string ExpandToUpcA(std::string_view digits);
    // Modulo 10 over the expansion of the first 7 buffer positions.
    char CheckDigit() const;
};
