#pragma once
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// printf-style formatting of texts that come from files (string tables, language
// files), done by our own code: each conversion is checked against the type of its
// argument, and only a conversion that fits its argument is filled in. Everything
// else stays literal text, so a text from disk can never make the program read an
// argument as something it is not. Numbers are written as the C locale writes them,
// whatever the process locale.
//
// Conversions: %[flags -+ 0#][width][.precision][length hh h l ll L I64 z j t]type
//   d i          integers, signed
//   u o x X      integers, shown unsigned at the length's width (32 bits by default)
//   c            an integer: that Unicode character
//   s S          a text, 8-bit (UTF-8) or wide (UTF-16); precision = characters
//   f F e E g G  a floating point number (integers too)
//   %%           a percent sign
// A conversion of these types takes the next argument whether it is filled or not
// (wrong type: the conversion stays as written), and so do "%n", "%p", "%a", which
// always stay literal. "*" widths and widths or precisions above 512 are no
// conversion at all (literal, no argument taken).

namespace qx::platform {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text, Wide };

    template <std::signed_integral T>
    FormatArg(T value) : m_kind(Kind::Signed), m_signed(value) {}
    template <std::unsigned_integral T>
    FormatArg(T value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    FormatArg(bool value) : m_kind(Kind::Signed), m_signed(value ? 1 : 0) {}
    FormatArg(double value) : m_kind(Kind::Floating), m_floating(value) {}
    FormatArg(float value) : m_kind(Kind::Floating), m_floating(value) {}
    FormatArg(const char* text) : m_kind(Kind::Text), m_text(text != nullptr ? text : "") {}
    FormatArg(std::string_view text) : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const std::string& text) : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const char16_t* text) : m_kind(Kind::Wide), m_wide(text != nullptr ? text : u"") {}
    FormatArg(std::u16string_view text) : m_kind(Kind::Wide), m_wide(text) {}
    FormatArg(const std::u16string& text) : m_kind(Kind::Wide), m_wide(text) {}

    Kind GetKind() const { return m_kind; }
    std::int64_t GetSigned() const { return m_signed; }
    std::uint64_t GetUnsigned() const { return m_unsigned; }
    double GetFloating() const { return m_floating; }
    std::string_view GetText() const { return m_text; }
    std::u16string_view GetWide() const { return m_wide; }

private:
    Kind m_kind;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_floating = 0.0;
    std::string_view m_text;
    std::u16string_view m_wide;
};

// The arguments are borrowed for the call only.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);
std::string FormatText(std::string_view format, const FormatArg* args, std::size_t count);

}  // namespace qx::platform
