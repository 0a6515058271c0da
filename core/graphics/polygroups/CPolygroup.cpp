/*
 * Holds contours of points, each point packed into one 32-bit word, in a single growing heap
 * block, and loads, stores, measures, centres and draws them. BeginContour and AddPoint append at
 * the end of the block, and ReadMcl and ReadHpgl build through them, while Restore fills a block
 * of its own and swaps it in when complete. Drawing, storing and measuring walk the block from the
 * front with ForEachContour. A growing block may move, so positions are kept as word indexes, and
 * pointers into it are stale after an append. A null block means no contours.
 */
#include "core/graphics/polygroups/CPolygroup.h"

#include "core/geometry/CTransMatrix.h"
#include "core/graphics/polygroups/internal/HpglReader.h"
#include "core/devices/PDC.h"
#include "core/devices/DeviceMath.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/VectorAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Counts from a record reserve at most this much before the points are read;
// beyond it the lists grow with the input actually delivered.
constexpr int kMaxReserve = 1024;

int Reserve(int32_t count) { return std::clamp<int32_t>(count, 1, kMaxReserve); }

void WriteBigEndian(COStream& os, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                           static_cast<char>(u)};
    os.WriteBytes(bytes, 4);
}

bool ReadBigEndian(CIStream& is, int32_t& value)
{
    unsigned char bytes[4];
    if (!is.ReadBytes(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = static_cast<int32_t>((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                                 (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]));
    return true;
}

// The contour block: a header of four words, then per contour its point count
// and its packed points, one word each.
enum BlockHeader : int32_t {
    // A block of 15 words with one contour of two points reads 15, 7, 1, 4, then 2 and the two
    // points. The header counts as used, so an empty block has 4 words in use.
    kCapacityWord,  // words the block holds
    kUsedWord,      // words in use, the header included
    kCountWord,     // contours
    kCurrentWord,   // index of the current (last) contour's count word; 0: none
    kHeaderWords,
};

// A block of `words` (at least the header), or a refused one (null).
int32_t* Regrow(int32_t* block, int32_t words)
{
    auto* grown = static_cast<int32_t*>(qx::VectorRealloc(block, static_cast<std::size_t>(words) * sizeof(int32_t)));
    if (grown)
        grown[kCapacityWord] = words;
    return grown;
}

int32_t* NewBlock(int32_t words)
{
    int32_t* block = Regrow(nullptr, std::max<int32_t>(words, kHeaderWords));
    if (block) {
        block[kUsedWord] = kHeaderWords;
        block[kCountWord] = 0;
        block[kCurrentWord] = 0;
    }
    return block;
}

// Room for `more` words behind the used ones; the block doubles at least. False
// (the block unchanged) when it cannot grow.
bool MakeRoom(int32_t*& block, int32_t more)
{
    const int32_t used = block[kUsedWord];
    if (more <= block[kCapacityWord] - used)
        return true;
    // Keeps used + more within half the int32 range, so the sum below cannot overflow. A full
    // block of 20 words asked for 1 more grows to 40.
    if (more > std::numeric_limits<int32_t>::max() / 2 - used)
        return false;
    const int32_t capacity = block[kCapacityWord];
    int32_t* grown = Regrow(block, std::max(used + more, capacity <= std::numeric_limits<int32_t>::max() / 2
                                                             ? 2 * capacity
                                                             : used + more));
    if (!grown)
        return false;
    block = grown;
    return true;
}

// Starts a contour of one point; false (the block unchanged) when there is no
// room. `reserve` points are made room for when the block must grow.
bool AppendContour(int32_t*& block, int32_t word, int32_t reserve)
{
    if (!MakeRoom(block, 1 + std::max(reserve, 1)) && !MakeRoom(block, 2))
        return false;
    const int32_t at = block[kUsedWord];
    block[at] = 1;
    block[at + 1] = word;
    block[kUsedWord] = at + 2;
    block[kCountWord] += 1;
    block[kCurrentWord] = at;
    return true;
}

// Appends to the current contour, which is the last one.
bool AppendPoint(int32_t*& block, int32_t word)
{
    if (!MakeRoom(block, 1))
        return false;
    block[block[kUsedWord]++] = word;
    // The current word leads to the last contour's count, which must rise with each word added, or
    // ForEachContour would take the new point for the next contour's count.
    block[block[kCurrentWord]] += 1;
    return true;
}

// Calls f(points, count) for each contour in order.
template <class F>
void ForEachContour(const int32_t* block, F&& f)
{
    // The callback must not append to this block, because the walking pointer would be stale once
    // the block moves. It is also called for contours with a count of 0.
    if (!block)
        return;
    const int32_t* at = block + kHeaderWords;
    for (int32_t i = 0; i < block[kCountWord]; ++i) {
        const int32_t count = *at;
        f(at + 1, count);
        at += 1 + count;
    }
}

int32_t* CopyBlock(const int32_t* source)
{
    if (!source)
        return nullptr;
    const int32_t used = source[kUsedWord];
    int32_t* copy = Regrow(nullptr, used);
    // Copying starts at word 1 because Regrow has set word 0 to the copy's own capacity, which is
    // exactly the words in use.
    if (copy)
        std::memcpy(copy + 1, source + 1, static_cast<std::size_t>(used - 1) * sizeof(int32_t));
    return copy;
}

// Owns a block until it is handed over.
struct BlockOwner {
    int32_t* block = nullptr;
    ~BlockOwner() { std::free(block); }
    int32_t* Release() { return std::exchange(block, nullptr); }
};

int16_t ClampToInt16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                   std::numeric_limits<int16_t>::max()));
}

}  // namespace

