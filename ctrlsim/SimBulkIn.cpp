/*
 * Takes in one bulk transfer step by step: Header checks the announced sizes and opens the Blocks
 * step, then Block appends the numbered blocks strictly in order. The caller cuts each unit from
 * its stream, and BlockLength tells it where a block ends. An answer with an error breaks the
 * transfer, while a refusal leaves the step and the data as they were, so the host can repeat.
 */
#include "ctrlsim/SimBulkIn.h"

#include "ctrlsim/SimText.h"

namespace qx::sim {

SimBulkIn::SimBulkIn(const SimSettings& settings, bool serial, int refusals)
    : m_maxBlock(settings.maxBlock), m_maxTotal(settings.maxTotal), m_serial(serial), m_refusals(refusals)
{
}

SimBulkIn::Answer SimBulkIn::Header(std::string_view header)
{
    if (header.substr(0, 6) != "Block:")
        return {"", "bulk header expected, got " + Printable(header, 40)};
    FieldReader f(header.substr(6));
    const auto size = f.NextNumber();
    const auto count = f.NextNumber();
    const auto total = f.NextNumber();
    if (!size || !count || !total || *size < 1 || *count < 1 || *total < 0)
        return {"", "bad bulk header " + Printable(header, 60)};
    if (static_cast<std::uint64_t>(*size) > m_maxBlock)
        return {"", "bulk block size " + NumberText(*size) + " over the limit"};
    // The product can wrap in 64 bits, so dividing it by count must give size again before the
    // limit means anything.
    const std::uint64_t most = static_cast<std::uint64_t>(*size) * static_cast<std::uint64_t>(*count);
    if (most / static_cast<std::uint64_t>(*count) != static_cast<std::uint64_t>(*size) || most > m_maxTotal)
        return {"", "bulk transfer of " + NumberText(*count) + " blocks over the limit"};
    // The last block must hold 1 to size bytes: with size 1000 and count 3, a total of 2001 to
    // 3000 fits.
    if (!m_serial && (static_cast<std::uint64_t>(*total) > most ||
                      static_cast<std::uint64_t>(*total) <= most - static_cast<std::uint64_t>(*size)))
        return {"", "bulk total " + NumberText(*total) + " does not fit the blocks"};
    if (m_refusals > 0) {
        --m_refusals;
        return {No(), ""};
    }
    m_size = static_cast<std::uint64_t>(*size);
    m_count = static_cast<std::uint64_t>(*count);
    m_total = static_cast<std::uint64_t>(*total);
    m_step = Step::Blocks;
    m_data.reserve(m_serial ? 0 : static_cast<std::size_t>(m_total));
    return {Yes(), ""};
}

std::size_t SimBulkIn::BlockLength(std::uint64_t number) const
{
    if (number < 1 || number > m_count)
        return 0;
    if (number < m_count)
        return static_cast<std::size_t>(m_size);
    return static_cast<std::size_t>(m_total - m_size * (m_count - 1));
}

SimBulkIn::Answer SimBulkIn::Block(std::uint64_t number, std::string_view bytes)
{
    if (number < 1 || number > m_count)
        return {"", "bulk block " + NumberText(static_cast<std::int64_t>(number)) + " out of range"};
    if (bytes.size() > m_size)
        return {"", "bulk block longer than announced"};
    // A repeated or skipped number is refused without appending, so m_data has no block twice and
    // no gap.
    if (number != m_next)
        return {No(), ""};
    m_data.append(bytes);
    if (m_data.size() > m_maxTotal)
        return {"", "bulk data over the limit"};
    ++m_next;
    if (m_next > m_count)
        m_step = m_serial ? Step::Done : Step::Ready;
    return {Yes(), ""};
}

}  // namespace qx::sim
