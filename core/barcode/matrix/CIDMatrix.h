#pragma once
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/STLpIntVector.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CPerDatabase;
class CScaleBitmap;
namespace qx {
struct ModuleGrid;
}  // namespace qx

// A 2-D code item: Data Matrix (ECC 000-140, ECC 200 and a plain module grid),
// QR, Micro QR, DotCode, Aztec and PDF417. It encodes its data (one entry per
// character, the low byte used) into a bottom-up one-bit module bitmap and a
// second bitmap with the quiet zone around it, and draws one of them.
//
// Choices where the symbol rules leave room:
// - Quiet zone -1 means the type's default: QR, Micro QR and PDF417 2, DotCode
//   3, Data Matrix and plain 1, Aztec 0 (Aztec needs none).
// - DotCode's module bitmap already holds its quiet zone; its quiet-zone bitmap
//   is never filled. An inverted DotCode therefore draws the module bitmap, and
//   the size with quiet zone is the module bitmap's.
// - DotCode, Aztec and PDF417 take UTF-8 text limited to U+0001..U+00FF (one
//   byte per character); any other character refuses the text rather than be
//   changed into another one. Invalid UTF-8 and empty text are refused too.
// - DotCode rows/columns follow DotCodeEncode: a negative setting with 0 or a
//   positive partner is refused like any other setting it rejects.
// - Data Matrix input is at most 7785 characters; longer data are refused,
//   never cut. ECC 000-140 are not encodable (one line on the error stream).
//   Automatic ECC 200 sizes are squares; rows x columns must be one of the 30
//   ECC 200 sizes.
// - Aztec: the error-correction percentage only applies to automatic sizing;
//   fixed layers set the check words. PDF417: every compaction is accepted and
//   each codeword row is 3 module rows high. (Both are the encoder layer's.)
// - QR and Micro QR text is upper-cased by the encoder unless case sensitive.
// - Encode creates a missing bitmap (with the item's database) when it
//   succeeds; a failed encoding leaves both bitmaps as they were.
class CIDMatrix : public PPolygroup {
public:
    enum Type {
        kEcc000 = 0,
        kEcc050 = 1,
        kEcc080 = 2,
        kEcc100 = 3,
        kEcc140 = 4,
        kEcc200 = 5,
        kEccPlain = 6,
        kQr = 7,
        kMicroQr = 8,
        kDotCode = 9,
        kAztec = 10,
        kPdf417 = 11,
    };
    static constexpr int kTypeCount = 12;
    static constexpr int kMaxDataMatrixInput = 7785;

    CIDMatrix();
    // As the template reader makes it: both bitmaps empty with the database, the
    // size header (0, 0, rows, columns), the data copied when given.
    CIDMatrix(CPerDatabase* database, int type, int dataFormat, int rows, int columns, int quietZone,
              bool fixedSize, const STLpIntVector* data, bool allowGrowth);
    ~CIDMatrix() override;

    // Draws the quiet-zone bitmap when the device's options invert, else the
    // module bitmap; the device first learns its size (pixels x 10000).
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    // True when neither bitmap exists.
    bool IsEmpty() const override;

