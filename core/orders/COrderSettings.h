#pragma once

// The process-wide settings of the marking orders: placement scale factors, a
// tolerance and the field limits orders check against. Created on first use;
// the automation server deletes it when it is ended, after its last object.
class COrderSettings {
public:
    // Values the settings start with (the tolerance and limits are in 0.0001 mm).
    static constexpr float kDefaultTolerance = 0.0f;
    static constexpr int kDefaultLowerLimit = -1000000;
    static constexpr int kDefaultUpperLimit = 1000000;

    // The settings object, made on first use (also after ReleaseInstance).
    static COrderSettings& Instance();
    static bool HasInstance();
    // Deletes the object; nothing may hold a reference to it then.
    static void ReleaseInstance();

    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fTolerance = kDefaultTolerance;
    int m_nLowerLimit = kDefaultLowerLimit;
    int m_nUpperLimit = kDefaultUpperLimit;
};
