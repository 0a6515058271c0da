/*
 * Turns drawing calls into a compact byte stream and plays that stream back into another device.
 * Each recorded call is encoded by a Writer and added to the open block by Append; Close packs
 * that block into the full ones when the next call would not fit. Object arguments go beside the
 * stream into m_objects, in the order of their codes. Replay walks the full blocks and then the
 * open one, and ReplayBytes decodes them with a Reader, so both sides must agree on codes, number
 * order and the starting point 0, 0. The target hears each call whether or not the recording has
 * failed.
 */
#include "server/markview/CViewRecording.h"

#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <new>

namespace {

// One code per recorded call.
enum Code : uint8_t {
    // The stream holds no lengths: a new code needs a case in ReplayBytes that reads exactly the
    // numbers its Writer wrote, or the numbers left over would be taken for codes.
    kMoveTo,
    kLineTo,
    kJumpTo,
    kJumpTo3D,
    kSetZOffset,
    kSetParameterSet,
    kSetParameterIndex,
    kSetParameterObject,
    kSetRotation,
    kSetDrawOptions,
    kSetProjectionDistance,
    kAddPoints,
};

// Large enough that a block's header and the heap's are lost in it, small enough that the
// last block's unused room does not count.
constexpr std::size_t kBlockSize = 64 * 1024;

// Wraps rather than overflowing, so that any two points have a difference that gives the
// second back.
int32_t Difference(int32_t to, int32_t from)
{
    // For to = -2147483648 and from = 1 the result wraps to 2147483647, and Sum(1, 2147483647)
    // wraps back to -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

int32_t Sum(int32_t from, int32_t by)
{
    return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(by));
}

// Reads the numbers a Writer wrote, in their order.
class Reader {
public:
    // There is no end pointer here: the start must be the first byte of a call, and the caller
    // compares At() with the end between calls.
    explicit Reader(const uint8_t* at) : m_pAt(at) {}
    uint8_t Byte() { return *m_pAt++; }
    int32_t Number()
    {
        // Seven bits a byte, lowest first, until a byte without the high bit. The bytes 0xAC 0x02
        // give 44 + (2 << 7) = 300; the low bit is 0, so the number is 150. A folded 5 has the low
        // bit set and gives -3.
        uint32_t folded = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t byte = *m_pAt++;
            folded |= static_cast<uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                break;
        }
        // Zigzag: the low bit is the sign.
        return static_cast<int32_t>((folded >> 1) ^ (0u - (folded & 1)));
    }
    float Float()
    {
        // Copied byte by byte, since a float may start at any address in the stream.
        uint32_t bits = 0;
        std::memcpy(&bits, m_pAt, sizeof bits);
        m_pAt += sizeof bits;
        return std::bit_cast<float>(bits);
    }
    const uint8_t* At() const { return m_pAt; }

private:
    const uint8_t* m_pAt;
};

}  // namespace

