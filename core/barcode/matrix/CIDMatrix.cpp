/*
 * Keeps the data and settings of one 2-D code item and turns an encoded module grid into the two
 * bitmaps that are drawn and measured. SetData stores the data, refreshes the size header from the
 * module bitmap and calls Encode. Encode hands a finished grid to Transfer, which packs it into
 * one-bit rows, once bare and once framed by the quiet zone. Draw and the size queries then read
 * whichever bitmap the type and the device's options call for. Either bitmap may be missing, so
 * the readers test for null first. The word tables translate between template words and setting
 * values.
 */
#include "core/barcode/matrix/CIDMatrix.h"

#include "core/barcode/matrix/internal/IDMatrixGrid.h"
#include "core/devices/PDC.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/persist/CDrawOptions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// A word's position is its Type value, so the order must follow the enum. A word too few would
// leave a null pointer at the end, which IndexOf would then compare against.
constexpr std::array<const char*, CIDMatrix::kTypeCount> kTypeWords = {
    "ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200",
    "ECCplain", "QR", "microQR", "DotCode", "Aztec", "PDF417"};
constexpr std::array<const char*, 6> kDataFormatWords = {"NUM",        "UPALPHA", "UPALPHANUMDOT",
                                                         "UPALPHANUM", "ASCII128", "ASCII"};
// Indexed by the compaction setting; anything outside 1..4 is "NONE".
constexpr std::array<const char*, 5> kCompactionWords = {"NONE", "AUTO", "TEXT", "BYTE", "NUM"};

template <std::size_t N>
int IndexOf(const std::array<const char*, N>& words, std::string_view word)
{
    // The comparison is exact and case-sensitive, so "qr" does not find "QR".
    for (std::size_t i = 0; i < N; ++i)
        if (word == words[i])
            return static_cast<int>(i);
    return -1;
}

int32_t DeviceSize(int pixels)
{
    // The product is formed in 64 bits and capped: 214,748 pixels give 2,147,480,000, which still
    // fits an int32_t, while 214,749 would overflow and yields the int32_t maximum instead.
    const int64_t size = int64_t{pixels} * 10000;
    return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

// The copy is created with the database passed in, which for Assign is that of the receiving item
// rather than the source's.
std::unique_ptr<CScaleBitmap> CopyOf(const CScaleBitmap& source, CPerDatabase* database)
{
    auto copy = std::make_unique<CScaleBitmap>(database);
    copy->Copy(source);
    return copy;
}

}  // namespace

CIDMatrix::CIDMatrix() = default;

CIDMatrix::CIDMatrix(CPerDatabase* database, int type, int dataFormat, int rows, int columns, int quietZone,
                     bool fixedSize, const STLpIntVector* data, bool allowGrowth)
    : m_iDataFormat(dataFormat),
      m_iType(type),
      m_iRows(rows),
      m_iColumns(columns),
      m_pDatabase(database),
      m_iQuietZone(quietZone),
      m_bFixedSize(fixedSize),
      m_bAllowGrowth(allowGrowth),
      m_pModuleBitmap(std::make_unique<CScaleBitmap>(database)),
      m_pQuietZoneBitmap(std::make_unique<CScaleBitmap>(database))
{
    // Rows and columns only stand in as the box here; UpdateSize replaces them with the module
    // bitmap's box at the next SetData.
    SetRefPoint(0, 0);
    SetWidth(rows);
    SetHeight(columns);
    if (data != nullptr)
        m_Data.Assign(*data);
}

CIDMatrix::~CIDMatrix() = default;

