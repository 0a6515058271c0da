/*
 * Passes each drawing primitive and parameter to the measuring device and then, with the same
 * arguments, to the base encoder, so the measurement covers what is sent. Begin, End and the layer
 * calls bypass the measuring device.
 */
#include "server/markchannel/CMarkDirectDC.h"

CMarkDirectDC::CMarkDirectDC(PInterface* output) : CMarkDC(output) {}

CMarkDirectDC::~CMarkDirectDC() = default;

void CMarkDirectDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    m_InfoDevice.MoveTo(x, y, pointCount);
    CMarkDC::MoveTo(x, y, pointCount);
}

void CMarkDirectDC::LineTo(int32_t x, int32_t y)
{
    m_InfoDevice.LineTo(x, y);
    CMarkDC::LineTo(x, y);
}

void CMarkDirectDC::JumpTo(int32_t x, int32_t y)
{
    m_InfoDevice.JumpTo(x, y);
    CMarkDC::JumpTo(x, y);
}

void CMarkDirectDC::SetParameterSet(const CParameterSet* set)
{
    m_InfoDevice.SetParameterSet(set);
    CMarkDC::SetParameterSet(set);
}

void CMarkDirectDC::SetParameter(ParamRef parameter)
{
    m_InfoDevice.SetParameter(parameter);
    CMarkDC::SetParameter(parameter);
}

void CMarkDirectDC::Begin()
{
    CMarkDC::Begin();
}

void CMarkDirectDC::End()
{
    CMarkDC::End();
    Flush();
}

void CMarkDirectDC::SetLayerDelay(int32_t milliseconds)
{
    WriteWait(milliseconds);
}

void CMarkDirectDC::BeginLayer(int32_t layer)
{
    // Layer 256 is sent as 0x510000, the same word as layer 0.
    WriteFlagByte(static_cast<uint32_t>(layer));
    Flush();
}

void CMarkDirectDC::EndLayer()
{
    WriteEndOfJob();
    Flush();
}

void CMarkDirectDC::AddPoints(int32_t count)
{
    m_InfoDevice.AddPoints(count);
    CMarkDC::AddPoints(count);
}

void CMarkDirectDC::SetHeadTransform(const CTransMatrix& transform)
{
    m_HeadTransform[0] = transform;
    m_HeadTransform[1] = transform;
    // Invert works in place, so it runs on a copy and both head slots keep the forward transform.
    m_InverseHead = transform;
    m_InverseHead.Invert();
}
