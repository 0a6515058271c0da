#pragma once
#include "core/barcode/linear/CBC39Standard.h"

// Code 93 ("BC93") with its full ASCII extension: every character below 128
// becomes one or two of 47 symbol characters of nine modules, framed by the
// start/stop character and a termination bar. The two check characters C and
// K are always drawn; the check option only enters segment reservation. The
// width estimate is that of Code 39.
class CBarcode93 : public CBC39Standard {
public:
    static constexpr int kStartStop = 47;
    static constexpr int kSymbolCount = 48;

    // The check option starts on.
    explicit CBarcode93(const char* text = nullptr);
    CBarcode93(const CBarcode93& other);
    ~CBarcode93() override;

    // Every character below 128; no text fails.
    bool CheckData(bool flag) const override;
    // A clone reserves the segments its source's record count implies.
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // 2n + 4 segments with the check option, 2n + 2 without.
    void ReserveSegments(int length) override;
    void Generate(bool useParameter) override;

    // Added operations.
    // Walks the data text from its last character to its first adding weight
    // x value (a character's second value first); the weight runs from
    // `startWeight` up to `maxWeight` and restarts at 1. Sum modulo 47.
    virtual int CheckValue(int startSum, int startWeight, int maxWeight) const;
    // Starts a segment at x and draws the nine modules of `value` as narrow
    // elements; values outside 0-47 draw nothing. Returns the x after it.
    virtual float DrawSymbol(int value, float x);
    // The one or two values of a character below 128 (second -1 when there is
    // one); both -1 for others. Returns how many.
    virtual int MapCharacter(int character, int& first, int& second) const;

    // C = CheckValue(0, 1, 20); K = CheckValue(C, 2, 15).
    int CheckValueC() const { return CheckValue(0, 1, 20); }
    int CheckValueK() const { return CheckValue(CheckValueC(), 2, 15); }
    void Assign(const CBarcode93& other);
};
