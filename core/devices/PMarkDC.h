#pragma once
#include "core/devices/PDC.h"
#include "core/persist/CNamedMutex.h"

#include <cstdint>

// The marking device: turns drawing calls into 32-bit command words for the
// marking controller (high 16 bits the command, low 16 bits an argument; point
// commands carry the compensated x and y). It drops points closer than the
// parameter's minimum vector length, cuts vectors longer than its maximum, marks
// the last point of every polyline with its own command and selects a parameter
// only when it really changes. A subclass queues the words (Flush, PushWord,
// PushCommand); nothing here allocates while drawing.
class PMarkDC : public PDC {
public:
    static constexpr uint32_t kJump = 0x420000;
    static constexpr uint32_t kMark = 0x460000;
    static constexpr uint32_t kMarkLast = 0x470000;
    static constexpr uint32_t kSelectParameter = 0x450000;
    static constexpr uint32_t kEnd = 0x410000;
    static constexpr uint32_t kBeginLayer = 0x540000;
    static constexpr uint32_t kEndLayer = 0x520000;
    static constexpr uint32_t kControlByte = 0x1C0000;
    static constexpr uint32_t kBlock = 0x490000;

    // Vector limits when the parameter sets none, in µm.
    static constexpr int32_t kNoMinVector = 0;
    static constexpr int32_t kNoMaxVector = 999999;

    // Loads the lens table.
    PMarkDC();
    ~PMarkDC() override;
    PMarkDC(const PMarkDC&) = delete;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override {}
    void SetZOffset(int32_t z) override {}
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    // Arms the forced parameter command; sends nothing.
    void Begin() override;
    void End() override;
    void SendControlByte(uint32_t value) override;
    bool IsSimulation() const override { return false; }
    void SetLayerDelay(int32_t milliseconds) override {}
    void BeginLayer(int32_t layer) override;
    void EndLayer() override;
    void WaitForLayer() override {}
    void Reserved() override {}
    // Unlocks m_WaitForLayer, then m_LockQueue.
    void ReleaseLocks() override;
    void AddPoints(int32_t count) override;

    // 0x490000 followed by the five words.
    virtual void SendBlockCommand(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    // Takes a value and does nothing with it.
    virtual void IgnoreValue(uint32_t value) {}
    // Makes everything queued so far available to the controller.
    virtual void Flush() = 0;
    // Appends one word.
    virtual void PushWord(uint32_t word) = 0;
    // Appends a point command with its compensated coordinates.
    virtual void PushCommand(uint32_t word, int32_t x, int32_t y) = 0;

    // Called by the order around a layer script; nothing to do here.
    virtual void SetScriptActive(bool active) {}

    int32_t GetMinVector() const { return m_iMinVector; }
    int32_t GetMaxVector() const { return m_iMaxVector; }
    // The low byte of the last BeginLayer.
    uint8_t GetLayer() const { return m_iLayer; }

    // A subclass may hold it while it waits for a layer to finish.
    CNamedMutex m_WaitForLayer;
    // A subclass may hold it around queue access.
    CNamedMutex m_LockQueue;

private:
    void MarkPoint(int32_t x, int32_t y);

    int32_t m_iPointTotal = 0;
    int32_t m_iPointCount = 0;
    int32_t m_iMaxVector = kNoMaxVector;
    int32_t m_iMinVector = kNoMinVector;
    int32_t m_iCurrentX = 0;
    int32_t m_iCurrentY = 0;
    bool m_bForceParameterCommand = true;
    uint8_t m_iLayer = 0;
};
