#pragma once
// A vector logo for the reader tests: one rectangle contour around the origin,
// with a known uuid, kept in a database under a name.
#include "core/graphics/CLogo.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

inline void PutBigEndian(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// The logo record of that size.
inline std::string VectorLogoRecord(int width, int height)
{
    const int x = width / 2, y = height / 2;
    const std::vector<std::pair<int, int>> contour = {{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}};
    std::string body;
    PutBigEndian(body, 1);
    PutBigEndian(body, static_cast<std::uint32_t>(contour.size()));
    for (auto [px, py] : contour)
        PutBigEndian(body, (static_cast<std::uint32_t>(px) << 16) | (static_cast<std::uint32_t>(py) & 0xFFFF));
    return "L:V3.2:a0123abcd-0000-4000-8000-00000000beef:" + std::to_string(width) + ":" + std::to_string(height) +
           ":" + body + "V1.1:124:5:12:10:5:7:";
}

// The logo of that size read from its record into db under name; the logo.
inline CLogo* AddVectorLogo(CPerDatabase& db, const char* name, int width, int height)
{
    auto logo = std::make_unique<CLogo>(&db);
    const std::string text = VectorLogoRecord(width, height);
    CIStream in(text);
    logo->ReadBody(in);
    CLogo* raw = logo.get();
    EXPECT_TRUE(db.InsertEntry(logo.release(), "Logo", name));
    return raw;
}

}  // namespace qx::test
