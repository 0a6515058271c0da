#pragma once
#include <string>

class CGraphBarcodeProperties;

// The symbology module's checks and trial encodings the content check relies on. One
// object serves the process; tests put in their own to force answers the real encoders
// give only for rare data (does-not-fit, other failures).
class IBarcodeContentChecks {
public:
    // Trial-encode answers.
    static constexpr int kEncodes = 0;
    static constexpr int kDoesNotFit = -1;
    static constexpr int kFailed = -2;

    virtual ~IBarcodeContentChecks() = default;
    // Code 128 in a code set (-1 automatic, 0 A, 1 B, 2 C): 1 fits, 0 a byte of 128 or
    // more, -1 a character the set cannot hold, -2 an odd number of digits in set C.
    virtual int CheckCode128(int codeSet, const std::string& utf8) const = 0;
    // GS1 DataBar data of code type 14 (stacked) or 18 (expanded, with its segments).
    virtual bool CheckDataBar(int codeType, const std::string& utf8, int segments) const = 0;
    // The composite part above a DataBar code.
    virtual bool CheckComposite(const std::string& utf8) const = 0;
    // QR (micro for type 8), Aztec (10) or PDF417 (11) with the set's settings.
    virtual int TrialEncode(int idMatrixType, const std::string& utf8, const CGraphBarcodeProperties& set) const = 0;
};

namespace qx::components {
// The checks in use; the symbology module's unless a test set others.
const IBarcodeContentChecks& GetBarcodeContentChecks();
// nullptr: back to the symbology module's. Not owned.
void SetBarcodeContentChecks(const IBarcodeContentChecks* checks);
}  // namespace qx::components
