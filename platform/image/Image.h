#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// BMP and JPEG pictures decoded to 8-bit RGB, rows from the top of the picture
// down (a bottom-up BMP is turned upright), three bytes per pixel, no row gaps.
// Palette pictures (1, 4, 8 bits) come out in their palette colours.

namespace qx::platform {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // The resolution the file states, in pixels per metre: a BMP's header fields, a
    // JPEG's JFIF density (dots per inch or per centimetre); 0 when it states none.
    int pelsPerMeterX = 0;
    int pelsPerMeterY = 0;
    // Bits per pixel as the file stores them (1, 4, 8, 16, 24, 32; a JPEG 8 per component).
    int bitsPerPixel = 0;

    const std::uint8_t* Pixel(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

enum class ImageFormat { Bmp, Jpeg };

// Larger pictures are refused before any pixel memory is taken.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// Why a file could not be read, as the classic file-exception causes number them:
// 0 none, 1 generic, 2 file not found, 3 bad path, 4 too many open files,
// 5 access denied, 10 hard I/O, 14 end of file.
enum FileCause : int {
    kFileOk = 0,
    kFileGeneric = 1,
    kFileNotFound = 2,
    kFileBadPath = 3,
    kFileTooManyOpen = 4,
    kFileAccessDenied = 5,
    kFileHardIo = 10,
    kFileEndOfFile = 14,
};

// Decodes a picture of the format; false for other data, a broken or cut picture,
// or one larger than kMaxImagePixels.
bool DecodeImage(std::span<const std::uint8_t> bytes, ImageFormat format, RgbImage& out);

// Reads and decodes a file. False when the file cannot be read (*cause then
// tells why) or does not decode (*cause 0).
bool LoadImageFile(const std::string& path, ImageFormat format, RgbImage& out, int* cause = nullptr);

}  // namespace qx::platform
