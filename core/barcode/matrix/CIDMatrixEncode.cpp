// Encoding of the 2-D code item: one encoder per type fills a module grid,
// which then goes into the bitmaps in one step, so that a failure leaves the
// bitmaps of the previous encoding.
#include "core/barcode/matrix/CIDMatrix.h"

#include "core/barcode/matrix/DotCodeEncode.h"
#include "core/barcode/matrix/internal/IDMatrixGrid.h"
#include "core/persist/Utf.h"
#include "platform/aztecpdf417/AztecPdf417.h"
#include "platform/datamatrix/DmEncoder.h"

#include <qrencode.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <cerrno>
#include <iostream>
#include <new>
#include <string_view>
#include <system_error>

namespace qx {

namespace {

// Reports a failed allocation as false instead of throwing, the contract EncodeDotCode expects of
// a replacement too. The buffer comes back zero-filled.
bool DefaultRenderBuffer(std::vector<unsigned char>& buffer, std::size_t bytes)
{
    try {
        buffer.assign(bytes, 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Both functions can be exchanged while other threads encode, hence the atomics. CurrentInput
// records their addresses, so a result made with one function is not reused after a switch to
// another.
std::atomic<DotCodeEncoderFunction> g_dotCodeEncoder{&DotCodeEncode};
std::atomic<RenderBufferFunction> g_renderBuffer{&DefaultRenderBuffer};

}  // namespace

// Returns the function that was in use, so that a caller can put it back later; null selects the
// built-in encoder again.
DotCodeEncoderFunction SetIdMatrixDotCodeEncoder(DotCodeEncoderFunction encoder)
{
    return g_dotCodeEncoder.exchange(encoder ? encoder : &DotCodeEncode);
}

RenderBufferFunction SetIdMatrixRenderBuffer(RenderBufferFunction allocate)
{
    return g_renderBuffer.exchange(allocate ? allocate : &DefaultRenderBuffer);
}

std::optional<std::string> Latin1FromUtf8(const char* text)
{
    const std::optional<std::u16string> wide = Utf8ToWide(text);
    if (!wide)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(wide->size());
    // Each unit up to 0xFF becomes the byte of the same value: the UTF-8 pair C3 A9 is U+00E9 and
    // gives E9. The euro sign, U+20AC, is refused, and so are characters beyond U+FFFF, since
    // their surrogates exceed 0xFF.
    for (char16_t unit : *wide) {
        if (unit > 0xFF)
            return std::nullopt;  // would become another character
        bytes.push_back(static_cast<char>(unit));
    }
    return bytes;
}

}  // namespace qx

namespace {

// libqrencode allocates its result itself, so it has to go back through QRcode_free and not
// through delete.
struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrCode = std::unique_ptr<QRcode, QrFree>;

struct AztecFree {
    void operator()(AztecCode* code) const { AztecCode_free(code); }
};
struct Pdf417Free {
    void operator()(PDF417Code* code) const { PDF417Code_free(code); }
};

constexpr int kMaxQrVersion = 40;
constexpr int kMaxMicroQrVersion = 4;
// Plain grids beyond this many modules are refused (the data fill 31,140 at most).
constexpr int64_t kMaxPlainModules = int64_t{1} << 24;

// Which libqrencode call the settings pick; binary data go with their count.
QrCode RunQrencode(bool micro, bool binary, int mode, const std::vector<unsigned char>& text, int version,
                   int level, bool caseSensitive)
{
    // A level outside the enum never reaches the library. errno is set by hand because the callers
    // build their message from it.
    if (level < QR_ECLEVEL_L || level > QR_ECLEVEL_H) {
        errno = EINVAL;
        return nullptr;
    }
    const auto ecLevel = static_cast<QRecLevel>(level);
    const auto* bytes = text.data();  // zero-terminated
    const char* string = reinterpret_cast<const char*>(bytes);
    // The text must end in a zero byte: the string calls stop at it, and the counted calls leave
    // it out here. Empty text without the terminator would give -1.
    const int count = static_cast<int>(text.size()) - 1;
    // Mode 2 never uses this hint, as it takes the 8-bit calls below. Mode 3 asks for Kanji, and
    // every other value, the default -2 included, gives the 8-bit hint.
    const QRencodeMode hint = mode == 3 ? QR_MODE_KANJI : QR_MODE_8;
    const int caseFlag = caseSensitive ? 1 : 0;
    // Binary data take precedence over the mode, and the case flag reaches only the calls that
    // also take the hint.
    if (micro) {
        if (binary)
            return QrCode(QRcode_encodeDataMQR(count, bytes, version, ecLevel));
        if (mode == 2)
            return QrCode(QRcode_encodeString8bitMQR(string, version, ecLevel));
        return QrCode(QRcode_encodeStringMQR(string, version, ecLevel, hint, caseFlag));
    }
    if (binary)
        return QrCode(QRcode_encodeData(count, bytes, version, ecLevel));
    if (mode == 2)
        return QrCode(QRcode_encodeString8bit(string, version, ecLevel));
    return QrCode(QRcode_encodeString(string, version, ecLevel, hint, caseFlag));
}

void QrToGrid(const QRcode& code, qx::ModuleGrid& grid)
{
    // libqrencode returns width x width bytes, row by row from the top. Only bit 0 tells dark from
    // light; the higher bits describe the module's role and must be masked off.
    const int n = code.width;
    grid.Reset(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (code.data[r * n + c] & 1)
                grid.Set(c, r);
}

std::string SystemErrorText(int error)
{
    return std::generic_category().message(error);
}

// A zero-terminated copy of the text for the string calls.
std::vector<unsigned char> Terminated(const char* text)
{
    // Null text gives the same single zero byte as an empty string, so RunQrencode always finds
    // its terminator.
    std::vector<unsigned char> bytes;
    if (text != nullptr)
        for (const char* p = text; *p != '\0'; ++p)
            bytes.push_back(static_cast<unsigned char>(*p));
    bytes.push_back(0);
    return bytes;
}

// Folds both settings into one signed number: kind 1 with 4 layers gives 4, kind 2 with 4 layers
// gives -4, and any other kind gives 0 whatever the layers say.
int AztecLayers(int kind, int layers)
{
    return kind == 1 ? layers : kind == 2 ? -layers : 0;
}

int Pdf417Compaction(int compaction)
{
    return compaction >= 1 && compaction <= 4 ? compaction : 0;
}

// The text as the string encoders see it: up to the first zero byte.
const char* AsString(const std::vector<unsigned char>& text)
{
    return reinterpret_cast<const char*>(text.data());
}

// The encoder's grid (row 0 on top, 1 dark) as the item's, width x height of it: the
// rows are the same bytes, taken over whole when the sizes agree.
bool TakeGrid(qx::CodeGrid& code, int width, int height, qx::ModuleGrid& grid)
{
    // A grid with fewer rows than asked for is refused, since the copy below would read past its
    // end. Surplus rows are allowed and dropped.
    if (width <= 0 || height <= 0 || code.width != width || code.height < height)
        return false;
    if (code.height == height) {
        // The modules are moved, so `code` is left without them; the callers pass a local result
        // that they do not read again.
        grid.width = width;
        grid.height = height;
        grid.dark = std::move(code.modules);
        return true;
    }
    grid.Reset(width, height);
    std::copy_n(code.modules.begin(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                grid.dark.begin());
    return true;
}

// Any character that is not a hexadecimal digit counts as 0, so it yields four light modules
// instead of an error. 'b' and 'B' both give 11.
int HexValue(unsigned char c)
{
    if (c >= 'a' && c <= 'f')
        c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= '0' && c <= '9')
        return c - '0';
    return 0;
}

// The default also covers type values outside the enum, which EncodeGrid sends to the Data Matrix
// encoder.
int DataMatrixEccCode(int type)
{
    switch (type) {
    case CIDMatrix::kEcc000:
        return qx::kDmEcc000;
    case CIDMatrix::kEcc050:
        return qx::kDmEcc050;
    case CIDMatrix::kEcc080:
        return qx::kDmEcc080;
    case CIDMatrix::kEcc100:
        return qx::kDmEcc100;
    case CIDMatrix::kEcc140:
        return qx::kDmEcc140;
    default:
        return qx::kDmEcc200;
    }
}

// Guards the int16_t casts in EncodeDataMatrix: without it 65,546 rows would wrap to 10 and could
// pass for a valid size.
bool FitsInt16(int value)
{
    return value >= INT16_MIN && value <= INT16_MAX;
}

}  // namespace

CIDMatrix::EncodeInput CIDMatrix::CurrentInput(int allowLarger, std::vector<unsigned char> text) const
{
    EncodeInput input;
    input.text = std::move(text);
    // A setting that influences the modules has to be listed here, or Encode would keep the old
    // bitmaps after it changes. The dot size is absent because it matters only for drawing. The
    // last slot holds two settings: compaction 2 gives 4 for text and 5 for binary data.
    const int values[] = {allowLarger,         m_iType,        m_iDataFormat,    m_iRows,
                          m_iColumns,          m_iQuietZone,   m_bRawFnc1,       m_bFixedSize,
                          m_bAllowGrowth,      m_iQrVersion,   m_iLevel,         m_iQrMode,
                          m_bCaseSensitive,    m_iAztecKind,   m_iAztecLayers,   m_iErrorCorrection,
                          m_iCompaction * 2 + (m_bBinaryData ? 1 : 0)};
    // Ties this list to the array in the header, so that adding a setting in one place alone does
    // not compile.
    static_assert(std::size(values) == std::size(input.values));
    std::copy(std::begin(values), std::end(values), input.values);
    input.encoders[0] = reinterpret_cast<const void*>(qx::g_dotCodeEncoder.load());
    input.encoders[1] = reinterpret_cast<const void*>(qx::g_renderBuffer.load());
    return input;
}

namespace {

// The last encodings the process made: a template's code and the copy the editor's component
// builds of it are encoded one after the other from the same input. Small symbols only.
constexpr std::size_t kRecentEncodings = 8;
// Counted in modules at one byte each: a 177 x 177 QR symbol has 31,329 and is kept. Eight entries
// hold at most 512 KiB of modules.
constexpr std::size_t kMostModulesKept = 1 << 16;

// The lock guards both `next` and the entries beside it in RecentEncodings.
struct Recent {
    std::mutex lock;
    std::size_t next = 0;
};

}  // namespace

struct CIDMatrix::RecentEncodings {
    Recent state;
    std::array<std::pair<EncodeInput, qx::ModuleGrid>, kRecentEncodings> entries;
    static RecentEncodings& Instance()
    {
        // Built at the first call; the language makes this initialisation happen once even when
        // several threads arrive together.
        static RecentEncodings recent;
        return recent;
    }
};

bool CIDMatrix::RecentEncoding(const EncodeInput& input, qx::ModuleGrid& grid)
{
    RecentEncodings& recent = RecentEncodings::Instance();
    const std::lock_guard hold(recent.state.lock);
    for (const auto& [key, kept] : recent.entries) {
        // Empty text marks a slot not filled yet. A real input never has it, because Encode
        // appends a zero byte even to empty data.
        if (key.text.empty() || !(key == input))
            continue;
        // Copied while the lock is held, since another thread's KeepEncoding may overwrite the
        // entry as soon as it is released.
        grid = kept;
        return true;
    }
    return false;
}

void CIDMatrix::KeepEncoding(const EncodeInput& input, const qx::ModuleGrid& grid)
{
    if (grid.dark.size() > kMostModulesKept)
        return;
    RecentEncodings& recent = RecentEncodings::Instance();
    const std::lock_guard hold(recent.state.lock);
    auto& entry = recent.entries[recent.state.next];
    // The slots are used in a ring: after slot 7 comes slot 0, so the oldest encoding is the one
    // replaced. A hit in RecentEncoding does not renew an entry.
    recent.state.next = (recent.state.next + 1) % kRecentEncodings;
    entry.first = input;
    entry.second = grid;
}

// Only DotCode needs the quiet zone while encoding, as its grid includes it; for the other types
// Transfer adds it. Only QR looks at allowLarger.
bool CIDMatrix::EncodeGrid(const std::vector<unsigned char>& text, int quietZone, bool allowLarger,
                           qx::ModuleGrid& grid) const
{
    switch (m_iType) {
    case kQr:
        return EncodeQr(text, allowLarger, grid);
    case kMicroQr:
        return EncodeMicroQr(text, grid);
    case kDotCode:
        return EncodeDotCode(text, quietZone, grid);
    case kAztec:
        return EncodeAztec(text, grid);
    case kPdf417:
        return EncodePdf417(text, grid);
    default:
        return EncodeDataMatrix(text, grid);
    }
}

int CIDMatrix::Encode(int allowLarger)
{
    m_bOutOfMemory = false;
    try {
        std::vector<unsigned char> bytes;
        bytes.reserve(static_cast<std::size_t>(m_Data.Count()) + 1);
        // Just the low byte of each entry survives: 300 becomes 44.
        for (int i = 0; i < m_Data.Count(); ++i)
            bytes.push_back(static_cast<unsigned char>(*m_Data.GetAt(i) & 0xFF));
        // The terminator belongs to the text from here on: the string encoders rely on it, and
        // those that need a length use size() - 1.
        bytes.push_back(0);

        const int q = GetEffectiveQuietZone();
        if (q < 0 || q > 0xFFFF)
            return 0;
        EncodeInput input = CurrentInput(allowLarger, std::move(bytes));
        // Both bitmaps must still exist, since the input says only what was encoded and not that
        // its result is still held.
        if (m_pEncoded && *m_pEncoded == input && m_pModuleBitmap && m_pQuietZoneBitmap)
            return 1;  // the bitmaps hold this encoding
        // Forgotten before any work starts, so that a failure in the middle cannot leave a claim
        // that the bitmaps match some input. It is set again only after Transfer succeeds.
        m_pEncoded.reset();
        qx::ModuleGrid grid;
        // A kept grid saves the encoder run, but it still goes through Transfer because this
        // item's bitmaps do not hold it yet.
        bool encoded = RecentEncoding(input, grid);
        if (!encoded) {
            encoded = EncodeGrid(input.text, q, allowLarger != 0, grid);
            if (encoded)
                KeepEncoding(input, grid);
        }
        if (!encoded || !Transfer(grid, q))
            return 0;
        m_pEncoded = std::make_unique<EncodeInput>(std::move(input));
        return 1;
    } catch (const std::bad_alloc&) {
        // Lets RanOutOfMemory tell this case from refused data. EncodeDotCode throws bad_alloc on
        // purpose to arrive here.
        m_bOutOfMemory = true;
        return 0;  // the bitmaps are untouched or complete
    } catch (const std::exception&) {
        return 0;  // out of memory: the bitmaps are untouched or complete
    }
}

bool CIDMatrix::EncodeQr(const std::vector<unsigned char>& text, bool allowLarger, qx::ModuleGrid& grid) const
{
    const int version = std::clamp(m_iQrVersion, 0, kMaxQrVersion);
    // Cleared first so that the message below does not show an error left by an earlier, unrelated
    // call.
    errno = 0;
    QrCode code = RunQrencode(false, m_bBinaryData, m_iQrMode, text, version, m_iLevel, m_bCaseSensitive);
    if (!code) {
        std::cerr << "Encoding of QR code was not possible" << " (" << SystemErrorText(errno) << ")\n";
        return false;
    }
    // libqrencode treats the version as a minimum and may return a larger symbol. If version 1 was
    // asked for and the data need version 3, the result stands only when both the item and the
    // caller allow growth. Version 0 leaves the choice to the library, so any result is accepted.
    if (!((m_bAllowGrowth && allowLarger) || version == 0 || code->version == version))
        return false;
    QrToGrid(*code, grid);
    return true;
}

bool CIDMatrix::EncodeMicroQr(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const
{
    // Unlike in EncodeQr, 0 is raised to 1, so there is no automatic size here, and a symbol of
    // any other version is refused below.
    const int version = std::clamp(m_iQrVersion, 1, kMaxMicroQrVersion);
    errno = 0;
    QrCode code = RunQrencode(true, m_bBinaryData, m_iQrMode, text, version, m_iLevel, m_bCaseSensitive);
    if (!code) {
        std::cerr << "Encoding of micrQR code not possible." << " (" << SystemErrorText(errno) << ")\n";
        return false;
    }
    if (code->version != version)
        return false;
    QrToGrid(*code, grid);
    return true;
}

bool CIDMatrix::EncodeDotCode(const std::vector<unsigned char>& text, int quietZone, qx::ModuleGrid& grid) const
{
    const std::optional<std::string> bytes = qx::Latin1FromUtf8(AsString(text));
    if (!bytes)
        return false;
    // Loaded once so that both passes run the same encoder even if it is exchanged in between; the
    // second pass depends on the size found by the first.
    const qx::DotCodeEncoderFunction encode = qx::g_dotCodeEncoder.load();
    const DotCodeInput input{reinterpret_cast<const unsigned char*>(bytes->data()),
                             static_cast<int32_t>(bytes->size()), m_iRows, m_iColumns};
    DotCodeOutput output;
    // The first pass has no buffer and only yields the dimensions and the byte count. The second,
    // with 1 in place of the 0, writes the pixels into output.bits.
    const int32_t size = encode(input, output, m_bFixedSize, m_bRawFnc1, -1, 0, false);
    if (size < 0) {
        std::cout << "\nEncoding failure! - Check input parameters\n" << std::flush;
        return false;
    }
    // The encoder answers 0 when it cannot have its working memory: out of
    // memory (which Encode reports), not a text it refuses.
    if (size == 0)
        throw std::bad_alloc();
    // Rows are padded to whole bytes: 17 modules take 3 bytes, so 12 rows must come to 36. The
    // loop below indexes the buffer by these numbers, so a size that disagrees is refused.
    const int64_t rowBytes = (int64_t{output.width} + 7) / 8;
    if (output.width <= 0 || output.height <= 0 || rowBytes * output.height != size)
        return false;
    std::vector<unsigned char> buffer;
    if (!qx::g_renderBuffer.load()(buffer, static_cast<std::size_t>(size)) || buffer.size() < static_cast<std::size_t>(size))
        throw std::bad_alloc();
    output.bits = buffer.data();
    const int32_t rendered = encode(input, output, m_bFixedSize, m_bRawFnc1, -1, 1, false);
    if (rendered == 0)
        throw std::bad_alloc();
    if (rendered != size)
        return false;

    const int q = quietZone;
    grid.Reset(output.width + 2 * q, output.height + 2 * q);
    // Tells Transfer not to put a second quiet zone around the grid.
    grid.quietZoneIncluded = true;
    // The leftmost module is the highest bit of its byte: column 10 is bit 5 of byte 1. This is
    // the reverse of the bit order Transfer writes.
    for (int r = 0; r < output.height; ++r)
        for (int c = 0; c < output.width; ++c)
            if ((buffer[static_cast<std::size_t>(r * rowBytes + c / 8)] >> (7 - c % 8)) & 1)
                grid.Set(c + q, r + q);
    return true;
}

bool CIDMatrix::EncodeAztec(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const
{
    const std::optional<std::string> bytes = qx::Latin1FromUtf8(AsString(text));
    if (!bytes)
        return false;
    qx::CodeEncoding code =
        qx::EncodeAztec(std::string_view(bytes->c_str()), AztecLayers(m_iAztecKind, m_iAztecLayers), m_iErrorCorrection);
    // A square of the symbol's width.
    return code.reason == qx::kCodeOk && TakeGrid(code.grid, code.grid.width, code.grid.width, grid);
}

bool CIDMatrix::EncodePdf417(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const
{
    const std::optional<std::string> bytes = qx::Latin1FromUtf8(AsString(text));
    if (!bytes)
        return false;
    qx::CodeEncoding code =
        qx::EncodePdf417(std::string_view(bytes->c_str()), Pdf417Compaction(m_iCompaction), m_iErrorCorrection);
    // Width and height are the grid's own, so TakeGrid moves the modules without copying them.
    return code.reason == qx::kCodeOk && TakeGrid(code.grid, code.grid.width, code.grid.height, grid);
}

bool CIDMatrix::EncodeDataMatrix(const std::vector<unsigned char>& text, qx::ModuleGrid& grid) const
{
    const int count = static_cast<int>(text.size()) - 1;
    if (count > kMaxDataMatrixInput)
        return false;  // the encoder's input limit: refused, never cut
    // Runs once per process and its result is remembered, so after a failed start every later Data
    // Matrix or plain encoding fails as well.
    static const int initialised = qx::DmInit();
    if (initialised != 0)
        return false;

    if (m_iType == kEccPlain) {
        if (m_iRows <= 0 || m_iColumns <= 0 || int64_t{m_iRows} * m_iColumns > kMaxPlainModules)
            return false;
        // Reset takes the width first, hence columns before rows.
        grid.Reset(m_iColumns, m_iRows);
        // Four modules per hexadecimal character, row by row; light after the data.
        for (int64_t k = 0; k < int64_t{m_iRows} * m_iColumns; ++k) {
            const int64_t character = k / 4;
            if (character >= count)
                break;
            // The highest bit comes first: 'A' is 1010, so the first and third of its modules are
            // dark. Characters may wrap across rows: with 6 columns, the second character fills
            // columns 4 and 5 of row 0 and columns 0 and 1 of row 1.
            if ((HexValue(text[static_cast<std::size_t>(character)]) >> (3 - k % 4)) & 1)
                grid.Set(static_cast<int>(k % m_iColumns), static_cast<int>(k / m_iColumns));
        }
        return true;
    }

    if (!FitsInt16(m_iRows) || !FitsInt16(m_iColumns))
        return false;
    // Formats 0 to 4 become character sets 1 to 5. Format 5 and every unknown value become 6, in
    // line with GetDataFormatWord, which answers "ASCII" for both.
    const int charset = m_iDataFormat >= 0 && m_iDataFormat <= 4 ? m_iDataFormat + 1 : 6;
    qx::DmResult result;
    const int error = qx::DmEncode(charset, DataMatrixEccCode(m_iType), static_cast<int16_t>(m_iRows),
                                   static_cast<int16_t>(m_iColumns), 0, 1, AsString(text), count, &result);
    if (error == qx::kDmNotEncodable)
        std::cerr << "Data Matrix " << GetTypeWord(m_iType) << " is not encodable\n";
    if (error != 0 || result.rows <= 0 || result.columns <= 0)
        return false;
    // The grid takes the size the encoder reports, not the requested rows and columns, which may
    // have left the choice to it.
    grid.Reset(result.columns, result.rows);
    // DmModule counts rows and columns from 1, the grid from 0.
    for (int row = 1; row <= result.rows; ++row)
        for (int column = 1; column <= result.columns; ++column)
            if (qx::DmModule(result, row, column) == 1)
                grid.Set(column - 1, row - 1);
    return true;
}

int CIDMatrix::TestEncodeAztec(const char* text, int kind, int layers, int errorCorrection)
{
    const std::optional<std::string> bytes = qx::Latin1FromUtf8(text);
    if (!bytes)
        return -2;
    try {
        // The symbol is made only to see whether the encoder throws; it is freed on return. Reason
        // 1 is the one passed on as "does not fit".
        std::unique_ptr<AztecCode, AztecFree> code(
            AztecCode_encode(bytes->c_str(), AztecLayers(kind, layers), errorCorrection));
        return 0;
    } catch (const Exception& e) {
        return e.getReason() == 1 ? -1 : -2;
    } catch (const std::exception&) {
        return -2;
    }
}

int CIDMatrix::TestEncodePdf417(const char* text, int compaction, int errorCorrection)
{
    const std::optional<std::string> bytes = qx::Latin1FromUtf8(text);
    if (!bytes)
        return -2;
    try {
        // Takes the same compaction mapping as EncodePdf417, so an unknown setting is tested as 0,
        // just as it would be encoded.
        std::unique_ptr<PDF417Code, Pdf417Free> code(
            PDF417Code_encode(bytes->c_str(), Pdf417Compaction(compaction), errorCorrection, 0));
        return 0;
    } catch (const Exception& e) {
        return e.getReason() == 1 ? -1 : -2;
    } catch (const std::exception&) {
        return -2;
    }
}

int CIDMatrix::TestEncodeQr(const char* text, int version, int level, int mode, bool caseSensitive, bool micro)
{
    const int v = std::clamp(version, 0, micro ? kMaxMicroQrVersion : kMaxQrVersion);
    QrCode code = RunQrencode(micro, false, mode, Terminated(text), v, level, caseSensitive);
    if (!code) {
        std::cerr << "Could not encode microQR/QR code\n";
        return -1;
    }
    // Growth is not considered here: a QR symbol larger than a non-zero request fails the check
    // even if the item would accept it. For Micro QR the version is not compared at all.
    if (!micro && v != 0 && code->version != v)
        return -1;
    return 0;
}
