// Dynamic fields on outside bytes: the variable block comes back from the
// controller and values come from remote clients. The first byte picks the
// field class; every slot is a heap block of exactly the field's store size,
// so a read or write past it is caught.
//
// Input: class, maximum length, two bytes of the stored length the variable
// list sets before reading back, then the slot bytes and value text.
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class CPlainField : public PDynamic {
public:
    CPlainField& operator=(const CPlainField& source)
    {
        PDynamic::operator=(source);
        return *this;
    }
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override
    {
        auto clone = std::make_unique<CPlainField>();
        clone->SetValue(GetValue());
        CopySettingsTo(*clone, newUuid);
        return clone;
    }
};

std::unique_ptr<PDynamic> MakeField(std::uint8_t kind)
{
    switch (kind % 7) {
    case 3: {
        auto date = std::make_unique<CDate>();
        date->SetType((kind & 0x40) ? 'D' : 'T');
        const int items[] = {1, 0, 34, 8, 8, 39, 20, 19, 18, 33};
        const std::vector<std::string> names = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        date->SetFormat(items, 10, CDateOffset{.days = kind});
        date->SetWeekdayFormat("wd", &names, 3);
        return date;
    }
    case 4:
    case 5: {
        // Digit stepping over digits, or value stepping over a reversed letter range.
        auto serial = std::make_unique<CSerial>();
        serial->SetMaxLength(4);
        if (kind % 7 == 4)
            serial->SetParameters("1", "9999", 1, 3, 4, (kind & 0x40) != 0, '0', '9', true);
        else
            serial->SetParameters("A", "ZZ", -1, 1, 4, false, 'Z', 'A', false);
        return serial;
    }
    case 6:
        return std::make_unique<CShift>(std::vector<CShiftCode>{{0, 0, 0, "early"}, {0, 6, 0, "A"}, {3, 14, 0, "B"}});
    case 0:
        return std::make_unique<CPlainField>();
    case 1:
        return std::make_unique<CPrompt>();
    default: {
        auto prompt = std::make_unique<CPrompt>();
        prompt->SetBinary(true);
        prompt->SetPromptOnceMode(CPrompt::kOnceError);
        return prompt;
    }
    }
}

// A job copy through the class's own assignment.
std::unique_ptr<PDynamic> JobCopy(const PDynamic& field)
{
    if (const auto* date = dynamic_cast<const CDate*>(&field)) {
        auto copy = std::make_unique<CDate>();
        *copy = *date;
        return copy;
    }
    if (const auto* serial = dynamic_cast<const CSerial*>(&field)) {
        auto copy = std::make_unique<CSerial>();
        *copy = *serial;
        return copy;
    }
    if (const auto* shift = dynamic_cast<const CShift*>(&field)) {
        auto copy = std::make_unique<CShift>(std::vector<CShiftCode>{});
        *copy = *shift;
        return copy;
    }
    if (const auto* prompt = dynamic_cast<const CPrompt*>(&field)) {
        auto copy = std::make_unique<CPrompt>();
        *copy = *prompt;
        return copy;
    }
    auto copy = std::make_unique<CPlainField>();
    *copy = static_cast<const CPlainField&>(field);
    return copy;
}

// An exactly sized block: no spare byte behind the slot.
std::unique_ptr<char[]> MakeSlot(int size)
{
    return std::make_unique<char[]>(static_cast<std::size_t>(size > 0 ? size : 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;  // "StoreValue returns 0"
    (void)quiet;
    if (size < 4)
        return 0;
    const std::uint8_t kind = data[0];
    const int maxLength = data[1] % 64;
    const int storedLength = static_cast<std::int16_t>(data[2] | (data[3] << 8));
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    const std::size_t count = size - 4;

    std::vector<std::unique_ptr<PPath>> records;
    for (int i = 0; i < 6; ++i)
        records.push_back(std::make_unique<PPath>());
    auto list = std::make_unique<STLpIntVector>();
    for (auto& record : records)
        list->Add(record.get());

    std::unique_ptr<PDynamic> field = MakeField(kind);
    field->SetMaxLength(maxLength);
    field->SetName("Fuzz");
    field->SetPaths(std::move(list));
    field->SetValue("0");
    const int storeSize = field->GetStoreSize();

    // Reading back a slot of the variable block.
    std::unique_ptr<char[]> block = MakeSlot(storeSize);
    std::memcpy(block.get(), bytes, std::min(count, static_cast<std::size_t>(storeSize)));
    field->SetLength(storedLength);
    char* next = field->RestoreValue(block.get());
    // A serial slot of the older layout ends early, after the value.
    if (next != nullptr && (next < block.get() || next > block.get() + storeSize ||
                            (next != block.get() + storeSize && dynamic_cast<CSerial*>(field.get()) == nullptr)))
        std::abort();

    // A value from a client, written through to that slot.
    const std::string text(bytes, count);
    field->SetValue(text.c_str());
    std::u16string wide(count / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                        (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    field->SetValueW(wide.c_str(), 0);
    for (int mode = 0; mode < 4; ++mode)
        field->Update(mode);

    // Storing into a fresh slot, then copies outliving the field.
    // Sized anew: a date's value sets its own fixed size, whatever the
    // maximum length this harness forced on it before.
    std::unique_ptr<char[]> second = MakeSlot(field->GetStoreSize());
    field->StoreValue(second.get());
    std::unique_ptr<PDynamic> copy = JobCopy(*field);
    std::unique_ptr<PDynamic> clone = field->Clone(kind & 0x80);
    field.reset();
    copy->Update(0);
    copy->GetDisplayTextW(0);
    copy->GetTrimmedLengthW();
    if (clone != nullptr)
        clone->Update(1);
    return 0;
}
