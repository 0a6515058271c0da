// The field's slot in the controller's variable block. Slots lie back to back
// in one block, so nothing here ever writes or reads past the slot's size.
#include "core/graphics/fields/PDynamic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The largest n <= limit that does not cut a UTF-8 sequence of `text`
// (limit < strlen(text)). Bytes that are not UTF-8 are cut anywhere.
std::size_t CutAtCharacter(const char* text, std::size_t limit)
{
    auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if ((byte(limit) & 0xC0) != 0x80)
        return limit;
    // Back to the lead byte of the sequence that the limit cuts.
    for (std::size_t n = limit; n > 0 && limit - n < 3;) {
        --n;
        if (byte(n) >= 0xC0)
            return n;
        if ((byte(n) & 0xC0) != 0x80)
            break;
    }
    return limit;
}

// Copies at most `room` bytes of `text` (cut at a character boundary) and
// returns the bytes copied.
std::size_t CopyClamped(char* target, const char* text, std::size_t room)
{
    const std::size_t length = std::strlen(text);
    std::size_t take = std::min(length, room);
    if (take < length)
        take = CutAtCharacter(text, take);
    std::memcpy(target, text, take);
    return take;
}

}  // namespace

char* PDynamic::StoreValue(char* slot)
{
    return StoreInSlot(slot, BaseStoreSize());
}

char* PDynamic::RestoreValue(char* slot)
{
    if (slot == nullptr)
        return nullptr;
    const int size = BaseStoreSize();
    const std::string text = ReadSlot(slot, size);
    SetSlot(slot, size);
    SetValue(text.c_str());
    return slot + size;
}

char* PDynamic::StoreBaseValue(char* slot)
{
    char* next = PDynamic::StoreValue(slot);
    if (next == nullptr)
        std::fputs("PDynamic::StoreValue returned 0\n", stdout);
    return next;
}

void PDynamic::SetSlot(char* slot, int size)
{
    if (slot == nullptr && m_pExtra == nullptr)
        return;
    Extra& job = MakeExtra();
    job.slot = slot;
    job.slotSize = slot != nullptr ? std::max(size, 0) : 0;
}

char* PDynamic::MakeOwnedSlot(int size)
{
    size = std::max(size, 0);
    Extra& job = MakeExtra();
    job.ownedSlot = std::make_unique<char[]>(static_cast<std::size_t>(size) + 1);
    SetSlot(job.ownedSlot.get(), size);
    return job.ownedSlot.get();
}

void PDynamic::WriteSlot(const char* text)
{
    char* slot = GetSlot();
    if (slot == nullptr || text == nullptr)
        return;
    const std::size_t room = static_cast<std::size_t>(GetSlotSize());
    const std::size_t written = CopyClamped(slot, text, room);
    if (written < room)
        slot[written] = '\0';
}

char* PDynamic::StoreInSlot(char* slot, int size)
{
    const char* text = GetValue();
    if (text == nullptr) {
        std::fputs("StoreValue returns 0\n", stdout);
        return nullptr;
    }
    if (slot == nullptr)
        return nullptr;
    size = std::max(size, 0);
    // Up to `length` bytes, zero-padded like strncpy; a shorter text ends
    // with a zero byte inside the slot.
    const std::size_t room = std::min(static_cast<std::size_t>(std::max(m_iLength, 0)),
                                      static_cast<std::size_t>(size));
    const std::size_t written = CopyClamped(slot, text, room);
    std::memset(slot + written, 0, room - written);
    if (room < static_cast<std::size_t>(size))
        slot[room] = '\0';
    SetSlot(slot, size);
    return slot + size;
}

std::string PDynamic::ReadSlot(const char* slot, int size) const
{
    if (slot == nullptr)
        return std::string();
    const std::size_t limit =
        std::min(static_cast<std::size_t>(std::max(m_iLength, 0)), static_cast<std::size_t>(std::max(size, 0)));
    const void* end = std::memchr(slot, '\0', limit);
    return std::string(slot, end != nullptr ? static_cast<const char*>(end) - slot : limit);
}
