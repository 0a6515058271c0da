/*
 * Writes and reads an object as a list of attribute name and text pairs followed by the persistent
 * trailer. CollectAttributes builds a list that StoreAttributeRecord can write, and
 * RestoreAttributeRecord reads such a list back and tries it on a second object. The target
 * changes only after block and trailer have both been read, so the two loops over the values must
 * stay apart.
 */
#include "core/model/internal/ProductRecord.h"

#include "core/model/ProductClasses.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/PPersistent.h"

#include <memory>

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
    // Qualified to skip the virtual call: TableRecord::Store calls this function, so a virtual
    // Store here would recurse without end.
    object.PPersistent::Store(os);  // the trailer; with write-nothing nothing, and the flags cleared
}

bool RestoreAttributeRecord(PPersistent& object, CIStream& is, const std::function<void()>& beforeApply)
{
    AttributeList values;
    if (!qx::model::ReadAttributeBlock(is, values, kMaxRecordAttributes, kMaxAttributeValue))
        return false;
    auto fail = [&is]() {
        is.setstate(CIStream::failbit);
        return false;
    };
    RegisterProductClasses();  // a program that never named the classes still links them
    std::unique_ptr<PPersistent> scratch = PPersistent::CreateRegistered(object.GetClassName(), object.GetDatabase());
    if (!scratch)
        return fail();
    for (const auto& [name, value] : values) {
        // Attribute texts are C strings: a NUL inside would be cut off silently.
        if (value.find('\0') != std::string::npos || !scratch->SetAttribute(name, value.c_str()))
            return fail();
    }
    // The trailer is read under the target's own flag, and a time stamp that the read leaves alone
    // comes back unchanged below.
    scratch->SetTrailerInStream(object.IsTrailerInStream());
    scratch->SetTimeStamp(object.GetTimeStamp());
    scratch->PPersistent::Restore(is);
    if (is.fail())
        return false;
    if (beforeApply)
        beforeApply();
    for (const auto& [name, value] : values)
        object.SetAttribute(name, value.c_str());
    object.SetTimeStamp(scratch->GetTimeStamp());
    object.SetOwnFile(false);
    return true;
}

}  // namespace qx::product
