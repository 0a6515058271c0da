#pragma once
#include <string>
#include <string_view>
#include <vector>

// Small text helpers: UTF conversions into plain strings, file-name checks, lists.

// UTF-16 form of a UTF-8 text; empty for empty or invalid input.
std::u16string Utf8ToCStringW(std::string_view utf8);
// UTF-8 form of a UTF-16 text; empty for empty input or a lone surrogate.
std::string CStringWToUtf8(std::u16string_view utf16);

// True when every byte is below 0x80 (also for an empty text).
bool IsAsciiText(std::string_view text);

// Replaces % | < > \ / " ? : by their %XX forms ("%" first, so the result decodes
// unambiguously); true when anything was replaced.
bool EncodeFileName(std::string& text);

// True when the text holds one of | " < > / \ : ? *.
bool HasInvalidFileNameChar(std::string_view text);

// Every part of the text that ends in ':' (without the ':'); a tail after the last
// ':' is dropped. "a:b:c" gives "a", "b".
std::vector<std::string> SplitTextToList(std::string_view text);

// Cuts the text at its last '(' and trims blanks on both sides; a text without '('
// stays as it is. " Job (3) " becomes "Job".
void StripParenthesisSuffix(std::string& text);

// Appends "\t(%d) " with the count: the count column of list entries.
void AppendCountColumn(std::u16string& text, int count);
