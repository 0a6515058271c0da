// Component files come from the controller and from files; the records of the
// product, head, lens and time classes from database files. Neither may crash,
// leak or grow without bound, and a record that reads must write back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/model/MessageCatalogue.h"
#include "core/model/ProductClasses.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "core/persist/PPersistent.h"

namespace {

// The position in this table is part of the input format, since the first input byte selects an
// entry, so reordering or inserting names changes what existing inputs exercise.
const char* const kKeyValueClasses[] = {"CProductConf", "CConveyor", "CTrigger",      "CHead",        "CParallelHead",
                                "CLens",        "CScanner",  "CFocusShifter", "CInternalTime"};

void KeyValueFile(std::string_view text)
{
    CKeyValueFile file(text.data(), text.size(), "fuzz");
    // Both GetValue overloads must agree on whether a key is present, also for the empty key and a
    // lone colon.
    for (const char* key : {"NAME", "FOCAL_LENGTH", "ALLOWED_OBJECTIVES", "", ":"}) {
        auto value = file.GetValue(key);
        uint32_t number = 0;
        if (file.GetValue(key, number) != value.has_value())
            std::abort();
    }
    file.GetEntries(6);
    CDbMap map;
    file.FillMap(map);
    CLens lens;
    CLens::CreateLens(&lens, file, true);
    // The second call fills a lens that already went through the first, so leftover state is
    // exercised too.
    CLens::CreateLens(&lens, file, false);
    CScanner scanner;
    CLens::CreateScanner(&scanner, file, false);
    qx::FormatMessageText(text, "data");
}

std::string Stored(PPersistent& object)
{
    COStream os;
    object.Store(os);
    return os.GetString();
}

// A record that throws or fails the stream counts as refused and ends the check; only an accepted
// one has to survive the round trip.
void Record(Database& db, const char* className, std::string_view bytes)
{
    std::unique_ptr<PPersistent> object = db.CreateObject(className);
    if (!object)
        std::abort();
    CIStream is(bytes);
    is.ResetFailures();
    try {
        object->Restore(is);
    } catch (const PPersistent::Exception&) {
        return;
    }
    if (is.fail() || is.GetFailures() > 0)
        return;
    // What was read writes back unchanged through a second object.
    std::string first = Stored(*object);
    std::unique_ptr<PPersistent> again = db.CreateObject(className);
    CIStream second(first);
    // No try here: an exception on bytes that Store itself wrote escapes and stops the fuzzer.
    again->Restore(second);
    if (second.fail() || Stored(*again) != first)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The static initialiser registers the classes once per process, before any CreateObject call
    // looks up a name.
    static const bool registered = (qx::RegisterProductClasses(), true);
    (void)registered;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // Nine names give ten modes: byte 20 yields 0, the key-value text, and byte 13 yields 3, which
    // is entry 2, CTrigger.
    std::size_t mode = data[0] % (std::size(kKeyValueClasses) + 1);
    if (mode == 0) {
        KeyValueFile(rest);
    } else {
        Database db;
        Record(db, kKeyValueClasses[mode - 1], rest);
    }
    return 0;
}
