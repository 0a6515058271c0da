/*
 * Holds the pixel grid of a one-bit image and moves it between memory, records and other bitmaps.
 * The pixel block and the width, height and bytes per row describe each other, so they change
 * together. Resize, Copy, Assign and ReadBody also drop the kept dot shapes, which were made for
 * the former pixels. Restore picks the stream or the own file, and ReadBody parses either one into
 * locals before it touches the bitmap. Draw just passes its transform on to DrawWith.
 */
#include "core/graphics/logos/CScaleBitmap.h"

#include "core/graphics/logos/internal/ShapeCells.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/DbStreams.h"
#include "core/persist/OwnFiles.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const char* const kRegisteredName = PPersistent::RegisterClass("CScaleBitmap", &CScaleBitmap::Create);

// Must not sort after kLastVersionWithUuid as long as Store writes a UUID, or ReadBody would take
// the UUID for the width.
constexpr const char* kVersion = "V3.2";
constexpr const char* kLastVersionWithUuid = "V3.7";
// Largest pixel block a record may ask for.
constexpr std::int64_t kMaxPixelBytes = std::numeric_limits<std::int32_t>::max();
// Raw rows are read in pieces of this size, so a record claiming more than it
// holds fails at its end instead of allocating the claimed size first.
constexpr std::size_t kReadPiece = 1 << 16;

// Leading integer of an attribute text, as the attribute texts have always
// been read: spaces, an optional sign, digits; anything else gives 0. Values
// beyond the int range stop at its limits.
int LeadingInt(const char* text)
{
    // The text must not be null; SetAttribute checks that before calling.
    std::string_view s(text);
    while (!s.empty() && qx::IsSpace(s.front()))
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : s) {
        if (!qx::IsDigit(c))
            break;
        value = value * 10 + (c - '0');
        // The limit is one above the int maximum so that "-2147483648" comes through exactly,
        // while "2147483648" is cut to 2147483647 below. Stopping here also keeps the 64-bit value
        // from overflowing on long digit strings.
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2, and 0 take none. Adding the remainder
// separately avoids the overflow that width + 7 would have near the int maximum.
int BytesPerRow(int width) { return width / 8 + (width % 8 != 0 ? 1 : 0); }

}  // namespace

// A new bitmap has a box of 1 x 1 but no pixels, so IsEmpty is true until Resize, a copy or a
// record supplies some.
CScaleBitmap::CScaleBitmap(CPerDatabase* database) : PLogo(database)
{
    m_iWidth = 1;
    m_iHeight = 1;
    ResetRaster();
}

// Defined here, where ShapeCells is complete, because the unique_ptr member has to delete it.
CScaleBitmap::~CScaleBitmap() = default;

std::unique_ptr<PPersistent> CScaleBitmap::Create(CPerDatabase* database)
{
    (void)kRegisteredName;
    return std::make_unique<CScaleBitmap>(database);
}

// Uses Copy and not Assign, so the inverted flag, intensity and drawing settings go along too.
std::unique_ptr<PPolygroup> CScaleBitmap::CopyByKind() const
{
    auto copy = std::make_unique<CScaleBitmap>(m_pDatabase);
    copy->Copy(*this);
    return copy;
}

std::unique_ptr<PPolygroup> CScaleBitmap::NewOfKind() const { return std::make_unique<CScaleBitmap>(m_pDatabase); }

// The line width and both parameters are ignored. Without a transform a default CTransMatrix is
// used, and the pixel gap is 0.
void CScaleBitmap::Draw(PDC* device, const CTransMatrix* transform, float, ParamRef, ParamRef)
{
    if (transform)
        DrawWith(device, *transform, 0.0f);
    else
        DrawWith(device, CTransMatrix(), 0.0f);
}

bool CScaleBitmap::Resize(int width, int height)
{
    DropShapes();
    m_pPixels.reset();
    // -1 marks a negative size. The product is formed in 64 bits: 100000 x 200000 pixels need
    // 12500 * 200000 = 2500000000 bytes, which would overflow an int and is refused below.
    const std::int64_t bytes = width < 0 || height < 0 ? -1 : std::int64_t{BytesPerRow(width)} * height;
    if (bytes < 0 || bytes > kMaxPixelBytes) {
        m_iPixWidth = m_iPixHeight = m_iBytesPerRow = 0;
        return false;
    }
    m_iPixWidth = width;
    m_iPixHeight = height;
    m_iBytesPerRow = BytesPerRow(width);
    // make_unique for an array sets its bytes to zero, which is what clears the new pixels.
    if (bytes > 0)
        m_pPixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes));
    SetRefPoint(0, 0);
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

