/*
 * Records drawing calls for later replay and passes each on to an optional target device as it
 * arrives. A recording is a list of operation codes, a flat array of 32-bit values and an array of
 * owned objects; the readers find their place with the per-code count tables, so what is recorded
 * must match those tables. If memory runs out, the whole recording is dropped and stays off until
 * Reset, while calls still reach the target.
 */
#include "core/devices/CCacheDC.h"

#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"

#include <bit>
#include <new>

namespace {

constexpr std::size_t kInitialOperations = 50;
constexpr std::size_t kInitialValues = 100;
constexpr std::size_t kInitialObjects = 50;
constexpr int32_t kLastCode = CCacheDC::kSetZOffset;

// Values and objects each code takes, by code.
constexpr std::size_t kValueCount[] = {3, 2, 2, 0, 1, 0, 1, 0, 1, 3, 1};
constexpr std::size_t kObjectCount[] = {0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0};

// Makes room before anything is inserted, so the insertions that follow do not have to allocate.
// Capacity doubles until it suffices: 100 full entries and 3 more wanted give 200.
template <class V> void GrowFor(V& array, std::size_t extra, std::size_t initial)
{
    if (array.size() + extra <= array.capacity())
        return;
    std::size_t capacity = std::max(array.capacity(), initial);
    while (capacity < array.size() + extra)
        capacity *= 2;
    array.reserve(capacity);
}

// Leaves at most 9 spare entries.
template <class V> void ShrinkArray(V& array)
{
    if (array.capacity() < array.size() + 10)
        return;
    try {
        V smaller;
        // This allocation comes before any entry is moved, so running out of memory leaves the
        // array whole.
        smaller.reserve(array.size() + 9);
        for (auto& entry : array)
            smaller.push_back(std::move(entry));
        array.swap(smaller);
    } catch (const std::bad_alloc&) {
        // Keeping the larger array is harmless.
    }
}

// Floats are kept in the integer array as their bit pattern, so a replay gets exactly the recorded
// value; 1.0f is stored as 1065353216.
int32_t FloatBits(float value) { return std::bit_cast<int32_t>(value); }
float BitsFloat(int32_t bits) { return std::bit_cast<float>(bits); }

// Wraps rather than overflowing, so a shift and its reverse restore the values.
int32_t Shifted(int32_t value, int32_t by)
{
    // 2147483647 shifted by 1 becomes -2147483648, and shifting that by -1 gives 2147483647 again.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

}  // namespace

// The arrays get their first room when the first call is recorded: every path
// record holds a recorder, most of which never record.
CCacheDC::CCacheDC() = default;

// The copy shares the target but takes over none of the recorded operations, values or objects.
CCacheDC::CCacheDC(const CCacheDC& other) : PDC(other), m_pTarget(other.m_pTarget) {}

CCacheDC::~CCacheDC() = default;

// Either the arrays have the room afterwards or the recording is given up, so an operation is not
// stored without its values or object.
bool CCacheDC::MakeRoom(std::size_t values, std::size_t objects)
{
    if (m_bFailed)
        return false;
    try {
        if (m_operations.capacity() == 0) {
            // First recorded call: the room a recording starts with.
            m_operations.reserve(kInitialOperations);
            m_values.reserve(kInitialValues);
            m_objects.reserve(kInitialObjects);
        }
        GrowFor(m_operations, 1, kInitialOperations);
        GrowFor(m_values, values, kInitialValues);
        GrowFor(m_objects, objects, kInitialObjects);
        return true;
    } catch (const std::bad_alloc&) {
        Fail();
        return false;
    }
}

// A recording with a gap would replay as a different drawing, so everything goes, and m_bFailed
// blocks further recording until Reset.
void CCacheDC::Fail()
{
    // Swapping with empty arrays frees the owned objects and the memory at once.
    std::vector<int32_t>().swap(m_operations);
    std::vector<int32_t>().swap(m_values);
    std::vector<Object>().swap(m_objects);
    m_bFailed = true;
}

// count must equal the entry of the code in kValueCount, because the readers advance by that
// table.
void CCacheDC::Record(Code code, const int32_t* values, std::size_t count)
{
    if (!MakeRoom(count, 0))
        return;
    m_operations.push_back(code);
    m_values.insert(m_values.end(), values, values + count);
}

// Takes over the object; if there is no room, it is destroyed on return.
void CCacheDC::RecordObject(Code code, Object object)
{
    if (!MakeRoom(0, 1))
        return;
    m_operations.push_back(code);
    m_objects.push_back(std::move(object));
}

void CCacheDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    const int32_t values[] = {x, y, pointCount};
    Record(kMoveTo, values, 3);
    if (m_pTarget)
        m_pTarget->MoveTo(x, y, pointCount);
}

void CCacheDC::LineTo(int32_t x, int32_t y)
{
    const int32_t values[] = {x, y};
    Record(kLineTo, values, 2);
    if (m_pTarget)
        m_pTarget->LineTo(x, y);
}