    qx::ItemKind GetKind() const override { return qx::ItemKind::IDMatrix; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // Takes the data (one entry per character, the low byte used), copies the
    // module bitmap's box into the size header (so the header lags one
    // encoding) and returns Encode(1).
    virtual int SetData(std::vector<int32_t> data);
    // The same with a data vector; none empties the data.
    int SetData(const STLpIntVector* data);
    // Encodes the data into the bitmaps: 1 on success, 0 on failure (the bitmaps
    // then keep what they held). allowLarger: a QR result above the requested
    // version is accepted when allow growth is set too.
    virtual int Encode(int allowLarger);
    // Whether the last Encode failed for want of memory rather than for its data.
    bool RanOutOfMemory() const { return m_bOutOfMemory; }
    // The module bitmap's box into the size header (nothing without one).
    void UpdateSize();
    // The module bitmap's pixel size; 0, 0 without one.
    void GetModuleCount(int& width, int& height) const;
    // The size the last drawing of the bitmap used (with or without the quiet
    // zone); 0, 0 without that bitmap.
    void GetBitmapSize(float& width, float& height, bool withQuietZone) const;

    // Assignment: settings, size header, data and both bitmaps (a bitmap the
    // source lacks is deleted here); not the database. Nothing for itself.
    void Assign(const CIDMatrix& source);

    // The editor's checks; they change no item. 0 when the text encodes, -1
    // when it does not fit, -2 for any other failure (bad text included).
    static int TestEncodeAztec(const char* text, int kind, int layers, int errorCorrection);
    static int TestEncodePdf417(const char* text, int compaction, int errorCorrection);
    // 0, or -1 when no symbol results or a QR symbol has another version than
    // a non-zero request. Version clamped to 0..40 (Micro QR: 0..4).
    static int TestEncodeQr(const char* text, int version, int level, int mode, bool caseSensitive, bool micro);

    // Template words: "ECC000" ... "PDF417" for the types, "NUM" ... "ASCII" for
    // the data formats, "NONE", "AUTO", "TEXT", "BYTE", "NUM" for compaction.
    // Unknown words give -1. An unknown type value has the word "", an unknown
    // data format "ASCII" (the character set it stands for), an unknown
    // compaction "NONE".
    static int TypeFromWord(std::string_view word);
    static const char* GetTypeWord(int type);
    static int DataFormatFromWord(std::string_view word);
    static const char* GetDataFormatWord(int format);
    static const char* GetCompactionWord(int compaction);

    // Data.
    std::vector<int32_t> GetData() const;
    int GetDataCount() const { return m_Data.Count(); }
    // Binary data: QR and Micro QR encode the bytes with their count (zeros
    // included) instead of as text. Set for data from binary prompts.
    void SetBinaryData(bool binary) { m_bBinaryData = binary; }
    bool IsBinary() const { return m_bBinaryData; }
    void SetBinary(bool binary) { m_bBinaryData = binary; }

    // Settings.
    int GetType() const { return m_iType; }
    void SetType(int type) { m_iType = type; }
    int GetDataFormat() const { return m_iDataFormat; }
    void SetDataFormat(int format) { m_iDataFormat = format; }
    int GetRows() const { return m_iRows; }
    int GetColumns() const { return m_iColumns; }
    void SetRowsColumns(int rows, int columns)
    {
        m_iRows = rows;
        m_iColumns = columns;
    }
    int GetQuietZone() const { return m_iQuietZone; }
    void SetQuietZone(int modules) { m_iQuietZone = modules; }
    // The quiet zone Encode uses: the setting, or the type's default for -1.
    int GetEffectiveQuietZone() const;
    float GetDotSize() const { return m_fDotSize; }
    void SetDotSize(float size) { m_fDotSize = size; }
    bool IsRawFnc1() const { return m_bRawFnc1; }
    void SetRawFnc1(bool raw) { m_bRawFnc1 = raw; }
    bool IsFixedSize() const { return m_bFixedSize; }
    void SetFixedSize(bool fixed) { m_bFixedSize = fixed; }
    bool IsAllowGrowth() const { return m_bAllowGrowth; }
    void SetAllowGrowth(bool allow) { m_bAllowGrowth = allow; }
    int GetQrVersion() const { return m_iQrVersion; }
    void SetQrVersion(int version) { m_iQrVersion = version; }
    int GetLevel() const { return m_iLevel; }
    void SetLevel(int level) { m_iLevel = level; }
    int GetQrMode() const { return m_iQrMode; }
    void SetQrMode(int mode) { m_iQrMode = mode; }
    bool IsCaseSensitive() const { return m_bCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive) { m_bCaseSensitive = caseSensitive; }
    int GetAztecKind() const { return m_iAztecKind; }
    int GetAztecLayers() const { return m_iAztecLayers; }
    void SetAztec(int kind, int layers)
    {
        m_iAztecKind = kind;
        m_iAztecLayers = layers;
    }
    int GetErrorCorrection() const { return m_iErrorCorrection; }
    void SetErrorCorrection(int value) { m_iErrorCorrection = value; }
    int GetCompaction() const { return m_iCompaction; }
    void SetCompaction(int compaction) { m_iCompaction = compaction; }
    CPerDatabase* GetDatabase() const { return m_pDatabase; }

    const CScaleBitmap* GetModuleBitmap() const { return m_pModuleBitmap.get(); }
    const CScaleBitmap* GetQuietZoneBitmap() const { return m_pQuietZoneBitmap.get(); }

private:
    // Each encoder fills the grid or returns false. text: the data's low bytes.
    bool EncodeQr(const std::vector<unsigned char>& text, bool allowLarger, qx::ModuleGrid& grid) const;
    bool EncodeMicroQr(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const;
    bool EncodeDotCode(const std::vector<unsigned char>& text, int quietZone, qx::ModuleGrid& grid) const;
    bool EncodeAztec(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const;
    bool EncodePdf417(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const;
    bool EncodeDataMatrix(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const;
    // The encoder of the type.
    bool EncodeGrid(const std::vector<unsigned char>& text, int quietZone, bool allowLarger, qx::ModuleGrid& grid) const;
    // Writes an encoded grid into the bitmaps (creating missing ones).
    bool Transfer(const qx::ModuleGrid& grid, int quietZone);
    // The bitmap drawn and measured with the quiet zone.
    const CScaleBitmap* QuietZoneSource() const;

    // What an encoding read: every setting, the encoders in use, the data's low bytes.
    struct EncodeInput {
        std::vector<unsigned char> text;
        int values[17] = {};
        const void* encoders[2] = {};
        bool operator==(const EncodeInput&) const = default;
    };
    EncodeInput CurrentInput(int allowLarger, std::vector<unsigned char> text) const;
    // The process's last few encodings (a grid made from the same input).
    struct RecentEncodings;
    static bool RecentEncoding(const EncodeInput& input, qx::ModuleGrid& grid);
    static void KeepEncoding(const EncodeInput& input, const qx::ModuleGrid& grid);

    STLpIntVector m_Data{4};
    int m_iDataFormat = 0;
    int m_iType = kEcc200;
    int m_iRows = 0;
    int m_iColumns = 0;
    CPerDatabase* m_pDatabase = nullptr;  // not owned
    int m_iQuietZone = -1;
    float m_fDotSize = 0.0f;
    bool m_bRawFnc1 = false;
    bool m_bFixedSize = false;
    bool m_bAllowGrowth = true;
    std::unique_ptr<CScaleBitmap> m_pModuleBitmap;
    std::unique_ptr<CScaleBitmap> m_pQuietZoneBitmap;
    int m_iQrVersion = 1;
    int m_iLevel = 0;
    int m_iQrMode = -2;
    bool m_bCaseSensitive = false;
    int m_iAztecKind = 0;
    int m_iAztecLayers = 0;
    int m_iErrorCorrection = 0;
    int m_iCompaction = 0;
    bool m_bBinaryData = false;
    bool m_bOutOfMemory = false;  // the last Encode ran out of memory
    // The input of the last encoding that filled the bitmaps: the same input again leaves
    // them as they are (a template's code is given its data several times as it is read).
    // Cleared whenever the bitmaps are replaced otherwise.
    std::unique_ptr<EncodeInput> m_pEncoded;
};
