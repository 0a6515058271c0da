#pragma once
#include "core/model/internal/TableRecord.h"

#include <cstdint>
#include <string>

// The focus shifter of the laser (a z axis in the beam path) with its default and
// user calibration, as the controller's data tree lists it.
//
// Attributes: "FocusShifterAttached" ("true"/"false"), "FocusShifterType",
// "FocusShifterName", "DefaultJumpSpeed", "DefaultJumpDelay" (decimal),
// "MaxTravelLength", "MaxPosOffset", "MaxNegOffset", "ZAxisPos1".."ZAxisPos3",
// "FocusDistanceAtPos1".."FocusDistanceAtPos3" (mm, shortest decimal form).
class CFocusShifter : public qx::product::TableRecord<CFocusShifter, 14> {
public:
    explicit CFocusShifter(CPerDatabase* database = nullptr);
    CFocusShifter& operator=(const CFocusShifter& other);

    const char* GetClassName() const override { return "CFocusShifter"; }

    bool IsAttached() const { return m_bAttached; }
    int32_t GetType() const { return m_iType; }
    const std::string& GetShifterName() const { return m_strName; }
    int32_t GetDefaultJumpSpeed() const { return m_iJumpSpeed; }
    int32_t GetDefaultJumpDelay() const { return m_iJumpDelay; }
    float GetMaxTravelLength() const { return m_fMaxTravel; }
    float GetMaxPosOffset() const { return m_fMaxPosOffset; }
    float GetMaxNegOffset() const { return m_fMaxNegOffset; }
    // Calibration point 0..2: z position and the focus distance measured there.
    float GetZAxisPos(int i) const { return m_fZ[Slot(i)]; }
    float GetFocusDistanceAtPos(int i) const { return m_fFocus[Slot(i)]; }

private:
    friend class qx::product::TableRecord<CFocusShifter, 14>;
    static int Slot(int i) { return i < 0 ? 0 : i > 2 ? 2 : i; }
    qx::product::FieldTable<14> Fields() const;

    bool m_bAttached = false;
    int32_t m_iType = 0;
    std::string m_strName;
    int32_t m_iJumpSpeed = 0;
    int32_t m_iJumpDelay = 0;
    float m_fMaxTravel = 0.0f;
    float m_fMaxPosOffset = 0.0f;
    float m_fMaxNegOffset = 0.0f;
    float m_fZ[3] = {0.0f, 0.0f, 0.0f};
    float m_fFocus[3] = {0.0f, 0.0f, 0.0f};
};
