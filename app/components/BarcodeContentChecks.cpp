/*
 * Answers the barcode content check's questions by handing the text to the Code 128, DataBar and
 * ID-matrix encoders. A stateless object implements the interface, and one process-wide pointer
 * selects it or a replacement. Callers fetch the current object through the getter, so a
 * replacement takes effect from the next fetch.
 */
#include "app/components/BarcodeContentChecks.h"

#include "app/components/CGraphBarcodeProperties.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/linear/CBC128.h"
#include "core/barcode/matrix/CIDMatrix.h"

namespace {

class SymbologyChecks final : public IBarcodeContentChecks {
public:
    int CheckCode128(int codeSet, const std::string& utf8) const override
    {
        return CBC128::CheckContent(codeSet, utf8.c_str());
    }

    // Code type 18 takes the expanded encoder, whose segments per row must be set before the
    // check; any other type is checked as stacked, and segments is ignored.
    bool CheckDataBar(int codeType, const std::string& utf8, int segments) const override
    {
        if (codeType == 18) {
            CRSSExpanded code(utf8.c_str());
            code.SetSegmentsPerRow(segments);
            return code.CheckData(false);
        }
        CRSS14Stacked code(utf8.c_str());
        return code.CheckData(false);
    }

    bool CheckComposite(const std::string& utf8) const override
    {
        CompositeRows rows{};
        return EncodeComposite2(utf8, rows) > 0;
    }

    int TrialEncode(int idMatrixType, const std::string& utf8, const CGraphBarcodeProperties& set) const override
    {
        switch (idMatrixType) {
        case 7:
        case 8:
            return CIDMatrix::TestEncodeQr(utf8.c_str(), set.GetQrVersion(), set.GetQrLevel(), set.GetQrMode(),
                                           set.GetQrCaseSensitive(), idMatrixType == 8);
        case 10:
            return CIDMatrix::TestEncodeAztec(utf8.c_str(), set.GetAztecMode(), set.GetAztecLayers(),
                                              set.GetErrorCorrection());
        case 11:
            return CIDMatrix::TestEncodePdf417(utf8.c_str(), set.GetCompaction(), set.GetErrorCorrection());
        // Matrix types other than 7, 8, 10 and 11 have no trial encoder here and answer kFailed
        // without looking at the text.
        default:
            return kFailed;
        }
    }
};

const SymbologyChecks g_symbologyChecks;
const IBarcodeContentChecks* g_checks = &g_symbologyChecks;

}  // namespace

namespace qx::components {

const IBarcodeContentChecks& GetBarcodeContentChecks() { return *g_checks; }

// The pointer never becomes null, which the getter's dereference relies on. A replacement must
// outlive its use here.
void SetBarcodeContentChecks(const IBarcodeContentChecks* checks) { g_checks = checks != nullptr ? checks : &g_symbologyChecks; }

}  // namespace qx::components
