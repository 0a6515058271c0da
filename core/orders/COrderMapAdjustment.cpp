// The job list's template-adjustment record and date-time packing. Nothing in
// the program calls them; they keep the controller's SRAM layout in one place.
#include "core/orders/COrderMap.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Eight characters, zero-padded ("00000001"); a negative value keeps its sign.
void AppendField(std::string& out, long long value)
{
    // Room for the longest 64-bit value, which has 19 digits, so the conversion result needs no
    // check.
    char digits[24];
    const bool negative = value < 0;
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, negative ? -value : value);
    (void)ec;
    std::string text(digits, end);
    // The sign counts towards the eight characters: 42 gives "00000042" and -42 gives "-0000042".
    // A longer value is not cut.
    const std::size_t width = negative ? 7 : 8;
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    if (negative)
        text.insert(0, 1, '-');
    out += text;
    out += ':';
}

}  // namespace

qx::order::TemplateAdjustment& qx::order::GetTemplateAdjustment()
{
    // Created on the first call and shared by every caller, so the reference stays valid until the
    // program ends.
    static TemplateAdjustment record;
    return record;
}

bool qx::order::WriteTemplateAdjustment(char* block, std::size_t blockSize, const char* templateName)
{
    TemplateAdjustment& record = GetTemplateAdjustment();
    bool written = false;
    // The search stops at blockSize, so the block needs no terminating zero; a null or empty block
    // counts as having no colon.
    const char* colon = block && blockSize ? static_cast<const char*>(std::memchr(block, ':', blockSize)) : nullptr;
    if (colon && templateName) {
        const std::size_t position = static_cast<std::size_t>(colon - block);
        const std::size_t nameLength = std::strlen(templateName);
        // With fields eight characters wide, 47 is the colon after the name, five fields of nine
        // characters with their colons, and the terminating zero.
        if (nameLength + position + 47 < blockSize - 1) {
            std::string text(templateName);
            text += ':';
            AppendField(text, record.offsetX);
            AppendField(text, record.offsetY);
            AppendField(text, record.rotation);
            AppendField(text, static_cast<long long>(record.scaleX));
            AppendField(text, static_cast<long long>(record.scaleY));
            std::memcpy(block + position + 1, text.c_str(), text.size() + 1);
            written = true;
        } else {
            std::cout << "Not enough SRAM memory to store Template adjustment values for " << templateName
                      << std::endl;
        }
    }
    // Runs on failure too, so the values serve one call and must be filled in again before the
    // next.
    record = TemplateAdjustment{};
    return written;
}

std::int64_t qx::order::PackDateTime(int years, int months, int days, int hours, int minutes, int seconds)
{
    // Each weight is the one before times 61, 61, 25, 32 and 12, so later times give larger
    // numbers while every part stays in its calendar range. One minute and five seconds pack to
    // 66. The sum needs 64 bits, as the years alone outgrow 32.
    return std::int64_t{seconds} + 61LL * minutes + 3721LL * hours + 93025LL * days + 2976800LL * months +
           35721600LL * years;
}
