#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// "a" followed by a fresh random (version 4) GUID in lower-case 8-4-4-4-12 form:
// 37 characters. Empty when no random bytes can be had.
std::string NewGuidId();

// The 16 random bytes of a fresh version-4 GUID (the bytes NewGuidId prints).
// False when no random bytes can be had.
bool NewGuidBytes(unsigned char (&bytes)[16]);

constexpr std::size_t kGuidIdLength = 37;

// The "a" + GUID text of 16 GUID bytes, as NewGuidId prints them.
std::string GuidIdText(const unsigned char (&bytes)[16]);
// The same text into a caller's buffer of kGuidIdLength characters (no terminator).
void PrintGuidId(const unsigned char (&bytes)[16], char* text);
// The 16 bytes of a text of exactly that form (lower case, 37 characters);
// false for any other text.
bool ReadGuidId(std::string_view text, unsigned char (&bytes)[16]);
