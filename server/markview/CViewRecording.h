#pragma once
#include "core/devices/CCacheDC.h"
#include "core/persist/CDrawOptions.h"

#include <optional>

// The view's picture: a recording that leaves out a parameter level or drawing options
// equal to the ones it recorded last (the target still hears every call). Every record of a
// job gives both before it draws, and the records of a large job mostly give the same ones:
// their copies were about half of what the picture held. A parameter object is always
// recorded (another object may come at the same address).
class CViewRecording : public CCacheDC {
public:
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    void SetDrawOptions(const CDrawOptions* options) override;
    // Empties the recording; the next parameter and options are recorded whatever they are.
    void Reset();

private:
    std::optional<int> m_lastLevel;  // the index last recorded, 0 for none
    bool m_bOptionsRecorded = false;
    std::optional<CDrawOptions> m_lastOptions;  // nullopt: none
};
