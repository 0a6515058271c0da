#pragma once
#include "core/devices/CInfoDC.h"

// The dry-run device under the view's recording. Its resolutions follow the maximum
// zoom: the closer the view can come, the finer curves are cut.
class CViewInfoDC : public CInfoDC {
public:
    explicit CViewInfoDC(float maxZoom)
        : m_fMinResolution(9000.0f / maxZoom), m_fMinCurveResolution(20000.0f / maxZoom)
    {
    }
    float GetMinResolution() const override { return m_fMinResolution; }
    float GetMinCurveResolution() const override { return m_fMinCurveResolution; }

private:
    float m_fMinResolution;
    float m_fMinCurveResolution;
};
