// Arbitrary bytes as a database stream: Restore must fail cleanly or succeed,
// and what it accepted must store, restore and store again to the same bytes.
// Files are parsed as they are read: through a device whose windows and reads
// end anywhere, the bytes must give the same answer as from one block.
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "core/persist/IOInterfaces.h"
#include "core/persist/PPersistent.h"

#include <algorithm>
#include <cstring>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool StoreTo(Database& db, std::string& out)
{
    COStream os;
    if (!db.Store(os, true))
        return false;
    out = os.GetString();
    return true;
}

// Hands out at most `step` bytes per read.
class TrickleDevice : public PInputInterface {
public:
    TrickleDevice(const char* data, std::size_t size, int step) : m_data(data), m_size(size), m_step(step) {}
    int ReadBlock(char* buffer, int length, int) override
    {
        const auto n = std::min({static_cast<std::size_t>(length), static_cast<std::size_t>(m_step), m_size - m_at});
        std::memcpy(buffer, m_data + m_at, n);
        m_at += n;
        return static_cast<int>(n);
    }

private:
    const char* m_data;
    std::size_t m_size;
    int m_step;
    std::size_t m_at = 0;
};

// 1 restored, 0 refused, -1 the reader's own exception; anything else is a finding.
int Restore(Database& db, CIStream& is)
{
    try {
        return db.Restore(is, true, true);
    } catch (const PPersistent::Exception&) {
        return -1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Database db;
    CIStream is(reinterpret_cast<const char*>(data), size);
    const int restored = Restore(db, is);

    // Window and read size from all of the input's bytes (a sound stream's first and
    // last bytes hardly vary), so the fuzzer moves them: tiny windows cut every field
    // anywhere, windows past 1 KiB keep long texts where they were read.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    const std::size_t window = hash & 1 ? 1 + (hash >> 1) % 61 : 1024 + (hash >> 1) % 4096;
    const int step = hash & 0x10000 ? 1 + static_cast<int>((hash >> 17) % 29) : 1 << 20;
    Database streamed;
    TrickleDevice device(reinterpret_cast<const char*>(data), size, step);
    CIStream fromDevice(device, window);
    if (Restore(streamed, fromDevice) != restored)
        std::abort();
    if (restored != 1)
        return 0;
    std::string first;
    if (!StoreTo(db, first))
        std::abort();
    std::string streamedStore;
    if (!StoreTo(streamed, streamedStore) || streamedStore != first)
        std::abort();
    Database again;
    CIStream back(first);
    if (!again.Restore(back, true, true))
        std::abort();
    std::string second;
    if (!StoreTo(again, second) || second != first)
        std::abort();
    return 0;
}
