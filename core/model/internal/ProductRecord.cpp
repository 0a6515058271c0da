#include "core/model/internal/ProductRecord.h"

#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/PPersistent.h"

namespace qx::product {

AttributeList CollectAttributes(const PPersistent& object, const char* const* names, std::size_t count)
{
    AttributeList values;
    for (std::size_t i = 0; i < count; ++i) {
        std::string value;
        if (object.GetAttribute(names[i], value))
            values.emplace_back(names[i], std::move(value));
    }
    return values;
}

void StoreAttributeRecord(PPersistent& object, COStream& os, const AttributeList& values)
{
    if (!object.IsWriteNothing())
        qx::model::WriteAttributeBlock(os, values);
    object.PPersistent::Store(os);  // the trailer; with write-nothing nothing, and the flags cleared
}

bool RestoreAttributeRecord(PPersistent& object, CIStream& is)
{
    AttributeList values;
    if (!qx::model::ReadAttributeBlock(is, values, kMaxRecordAttributes, kMaxAttributeValue))
        return false;
    for (const auto& [name, value] : values) {
        // Attribute texts are C strings: a NUL inside would be cut off silently.
        if (value.find('\0') != std::string::npos || !object.SetAttribute(name, value.c_str())) {
            is.setstate(CIStream::failbit);
            return false;
        }
    }
    object.PPersistent::Restore(is);
    return !is.fail();
}

}  // namespace qx::product
