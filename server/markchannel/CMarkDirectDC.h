#pragma once
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"
#include "server/markchannel/CMarkDC.h"

class PInterface;

// The device of direct marking: every primitive goes to a dry-run device first (which
// measures the job), then PMarkDC encodes it for the controller. The layer operations
// of an order become the direct commands: a layer delay is a wait word, a layer start
// the flag byte, a layer end the end-of-job word; each of them flushes the output.
class CMarkDirectDC : public CMarkDC {
public:
    explicit CMarkDirectDC(PInterface* output);
    ~CMarkDirectDC() override;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    void Begin() override;
    // PMarkDC's end word, its queue flushed, then the output flushed.
    void End() override;
    // Wait (n): 0x480000 and n for n > 0, then the output flushes.
    void SetLayerDelay(int32_t milliseconds) override;
    // Flag byte: 0x51 with the low byte, then the output flushes.
    void BeginLayer(int32_t layer) override;
    // End of job: 0x520000, then the output flushes.
    void EndLayer() override;
    void AddPoints(int32_t count) override;

    // The head transform in both of the device's slots, and its inverse.
    void SetHeadTransform(const CTransMatrix& transform);
    const CTransMatrix& GetHeadTransform() const { return m_HeadTransform[0]; }
    const CTransMatrix& GetInverseHeadTransform() const { return m_InverseHead; }

    CInfoDC& GetInfoDevice() { return m_InfoDevice; }

private:
    CInfoDC m_InfoDevice;
    CTransMatrix m_HeadTransform[2];
    CTransMatrix m_InverseHead;
};
