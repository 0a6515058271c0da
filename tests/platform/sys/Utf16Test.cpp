#include <gtest/gtest.h>

#include <string>

#include "platform/sys/Utf16.h"

using qx::platform::IsValidUtf8;

namespace {

// Every length around the eight-byte steps, the odd byte at every place of the text: a byte
// a step skipped would pass.
TEST(IsValidUtf8, AnOddSequenceAnywhereInAsciiText)
{
    struct Row {
        const char* bytes;
        bool valid;
    };
    const Row rows[] = {
        {"\xC3\xA4", true},          // ä
        {"\xE2\x82\xAC", true},      // €
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xC3", false},             // cut short
        {"\xE2\x82", false},         // cut short
        {"\xC3\x28", false},         // no continuation byte
        {"\x80", false},             // a continuation byte alone
        {"\xC0\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xFF", false},
    };
    for (const Row& row : rows) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::size_t after : {0, 1, 7, 8, 9}) {
                const std::string text = std::string(before, 'a') + row.bytes + std::string(after, 'b');
                EXPECT_EQ(IsValidUtf8(text), row.valid) << row.bytes << " after " << before << " before " << after;
            }
        }
    }
    for (std::size_t length = 0; length <= 25; ++length)
        EXPECT_TRUE(IsValidUtf8(std::string(length, 'x'))) << length;
}

}  // namespace
