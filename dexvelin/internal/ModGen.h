#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "dexvelin/internal/Array.h"

// Small stateless routines that the conversion and the SVG writer share. Texts are byte
// strings compared exactly and case-sensitively; positions inside texts count from 1.
namespace ModGen {

// Upper index of a one-dimensional array, 0 when it has no storage.
template <class T>
int32_t ArrayUBound(const qx::dexvelin::Array<T>& a) {
    return a.HasStorage() ? a.UBound() : 0;
}

// The text made exactly length characters long: "0" characters in front of a shorter text,
// the first length characters of a longer one. A negative length raises the run-time error.
std::string sZeroPad(int16_t length, const std::string& text);

// The four bytes of value, least significant first (red, green, blue and the top byte of a
// colour number).
void SplitColorBytes(int32_t value, uint8_t& b0, uint8_t& b1, uint8_t& b2, uint8_t& b3);

// Replaces every occurrence of search, left to right. When the replacement holds the search
// text the search goes on behind each inserted replacement; otherwise text formed across the
// seams of a replacement is found and replaced too. Empty text or search: nothing happens.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);

// Splits text at delimiter into elements 1 to n of parts (element 0 stays empty) and returns
// n. A text that ends with the delimiter gives no empty last part; an empty text gives 0.
int32_t SplitText(const std::string& text, qx::dexvelin::StringArray& parts, char delimiter);

// True when path names an existing regular file of non-zero length; every failure is false.
bool FileNotEmpty(const std::string& path);

// Deletes the file of exactly that name; every failure is ignored and a folder is never removed.
void RemoveFile(const std::string& path);

template <class T>
void SwapValues(T& first, T& second) {
    T copy = std::move(second);
    second = std::move(first);
    first = std::move(copy);
}

}  // namespace ModGen
