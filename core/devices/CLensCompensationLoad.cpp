/*
 * Fills the lens table from outside data, either an XML correction file or a big-endian byte
 * buffer. Both ways build a complete private table first and hand it to LoadTable, which swaps it
 * in under the lock and works out the identity flag. Drawings therefore never see a half-filled
 * table, and an early return leaves the current one in place.
 */
#include "core/devices/CLensCompensation.h"
#include "core/persist/CXmlLibWrapper.h"
#include "platform/sys/BoundedFile.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>

namespace {

constexpr int kGrid = 512;
constexpr int kRowEntries = 2 * kGrid;
constexpr int kGridStep = 16384;

// The numbers of a row text; false for anything that is not a decimal integer.
bool ReadNumbers(std::string_view text, std::vector<int32_t>& numbers)
{
    numbers.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
            continue;
        }
        int32_t value = 0;
        const char* first = text.data() + pos;
        const char* last = text.data() + text.size();
        const auto [end, ec] = std::from_chars(first, last, value);
        // The number must end at white space or at the end of the text, so "12.5" is refused at
        // the point instead of being read as 12. Values beyond int32 fail through ec.
        if (ec != std::errc() || (end != last && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n'))
            return false;
        numbers.push_back(value);
        pos += static_cast<std::size_t>(end - first);
    }
    return true;
}

// Writes one row: leading columns with the first pair, the given pairs from the start
// column on, the rest with the last pair. Only cells of the table are written.
void FillRow(CLensCompensation::Table& table, const std::vector<int32_t>& numbers)
{
    // Positions are multiples of 16384: a row text starting "32768 16384" begins at column 2 of
    // row 1.
    const int row = numbers[1] / kGridStep;
    if (row < 0 || row >= kGrid)
        return;
    const int start = numbers[0] / kGridStep;
    // Needs at least 4 numbers, which Load checks; with no pair the last-pair index below would
    // wrap. A single number left over at the end is dropped.
    const std::size_t pairs = (numbers.size() - 2) / 2;
    int32_t* cells = table.data() + static_cast<std::size_t>(row) * kRowEntries;
    auto put = [cells](long column, int32_t x, int32_t y) {
        cells[2 * column] = x;
        cells[2 * column + 1] = y;
    };
    // With start 2 and three pairs, columns 0 and 1 repeat the first pair, 2 to 4 take the given
    // ones and 5 to 511 repeat the last. A start beyond the grid fills the whole row with the
    // first pair.
    for (long column = 0; column < std::min(start, kGrid); ++column)
        put(column, numbers[2], numbers[3]);
    long column = start;
    for (std::size_t i = 0; i < pairs; ++i, ++column)
        if (column >= 0 && column < kGrid)
            put(column, numbers[2 + 2 * i], numbers[3 + 2 * i]);
    const int32_t lastX = numbers[2 + 2 * (pairs - 1)];
    const int32_t lastY = numbers[3 + 2 * (pairs - 1)];
    // The column can still be negative here when every pair lay left of the grid; the whole row
    // then gets the last pair.
    for (column = std::max(column, 0L); column < kGrid; ++column)
        put(column, lastX, lastY);
}

struct DocFree {
    void operator()(xmlDoc* doc) const { CXmlLibWrapper::FreeDoc(doc); }
};
struct XPathFree {
    void operator()(xmlXPathObject* result) const { CXmlLibWrapper::FreeXPathObject(result); }
};

}  // namespace

bool CLensCompensation::Load(const std::string& path)
{
    if (qx::CheckOutsideFile(path) != qx::OutsideFileError::None)
        return false;  // also a named pipe or a device, refused without blocking
    std::unique_ptr<xmlDoc, DocFree> doc(CXmlLibWrapper::ParseFile(path.c_str()));
    if (!doc || !CXmlLibWrapper::GetRootElement(doc.get()))
        return false;
    int code = 0;
    // Declared after doc and so freed before it, because the node set points into the document.
    std::unique_ptr<xmlXPathObject, XPathFree> rows(
        CXmlLibWrapper::EvalXPath(doc.get(), "/Morph/CLines/C", code, nullptr, true));
    if (!rows || code != CXmlLibWrapper::kXPathOk || !rows->nodesetval)
        return false;

    Table table(kEntryCount, kIdentityValue);
    std::vector<int32_t> numbers;
    const xmlNodeSet* nodes = rows->nodesetval;
    for (int i = 0; i < nodes->nodeNr; ++i) {
        qx::XmlText text(CXmlLibWrapper::GetContent(nodes->nodeTab[i]));
        // A row without a point, or with text that is not numbers, leaves its row alone.
        if (!text || !ReadNumbers(text.get(), numbers) || numbers.size() < 4) {
            std::cerr << "lens compensation: row " << i + 1 << " of " << path << " ignored\n";
            continue;
        }
        FillRow(table, numbers);
    }
    // The size always matches, so this cannot be refused. If every row was ignored, the table is
    // still the identity and gets flagged as such.
    LoadTable(std::move(table));
    std::cout << "Compensation File " << path << " loaded" << std::endl;
    return true;
}

int CLensCompensation::SetTableNetworkOrder(std::span<const unsigned char> bytes)
{
    if (bytes.size() != static_cast<std::size_t>(kEntryCount) * 4)
        return 0;
    Table entries(kEntryCount);
    const unsigned char* p = bytes.data();
    for (int32_t& entry : entries) {
        // The bytes are widened to unsigned before shifting, so a first byte of 128 or more does
        // not overflow a signed int. The bytes 0, 8, 0, 0 give 8 * 65536 = 524288, the identity
        // value.
        entry = static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                     uint32_t(p[3]));
        p += 4;
    }
    LoadTable(std::move(entries));
    return 1;
}
