#pragma once
#include "core/devices/PDC.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class CParameterSet;
class PParameter;
struct CDrawOptions;

// A device that records the calls it receives, passes each on to a target device
// at the same time, and replays the recording into any device later. Path records
// keep one so that an unchanged item is redrawn without computing its geometry
// again, and shift the recording when only the position changed.
//
// The recording owns copies of what it was given (parameter-set clones, parameter
// clones, drawing-option copies); the target is borrowed. A copied cache takes the
// base members and the target but starts with an empty recording of its own.
class CCacheDC : public PDC {
public:
    // One code per recorded call.
    enum Code : int32_t {
        kMoveTo = 0,
        kLineTo = 1,
        kJumpTo = 2,
        kSetParameterSet = 3,
        kSetRotation = 4,
        kSetDrawOptions = 5,
        kSetProjectionDistance = 6,
        kSetParameter = 7,
        kAddPoints = 8,
        kJumpTo3D = 9,
        kSetZOffset = 10,
    };

    CCacheDC();
    CCacheDC(const CCacheDC& other);
    ~CCacheDC() override;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override;
    void SetZOffset(int32_t z) override;
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    void SetRotation(float degrees) override;
    // Also kept as the cache's own drawing options.
    void SetDrawOptions(const CDrawOptions* options) override;
    void SetProjectionDistance(float distance) override;
    void AddPoints(int32_t count) override;

    bool IsRecording() const override { return true; }
    // While it only passes calls on, the target's answer.
    bool KeepsExtentOnly() const override { return m_bFailed && m_pTarget != nullptr && m_pTarget->KeepsExtentOnly(); }
    bool DrawsRastersAgain() const override { return m_bFailed && m_pTarget != nullptr && m_pTarget->DrawsRastersAgain(); }
    bool ShowsAsOnePixel(int32_t left, int32_t top, int32_t right, int32_t bottom) const override
    {
        return m_bFailed && m_pTarget != nullptr && m_pTarget->ShowsAsOnePixel(left, top, right, bottom);
    }
    bool DrawsAlikeAcross(int32_t from, int32_t to, bool upright) const override
    {
        return m_bFailed && m_pTarget != nullptr && m_pTarget->DrawsAlikeAcross(from, to, upright);
    }

    // Passed on, not recorded.
    void Begin() override;
    void End() override;
    void SetObjectSize(int32_t width, int32_t height) override;

    // The target's answers; without a target null or 0 (the projection distance:
    // the cache's own).
    PParameter* GetParameter() const override;
    float GetRotation() const override;
    const CDrawOptions* GetDrawOptions() const override;
    const CParameterSet* GetParameterSet() const override;
    float GetProjectionDistance() const override;
    float GetMinResolution() const override;
    float GetMinCurveResolution() const override;

    void SetTarget(PDC* target) { m_pTarget = target; }
    PDC* GetTarget() const { return m_pTarget; }

    // Drops the recording and its owned objects and clears the failed state; the
    // capacity stays.
    void Reset();
    // Calls the recorded operations on the device in order. False for no device,
    // a failed or empty recording, or a damaged one (stops there).
    bool Replay(PDC* device);
    // Shifts the recorded coordinates by the truncated amounts. False when failed,
    // empty or damaged (then nothing is changed).
    bool Translate(float dx, float dy, float dz);
    // The first recorded point of MoveTo, LineTo or JumpTo, skipping parameter and
    // setting calls; false when another call comes first or there is none.
    bool GetFirstPoint(int32_t& x, int32_t& y);

    // Leaves each array at most 9 entries of room beyond what it holds (a replay
    // does so first).
    void Shrink();
    // From here to the next Reset every call only goes on to the target and nothing is
    // kept: a drawing measured once answers as a recorded one without the copies.
    void PassOnOnly() { Fail(); }

    bool IsFailed() const { return m_bFailed; }
    std::size_t GetOperationCount() const { return m_operations.size(); }
    std::size_t GetOperationCapacity() const { return m_operations.capacity(); }
    std::size_t GetValueCapacity() const { return m_values.capacity(); }
    std::size_t GetObjectCapacity() const { return m_objects.capacity(); }

private:
    // An object argument: a parameter index, or an owned copy.
    using Object = std::variant<int32_t, std::unique_ptr<CParameterSet>, std::unique_ptr<CDrawOptions>,
                                std::unique_ptr<PParameter>>;

    // Makes room for one code, `values` values and `objects` objects; false (and
    // the recording discarded) when memory runs out.
    bool MakeRoom(std::size_t values, std::size_t objects);
    void Record(Code code, const int32_t* values, std::size_t count);
    void RecordObject(Code code, Object object);
    void Fail();

    PDC* m_pTarget = nullptr;
    std::vector<int32_t> m_operations;
    std::vector<int32_t> m_values;
    std::vector<Object> m_objects;
    bool m_bFailed = false;
};
