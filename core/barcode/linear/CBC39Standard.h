#pragma once
#include "core/barcode/linear/LinearBarcode.h"

// Code 39 ("BC39"): 43 data characters (0-9, A-Z, "-", ".", space, "$", "/",
// "+", "%"), each nine elements of which three are wide, separated by a
// character gap and framed by "*". The check character is optional, modulo 43.
class CBC39Standard : public qx::LinearBarcode<CBarcode> {
public:
    static constexpr int kStartStop = 43;   // the value of "*"
    static constexpr int kSymbolCount = 44;

    explicit CBC39Standard(const char* text = nullptr);
    CBC39Standard(const CBC39Standard& other);
    ~CBC39Standard() override;

    // (v + 2) x character width + (v + 1) gaps + one quiet zone, v the data
    // characters and the check character.
    float GetWidth(bool useParameter) override;
    // Every character up to the zero byte has a value 0-42; an empty text
    // passes, none fails.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    void Generate(bool useParameter) override;

    // 0-9 digits, 10-35 letters, 36-42 "-", ".", space, "$", "/", "+", "%",
    // 43 "*"; -1 for anything else (lower case included).
    static int SymbolValue(int character);
    // The character of a value 0-43; 0 outside.
    static char SymbolCharacter(int value);
    // Starts a segment at x and draws the nine elements of `value` (bars, or
    // spaces when inverse); values of 44 or more draw nothing. Returns the x
    // after the character.
    float DrawSymbol(int value, float x);
    // The modulo 43 check character of the data text up to its zero byte
    // (characters without a value skipped).
    char CheckCharacter() const;
    // The base assignment; nothing for itself.
    void Assign(const CBC39Standard& other);

protected:
    // The estimate of the family formula for `characters` symbol characters
    // between start and stop.
    float EstimateWidth(bool useParameter, int characters) const;
    // Characters of the data text up to its zero byte.
    int DataTextLength() const;
    // The character gap after a symbol: drawn into the current segment when
    // inverse, skipped otherwise.
    float DrawGap(float x) { return DrawElement(qx::BarElement::CharGap, x, m_bInverse); }
    // The segment records of the source (0 without a list).
    static int SegmentCount(const CBarcode& source);
};

// Code 39 with the full ASCII extension ("BC39E"): every character below 128
// becomes one or two Code 39 characters ("a" is "+A"); the check character is
// computed over the substitutions and drawn as one character.
class CBC39Extended : public CBC39Standard {
public:
    explicit CBC39Extended(const char* text = nullptr);
    CBC39Extended(const CBC39Extended& other);
    ~CBC39Extended() override;

    // Every character below 128; no text and an empty text pass.
    bool CheckData(bool flag) const override;
    // A clone reserves the segments its source's record count implies.
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // 2n + 3 segments with the check character, 2n + 2 without.
    void ReserveSegments(int length) override;
    void Generate(bool useParameter) override;

    // The one or two Code 39 characters of a character below 128; empty for
    // others.
    static const char* Substitution(int character);
    // Modulo 43 over the values of the substitutions; "0" without text.
    char CheckCharacter() const;
};
