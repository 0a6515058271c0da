#pragma once
#include "core/barcode/linear/LinearBarcode.h"

// POSTNET ("POSTNET"): five bars per digit, two full height and three half
// height, between two full frame bars, with a modulo 10 check digit.
class CBCPostnet : public qx::LinearBarcode<CBarcode> {
public:
    // One table record: the character, its bar count and the bars (1 full, 0 half).
    struct Pattern {
        char character;
        int count;
        const char* bars;
    };

    explicit CBCPostnet(const char* text = nullptr);
    CBCPostnet(const CBCPostnet& other);
    ~CBCPostnet() override;

    float GetWidth(bool useParameter) override;
    // True unless CheckText gives 0: a wrong digit count is drawn all the same.
    bool CheckData(bool flag) const override;
    // Only 5, 9 or 11 digits are a valid POSTNET code.
    bool IsValid() const override { return CheckText(GetDataText()) == 1; }
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    void Generate(bool useParameter) override;

    // The check digit of the digits of `text` ('-' and others skipped) within
    // `length` bytes: (10 - sum mod 10) mod 10, as '0'-'9'.
    virtual char CheckDigit(const char* text, int length) const;
    // Starts a segment and draws one character; returns the x after it.
    virtual float DrawSymbol(char character, float x);

    // 1 for 5, 9 or 11 digits; -1 for an empty text or another digit count; 0
    // for no text or a character other than a digit or '-'.
    static int CheckText(const char* text);
    // The record of a digit or of the frame bar '*'; null for anything else.
    static const Pattern* FindPattern(char character);
    // The base assignment; nothing for itself.
    void Assign(const CBCPostnet& other);
};