CPolygroup::CPolygroup() = default;

CPolygroup::CPolygroup(CPerDatabase* database, int capacity) : PPersistent(database), m_iCapacity(capacity) {}

CPolygroup::CPolygroup(const CPolygroup& source)
    : PPolygroup(), PPersistent(source.GetDatabase()), m_bCombiningMark(source.m_bCombiningMark)
{
    CopyBoxFrom(source);
    CopyContoursFrom(source);
}

CPolygroup& CPolygroup::operator=(const CPolygroup& source)
{
    if (&source == this)
        return *this;
    CopyBoxFrom(source);
    m_pDatabase = source.m_pDatabase;
    CopyHeader(source);
    SetFontPool(source.GetFontPool());
    SetModified(source.IsModified());
    SetWriteNothing(source.IsWriteNothing());
    SetOwnFile(source.IsOwnFile());
    SetTrailerInStream(source.IsTrailerInStream());
    m_iCapacity = source.m_iCapacity;
    m_bCombiningMark = source.m_bCombiningMark;
    CopyContoursFrom(source);
    return *this;
}

CPolygroup::~CPolygroup() { DeleteContours(); }

void CPolygroup::Assign(const PPersistent& source)
{
    if (&source == this)
        return;
    PPersistent::Assign(source);
    const auto* other = dynamic_cast<const CPolygroup*>(&source);
    if (!other)
        return;
    CopyContoursFrom(*other);
    m_iCapacity = other->m_iCapacity;
    CopyBoxFrom(*other);
    m_bCombiningMark = other->m_bCombiningMark;
}

void CPolygroup::CopyContoursFrom(const CPolygroup& source)
{
    // A copy that cannot be had leaves no list, as a copied list left empty did.
    int32_t* copy = CopyBlock(source.m_pBlock);
    DeleteContours();
    m_pBlock = copy;
}

void CPolygroup::DeleteContours()
{
    std::free(m_pBlock);
    m_pBlock = nullptr;
}

std::unique_ptr<PPolygroup> CPolygroup::CopyByKind() const
{
    auto copy = std::make_unique<CPolygroup>();
    *copy = *this;
    return copy;
}

std::unique_ptr<PPolygroup> CPolygroup::NewOfKind() const { return std::make_unique<CPolygroup>(); }

bool CPolygroup::IsEmpty() const { return GetContourCount() == 0; }

int CPolygroup::GetContourCount() const { return m_pBlock ? m_pBlock[kCountWord] : 0; }

std::optional<CPolygroup::Contour> CPolygroup::GetContour(int i) const
{
    std::optional<Contour> found;
    if (i < 0 || i >= GetContourCount())
        return found;
    int index = 0;
    // Contours vary in length, so the i-th is found by walking from the front; fetching them all
    // by index takes quadratic time.
    ForEachContour(m_pBlock, [&](const int32_t* points, int32_t count) {
        if (index++ == i)
            found.emplace(points, count);
    });
    return found;
}

