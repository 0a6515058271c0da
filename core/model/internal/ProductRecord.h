#pragma once
#include "core/model/internal/AttributeRecord.h"

#include <cstddef>
#include <functional>

class COStream;
class CIStream;
class PPersistent;

// Store and Restore of the product, head, lens and time classes: their attribute
// texts as the model's attribute block, then the persistent trailer.

namespace qx::product {

using AttributeList = qx::model::AttributeList;

constexpr std::size_t kMaxRecordAttributes = 4096;
constexpr std::size_t kMaxAttributeName = qx::model::kMaxAttributeName;
constexpr std::size_t kMaxAttributeValue = 1u << 20;

// The named attributes that the object answers, in the order given.
AttributeList CollectAttributes(const PPersistent& object, const char* const* names, std::size_t count);

// The block and the trailer (nothing with write-nothing set).
void StoreAttributeRecord(PPersistent& object, COStream& os, const AttributeList& values);
// Reads the block and the trailer into a scratch object of the same class first;
// only when all of it reads are the values handed to the object's SetAttribute
// (after beforeApply, when given) and the time stamp taken. A newer tag, a
// malformed or truncated record, a value with a NUL or one that SetAttribute
// refuses fails the stream and leaves the object as it was.
bool RestoreAttributeRecord(PPersistent& object, CIStream& is, const std::function<void()>& beforeApply = {});

}  // namespace qx::product
