#include "platform/image/Image.h"

#include <cerrno>
#include <memory>

#include "platform/image/internal/StbImage.h"
#include "platform/sys/BoundedFile.h"

namespace qx::platform {

namespace {

bool HasSignature(std::span<const std::uint8_t> bytes, ImageFormat format)
{
    if (format == ImageFormat::Bmp)
        return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// The decoder fills a cut BMP's missing rows with black: an uncompressed BMP
// must hold every row its header promises.
bool BmpHoldsItsRows(std::span<const std::uint8_t> b)
{
    if (b.size() < 34)
        return false;
    const std::uint32_t headerSize = Le32(b, 14);
    if (headerSize < 40)
        return true;  // an old core header: left to the decoder
    const std::int64_t width = static_cast<std::int32_t>(Le32(b, 18));
    const std::int64_t height = static_cast<std::int32_t>(Le32(b, 22));
    const int bits = b[28] | (b[29] << 8);
    const std::uint32_t compression = Le32(b, 30);
    if (compression != 0 && compression != 3)
        return true;
    if (width <= 0)
        return false;
    // Header fields run to 2^31 and 2^16: the row times the rows would overflow, so the
    // rows are compared with what the bytes after the offset can hold.
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::int64_t rows = height < 0 ? -height : height;
    const std::int64_t offset = Le32(b, 10);
    const auto size = static_cast<std::int64_t>(b.size());
    return offset <= size && (rowBytes == 0 || rows <= (size - offset) / rowBytes);
}

// The decoder writes past its table for a Huffman table of more than 256 codes:
// such JPEGs, and tables that run past their segment, are refused before it runs.
// Walks every marker segment, also those between the scans of a progressive file.
bool JpegTablesAreSound(std::span<const std::uint8_t> b)
{
    std::size_t i = 2;  // after SOI
    while (i + 1 < b.size()) {
        if (b[i] != 0xFF) {
            ++i;  // entropy-coded data
            continue;
        }
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xFF) {
            ++i;  // fill byte
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;  // stuffed byte or a marker without a segment
            continue;
        }
        if (marker == 0xD9)
            return true;
        if (i + 4 > b.size())
            return true;  // cut: the decoder fails on it by itself
        const std::size_t length = (std::size_t(b[i + 2]) << 8) | b[i + 3];
        const std::size_t end = i + 2 + length;
        if (length < 2)
            return false;
        if (marker == 0xC4) {
            std::size_t t = i + 4;
            while (t < end && t < b.size()) {
                if (t + 17 > end || t + 17 > b.size())
                    return false;
                std::size_t codes = 0;
                for (std::size_t k = 1; k <= 16; ++k)
                    codes += b[t + k];
                if (codes > 256 || t + 17 + codes > end)
                    return false;
                t += 17 + codes;
            }
        }
        i = end;
    }
    return true;
}

// The BMP header's pixels per metre, or the JFIF segment's density; zeros when absent.
void ReadResolution(std::span<const std::uint8_t> b, ImageFormat format, RgbImage& out)
{
    if (format == ImageFormat::Bmp) {
        if (b.size() >= 46 && Le32(b, 14) >= 40) {
            out.pelsPerMeterX = static_cast<std::int32_t>(Le32(b, 38));
            out.pelsPerMeterY = static_cast<std::int32_t>(Le32(b, 42));
        }
        return;
    }
    // SOI, then APP0: length, "JFIF\0", version, units, x density, y density.
    if (b.size() < 18 || b[2] != 0xFF || b[3] != 0xE0 || b[6] != 'J' || b[7] != 'F' || b[8] != 'I' ||
        b[9] != 'F' || b[10] != 0)
        return;
    const int units = b[13];
    const int x = (b[14] << 8) | b[15];
    const int y = (b[16] << 8) | b[17];
    if (units == 1) {  // dots per inch; a metre is 10000 / 254 inches
        out.pelsPerMeterX = (x * 10000 + 127) / 254;
        out.pelsPerMeterY = (y * 10000 + 127) / 254;
    } else if (units == 2) {  // dots per centimetre
        out.pelsPerMeterX = x * 100;
        out.pelsPerMeterY = y * 100;
    }
}

int CauseOf(int error)
{
    switch (error) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kFileBadPath;
    case EMFILE:
    case ENFILE:
        return kFileTooManyOpen;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kFileAccessDenied;
    case EIO:
        return kFileHardIo;
    default:
        return kFileGeneric;
    }
}

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> bytes, ImageFormat format, RgbImage& out)
{
    out = RgbImage{};
    if (!HasSignature(bytes, format) || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    if (format == ImageFormat::Bmp && !BmpHoldsItsRows(bytes))
        return false;
    if (format == ImageFormat::Jpeg && !JpegTablesAreSound(bytes))
        return false;
    const auto* data = bytes.data();
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!internal::StbInfo(data, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        std::int64_t{width} * height > kMaxImagePixels)
        return false;
    std::unique_ptr<std::uint8_t, void (*)(void*)> pixels(internal::StbLoadRgb(data, length, &width, &height),
                                                          &internal::StbFree);
    if (!pixels || width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxImagePixels)
        return false;
    out.width = width;
    out.height = height;
    out.rgb.assign(pixels.get(), pixels.get() + std::size_t(width) * height * 3);
    ReadResolution(bytes, format, out);
    out.bitsPerPixel = format == ImageFormat::Bmp ? (bytes[28] | (bytes[29] << 8)) : channels * 8;
    return true;
}

bool LoadImageFile(const std::string& path, ImageFormat format, RgbImage& out, int* cause)
{
    int ignored = 0;
    int& why = cause ? *cause : ignored;
    why = kFileOk;
    out = RgbImage{};
    // No picture under the cap comes near this size; a named pipe or a device is refused
    // before a byte is read.
    BoundedFile file(path, static_cast<std::uint64_t>(kMaxImagePixels) * 4 + (1u << 20));
    if (!file.IsOpen()) {
        // A file above the bound is no picture this program takes (cause 0); a named pipe
        // or a device is denied like a folder.
        if (file.Error() != OutsideFileError::TooLarge)
            why = file.Error() == OutsideFileError::NotRegular ? kFileAccessDenied : CauseOf(file.Errno());
        return false;
    }
    std::vector<std::uint8_t> bytes;
    switch (file.ReadAll(bytes)) {
    case OutsideFileError::None:
        break;
    case OutsideFileError::TooLarge:
        return false;
    default:
        why = kFileHardIo;
        return false;
    }
    return DecodeImage(bytes, format, out);
}

}  // namespace qx::platform