void CPolygroup::BeginContour(int x, int y, int capacity)
{
    // The first contour makes the block: the header and this contour's room.
    if (!m_pBlock)
        m_pBlock = NewBlock(kHeaderWords + 1 + std::max(capacity, 1));
    // A capacity of 10 makes a first block of 4 + 1 + 10 = 15 words, so this contour's points up
    // to the tenth cause no regrowth. When no block can be had, nothing is added.
    if (m_pBlock)
        AppendContour(m_pBlock, Pack(x, y), capacity);
}

int CPolygroup::AddPoint(int x, int y)
{
    // Index 0 lies inside the header, so it can stand for no contour. A point before any
    // BeginContour is dropped and answered with 0.
    if (!m_pBlock || m_pBlock[kCurrentWord] == 0)
        return 0;
    return AppendPoint(m_pBlock, Pack(x, y)) ? 1 : 0;
}

void CPolygroup::Store(COStream& os)
{
    // The record is the contour count, then per contour its point count and packed points, four
    // bytes each with the high byte first: one contour of two points takes 16 bytes. Without a
    // block a single 0 is written.
    WriteBigEndian(os, GetContourCount());
    ForEachContour(m_pBlock, [&](const int32_t* points, int32_t count) {
        WriteBigEndian(os, count);
        for (int32_t j = 0; j < count; ++j)
            WriteBigEndian(os, points[j]);
    });
}

void CPolygroup::Restore(CIStream& is)
{
    int32_t count = 0;
    // Each failure sets badbit and returns before DeleteContours, so the group keeps its former
    // contours.
    if (!ReadBigEndian(is, count) || count < 0) {
        is.setstate(CIStream::badbit);
        return;
    }
    // A record of no contours gives no list.
    BlockOwner read;
    for (int32_t c = 0; c < count; ++c) {
        int32_t points = 0;
        if (!ReadBigEndian(is, points) || points < 0) {
            is.setstate(CIStream::badbit);
            return;
        }
        if (!read.block)
            read.block = NewBlock(kHeaderWords + Reserve(count) + Reserve(points));
        if (!read.block || !MakeRoom(read.block, 1 + Reserve(points))) {
            is.setstate(CIStream::badbit);
            return;
        }
        // Taken after MakeRoom, which may have moved the block. The contour starts at count 0 and
        // AppendPoint raises it, so contours stored without points survive.
        int32_t* block = read.block;
        const int32_t at = block[kUsedWord];
        block[at] = 0;
        block[kUsedWord] = at + 1;
        block[kCountWord] += 1;
        block[kCurrentWord] = at;
        for (int32_t p = 0; p < points; ++p) {
            int32_t word = 0;
            if (!ReadBigEndian(is, word) || !AppendPoint(read.block, word)) {
                is.setstate(CIStream::badbit);
                return;
            }
        }
    }
    if (read.block && read.block[kUsedWord] < read.block[kCapacityWord]) {
        // Stored groups are kept for long (fonts, logos): no slack.
        if (int32_t* exact = Regrow(read.block, read.block[kUsedWord]))
            read.block = exact;
    }
    DeleteContours();
    m_pBlock = read.Release();
}

void CPolygroup::Draw(PDC* device, const CTransMatrix* transform, float, ParamRef, ParamRef)
{
    if (!device || !m_pBlock)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = transform ? *transform : identity;
    ForEachContour(m_pBlock, [&](const int32_t* points, int32_t n) {
        for (int32_t j = 0; j < n; ++j) {
            const intptr_t word = points[j];
            CPointF p{static_cast<float>(UnpackX(word)), static_cast<float>(UnpackY(word))};
            t.Transform(p);
            const int32_t x = qx::devices::TruncToInt32(p.x);
            const int32_t y = qx::devices::TruncToInt32(p.y);
            // The first point opens a polyline announced with n points. Each contour is its own
            // polyline, and one without points sends nothing.
            if (j == 0)
                device->MoveTo(x, y, n);
            else
                device->LineTo(x, y);
        }
    });
}

