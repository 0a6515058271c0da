#pragma once
#include <string>

// "a" followed by a fresh random (version 4) GUID in lower-case 8-4-4-4-12 form:
// 37 characters. Empty when no random bytes can be had.
std::string NewGuidId();

// The 16 random bytes of a fresh version-4 GUID (the bytes NewGuidId prints).
// False when no random bytes can be had.
bool NewGuidBytes(unsigned char (&bytes)[16]);
