#pragma once
#include "core/devices/PDC.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::test {

// A device that logs every drawing call, in order, and keeps the base state
// (parameter set, current parameter, rotation, options, object size), so drawing
// code that reads the device back behaves as with a real one.
class CCallLogDC : public PDC {
public:
    struct Call {
        std::string name;
        std::vector<int64_t> values;  // integer arguments; floats as given in `number`
        double number = 0.0;
        const void* object = nullptr;  // set, options or parameter object passed
        std::string text;              // the call as one line, e.g. "LineTo 10 -5"
    };

    CCallLogDC() = default;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override;
    void SetZOffset(int32_t z) override;
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    void Begin() override;
    void End() override;
    void SetRotation(float degrees) override;
    void SetDrawOptions(const CDrawOptions* options) override;
    void SetProjectionDistance(float distance) override;
    void SendControlByte(uint32_t value) override;
    void SetDrawMode(int32_t mode) override;
    void SetLayerDelay(int32_t milliseconds) override;
    void BeginLayer(int32_t layer) override;
    void EndLayer() override;
    void WaitForLayer() override;
    void ReleaseLocks() override;
    void SetObjectIds(std::string_view groupId, std::string_view variableId) override;
    void SetObjectSize(int32_t width, int32_t height) override;
    void AddPoints(int32_t count) override;

    float GetMinResolution() const override { return m_fMinResolution; }
    float GetMinCurveResolution() const override { return m_fMinCurveResolution; }
    bool IsSimulation() const override { return m_bSimulation; }

    const std::vector<Call>& Calls() const { return m_calls; }
    // One line per call.
    std::vector<std::string> Lines() const;
    // All lines joined with '\n'.
    std::string Text() const;
    // Only the calls with this name.
    std::vector<Call> CallsNamed(std::string_view name) const;
    void Clear() { m_calls.clear(); }

    // Answers the drawing code may ask for.
    float m_fMinResolution = 0.0f;
    float m_fMinCurveResolution = 0.0f;
    bool m_bSimulation = true;

private:
    void Log(std::string name, std::vector<int64_t> values, const void* object = nullptr,
             std::string extra = {});
    void LogNumber(std::string name, double number);

    std::vector<Call> m_calls;
};

}  // namespace qx::test
