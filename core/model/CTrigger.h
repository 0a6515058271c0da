#pragma once
#include "core/model/internal/TableRecord.h"

#include <cstdint>

// The three triggers of a product configuration (start "A", follow "B", stop "S"),
// each a mode, an input channel and a slope. Embedded in every product configuration;
// also stored on its own.
//
// Attributes "AMode", "AInputChn", "ASlope", "BMode", "BInputChn", "BSlope",
// "SMode", "SInputChn", "SSlope" (decimal). Modes: 0 automatic, 1 input 2 or 3,
// 2 none, 3 program, 5 input 1; slope 1 rising, 0 falling.
class CTrigger : public qx::product::TableRecord<CTrigger, 9> {
public:
    explicit CTrigger(CPerDatabase* database = nullptr);
    // Values, UUID and header of another trigger set.
    CTrigger& operator=(const CTrigger& other);

    const char* GetClassName() const override { return "CTrigger"; }

    // 0 acceptable, 2 out of range (or not a number), 1 not a trigger attribute.
    int CheckAttribute(std::string_view name, const char* value) const;
    using TableRecord::HasAttribute;
    // Name and text of every value attribute (not the UUID), in record order.
    using TableRecord::AppendValues;

    // trigger 0 start, 1 follow, 2 stop.
    int32_t GetMode(int trigger) const { return m_values[Slot(trigger) * 3]; }
    int32_t GetInputChannel(int trigger) const { return m_values[Slot(trigger) * 3 + 1]; }
    int32_t GetSlope(int trigger) const { return m_values[Slot(trigger) * 3 + 2]; }

private:
    friend class qx::product::TableRecord<CTrigger, 9>;
    static int Slot(int trigger) { return trigger < 0 ? 0 : trigger > 2 ? 2 : trigger; }
    qx::product::FieldTable<9> Fields() const;

    // Mode, input channel, slope of start, follow and stop trigger. A new configuration starts
    // automatically and has no follow or stop trigger: settings every peer can name (a remote
    // client reads each configuration's triggers as one code when it connects).
    int32_t m_values[9] = {0, 0, 0, 2, 0, 0, 2, 0, 0};
};
