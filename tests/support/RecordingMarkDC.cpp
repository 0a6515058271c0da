/*
 * Reads the recorded entries back as a flat word queue or as readable text, and counts the flushes
 * among them. The three methods are const and walk the same list in call order, so a test can call
 * them at any point and in any order.
 */
#include "tests/support/RecordingMarkDC.h"

#include <charconv>

namespace qx::test {

std::vector<uint32_t> CRecordingMarkDC::Words() const
{
    std::vector<uint32_t> words;
    for (const Entry& entry : m_entries) {
        if (entry.kind == Entry::kFlush)
            continue;
        words.push_back(entry.word);
        if (entry.kind == Entry::kCommand) {
            // A negative coordinate goes in as its two's complement bits: -1 becomes 0xffffffff.
            words.push_back(static_cast<uint32_t>(entry.x));
            words.push_back(static_cast<uint32_t>(entry.y));
        }
    }
    return words;
}

int CRecordingMarkDC::FlushCount() const
{
    int count = 0;
    for (const Entry& entry : m_entries)
        count += entry.kind == Entry::kFlush ? 1 : 0;
    return count;
}

std::string CRecordingMarkDC::Text() const
{
    std::string text;
    char buffer[32];
    for (const Entry& entry : m_entries) {
        if (!text.empty())
            text += '\n';
        if (entry.kind == Entry::kFlush) {
            text += "Flush";
            continue;
        }
        text += "0x";
        // to_chars() writes no terminator, so the end pointer it returns sets the length.
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, entry.word, 16).ptr);
        if (entry.kind == Entry::kCommand) {
            text += ' ';
            text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, entry.x).ptr);
            text += ' ';
            text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, entry.y).ptr);
        }
    }
    return text;
}

}  // namespace qx::test