void CScaleBitmap::Clear(bool value)
{
    // The fill covers whole rows, including the unused bits after the last pixel of a row.
    if (m_pPixels)
        std::memset(m_pPixels.get(), value ? 0xFF : 0, static_cast<std::size_t>(m_iBytesPerRow) * m_iPixHeight);
}

bool CScaleBitmap::GetPixel(int x, int y) const
{
    if (!InBitmap(x, y))
        return false;
    // With 2 bytes per row, pixel (10, 2) is in byte 2 * 2 + 1 = 5 under mask 1 << 2 = 4. SetPixel
    // must use the same layout.
    return (m_pPixels[static_cast<std::size_t>(y) * m_iBytesPerRow + x / 8] & (1u << (x % 8))) != 0;
}

void CScaleBitmap::SetPixel(int x, int y, bool on)
{
    if (!InBitmap(x, y))
        return;
    std::uint8_t& byte = m_pPixels[static_cast<std::size_t>(y) * m_iBytesPerRow + x / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (x % 8));
    // The bit operations work on int, so the result is cut back to 8 bits; the neighbouring pixels
    // in the byte keep their values.
    byte = on ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

bool CScaleBitmap::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "Intensity") {
        value = std::to_string(m_iIntensity);
        return true;
    }
    if (name == "Invert") {
        value.assign(1, m_bInverted ? '1' : '0');
        return true;
    }
    // An unknown name leaves the caller's text as it was.
    return false;
}

bool CScaleBitmap::SetAttribute(std::string_view name, const char* text)
{
    if (name.data() == nullptr || text == nullptr)
        return false;
    if (name == "Intensity") {
        m_iIntensity = LeadingInt(text);
        return true;
    }
    if (name == "Invert") {
        // Any positive number switches inversion on. "0", "-1" and text without a leading number
        // switch it off.
        m_bInverted = LeadingInt(text) > 0;
        return true;
    }
    return false;
}

void CScaleBitmap::Copy(const CScaleBitmap& other)
{
    // Copying onto itself has to stop here, since the pixels are released below before the source
    // is read.
    if (&other == this)
        return;
    CopyBoxFrom(other);
    m_bInverted = other.m_bInverted;
    m_iPixWidth = other.m_iPixWidth;
    m_iPixHeight = other.m_iPixHeight;
    m_iBytesPerRow = other.m_iBytesPerRow;
    m_iIntensity = other.m_iIntensity;
    m_iDithering = other.m_iDithering;
    m_iRepresentation = other.m_iRepresentation;
    m_bScalable = other.m_bScalable;
    m_fSwipeJump = other.m_fSwipeJump;
    m_fSwipeDisplacement = other.m_fSwipeDisplacement;
    m_pPixels.reset();
    if (other.m_pPixels) {
        // Uses the size fields taken over above, so they must be copied before the pixels.
        const std::size_t bytes = static_cast<std::size_t>(m_iBytesPerRow) * m_iPixHeight;
        m_pPixels = std::make_unique<std::uint8_t[]>(bytes);
        std::memcpy(m_pPixels.get(), other.m_pPixels.get(), bytes);
    }
    DropShapes();
    SetUuid(other.GetUuid());
}

void CScaleBitmap::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PLogo::Assign(other);
    // An object of another class gives its base slots only; size, pixels and UUID then stay as
    // they are.
    const auto* bitmap = dynamic_cast<const CScaleBitmap*>(&other);
    if (!bitmap)
        return;
    m_iPixWidth = bitmap->m_iPixWidth;
    m_iPixHeight = bitmap->m_iPixHeight;
    m_iBytesPerRow = bitmap->m_iBytesPerRow;
    // Pixels of the old size must not stay behind under the new one.
    m_pPixels.reset();
    if (bitmap->m_pPixels) {
        const std::size_t bytes = static_cast<std::size_t>(m_iBytesPerRow) * m_iPixHeight;
        m_pPixels = std::make_unique<std::uint8_t[]>(bytes);
        std::memcpy(m_pPixels.get(), bitmap->m_pPixels.get(), bytes);
    }
    SetRefPoint(0, 0);
    // The box is set from the pixel size, whereas Copy takes the other bitmap's box.
    m_iWidth = m_iPixWidth;
    m_iHeight = m_iPixHeight;
    SetUuid(bitmap->GetUuid());
    DropShapes();
}

