#pragma once
#include "core/barcode/CBarcode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Code 128 and, with the GS1 flag, GS1-128. Code sets A, B and C are chosen
// automatically unless one is forced; in GS1 mode "~1" in the data stands for
// FNC1, an FNC1 follows the start character, and the text shown to people is
// bracketed by application identifier: (01)12345678901231(10)ABC.
class CBC128 : public CBarcode {
public:
    // Symbol values with a meaning of their own.
    static constexpr int kShift = 98;
    static constexpr int kCodeC = 99;
    static constexpr int kCodeB = 100;  // FNC4 in code set B
    static constexpr int kCodeA = 101;  // FNC4 in code set A
    static constexpr int kFnc1 = 102;
    static constexpr int kStartA = 103;
    static constexpr int kStartB = 104;
    static constexpr int kStartC = 105;
    static constexpr int kStop = 106;
    // The GS character that replaces "~1" in GS1 data.
    static constexpr char kGS = 29;

    CBC128();
    // The base copy plus the GS1 flag, forced code set and encoded length.
    CBC128(const CBC128& other);
    ~CBC128() override;

    float GetWidth(bool useParameter) override;
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The statement options the code owns (see CBarcode).
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override;
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void ApplyOptions(const qx::BarcodeOptions& options) override;
    // Room for start, two symbols per character, FNC1, check, stop and the
    // two quiet zones: 2n + 6, less 1 without GS1, less 2 when not inverse.
    void ReserveSegments(int length) override;
    // The bracketed text when one was built, else the data text.
    const char* GetData() const override;
    void Generate(bool useParameter) override;

    // The base assignment, then the shown text, symbol count, GS1 flag and
    // forced code set. Nothing for itself.
    void Assign(const CBC128& other);

    // Whether `text` suits a code set (-1 automatic, 0 A, 1 B, 2 C): 1 when it
    // does (also for an empty or absent text), 0 for a character of 128 or
    // above, -1 for a character the set cannot hold, -2 for an odd number of
    // digits in set C.
    static int CheckContent(int codeSet, const char* text);

    bool IsGS1() const { return m_bGS1; }
    void SetGS1(bool on) { m_bGS1 = on; }
    // -1 automatic; 0, 1, 2 forced code set A, B, C.
    int GetCodeSet() const { return m_iCodeSet; }
    void SetCodeSet(int codeSet) { m_iCodeSet = codeSet; }
    // Removes every "~1" from the data (GS1 mode only).
    void StripEscapes();

    // Encodes the data text into symbol values (start to stop); in GS1 mode
    // "~1" becomes GS in the data text for good.
    void Encode();
    // Values of the last encoding, start to stop.
    const std::vector<uint8_t>& GetSymbols() const { return m_Symbols; }
    int GetSymbolCount() const { return static_cast<int>(m_Symbols.size()); }
    int GetEncodedLength() const { return m_iEncodedLength; }
    // The modulo-103 check value over the values written so far.
    int Checksum() const;

    // Looks for an application identifier at `pos` of the data text and sets
    // the AI positions; true when one is recognised.
    bool ParseAI(int pos);
    int GetAIStart() const { return m_iAIStart; }
    int GetAIDataStart() const { return m_iAIDataStart; }
    int GetAIEnd() const { return m_iAIEnd; }

    // Draws the elements of one symbol value from normalised x; returns the
    // x after it.
    float DrawSymbol(int value, float x);
    // The width (µm) of the i-th element of a symbol's pattern.
    float ElementWidth(const char* pattern, int i) const;

private:
    // Automatic encoding: the start code, then the run encoders, each of which
    // returns the code set the next run continues in (0 A, 1 B, 2 C, -1 end).
    int StartCode();
    int EncodeRunA();
    int EncodeRunB();
    int EncodeRunC();
    void EncodeForced();
    void MakeHumanReadable();
    int ElementLength(int p);

    int DigitRun(int p) const;
    bool ControlAhead(int p) const;
    bool LowerAhead(int p) const;
    // True when a run of 4 or more digits starts at the position (time to
    // change to set C).
    bool SwitchToC();
    // Characters of 128 and above have no value; such data fail the data
    // check and are only measured, without them.
    void Put(int value)
    {
        if (value >= 0 && value <= kStop)
            m_Symbols.push_back(static_cast<uint8_t>(value));
    }

    std::vector<uint8_t> m_Symbols;
    bool m_bGS1 = false;
    int m_iCodeSet = -1;
    int m_iEncodedLength = 0;
    std::optional<std::string> m_HumanReadable;
    int m_iAIStart = 0;
    int m_iAIDataStart = 0;
    int m_iAIEnd = 0;

    // Encoding cursor over the data text (valid during Encode).
    const char* m_pText = nullptr;
    int m_iPos = 0;
};
