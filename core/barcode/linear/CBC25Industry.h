#pragma once
#include "core/barcode/linear/LinearBarcode.h"

// Industrial 2 of 5 ("BC25"): each digit is five bars, two of them wide,
// separated by narrow spaces; start and stop are three bars each.
class CBC25Industry : public qx::LinearBarcode<CBarcode> {
public:
    // Pattern indexes past the digits.
    static constexpr int kStart = 10;
    static constexpr int kStop = 11;

    explicit CBC25Industry(const char* text = nullptr);
    CBC25Industry(const CBC25Industry& other);
    ~CBC25Industry() override;

    float GetWidth(bool useParameter) override;
    // Digits only up to the first zero byte; an empty text passes, none fails.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    void Generate(bool useParameter) override;

    // Digits of the data text up to its first zero byte.
    virtual int CountDigits() const;

    // The modulo 10 check digit of the data text up to its zero byte.
    char CheckDigit() const;
    // Starts a segment and draws pattern `index` (0-9 digits, kStart, kStop)
    // from x; returns the x after it. Indexes of 12 or more only start the segment.
    float DrawCharacter(int index, float x);
    // The base assignment; nothing for itself.
    void Assign(const CBC25Industry& other);
};
