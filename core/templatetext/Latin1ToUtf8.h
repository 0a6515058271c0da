#pragma once
#include <memory>

// ISO 8859-1 text to UTF-8 for the XML library: every byte from 128 up becomes two
// bytes, the others stay. Returns a new NUL-terminated buffer of 2·n + 1 bytes for a
// text of n bytes (the terminating NUL converted too), or null for a null text or a
// failed conversion.
std::unique_ptr<char[]> Latin1ToUtf8(const char* text);