void CPolygroup::GetBoundingBox(int32_t& xMin, int32_t& xMax, int32_t& yMin, int32_t& yMax, bool wantX,
                                bool wantY) const
{
    // Without a block the outputs keep the caller's values; with a block but no points, the wanted
    // ones become 0.
    if ((!wantX && !wantY) || !m_pBlock)
        return;
    if (wantX)
        xMin = xMax = 0;
    if (wantY)
        yMin = yMax = 0;
    // The first point replaces the zeros, so a box away from the origin, such as x from 10 to 20,
    // is not stretched to 0.
    bool first = true;
    ForEachContour(m_pBlock, [&](const int32_t* points, int32_t n) {
        for (int32_t j = 0; j < n; ++j) {
            const intptr_t word = points[j];
            const int32_t x = UnpackX(word);
            const int32_t y = UnpackY(word);
            if (wantX) {
                xMin = first ? x : std::min(xMin, x);
                xMax = first ? x : std::max(xMax, x);
            }
            if (wantY) {
                yMin = first ? y : std::min(yMin, y);
                yMax = first ? y : std::max(yMax, y);
            }
            first = false;
        }
    });
}

void CPolygroup::GetXExtent(int32_t& xMin, int32_t& xMax) const
{
    int32_t unused = 0;
    GetBoundingBox(xMin, xMax, unused, unused, true, false);
}

void CPolygroup::GetYExtent(int32_t& yMin, int32_t& yMax) const
{
    int32_t unused = 0;
    GetBoundingBox(unused, unused, yMin, yMax, false, true);
}

void CPolygroup::Centre(uint16_t& width, uint16_t& height)
{
    if (!m_pBlock)
        return;
    int32_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    bool any = false;
    ForEachContour(m_pBlock, [&](const int32_t* points, int32_t n) {
        for (int32_t j = 0; j < n; ++j) {
            const intptr_t word = points[j];
            xMin = std::min<int32_t>(xMin, UnpackX(word));
            xMax = std::max<int32_t>(xMax, UnpackX(word));
            yMin = std::min<int32_t>(yMin, UnpackY(word));
            yMax = std::max<int32_t>(yMax, UnpackY(word));
            any = true;
        }
    });
    if (!any) {
        // An empty list, or only contours without points: nothing to centre.
        DeleteContours();
        width = height = 0;
        return;
    }
    // Points from x = 10 to 15 give w = 5, w / 2 = 2 and dx = -12, so they end up from -2 to 3,
    // and the reference point below gets the same -2. The full 16-bit range gives 65535, which
    // still fits.
    const uint16_t w = static_cast<uint16_t>(xMax - xMin);
    const uint16_t h = static_cast<uint16_t>(yMax - yMin);
    const int32_t dx = -xMin - w / 2;
    const int32_t dy = -yMin - h / 2;

    // Moved in place; contours without points are left out (the words only
    // move towards the front, behind the ones still to be read).
    int32_t* block = m_pBlock;
    const int32_t contours = block[kCountWord];
    int32_t read = kHeaderWords, write = kHeaderWords, kept = 0, current = 0;
    for (int32_t i = 0; i < contours; ++i) {
        // The count is read before anything is written over it: write starts level with read and
        // falls one word behind for each empty contour dropped.
        const int32_t n = block[read];
        if (n > 0) {
            current = write;
            block[write++] = n;
            for (int32_t j = 1; j <= n; ++j) {
                const intptr_t word = block[read + j];
                // The clamp matters at the full range: with points from -32768 to 32767, dx is 1
                // and the top one would become 32768.
                block[write++] = Pack(ClampToInt16(UnpackX(word) + dx), ClampToInt16(UnpackY(word) + dy));
            }
            ++kept;
        }
        read += 1 + n;
    }
    block[kUsedWord] = write;
    block[kCountWord] = kept;
    block[kCurrentWord] = current;

    width = w;
    height = h;
    SetRefPoint(static_cast<int16_t>(-(w / 2)), static_cast<int16_t>(-(h / 2)));
    SetWidth(w);
    SetHeight(h);
}