// The copy starts from the default constructor and Assign leaves the database alone, so the copy
// and its bitmaps have a null database.
std::unique_ptr<PPolygroup> CIDMatrix::CopyByKind() const
{
    auto copy = std::make_unique<CIDMatrix>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<PPolygroup> CIDMatrix::NewOfKind() const
{
    return std::make_unique<CIDMatrix>();
}

// The choice follows the current type, not the type that was last encoded. The pointer may be
// null.
const CScaleBitmap* CIDMatrix::QuietZoneSource() const
{
    // DotCode's module bitmap carries its quiet zone; the other bitmap stays empty.
    return m_iType == kDotCode ? m_pModuleBitmap.get() : m_pQuietZoneBitmap.get();
}

void CIDMatrix::Draw(PDC* device, const CTransMatrix* transform, float /*lineWidth*/, ParamRef /*parameter*/,
                     ParamRef /*secondParameter*/)
{
    if (device == nullptr)
        return;
    const CDrawOptions* options = device->GetDrawOptions();
    const bool inverted = options != nullptr && options->m_bInverted != 0;
    CScaleBitmap* bitmap = const_cast<CScaleBitmap*>(inverted ? QuietZoneSource() : m_pModuleBitmap.get());
    if (bitmap == nullptr)
        return;
    // The device is told the size of the bitmap chosen above, so an inverted drawing reports the
    // quiet zone as well, except for DotCode's shared bitmap.
    int width = 0, height = 0;
    bitmap->GetSize(width, height);
    device->SetObjectSize(DeviceSize(width), DeviceSize(height));
    // Modules are drawn whole: a module grid must not drift against the lines.
    bitmap->DrawWith(device, transform != nullptr ? *transform : CTransMatrix(), m_fDotSize, true);
}

// Existence counts, not content: an item from the template constructor is not empty even before
// its first encoding, while a default-constructed one is.
bool CIDMatrix::IsEmpty() const
{
    return !m_pModuleBitmap && !m_pQuietZoneBitmap;
}

std::vector<int32_t> CIDMatrix::GetData() const
{
    std::vector<int32_t> data;
    data.reserve(static_cast<std::size_t>(m_Data.Count()));
    for (int i = 0; i < m_Data.Count(); ++i)
        data.push_back(static_cast<int32_t>(*m_Data.GetAt(i)));
    return data;
}

int CIDMatrix::SetData(std::vector<int32_t> data)
{
    // The list is filled completely before m_Data is touched, so a failed Add leaves the item's
    // data and bitmaps as they were.
    STLpIntVector list(std::max(static_cast<int>(data.size()), 1));
    for (int32_t value : data) {
        if (!list.Add(static_cast<intptr_t>(value)))
            return 0;  // never encode part of the data
    }
    return SetData(&list);
}

int CIDMatrix::SetData(const STLpIntVector* data)
{
    if (data == nullptr)
        m_Data.RemoveAll();
    else if (!m_Data.Assign(*data))
        return 0;
    // This must come before Encode to keep the header one encoding behind; after it, the header
    // would already show the new symbol's box.
    UpdateSize();
    return Encode(1);
}

void CIDMatrix::UpdateSize()
{
    if (m_pModuleBitmap)
        CopyBoxFrom(*m_pModuleBitmap);
}

void CIDMatrix::GetModuleCount(int& width, int& height) const
{
    width = height = 0;
    if (m_pModuleBitmap)
        m_pModuleBitmap->GetSize(width, height);
}

void CIDMatrix::GetBitmapSize(float& width, float& height, bool withQuietZone) const
{
    width = height = 0.0f;
    if (const CScaleBitmap* bitmap = withQuietZone ? QuietZoneSource() : m_pModuleBitmap.get())
        bitmap->GetPhysicalSize(width, height);
}

void CIDMatrix::Assign(const CIDMatrix& source)
{
    if (&source == this)
        return;
    CopyBoxFrom(source);
    m_Data.Assign(source.m_Data);
    m_iDataFormat = source.m_iDataFormat;
    m_iType = source.m_iType;
    m_iRows = source.m_iRows;
    m_iColumns = source.m_iColumns;
    m_iQuietZone = source.m_iQuietZone;
    m_fDotSize = source.m_fDotSize;
    m_bRawFnc1 = source.m_bRawFnc1;
    m_bFixedSize = source.m_bFixedSize;
    m_iQrVersion = source.m_iQrVersion;
    m_iLevel = source.m_iLevel;
    m_iQrMode = source.m_iQrMode;
    m_bCaseSensitive = source.m_bCaseSensitive;
    m_iAztecKind = source.m_iAztecKind;
    m_iAztecLayers = source.m_iAztecLayers;
    m_iErrorCorrection = source.m_iErrorCorrection;
    m_iCompaction = source.m_iCompaction;
    m_bBinaryData = source.m_bBinaryData;
    m_bAllowGrowth = source.m_bAllowGrowth;
    // A bitmap is copied in depth, so the two items never share pixels, and a null source bitmap
    // clears the one held here.
    m_pModuleBitmap = source.m_pModuleBitmap ? CopyOf(*source.m_pModuleBitmap, m_pDatabase) : nullptr;
    m_pQuietZoneBitmap = source.m_pQuietZoneBitmap ? CopyOf(*source.m_pQuietZoneBitmap, m_pDatabase) : nullptr;
    // The bitmaps no longer come from this item's own last encoding. Without the reset, Encode
    // could take a matching old input as proof that they are current.
    m_pEncoded.reset();
}

int CIDMatrix::GetEffectiveQuietZone() const
{
    // Only -1 selects a default. Any other negative setting is returned as it is, and Encode then
    // refuses it.
    if (m_iQuietZone != -1)
        return m_iQuietZone;
    switch (m_iType) {
    case kQr:
    case kMicroQr:
    case kPdf417:
        return 2;
    case kDotCode:
        return 3;
    case kAztec:
        return 0;
    default:
        return 1;
    }
}

bool CIDMatrix::Transfer(const qx::ModuleGrid& grid, int quietZone)
{
    // Everything that can fail is checked before a bitmap changes.
    const int q = quietZone;
    constexpr int64_t kMaxSide = 1 << 20;
    if (grid.width <= 0 || grid.height <= 0 || q < 0 || q > kMaxSide || grid.width > kMaxSide ||
        grid.height > kMaxSide)
        return false;
    // The side limits above keep these sums within int. A 21 x 21 grid with q = 2 becomes 25 x 25,
    // which takes 4 bytes a row and 100 bytes in all.
    const int outerWidth = grid.width + 2 * q;
    const int outerHeight = grid.height + 2 * q;
    const int64_t outerBytes = (int64_t{outerWidth} + 7) / 8 * outerHeight;
    if (outerBytes > std::numeric_limits<int32_t>::max())
        return false;
    if (!m_pModuleBitmap)
        m_pModuleBitmap = std::make_unique<CScaleBitmap>(m_pDatabase);
    if (!m_pQuietZoneBitmap)
        m_pQuietZoneBitmap = std::make_unique<CScaleBitmap>(m_pDatabase);
    CScaleBitmap& modules = *m_pModuleBitmap;
    CScaleBitmap& framed = *m_pQuietZoneBitmap;
    if (!modules.Resize(grid.width, grid.height))
        return false;
    modules.Clear(false);
    // A grid that brings its own quiet zone leaves the framed bitmap unchanged, which is why
    // QuietZoneSource does not use it for DotCode.
    if (!grid.quietZoneIncluded) {
        if (!framed.Resize(outerWidth, outerHeight))
            return false;
        framed.Clear(false);
    }
    // Module (c, r) is pixel (c, height - 1 - r), and (c + q, height - 1 - r + q) in the
    // framed bitmap; a pixel is bit x % 8 of byte x / 8 of its row. Both bitmaps are
    // clear and hold every such pixel. A row's bits gather in a register, a byte at a
    // time, and everything the loops need sits in locals (a byte store may alias any
    // member).
    const int width = grid.width, height = grid.height;
    const std::uint8_t* const darkRows = grid.dark.data();
    // ORs one row of modules into packed pixels starting at bit `offset`. With offset 2, eight
    // dark modules give 0x3FC: 0xFC goes into the current byte and 3 is carried into the next. The
    // last carry is written only when it is not 0, so a row that ends on a byte boundary never
    // touches the byte after it.
    const auto orRow = [width](std::uint8_t* row, const std::uint8_t* dark, int offset) {
        std::uint8_t* out = row + (offset >> 3);
        const int shift = offset & 7;
        unsigned carry = 0;  // bits that spill into the next byte
        const auto put = [&](unsigned byte) {
            const unsigned bits = (byte << shift) | carry;
            if (bits & 0xFFu)
                *out = static_cast<std::uint8_t>(*out | (bits & 0xFFu));
            ++out;
            carry = bits >> 8;
        };
        int c = 0;
        for (; c + 8 <= width; c += 8) {
            // Eight modules: each byte that is not 0 becomes 1, and the multiply gathers
            // byte k's low bit into bit k of the top byte (the products cannot overlap).
            std::uint64_t v;
            std::memcpy(&v, dark + c, sizeof v);
            // Adding 0x7F to the low seven bits sets a byte's top bit when any of them is set,
            // without a carry into its neighbour; the OR covers the top bit itself. Bytes 1, 0, 2,
            // 0, 0, 0, 0, 0 thus end up as 5. Module c lands in bit 0 because the load is
            // little-endian.
            v = ((((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | v) >> 7) & 0x0101010101010101ull;
            put(static_cast<unsigned>((v * 0x0102040810204080ull) >> 56));
        }
        unsigned tail = 0;
        for (int k = 0; c + k < width; ++k)
            tail |= (dark[c + k] != 0 ? 1u : 0u) << k;
        if (c < width)
            put(tail);
        if (carry != 0)
            *out = static_cast<std::uint8_t>(*out | carry);
    };
    std::uint8_t* const modulePixels = modules.GetPixels();
    const auto moduleRow = static_cast<std::size_t>(modules.GetBytesPerRow());
    std::uint8_t* const framedPixels = grid.quietZoneIncluded ? nullptr : framed.GetPixels();
    const auto framedRow = static_cast<std::size_t>(framed.GetBytesPerRow());
    // Grid rows run from the top and bitmap rows from the bottom: in a grid 21 high, row 0 goes to
    // pixel row 20, or 22 in a frame with q = 2.
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* dark = darkRows + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        const auto y = static_cast<std::size_t>(height - 1 - r);
        orRow(modulePixels + y * moduleRow, dark, 0);
        if (framedPixels)
            orRow(framedPixels + (y + static_cast<std::size_t>(q)) * framedRow, dark, q);
    }
    return true;
}

int CIDMatrix::TypeFromWord(std::string_view word)
{
    return IndexOf(kTypeWords, word);
}

const char* CIDMatrix::GetTypeWord(int type)
{
    return type >= 0 && type < kTypeCount ? kTypeWords[static_cast<std::size_t>(type)] : "";
}

int CIDMatrix::DataFormatFromWord(std::string_view word)
{
    return IndexOf(kDataFormatWords, word);
}

const char* CIDMatrix::GetDataFormatWord(int format)
{
    // An unknown format falls back to the last word, so "ASCII" has to stay at the end of the
    // table.
    return format >= 0 && format < static_cast<int>(kDataFormatWords.size())
               ? kDataFormatWords[static_cast<std::size_t>(format)]
               : kDataFormatWords.back();
}

const char* CIDMatrix::GetCompactionWord(int compaction)
{
    return compaction >= 1 && compaction <= 4 ? kCompactionWords[static_cast<std::size_t>(compaction)]
                                              : kCompactionWords[0];
}
