/*
 * Drives a polyline from announcement to last point: MoveTo stores the total, LineTo counts up to
 * it, and MarkPoint picks the command from the two counters. The current position is kept
 * uncompensated and the lens table is applied just before a point is queued, so step lengths do
 * not depend on the lens. SetParameter supplies the vector limits LineTo works with, so it has to
 * precede the points it is meant for.
 */
#include "core/devices/PMarkDC.h"

#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Caps an unsigned limit before the cast, so that 0xFFFFFFFF becomes 2147483647 and not -1.
int32_t VectorLimit(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, 0x7FFFFFFF)); }

}  // namespace

PMarkDC::PMarkDC()
{
    m_WaitForLayer.SetName("PMarkDC::m_WaitForLayer");
    m_LockQueue.SetName("PMarkDC::m_LockQueue");
    LoadLensTable();
}

PMarkDC::~PMarkDC() = default;

void PMarkDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    // Stored first, because CompensatePoint changes x and y in place.
    m_iCurrentX = x;
    m_iCurrentY = y;
    m_iPointTotal = pointCount;
    m_iPointCount = 0;
    CompensatePoint(x, y);
    PushCommand(kJump, x, y);
    m_iPointCount = 1;
}

void PMarkDC::LineTo(int32_t x, int32_t y)
{
    // Points past the announced total are ignored until AddPoints raises it.
    if (m_iPointCount >= m_iPointTotal)
        return;
    // Step length: the larger coordinate difference in µm.
    const int64_t dx = std::llabs((int64_t(x) - m_iCurrentX) / 10);
    // Widened before subtracting: two int32_t coordinates can lie further apart than an int32_t
    // holds.
    const int64_t dy = std::llabs((int64_t(y) - m_iCurrentY) / 10);
    const int64_t d = std::max(dx, dy);
    // The last announced point is never dropped; a dropped point leaves the
    // current point where it was.
    if (d < int64_t(m_iMinVector) - 1 && int64_t(m_iPointCount) + 1 < m_iPointTotal) {
        // With a minimum of 10 a step of 8 is dropped and one of 9 kept. The dropped point still
        // counts; otherwise the total would not be reached and the closing kMarkLast would be
        // missing.
        ++m_iPointCount;
        return;
    }
    if (d > m_iMaxVector) {
        qx::devices::SplitVector(m_iCurrentX, m_iCurrentY, x, y, int64_t(m_iMaxVector) * 10,
                                 [this](int32_t px, int32_t py) { MarkPoint(px, py); });
    }
    // Raised only after the split, so the intermediate pieces still see a count below the total
    // and go out as kMark.
    ++m_iPointCount;
    MarkPoint(x, y);
}

void PMarkDC::MarkPoint(int32_t x, int32_t y)
{
    m_iCurrentX = x;
    m_iCurrentY = y;
    CompensatePoint(x, y);
    PushCommand(m_iPointCount == m_iPointTotal ? kMarkLast : kMark, x, y);
}

void PMarkDC::JumpTo(int32_t x, int32_t y)
{
    m_iCurrentX = x;
    m_iCurrentY = y;
    CompensatePoint(x, y);
    PushCommand(kJump, x, y);
}

void PMarkDC::SetParameterSet(const CParameterSet* set)
{
    PDC::SetParameterSet(set);
}

void PMarkDC::SetParameter(ParamRef parameter)
{
    // Reset before any early return: an object reference, or a parameter that is not a
    // CSimpleParameter, leaves no limits from the previous selection behind.
    m_iMaxVector = kNoMaxVector;
    m_iMinVector = kNoMinVector;
    // Parameters are selected by index only; an object leaves the selection as it
    // was. Index 0 (none) has no selection word either, so the current one stays.
    if (!parameter.IsIndex())
        return;
    const int index = parameter.GetIndex();
    if (m_pParameterSet != nullptr) {
        if (const PParameter* object = m_pParameterSet->GetParameter(index)) {
            if (dynamic_cast<const CSimpleParameter*>(object) == nullptr)
                return;
            m_iMinVector = VectorLimit(object->GetMinVector());
            m_iMaxVector = VectorLimit(object->GetMaxVector());
            // A limit of 0 would cut a vector into pieces of no length, without end.
            if (m_iMaxVector <= 0)
                m_iMaxVector = kNoMaxVector;
        }
    }
    // Parameters report their index from 0 while references count from 1, hence the comparison
    // with index - 1. If nothing is found, 0 stands for the first parameter; the flag armed by
    // Begin sends the selection even then.
    int previous = 0;
    if (const PParameter* current = m_CurrentParameter.GetObject())
        previous = current->GetIndex();
    else if (m_pParameterSet != nullptr) {
        if (const PParameter* selected = m_pParameterSet->GetParameter(m_CurrentParameter.GetIndex()))
            previous = selected->GetIndex();
    }
    if (m_bForceParameterCommand || previous != index - 1) {
        // Index 3 is sent as 0x450002.
        PushWord(kSelectParameter + static_cast<uint32_t>(index - 1));
        Flush();
        m_bForceParameterCommand = false;
    }
    m_CurrentParameter = parameter;
}

void PMarkDC::Begin()
{
    m_bForceParameterCommand = true;
}

void PMarkDC::End()
{
    PushWord(kEnd);
}

void PMarkDC::SendControlByte(uint32_t value)
{
    // The mask keeps larger values from spilling into the command half of the word.
    PushWord(kControlByte + (value & 0xFF));
    Flush();
}

void PMarkDC::BeginLayer(int32_t layer)
{
    m_iLayer = static_cast<uint8_t>(layer & 0xFF);
    PushWord(kBeginLayer + m_iLayer);
}

void PMarkDC::EndLayer()
{
    PushWord(kEndLayer);
    Flush();
}

void PMarkDC::ReleaseLocks()
{
    m_WaitForLayer.Unlock();
    m_LockQueue.Unlock();
}

void PMarkDC::AddPoints(int32_t count)
{
    // Has to come before the LineTo that reaches the old total, since that point would already
    // have gone out as kMarkLast.
    m_iPointTotal = qx::devices::ClampToInt32(int64_t(m_iPointTotal) + count);
}

void PMarkDC::SendBlockCommand(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    PushWord(kBlock);
    PushWord(a);
    PushWord(b);
    PushWord(c);
    PushWord(d);
    PushWord(e);
}
