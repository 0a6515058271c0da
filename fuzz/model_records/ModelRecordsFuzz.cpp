// Records of the model classes come from database files and the controller: any
// bytes must either restore or fail the stream, never crash, and what restores
// must store and restore again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"
#include "core/model/ParameterClasses.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"

namespace {

// The first input byte picks the class.
const char* const kRecordClasses[] = {
    CSimpleParameter::kClassName,
    CNdYAGParameter::kClassName,
    CCO2Parameter::kClassName,
    CParameterSet::kClassName,
};
constexpr std::size_t kRecordClassCount = sizeof kRecordClasses / sizeof kRecordClasses[0];

// Restores one object of the class from the bytes; null when the record is refused.
std::unique_ptr<PPersistent> RestoreOne(CPerDatabase& db, const char* className, const char* data, std::size_t size)
{
    std::unique_ptr<PPersistent> object = db.CreateObject(className);
    if (!object)
        std::abort();
    CIStream is(data, size);
    try {
        object->Restore(is);
    } catch (const PPersistent::Exception&) {
        return nullptr;
    }
    if (is.fail())
        return nullptr;
    return object;
}

std::string StoreOf(PPersistent& object)
{
    COStream os;
    object.Store(os);
    if (os.fail())
        std::abort();
    return os.GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const bool registered = (qx::RegisterParameterClasses(), true);
    (void)registered;
    const char* className = kRecordClasses[data[0] % kRecordClassCount];
    const char* record = reinterpret_cast<const char*>(data + 1);

    CPerDatabase db;
    std::unique_ptr<PPersistent> object = RestoreOne(db, className, record, size - 1);
    if (!object)
        return 0;
    const std::string first = StoreOf(*object);
    std::unique_ptr<PPersistent> again = RestoreOne(db, className, first.data(), first.size());
    if (!again || StoreOf(*again) != first)
        std::abort();
    return 0;
}
