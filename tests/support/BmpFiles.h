#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes small BMP files for tests, written here independently of any reader:
// bottom-up rows padded to 4 bytes, 1/4/8 bits with a palette or 24 bits.
namespace qx::test {

// grey(x, y) with y = 0 the top row; palette pictures use a grey palette of
// 2^bits entries (entry i = i * 255 / (2^bits - 1)) and the nearest entry.
inline std::string MakeBmp(int width, int height, int bits, const std::function<int(int, int)>& grey)
{
    const int entries = bits <= 8 ? 1 << bits : 0;
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + entries * 4;
    const uint32_t size = offset + rowBytes * height;
    std::string b;
    auto u16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    u32(size), u32(0), u32(offset);
    u32(40), u32(width), u32(height), u16(1), u16(bits), u32(0), u32(rowBytes * height), u32(2835), u32(2835);
    u32(entries), u32(0);
    for (int i = 0; i < entries; ++i) {
        const int g = i * 255 / (entries - 1);
        b += char(g), b += char(g), b += char(g), b += char(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const int g = grey(x, y);
            if (bits == 24) {
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = uint8_t(g);
                continue;
            }
            const int index = (g * (entries - 1) + 127) / 255;
            const int bit = x * bits;
            row[bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
        }
        b.append(row.begin(), row.end());
    }
    return b;
}

// Sets the header's pixels per metre of a file MakeBmp wrote.
inline void SetBmpResolution(std::string& bmp, int32_t xPelsPerMeter, int32_t yPelsPerMeter)
{
    for (int i = 0; i < 4; ++i) {
        bmp[std::size_t(38 + i)] = char((uint32_t(xPelsPerMeter) >> (8 * i)) & 0xFF);
        bmp[std::size_t(42 + i)] = char((uint32_t(yPelsPerMeter) >> (8 * i)) & 0xFF);
    }
}

}  // namespace qx::test

namespace qx::test {

// A BMP of about 1 KB whose header declares width × height pixels of `bits` (compression
// 0, or 1 for 8-bit run-length coding): a decoder that believes the header before it looks
// at the file takes width × height × 4 bytes.
inline std::string HugeBmpHeader(int width, int height, int bits = 24, int compression = 0)
{
    std::string b;
    auto u16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const int entries = bits <= 8 ? 1 << bits : 0;
    const uint32_t offset = 14 + 40 + entries * 4;
    b += "BM";
    u32(offset + 1024), u32(0), u32(offset);
    u32(40), u32(static_cast<uint32_t>(width)), u32(static_cast<uint32_t>(height)), u16(1), u16(bits);
    u32(compression), u32(1024), u32(2835), u32(2835), u32(entries), u32(0);
    for (int i = 0; i < entries; ++i)
        b += std::string(4, char(i));
    for (int i = 0; i < 512; ++i)
        b += compression == 1 ? std::string{char(2), char(1)} : std::string(2, char(0x80));
    return b;
}

}  // namespace qx::test
