/*
 * Turns a file of fixed-size drawing records into bounds, record counts and one flat float array
 * of polylines. Import() loads the whole file into memory and hands it to Read(), which goes over
 * the records twice: the first pass counts and measures, the second fills the array. The second
 * pass depends on the first for the array size and for the minimum that is subtracted from each
 * coordinate. Both return 0 on success and a negative code on failure. The object owns m_pPolygons
 * and m_pszFileName, and assignment duplicates both.
 */
#include "tools/mclreader/CMorcel.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/devices/MclRecord.h"

int nMorcel = 0;  // declared extern "C" in the header

extern "C" int fnMorcel()
{
    return 42;
}

namespace {

constexpr float kPointsPerUnit = 0.0028125f;
// The minimum starts high and the maximum low, so that ordinary coordinates replace both. Without
// any line record they stay, and m_fMinX comes out at about 90000 and m_fMaxX at about -90000.
constexpr int32_t kStartMinimum = 32000000;
constexpr int32_t kStartMaximum = -32000000;

// Low byte first, signed: the bytes 2C 01 give 300, and FF FF give -1.
int16_t Operand(const unsigned char* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// The current point is a pair of 32-bit integers; relative steps wrap as the
// format's writer and readers always did, never overflow.
int32_t Add(int32_t a, int32_t b)
{
    // Added as unsigned because signed overflow is undefined in C++; 2147483647 plus 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Starts at the origin, so a file whose first drawing record is a line draws from (0, 0).
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    // Applies a move or line record; false for other opcodes.
    bool Apply(uint8_t opcode, int16_t a, int16_t b)
    {
        switch (opcode) {
        case qx::mcl::MOVE_ABS:
        case qx::mcl::LINE_ABS:
            x = a;
            y = b;
            return true;
        case qx::mcl::MOVE_REL:
        case qx::mcl::LINE_REL:
            x = Add(x, a);
            y = Add(y, b);
            return true;
        default:
            return false;
        }
    }
};

bool IsMove(uint8_t opcode)
{
    return opcode == qx::mcl::MOVE_ABS || opcode == qx::mcl::MOVE_REL;
}

bool IsLine(uint8_t opcode)
{
    return opcode == qx::mcl::LINE_ABS || opcode == qx::mcl::LINE_REL;
}

// Takes 64 bits because the difference of two 32-bit coordinates may not fit in 32. 320 units give
// about 0.9.
float Scaled(int64_t units)
{
    return static_cast<float>(units) * kPointsPerUnit;
}

// Owns the stream, so each early return in Import() closes it.
class File {
public:
    explicit File(std::FILE* f) : m_f(f) {}
    ~File()
    {
        if (m_f)
            std::fclose(m_f);
    }
    std::FILE* Get() const { return m_f; }

private:
    std::FILE* m_f;
};

}  // namespace

CMorcel::CMorcel() = default;

CMorcel::CMorcel(const char* fileName)
{
    Import(fileName);
}

CMorcel::CMorcel(const CMorcel& other)
{
    *this = other;
}

CMorcel& CMorcel::operator=(const CMorcel& other)
{
    if (this == &other)
        return *this;
    // Allocated before any member changes, so if this new throws, the object keeps its old
    // contents.
    float* polygons = nullptr;
    if (other.m_pPolygons && other.m_nPolygonValues > 0) {
        polygons = new float[other.m_nPolygonValues];
        std::memcpy(polygons, other.m_pPolygons, sizeof(float) * other.m_nPolygonValues);
    }
    SetFileName(other.m_pszFileName);
    delete[] m_pPolygons;
    // Every member as it is, the array as an own copy.
    m_fMinX = other.m_fMinX;
    m_fMinY = other.m_fMinY;
    m_fMaxX = other.m_fMaxX;
    m_fMaxY = other.m_fMaxY;
    m_fWidth = other.m_fWidth;
    m_fHeight = other.m_fHeight;
    m_fBoxLeft = other.m_fBoxLeft;
    m_fBoxBottom = other.m_fBoxBottom;
    m_fBoxRight = other.m_fBoxRight;
    m_fBoxTop = other.m_fBoxTop;
    m_fBoxWidth = other.m_fBoxWidth;
    m_fBoxHeight = other.m_fBoxHeight;
    m_pPolygons = polygons;
    m_nPolygons = other.m_nPolygons;
    m_nRecords = other.m_nRecords;
    m_nMoveRel = other.m_nMoveRel;
    m_nMoveAbs = other.m_nMoveAbs;
    m_nLineRel = other.m_nLineRel;
    m_nLineAbs = other.m_nLineAbs;
    m_nUnknown = other.m_nUnknown;
    m_nEnd = other.m_nEnd;
    m_nPenSelect = other.m_nPenSelect;
    m_fElapsed = other.m_fElapsed;
    m_nFileSize = other.m_nFileSize;
    // Follows the array actually copied, so the length is 0 whenever the pointer is null.
    m_nPolygonValues = polygons ? other.m_nPolygonValues : 0;
    return *this;
}

CMorcel::~CMorcel()
{
    delete[] m_pPolygons;
    delete[] m_pszFileName;
}

const char* CMorcel::About()
{
    return "Morcel DLL V1.3.2";
}

// Copies before it frees the old name, so fileName may point to m_pszFileName itself. Null clears
// the name.
void CMorcel::SetFileName(const char* fileName)
{
    char* copy = nullptr;
    if (fileName) {
        const std::size_t length = std::strlen(fileName);
        copy = new char[length + 1];
        std::memcpy(copy, fileName, length + 1);
    }
    delete[] m_pszFileName;
    m_pszFileName = copy;
}

// Resets results only; the file name stays, so Import() without an argument still works.
void CMorcel::ClearMembers()
{
    m_fMinX = m_fMinY = m_fMaxX = m_fMaxY = 0;
    m_fWidth = m_fHeight = 0;
    m_fBoxLeft = m_fBoxBottom = m_fBoxRight = m_fBoxTop = m_fBoxWidth = m_fBoxHeight = 0;
    delete[] m_pPolygons;
    m_pPolygons = nullptr;
    m_nPolygons = 0;
    m_nPolygonValues = 0;
    m_nMoveRel = m_nMoveAbs = m_nLineRel = m_nLineAbs = m_nUnknown = m_nEnd = m_nPenSelect = 0;
    m_nRecords = 0;
    m_fElapsed = 0;
    m_nFileSize = 0;
}

long CMorcel::Import()
{
    if (!m_pszFileName)
        return -1;
    // A separate copy, because the call below replaces and frees m_pszFileName.
    const std::string name(m_pszFileName);
    return Import(name.c_str());
}

// The thousands of a failure code name the step: 7000 open, 8000 name, seek or size, 9000 memory,
// 10000 read. The errno is subtracted, so a missing file (ENOENT, 2) gives -7002. No member
// changes until the file has been read completely.
long CMorcel::Import(const char* fileName)
{
    const std::clock_t start = std::clock();
    if (!fileName || !*fileName)
        return -8000;
    File file(std::fopen(fileName, "rb"));
    if (!file.Get())
        return -7000 - errno;
    if (std::fseek(file.Get(), 0, SEEK_END) != 0)
        return -8000 - errno;
    const long size = std::ftell(file.Get());
    if (size < 0)
        return -8000 - errno;
    // m_nFileSize is an int and must hold the size.
    if (size > INT_MAX)
        return -8000 - EFBIG;
    if (std::fseek(file.Get(), 0, SEEK_SET) != 0)
        return -8000 - errno;
    // Not zero-filled: every byte is read from the file before it is used.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!buffer)
        return -9000 - ENOMEM;
    // A short read at end of file need not set errno; clearing it keeps an older error out of the
    // code, which is then exactly -10000.
    errno = 0;
    if (std::fread(buffer.get(), 1, static_cast<std::size_t>(size), file.Get()) != static_cast<std::size_t>(size))
        return -10000 - errno;

    SetFileName(fileName);
    m_nFileSize = static_cast<int>(size);
    const long result = Read(buffer.get(), size);
    // Processor time in clock() ticks, not seconds; set only on success.
    if (result == 0)
        m_fElapsed = static_cast<float>(std::clock() - start);
    return result;
}

// Each polyline is stored as its line count, its start point and one point per line. A move to
// (100, 100) followed by relative lines (50, 0) and (0, 50) gives 2, 0, 0, 50, 0, 50, 50, with the
// coordinates then scaled. Only a move ends a polyline; other records between lines leave it open.
long CMorcel::Read(const unsigned char* data, long size)
{
    // An earlier import's array goes first.
    delete[] m_pPolygons;
    m_pPolygons = nullptr;
    m_nPolygons = 0;
    m_nPolygonValues = 0;
    m_nMoveRel = m_nMoveAbs = m_nLineRel = m_nLineAbs = m_nUnknown = m_nEnd = m_nPenSelect = 0;

    const long records = size / qx::mcl::kRecordSize;  // a shorter tail is ignored
    int32_t minX = kStartMinimum, minY = kStartMinimum;
    int32_t maxX = kStartMaximum, maxY = kStartMaximum;
    auto extend = [&](const Point& p) {
        if (p.x < minX)
            minX = p.x;
        if (p.x > maxX)
            maxX = p.x;
        if (p.y < minY)
            minY = p.y;
        if (p.y > maxY)
            maxY = p.y;
    };

    Point current;
    int64_t polylines = 0;
    bool open = false;
    for (long i = 0; i < records; ++i) {
        const unsigned char* r = data + i * qx::mcl::kRecordSize;
        const uint8_t opcode = r[0];
        switch (opcode) {
        case qx::mcl::MOVE_ABS: ++m_nMoveAbs; break;
        case qx::mcl::MOVE_REL: ++m_nMoveRel; break;
        case qx::mcl::LINE_ABS: ++m_nLineAbs; break;
        case qx::mcl::LINE_REL: ++m_nLineRel; break;
        case qx::mcl::PEN_SELECT: ++m_nPenSelect; break;
        case qx::mcl::EOMCL: ++m_nEnd; break;
        default: ++m_nUnknown; break;
        }
        // The start point is taken before Apply() and the end point after it. Moves alone do not
        // widen the bounds, so a position from which nothing is drawn has no effect.
        if (IsLine(opcode)) {
            extend(current);
            if (!open)
                ++polylines;
            open = true;
        } else if (IsMove(opcode)) {
            open = false;
        }
        current.Apply(opcode, Operand(r + 1), Operand(r + 3));
        if (IsLine(opcode))
            extend(current);
    }

    m_fMinX = Scaled(minX);
    m_fMinY = Scaled(minY);
    m_fMaxX = Scaled(maxX);
    m_fMaxY = Scaled(maxY);
    // Counts both edge units: x from 100 to 150 is 51 units wide, while m_fBoxRight below is 50
    // units.
    m_fWidth = Scaled(int64_t{maxX} - minX + 1);
    m_fHeight = Scaled(int64_t{maxY} - minY + 1);
    m_fBoxLeft = 0;
    m_fBoxBottom = 0;
    m_fBoxRight = Scaled(int64_t{maxX} - minX);
    m_fBoxTop = Scaled(int64_t{maxY} - minY);
    m_fBoxWidth = m_fWidth;
    m_fBoxHeight = m_fHeight;
    // Equals the number of whole records, since each one raised exactly one counter.
    m_nRecords = m_nMoveRel + m_nMoveAbs + m_nLineRel + m_nLineAbs + m_nUnknown + m_nEnd + m_nPenSelect;

    const int64_t lines = int64_t{m_nLineAbs} + m_nLineRel;
    // Three values per polyline (count, start x, start y) and two per line. Without lines a single
    // 0 is stored, so the array exists after every successful read.
    const int64_t values = lines == 0 ? 1 : polylines * 3 + lines * 2;
    if (values > INT_MAX)
        return -9000 - ENOMEM;
    float* array = new (std::nothrow) float[values];
    if (!array)
        return -9000 - ENOMEM;
    m_pPolygons = array;
    m_nPolygonValues = static_cast<int>(values);
    array[0] = 0;

    // The replay must begin at the origin and treat moves and lines exactly as the first pass did,
    // or next would no longer match the allocated size.
    current = Point{};
    int64_t next = 0;       // the next free slot
    int64_t countSlot = -1;  // the open polyline's count slot
    int32_t count = 0;
    for (long i = 0; i < records; ++i) {
        const unsigned char* r = data + i * qx::mcl::kRecordSize;
        const uint8_t opcode = r[0];
        if (IsMove(opcode)) {
            current.Apply(opcode, Operand(r + 1), Operand(r + 3));
            if (countSlot >= 0)
                array[countSlot] = static_cast<float>(count);
            countSlot = -1;
        } else if (IsLine(opcode)) {
            if (countSlot < 0) {
                // The slot is reserved now and filled once the number of lines is known.
                countSlot = next;
                array[next++] = 0;
                array[next++] = Scaled(int64_t{current.x} - minX);
                array[next++] = Scaled(int64_t{current.y} - minY);
                count = 0;
                ++m_nPolygons;
            }
            current.Apply(opcode, Operand(r + 1), Operand(r + 3));
            array[next++] = Scaled(int64_t{current.x} - minX);
            array[next++] = Scaled(int64_t{current.y} - minY);
            ++count;
        }
    }
    // No move follows the last polyline, so its count is written here.
    if (countSlot >= 0)
        array[countSlot] = static_cast<float>(count);
    return 0;
}