int CPolygroup::ReadMcl(CIStream& is)
{
    DeleteContours();
    m_pBlock = NewBlock(kHeaderWords + 8);
    if (is.AtEnd())
        return 0;
    int16_t x = 0, y = 0;
    bool moved = false, drawn = false;
    int result = 0;
    for (;;) {
        // This is the pen's x before the record. After a move to 5 and draws to 30 and 40, a
        // closing type outside 1 to 5 returns 40, while data that end right after the last draw
        // return 30. Data that end after a record with no draw before it return -1.
        result = x;
        const int type = is.ReadChar();
        if (type < 1 || type > 5)
            return result;
        unsigned char data[4];
        if (!is.ReadBytes(reinterpret_cast<char*>(data), 4))
            return -1;  // a record cut short: the data is not MCL
        if (!drawn)
            result = -1;
        // The values are signed with the low byte first: the bytes FE FF give -2.
        const auto dx = static_cast<int16_t>(data[0] | (data[1] << 8));
        const auto dy = static_cast<int16_t>(data[2] | (data[3] << 8));
        switch (type) {
        case 1:
            // A move just places the pen; the contour starts with the next draw, so several moves
            // in a row leave no one-point contours.
            x = dx, y = dy, moved = true;
            break;
        case 2:
            x = static_cast<int16_t>(x + dx), y = static_cast<int16_t>(y + dy), moved = true;
            break;
        case 3:
        case 4: {
            // A draw before any move starts at the pen's position too.
            if (moved || !m_pBlock || m_pBlock[kCurrentWord] == 0)
                BeginContour(x, y);
            const int16_t nx = type == 3 ? dx : static_cast<int16_t>(x + dx);
            const int16_t ny = type == 3 ? dy : static_cast<int16_t>(y + dy);
            // A draw to the pen's own position adds no point, so a move and a draw to the same
            // place leave a contour of one point.
            const bool changed = nx != x || ny != y;
            x = nx, y = ny;
            if (changed)
                AddPoint(x, y);
            moved = false;
            drawn = true;
            break;
        }
        // Type 5 is accepted, and its four bytes are consumed without effect.
        default:
            break;
        }
        if (is.AtEnd())
            return result;
    }
}

namespace {

// Output pass of the HP-GL reader: points scaled and cut to 16 bits.
class ScaledContours : public qx::HpglSink {
public:
    ScaledContours(CPolygroup& target, double scale) : m_target(target), m_scale(scale) {}
    void BeginContour(double x, double y) override { m_target.BeginContour(Cut(x), Cut(y)); }
    void AddPoint(double x, double y) override { m_target.AddPoint(Cut(x), Cut(y)); }

private:
    int Cut(double v) const { return ClampToInt16(qx::devices::TruncToInt32(v * m_scale)); }

    CPolygroup& m_target;
    double m_scale;
};

}  // namespace

int CPolygroup::ReadHpgl(CIStream& is)
{
    std::string text;
    char block[4096];
    for (;;) {
        const uint64_t before = is.GetOffset();
        is.ReadBytes(block, sizeof block);
        // The offset difference gives the bytes actually delivered, which for the last block can
        // be fewer than asked for.
        const auto got = static_cast<std::size_t>(is.GetOffset() - before);
        text.append(block, got);
        if (got < sizeof block || is.bad())
            break;
    }
    // Reading to the end is expected here, so the other state flags are cleared and badbit alone
    // survives.
    is.clear(is.rdstate() & CIStream::badbit);
    return ReadHpgl(text);
}

int CPolygroup::ReadHpgl(std::string_view text)
{
    DeleteContours();
    // The first pass has no sink and yields the value to scale by; the second sends the points. A
    // value of 1000 gives the scale 32.767, so a coordinate of 500 becomes 16383.5 before the cut
    // to an integer. Below kEpsilon the scale stays 1, which avoids dividing by zero.
    const double largest = qx::HpglReader::Pass(text, nullptr);
    const double scale = largest >= qx::HpglReader::kEpsilon ? 32767.0 / largest : 1.0;
    ScaledContours sink(*this, scale);
    qx::HpglReader::Pass(text, &sink);
    return 0;
}

namespace {
std::unique_ptr<PPersistent> MakePolygroup(CPerDatabase* database)
{
    return std::make_unique<CPolygroup>(database, CPolygroup::kFactoryCapacity);
}

[[maybe_unused]] const char* const g_polygroupRegistered =
    PPersistent::RegisterClass(CPolygroup::kClassName, &MakePolygroup);
}  // namespace

// Makes the same registration as the initializer above, which runs if this object file is linked
// in. A call from other code makes the linker take the object file from a static library.
void qx::RegisterPolygroupClass() { PPersistent::RegisterClass(CPolygroup::kClassName, &MakePolygroup); }
