#pragma once
#include <string>

// "a" followed by a fresh random (version 4) GUID in lower-case 8-4-4-4-12 form:
// 37 characters. Empty when no random bytes can be had.
std::string NewGuidId();