void CCacheDC::JumpTo(int32_t x, int32_t y)
{
    const int32_t values[] = {x, y};
    Record(kJumpTo, values, 2);
    if (m_pTarget)
        m_pTarget->JumpTo(x, y);
}

void CCacheDC::JumpTo3D(int32_t x, int32_t y, int32_t z)
{
    const int32_t values[] = {x, y, z};
    Record(kJumpTo3D, values, 3);
    if (m_pTarget)
        m_pTarget->JumpTo3D(x, y, z);
}

void CCacheDC::SetZOffset(int32_t z)
{
    Record(kSetZOffset, &z, 1);
    if (m_pTarget)
        m_pTarget->SetZOffset(z);
}

void CCacheDC::SetRotation(float degrees)
{
    const int32_t bits = FloatBits(degrees);
    Record(kSetRotation, &bits, 1);
    if (m_pTarget)
        m_pTarget->SetRotation(degrees);
}

void CCacheDC::SetProjectionDistance(float distance)
{
    const int32_t bits = FloatBits(distance);
    Record(kSetProjectionDistance, &bits, 1);
    if (m_pTarget)
        m_pTarget->SetProjectionDistance(distance);
}

void CCacheDC::AddPoints(int32_t count)
{
    Record(kAddPoints, &count, 1);
    if (m_pTarget)
        m_pTarget->AddPoints(count);
}

void CCacheDC::SetParameterSet(const CParameterSet* set)
{
    // Avoids a useless clone once the recording is lost. The clone keeps later changes to the
    // caller's set out of the recording, and a null set is recorded as an empty pointer.
    if (!m_bFailed) {
        try {
            RecordObject(kSetParameterSet, set != nullptr ? set->Clone() : nullptr);
        } catch (const std::bad_alloc&) {
            Fail();
        }
    }
    if (m_pTarget)
        m_pTarget->SetParameterSet(set);
}

void CCacheDC::SetDrawOptions(const CDrawOptions* options)
{
    // Refers to the caller's object without owning it, whereas the recording below gets a copy of
    // its own.
    m_pDrawOptions = options;
    if (!m_bFailed) {
        try {
            RecordObject(kSetDrawOptions,
                         options != nullptr ? std::make_unique<CDrawOptions>(*options) : nullptr);
        } catch (const std::bad_alloc&) {
            Fail();
        }
    }
    if (m_pTarget)
        m_pTarget->SetDrawOptions(options);
}

void CCacheDC::SetParameter(ParamRef parameter)
{
    if (!m_bFailed) {
        try {
            if (const PParameter* object = parameter.GetObject()) {
                // The clone carries the original's identity, so a replay looks like
                // the call that was recorded.
                std::unique_ptr<PParameter> clone = object->Clone();
                clone->CopyHeader(*object);
                RecordObject(kSetParameter, std::move(clone));
            } else {
                // An index is stored as an int32_t, the type by which Replay tells it from a
                // cloned object.
                RecordObject(kSetParameter, static_cast<int32_t>(parameter.GetIndex()));
            }
        } catch (const std::bad_alloc&) {
            Fail();
        }
    }
    if (m_pTarget)
        m_pTarget->SetParameter(parameter);
}

// Begin, End and SetObjectSize go to the target without being recorded, so a replay does not
// repeat them.
void CCacheDC::Begin()
{
    if (m_pTarget)
        m_pTarget->Begin();
}

void CCacheDC::End()
{
    if (m_pTarget)
        m_pTarget->End();
}

void CCacheDC::SetObjectSize(int32_t width, int32_t height)
{
    if (m_pTarget)
        m_pTarget->SetObjectSize(width, height);
}

PParameter* CCacheDC::GetParameter() const
{
    return m_pTarget ? m_pTarget->GetParameter() : nullptr;
}

float CCacheDC::GetRotation() const
{
    return m_pTarget ? m_pTarget->GetRotation() : 0.0f;
}

const CDrawOptions* CCacheDC::GetDrawOptions() const
{
    return m_pTarget ? m_pTarget->GetDrawOptions() : nullptr;
}

const CParameterSet* CCacheDC::GetParameterSet() const
{
    return m_pTarget ? m_pTarget->GetParameterSet() : nullptr;
}

float CCacheDC::GetProjectionDistance() const
{
    // Without a target the device's own field answers here, not a fixed value as in the
    // neighbouring getters.
    return m_pTarget ? m_pTarget->GetProjectionDistance() : m_fProjectionDistance;
}

float CCacheDC::GetMinResolution() const
{
    return m_pTarget ? m_pTarget->GetMinResolution() : 0.0f;
}

float CCacheDC::GetMinCurveResolution() const
{
    return m_pTarget ? m_pTarget->GetMinCurveResolution() : 0.0f;
}

void CCacheDC::Reset()
{
    // clear keeps the capacity, so the next recording can reuse the room.
    m_operations.clear();
    m_values.clear();
    m_objects.clear();
    m_bFailed = false;
}

