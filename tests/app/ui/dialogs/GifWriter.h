#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes GIF files for tests, independently of any reader: a global table of four colours
// (black, white, grey 127, red), every frame a full-size image of palette indices, coded
// with 3-bit LZW codes and a clear code after every two pixels (so the code size never
// grows).
namespace qx::test {

inline std::string MakeGif(int width, int height, const std::vector<std::vector<std::uint8_t>>& frames)
{
    std::string b = "GIF89a";
    auto u16 = [&](int v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    u16(width), u16(height);
    b += char(0xF1), b += char(0), b += char(0);  // global table of 2^(1+1) entries
    const std::array<std::array<std::uint8_t, 3>, 4> colours{{{0, 0, 0}, {255, 255, 255}, {127, 127, 127}, {255, 0, 0}}};
    for (const auto& c : colours)
        b.append(reinterpret_cast<const char*>(c.data()), 3);
    if (frames.size() > 1) {  // loop forever
        b += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        u16(0);
        b += char(0);
    }
    for (const auto& pixels : frames) {
        b += "\x21\xF9\x04";  // graphic control: no disposal, 10 ms
        b += char(0x04);
        u16(1);
        b += char(0), b += char(0);
        b += char(0x2C);
        u16(0), u16(0), u16(width), u16(height);
        b += char(0);
        b += char(2);  // minimum code size
        std::vector<std::uint8_t> data;
        std::uint32_t bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= std::uint32_t(code) << count;
            count += 3;
            while (count >= 8) {
                data.push_back(std::uint8_t(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (i % 2 == 0)
                put(4);  // clear
            put(pixels[i]);
        }
        put(5);  // end
        if (count > 0)
            data.push_back(std::uint8_t(bits & 0xFF));
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            b += char(n);
            b.append(reinterpret_cast<const char*>(data.data() + at), n);
        }
        b += char(0);
    }
    b += char(0x3B);
    return b;
}

}  // namespace qx::test
