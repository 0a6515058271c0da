#pragma once
#include "core/model/internal/TableRecord.h"

#include <cstdint>

// How the product moves past the laser: the movement mode and its speed, encoder
// and angle values. Embedded in every product configuration; also stored on its own.
//
// Attributes: "Mode" (0 no movement, 1 encoder, 4 constant speed, 8 extra),
// "Angle" (degrees, "%f"), "Speed" (µm/s), "DistU" (µm per revolution), "MarksU"
// (encoder marks per revolution), "Rotation" (direction monitoring 0, 1, 2),
// "Slip" and "VMax" ("%f").
class CConveyor : public qx::product::TableRecord<CConveyor, 8> {
public:
    explicit CConveyor(CPerDatabase* database = nullptr);
    // Values, UUID and header of another conveyor.
    CConveyor& operator=(const CConveyor& other);

    const char* GetClassName() const override { return "CConveyor"; }

    // 0 acceptable, 2 out of range (or not a number), 1 not a conveyor attribute.
    int CheckAttribute(std::string_view name, const char* value) const;
    using TableRecord::HasAttribute;
    // Name and text of every value attribute (not the UUID), in record order.
    using TableRecord::AppendValues;

    int32_t GetMode() const { return m_iMode; }
    float GetAngle() const { return m_fAngle; }
    int32_t GetSpeed() const { return m_iSpeed; }
    int32_t GetDistU() const { return m_iDistU; }
    int32_t GetMarksU() const { return m_iMarksU; }
    int32_t GetRotation() const { return m_iRotation; }
    float GetSlip() const { return m_fSlip; }
    float GetVMax() const { return m_fVMax; }

private:
    friend class qx::product::TableRecord<CConveyor, 8>;
    qx::product::FieldTable<8> Fields() const;

    int32_t m_iMode = 0;
    float m_fAngle = 0.0f;
    int32_t m_iSpeed = 1000;
    int32_t m_iDistU = 1000;
    int32_t m_iMarksU = 1;
    int32_t m_iRotation = 0;
    float m_fSlip = 1.0f;
    float m_fVMax = 10.0f;
};
