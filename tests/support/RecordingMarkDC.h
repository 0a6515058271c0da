#pragma once
#include "core/devices/PMarkDC.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::test {

// A marking device whose queue is a plain list: every word, point command and
// Flush in call order.
class CRecordingMarkDC : public PMarkDC {
public:
    struct Entry {
        enum Kind { kWord, kCommand, kFlush };
        Kind kind = kWord;
        uint32_t word = 0;
        int32_t x = 0;
        int32_t y = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static Entry Word(uint32_t word) { return {Entry::kWord, word, 0, 0}; }
    static Entry Command(uint32_t word, int32_t x, int32_t y) { return {Entry::kCommand, word, x, y}; }
    static Entry FlushMark() { return {Entry::kFlush, 0, 0, 0}; }

    void Flush() override { m_entries.push_back(FlushMark()); }
    void PushWord(uint32_t word) override { m_entries.push_back(Word(word)); }
    void PushCommand(uint32_t word, int32_t x, int32_t y) override { m_entries.push_back(Command(word, x, y)); }

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The words as the controller's queue would hold them: point commands followed
    // by x and y, Flush left out.
    std::vector<uint32_t> Words() const;
    int FlushCount() const;
    // One line per entry ("0x460000 10 0", "0x450001", "Flush").
    std::string Text() const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

}  // namespace qx::test
