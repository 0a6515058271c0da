#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "client/api/QuorvantixTypes.h"

namespace qx::client {

// Readers of the object texts the server sends in one reply field. Each fills fresh records
// only: on any failure the output is left empty and the caller's cache keeps what it had.
// An unknown keyword gives qxcUnknownPropertyError; a part that is not a number raises
// AutomationError 13, one that does not fit 6, a text that ends too early 9 (from `source`).
// No count allocates more records than the text can hold.

// "SendLayers": the count, then fourteen keyword groups per layer. A count of 0 is the one
// default layer. Script lengths count UTF-8 bytes, as the server writes them. Records 0..n,
// every layer with a fresh ID, flags false and mark index -1.
int32_t ParseLayerText(std::string_view text, std::vector<LayerType>& layers, int16_t& count, const char* source);

// "SendParameterSet": 36 fields per index level ("IndexLevel", the level number, 17 keyword
// and value pairs in any order). Records 0..n, every level with a fresh ID.
int32_t ParseParameterSetText(std::string_view text, std::vector<IndexType>& levels, int16_t& count,
                              const char* source);

// The parts of a text split at every ":" (empty parts count); an empty text has one part.
std::vector<std::string_view> SplitAtColons(std::string_view text);

}  // namespace qx::client
