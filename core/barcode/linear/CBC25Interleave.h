#pragma once
#include "core/barcode/linear/LinearBarcode.h"

// Interleaved 2 of 5 ("BC25I"): digit pairs, the first digit in five bars
// and the second in the five spaces between them. An odd number of digits
// (check digit included) gets a leading zero. The human-readable text is the
// barcode path's text line; the check digit's glyph is added to it on request.
class CBC25Interleave : public qx::LinearBarcode<CBarcodeTextExt> {
public:
    explicit CBC25Interleave(const char* text = nullptr);
    // The base copy; the check-digit text record stays with the source.
    CBC25Interleave(const CBC25Interleave& other);
    ~CBC25Interleave() override;

    float GetWidth(bool useParameter) override;
    // Digits only up to the first zero byte; an empty text passes, none fails.
    bool CheckData(bool flag) const override;
    // As the text extension's; then the old check-digit text record goes with
    // its list and, when the check digit is shown in a text line, the last
    // given record beyond the segments becomes the check-digit record.
    void SetPaths(std::unique_ptr<STLpIntVector> list) override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // Writes the display switch of the check digit and the wide/narrow ratio
    // only; reads like every code.
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void Generate(bool useParameter) override;

    // Digits in the data buffer by its stored length.
    virtual int CountDigits() const;

    // The modulo 10 check digit of the data buffer by its stored length.
    char CheckDigit() const;
    // The base assignment; nothing for itself.
    void Assign(const CBC25Interleave& other);
    // The digits the last generation encoded (leading zero and check digit included).
    const std::string& GetEncodedDigits() const { return m_Encoded; }

private:
    std::string m_Encoded;
};