void CCacheDC::Shrink()
{
    ShrinkArray(m_operations);
    ShrinkArray(m_values);
    ShrinkArray(m_objects);
}

// Each code is checked just before it runs, so a false return can come after some calls have
// already reached the device.
bool CCacheDC::Replay(PDC* device)
{
    Shrink();
    // Replaying into itself would append to the arrays while they are being read.
    if (device == nullptr || device == this || m_bFailed || m_operations.empty())
        return false;
    std::size_t vi = 0;
    std::size_t oi = 0;
    for (const int32_t code : m_operations) {
        if (code < 0 || code > kLastCode)
            return false;
        // Checked before the values or the object are touched. After MoveTo has used values 0 to
        // 2, a LineTo reads 3 and 4.
        if (vi + kValueCount[code] > m_values.size() || oi + kObjectCount[code] > m_objects.size())
            return false;
        const int32_t* v = m_values.data() + vi;
        vi += kValueCount[code];
        switch (code) {
        case kMoveTo: device->MoveTo(v[0], v[1], v[2]); break;
        case kLineTo: device->LineTo(v[0], v[1]); break;
        case kJumpTo: device->JumpTo(v[0], v[1]); break;
        case kSetRotation: device->SetRotation(BitsFloat(v[0])); break;
        case kSetProjectionDistance: device->SetProjectionDistance(BitsFloat(v[0])); break;
        case kAddPoints: device->AddPoints(v[0]); break;
        case kJumpTo3D: device->JumpTo3D(v[0], v[1], v[2]); break;
        case kSetZOffset: device->SetZOffset(v[0]); break;
        case kSetParameterSet: {
            // get_if gives null for a wrong type, which ends the replay. A recorded null set
            // passes this test and reaches the device as null. The set stays owned by the
            // recording, so the pointer is no longer valid after Reset.
            const auto* set = std::get_if<std::unique_ptr<CParameterSet>>(&m_objects[oi++]);
            if (set == nullptr)
                return false;
            device->SetParameterSet(set->get());
            break;
        }
        case kSetDrawOptions: {
            const auto* options = std::get_if<std::unique_ptr<CDrawOptions>>(&m_objects[oi++]);
            if (options == nullptr)
                return false;
            device->SetDrawOptions(options->get());
            break;
        }
        case kSetParameter: {
            const Object& object = m_objects[oi++];
            if (const auto* index = std::get_if<int32_t>(&object))
                device->SetParameter(ParamRef::Index(*index));
            else if (const auto* clone = std::get_if<std::unique_ptr<PParameter>>(&object))
                device->SetParameter(ParamRef::Object(clone->get()));
            else
                return false;
            break;
        }
        }
    }
    return true;
}

bool CCacheDC::Translate(float dx, float dy, float dz)
{
    if (m_bFailed || m_operations.empty())
        return false;
    std::size_t needed = 0;
    // A first pass checks all codes and the total of values, so a recording that does not add up
    // is refused before any point has moved.
    for (const int32_t code : m_operations) {
        if (code < 0 || code > kLastCode)
            return false;
        needed += kValueCount[code];
    }
    if (needed > m_values.size())
        return false;
    // The offsets become integers once, before the loop, so points keep their exact distances from
    // each other.
    const int32_t ix = qx::devices::TruncToInt32(dx);
    const int32_t iy = qx::devices::TruncToInt32(dy);
    const int32_t iz = qx::devices::TruncToInt32(dz);
    std::size_t vi = 0;
    for (const int32_t code : m_operations) {
        int32_t* v = m_values.data() + vi;
        switch (code) {
        case kMoveTo:
        case kLineTo:
        case kJumpTo:
            // The third value of MoveTo is its point count and must not be shifted.
            v[0] = Shifted(v[0], ix);
            v[1] = Shifted(v[1], iy);
            break;
        case kJumpTo3D:
            v[0] = Shifted(v[0], ix);
            v[1] = Shifted(v[1], iy);
            v[2] = Shifted(v[2], iz);
            break;
        case kSetZOffset:
            // A z offset is a position too, so it moves with the z values of JumpTo3D.
            v[0] = Shifted(v[0], iz);
            break;
        default:
            break;
        }
        vi += kValueCount[code];
    }
    return true;
}

// Finds the first MoveTo, LineTo or JumpTo; x and y stay untouched on false. If SetRotation comes
// first with its one value, a JumpTo(10, 20) after it is read from values 1 and 2.
bool CCacheDC::GetFirstPoint(int32_t& x, int32_t& y)
{
    Shrink();
    std::size_t vi = 0;
    for (const int32_t code : m_operations) {
        // A code above kAddPoints ends the search, even if a point would follow.
        if (code < 0 || code > kAddPoints)
            return false;
        if (vi + kValueCount[code] > m_values.size())
            return false;
        if (code == kMoveTo || code == kLineTo || code == kJumpTo) {
            x = m_values[vi];
            y = m_values[vi + 1];
            return true;
        }
        vi += kValueCount[code];
    }
    return false;
}