// One call's bytes: its code, then its numbers, small ones in fewer bytes.
class CViewRecording::Writer {
public:
    explicit Writer(uint8_t code) { m_bytes[m_uSize++] = code; }
    Writer& Number(int32_t value)
    {
        // Zigzag, so that small negative numbers are small too, then seven bits a byte.
        uint32_t folded = (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
        // The high bit says that more bytes follow. -3 folds to 5 and takes one byte; 150 folds to
        // 300 and becomes 0xAC 0x02. Differences from -64 to 63 fold to at most 127 and so fit in
        // one byte.
        while (folded >= 0x80) {
            m_bytes[m_uSize++] = static_cast<uint8_t>(folded | 0x80);
            folded >>= 7;
        }
        m_bytes[m_uSize++] = static_cast<uint8_t>(folded);
        return *this;
    }
    Writer& Float(float value)
    {
        const auto bits = std::bit_cast<uint32_t>(value);
        // The bits keep the machine's own byte order, which Reader::Float relies on; the stream is
        // meant for the memory of one process.
        std::memcpy(m_bytes + m_uSize, &bits, sizeof bits);
        m_uSize += sizeof bits;
        return *this;
    }
    const uint8_t* Data() const { return m_bytes; }
    std::size_t Size() const { return m_uSize; }

private:
    // A code and three numbers of at most five bytes each.
    uint8_t m_bytes[16];
    std::size_t m_uSize = 0;
};

CViewRecording::CViewRecording() = default;

CViewRecording::~CViewRecording() = default;

void CViewRecording::Append(const Writer& call)
{
    // After a failure nothing more is recorded until Reset, since a picture with a gap would
    // replay its later differences from the wrong point.
    if (m_bFailed)
        return;
    try {
        // The block is closed before it would overflow, so no call is split over two blocks and
        // each block starts with a code. A call has at most 16 bytes, so an empty block never gets
        // here.
        if (m_open.size() + call.Size() > kBlockSize)
            Close();
        // The room is taken once: Close only clears the array, which keeps its capacity, so the
        // following blocks are written into the same memory.
        if (m_open.capacity() == 0)
            m_open.reserve(kBlockSize);
        m_open.insert(m_open.end(), call.Data(), call.Data() + call.Size());
        ++m_uOperations;
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

void CViewRecording::Close()
{
    // compressBound gives the worst case for this input, so the packed bytes cannot run out of
    // room.
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(m_open.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    Block block;
    block.size = m_open.size();
    // The packed form is kept only if it is strictly smaller, because Replay tells the two kinds
    // apart by size alone: bytes.size() == size means stored as they are.
    if (compress2(packed.data(), &packedSize, m_open.data(), static_cast<uLong>(m_open.size()), Z_BEST_SPEED) == Z_OK &&
        packedSize < m_open.size())
        block.bytes.assign(packed.data(), packed.data() + packedSize);
    else
        block.bytes = m_open;
    // The open block is cleared only after its copy is in m_full; if an allocation throws on the
    // way, Append catches it and drops the whole recording.
    m_full.push_back(std::move(block));
    m_open.clear();
}

void CViewRecording::AppendObject(uint8_t code, Object object)
{
    if (m_bFailed)
        return;
    try {
        // The object goes in before its code, so that a code in the stream has its object at the
        // matching place; if Append then fails, Fail empties both.
        m_objects.push_back(std::move(object));
    } catch (const std::bad_alloc&) {
        Fail();
        return;
    }
    Append(Writer(code));
}

// The last level and options may be left stale here, which does no harm: nothing is recorded in
// the failed state, and Reset clears them.
void CViewRecording::Fail()
{
    // Swapping with empty arrays frees the owned objects and the memory at once.
    std::vector<Block>().swap(m_full);
    std::vector<uint8_t>().swap(m_open);
    std::vector<Object>().swap(m_objects);
    m_uOperations = 0;
    m_bFailed = true;
}

void CViewRecording::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    // After MoveTo(100, 200) a LineTo(103, 198) is stored as 3 and -2. The last point must follow
    // each call that carries x and y, exactly as ReplayBytes moves its own point; the point count
    // is stored as it is.
    Append(Writer(kMoveTo).Number(Difference(x, m_iLastX)).Number(Difference(y, m_iLastY)).Number(pointCount));
    m_iLastX = x;
    m_iLastY = y;
    if (m_pTarget)
        m_pTarget->MoveTo(x, y, pointCount);
}

void CViewRecording::LineTo(int32_t x, int32_t y)
{
    Append(Writer(kLineTo).Number(Difference(x, m_iLastX)).Number(Difference(y, m_iLastY)));
    m_iLastX = x;
    m_iLastY = y;
    if (m_pTarget)
        m_pTarget->LineTo(x, y);
}

void CViewRecording::JumpTo(int32_t x, int32_t y)
{
    Append(Writer(kJumpTo).Number(Difference(x, m_iLastX)).Number(Difference(y, m_iLastY)));
    m_iLastX = x;
    m_iLastY = y;
    if (m_pTarget)
        m_pTarget->JumpTo(x, y);
}

void CViewRecording::JumpTo3D(int32_t x, int32_t y, int32_t z)
{
    // Only x and y are differences; z is stored whole, as the replay keeps no last z.
    Append(Writer(kJumpTo3D).Number(Difference(x, m_iLastX)).Number(Difference(y, m_iLastY)).Number(z));
    m_iLastX = x;
    m_iLastY = y;
    if (m_pTarget)
        m_pTarget->JumpTo3D(x, y, z);
}

void CViewRecording::SetZOffset(int32_t z)
{
    Append(Writer(kSetZOffset).Number(z));
    if (m_pTarget)
        m_pTarget->SetZOffset(z);
}

void CViewRecording::SetRotation(float degrees)
{
    Append(Writer(kSetRotation).Float(degrees));
    if (m_pTarget)
        m_pTarget->SetRotation(degrees);
}

void CViewRecording::SetProjectionDistance(float distance)
{
    // Kept as well as recorded, since GetProjectionDistance answers with it while there is no
    // target.
    m_fProjectionDistance = distance;
    Append(Writer(kSetProjectionDistance).Float(distance));
    if (m_pTarget)
        m_pTarget->SetProjectionDistance(distance);
}

void CViewRecording::AddPoints(int32_t count)
{
    Append(Writer(kAddPoints).Number(count));
    if (m_pTarget)
        m_pTarget->AddPoints(count);
}

void CViewRecording::SetParameterSet(const CParameterSet* set)
{
    if (!m_bFailed) {
        // Clone runs before AppendObject is entered, so running out of memory there needs its own
        // catch. A null set is recorded as a null object, so that the replay passes null too.
        try {
            AppendObject(kSetParameterSet, set != nullptr ? set->Clone() : nullptr);
        } catch (const std::bad_alloc&) {
            Fail();
        }
    }
    // A level of another set is another parameter.
    m_lastLevel.reset();
    if (m_pTarget)
        m_pTarget->SetParameterSet(set);
}

void CViewRecording::SetParameter(ParamRef parameter)
{
    if (const PParameter* object = parameter.GetObject()) {
        if (!m_bFailed) {
            try {
                // The clone carries the original's identity, so a replay looks like the call
                // that was recorded.
                std::unique_ptr<PParameter> clone = object->Clone();
                clone->CopyHeader(*object);
                AppendObject(kSetParameterObject, std::move(clone));
            } catch (const std::bad_alloc&) {
                Fail();
            }
        }
        // The index recorded before no longer names the current parameter, so the same index must
        // be recorded again after an object: index 3, object, index 3 gives three operations.
        m_lastLevel.reset();
    } else if (m_lastLevel != parameter.GetIndex()) {
        Append(Writer(kSetParameterIndex).Number(parameter.GetIndex()));
        m_lastLevel = parameter.GetIndex();
    }
    if (m_pTarget)
        m_pTarget->SetParameter(parameter);
}

void CViewRecording::SetDrawOptions(const CDrawOptions* options)
{
    m_pDrawOptions = options;
    // m_bOptionsRecorded tells "nothing recorded yet" from "null recorded last"; both leave
    // m_lastOptions empty, but the first must still record a null.
    const bool same = m_bOptionsRecorded && (options == nullptr ? !m_lastOptions.has_value()
                                                                : m_lastOptions.has_value() && *m_lastOptions == *options);
    if (!same && !m_bFailed) {
        try {
            AppendObject(kSetDrawOptions, options != nullptr ? std::make_unique<CDrawOptions>(*options) : nullptr);
            m_bOptionsRecorded = true;
            if (options != nullptr)
                m_lastOptions = *options;
            else
                m_lastOptions.reset();
        } catch (const std::bad_alloc&) {
            Fail();
        }
    }
    if (m_pTarget)
        m_pTarget->SetDrawOptions(options);
}

void CViewRecording::Begin()
{
    if (m_pTarget)
        m_pTarget->Begin();
}

void CViewRecording::End()
{
    if (m_pTarget)
        m_pTarget->End();
}

void CViewRecording::SetObjectSize(int32_t width, int32_t height)
{
    if (m_pTarget)
        m_pTarget->SetObjectSize(width, height);
}

PParameter* CViewRecording::GetParameter() const
{
    return m_pTarget ? m_pTarget->GetParameter() : nullptr;
}

float CViewRecording::GetRotation() const
{
    return m_pTarget ? m_pTarget->GetRotation() : 0.0f;
}

const CDrawOptions* CViewRecording::GetDrawOptions() const
{
    return m_pTarget ? m_pTarget->GetDrawOptions() : nullptr;
}

const CParameterSet* CViewRecording::GetParameterSet() const
{
    return m_pTarget ? m_pTarget->GetParameterSet() : nullptr;
}

float CViewRecording::GetProjectionDistance() const
{
    return m_pTarget ? m_pTarget->GetProjectionDistance() : m_fProjectionDistance;
}

float CViewRecording::GetMinResolution() const
{
    return m_pTarget ? m_pTarget->GetMinResolution() : 0.0f;
}

float CViewRecording::GetMinCurveResolution() const
{
    return m_pTarget ? m_pTarget->GetMinCurveResolution() : 0.0f;
}

void CViewRecording::Reset()
{
    // The blocks go back to the heap: a large job's picture is not kept for a small one.
    std::vector<Block>().swap(m_full);
    std::vector<uint8_t>().swap(m_open);
    // This destroys the owned copies, so a device that still holds one of their pointers from a
    // replay must not use it afterwards. The target and the projection distance stay as they are.
    m_objects.clear();
    m_uOperations = 0;
    m_iLastX = m_iLastY = 0;
    m_bFailed = false;
    m_lastLevel.reset();
    m_bOptionsRecorded = false;
    m_lastOptions.reset();
}

std::size_t CViewRecording::GetRecordedBytes() const
{
    std::size_t bytes = m_open.size();
    for (const Block& block : m_full)
        bytes += block.bytes.size();
    return bytes;
}

bool CViewRecording::Replay(PDC* device) const
{
    // Replaying into itself would append to the arrays that are being read.
    if (device == nullptr || device == this || m_bFailed || m_uOperations == 0)
        return false;
    // One state serves all blocks: the first point of a block is a difference from the last point
    // of the block before, and the object index runs on likewise.
    State state;
    std::vector<uint8_t> unpacked;
    for (const Block& block : m_full) {
        if (block.bytes.size() == block.size) {
            ReplayBytes(block.bytes.data(), block.bytes.data() + block.size, *device, state);
            continue;
        }
        unpacked.resize(block.size);
        uLongf size = static_cast<uLongf>(block.size);
        // Blocks before a bad one have already been drawn when this returns false.
        if (uncompress(unpacked.data(), &size, block.bytes.data(), static_cast<uLong>(block.bytes.size())) != Z_OK ||
            size != block.size)
            return false;
        ReplayBytes(unpacked.data(), unpacked.data() + size, *device, state);
    }
    // The open block holds the newest calls and so comes last; it may be empty.
    ReplayBytes(m_open.data(), m_open.data() + m_open.size(), *device, state);
    return true;
}

void CViewRecording::ReplayBytes(const uint8_t* begin, const uint8_t* end, PDC& device, State& state) const
{
    int32_t& x = state.x;
    int32_t& y = state.y;
    Reader in(begin);
    while (in.At() < end) {
        const uint8_t code = in.Byte();
        switch (code) {
        case kMoveTo:
            // Each coordinate is read in a statement of its own, because the order in which
            // arguments of one call are evaluated is not fixed; a call below therefore reads at
            // most one number itself.
            x = Sum(x, in.Number());
            y = Sum(y, in.Number());
            device.MoveTo(x, y, in.Number());
            break;
        case kLineTo:
        case kJumpTo:
            x = Sum(x, in.Number());
            y = Sum(y, in.Number());
            code == kLineTo ? device.LineTo(x, y) : device.JumpTo(x, y);
            break;
        case kJumpTo3D:
            x = Sum(x, in.Number());
            y = Sum(y, in.Number());
            device.JumpTo3D(x, y, in.Number());
            break;
        case kSetZOffset: device.SetZOffset(in.Number()); break;
        case kSetRotation: device.SetRotation(in.Float()); break;
        case kSetProjectionDistance: device.SetProjectionDistance(in.Float()); break;
        case kAddPoints: device.AddPoints(in.Number()); break;
        case kSetParameterIndex: device.SetParameter(ParamRef::Index(in.Number())); break;
        case kSetParameterSet:
            // The device gets a pointer the recording still owns, possibly null. The index moves
            // on by one for each object code, which keeps it level with the stream.
            device.SetParameterSet(std::get<std::unique_ptr<CParameterSet>>(m_objects[state.object++]).get());
            break;
        case kSetDrawOptions:
            device.SetDrawOptions(std::get<std::unique_ptr<CDrawOptions>>(m_objects[state.object++]).get());
            break;
        case kSetParameterObject:
            device.SetParameter(
                ParamRef::Object(std::get<std::unique_ptr<PParameter>>(m_objects[state.object++]).get()));
            break;
        default: break;
        }
    }
}