void CScaleBitmap::Store(COStream& os)
{
    if (IsWriteNothing()) {
        PPersistent::Store(os);  // writes nothing, clears the flag
        return;
    }
    os.WriteString(kVersion).WriteChar(':');
    os.WriteString(GetUuid()).WriteChar(':');
    // No byte count is written, because the reader works it out from the size: "10:3:" is followed
    // by 2 * 3 = 6 bytes. Without pixels the size is stored as 0 x 0, whatever the fields say.
    if (m_pPixels) {
        os.WriteInt(m_iPixWidth).WriteChar(':');
        os.WriteInt(m_iPixHeight).WriteChar(':');
        os.WriteBytes(reinterpret_cast<const char*>(m_pPixels.get()),
                      static_cast<std::size_t>(m_iBytesPerRow) * m_iPixHeight);
    } else {
        os.WriteString("0:0:");
    }
    PPersistent::Store(os);
}

void CScaleBitmap::Restore(CIStream& is)
{
    if (!IsOwnFile()) {
        ReadBody(is);
        return;
    }
    // The name is checked first so that a bad name and an unreadable file give different exception
    // codes.
    if (GetName().empty() || !qx::IsSafeOwnFileName(GetName()))
        throw Exception(Exception::kNoNameOrUnreadable, "PPersistent");
    std::string bytes;
    if (qx::ReadOwnFile(*this, qx::OwnFileKind::Logo, bytes) != qx::OwnFileRead::Ok)
        throw Exception(Exception::kOwnFileMissing, "PPersistent");
    // The own file holds the whole record, trailer included.
    SetOwnFile(false);
    SetTrailerInStream(true);
    DbIStream file(bytes);
    ReadBody(file);
    // A damaged own file is a failed read of the entry.
    if (file.GetFailures() != 0)
        is.setstate(qx::StreamState::failbit);
}

void CScaleBitmap::ReadBody(CIStream& is)
{
    // Starts from the present UUID, which is therefore kept when the record has no version tag or
    // a later one than "V3.7".
    std::string uuid = GetUuid();
    if (is.PeekChar() == 'V') {
        std::string version;
        if (!is.ReadToken(version, ':', PPersistent::kMaxVersionTag))
            return;
        if (std::strcmp(version.c_str(), kLastVersionWithUuid) <= 0) {
            if (!is.ReadToken(uuid, ':', PPersistent::kUuidLength))
                return;
        }
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The order of the tests is the order of the record: width, separator, height, separator. The
    // separators are skipped without being compared; a negative ReadChar ends the read.
    if (!is.ReadInt(width) || is.ReadChar() < 0 || !is.ReadInt(height) || is.ReadChar() < 0)
        return;
    // The numbers themselves were read without error, so the fail state has to be set by hand.
    if (width < 0 || height < 0) {
        is.setstate(qx::StreamState::failbit);
        return;
    }
    const int bytesPerRow = BytesPerRow(width);
    const std::int64_t total = std::int64_t{bytesPerRow} * height;
    if (total > kMaxPixelBytes) {
        is.setstate(qx::StreamState::failbit);
        return;
    }
    std::vector<std::uint8_t> rows;
    while (rows.size() < static_cast<std::size_t>(total)) {
        // A block of 150000 bytes is read as 65536, 65536 and 18928.
        const std::size_t piece = std::min(kReadPiece, static_cast<std::size_t>(total) - rows.size());
        const std::size_t at = rows.size();
        rows.resize(at + piece);
        if (!is.ReadBytes(reinterpret_cast<char*>(rows.data() + at), piece))
            return;
    }

    // All the rows have arrived, so the bitmap changes from here on. The early returns above leave
    // it as it was.
    m_pPixels.reset();
    if (total > 0) {
        m_pPixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(total));
        std::memcpy(m_pPixels.get(), rows.data(), rows.size());
    }
    m_iPixWidth = width;
    m_iPixHeight = height;
    m_iBytesPerRow = bytesPerRow;
    SetUuid(uuid);
    SetRefPoint(0, 0);
    m_iWidth = width;
    m_iHeight = height;
    DropShapes();
    // The trailer follows the rows in the stream, so the base class reads last.
    PPersistent::Restore(is);
}

// The shapes and the record of what they were made for are dropped together, so that neither
// outlives the other.
void CScaleBitmap::DropShapes()
{
    m_pShapeCells.reset();
    ResetRaster();
}

void CScaleBitmap::MakeShapeCells(int width, int height)
{
    m_pShapeCells.reset();
    // A width or height of zero or less gives no cells. Without this test a negative product would
    // turn into a huge size_t.
    const std::int64_t count = width > 0 && height > 0 ? std::int64_t{width} * height : 0;
    m_pShapeCells = std::make_unique<qx::ShapeCells>(static_cast<std::size_t>(count));
}

// A default cache has valid set to false, so it stands for no preparation at all.
void CScaleBitmap::ResetRaster() { m_Cache = RasterCache{}; }

void qx::RegisterScaleBitmapClass()
{
    PPersistent::RegisterClass("CScaleBitmap", &CScaleBitmap::Create);
}
