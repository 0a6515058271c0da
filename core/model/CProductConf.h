#pragma once
#include "core/model/CConveyor.h"
#include "core/model/CTrigger.h"
#include "core/model/internal/FieldTable.h"
#include "core/persist/CSubject.h"

#include <cstdint>
#include <string>

class PHead;

// A product configuration (category "Product"): the marking head it uses, the
// start, lock and stop distances or delays, the triggers and the product movement.
//
// Attributes: "HeadName", "ZOffset" (µm), "StartDelay", "StartDist", "LockDelay",
// "LockDist", "StopDelay", "StopDist" (µs or µm, decimal; "%f" texts are taken and
// rounded), the conveyor's ("Mode", "Angle", "Speed", "DistU", "MarksU", "Rotation",
// "Slip", "VMax") and the trigger's ("AMode" ... "SSlope") and "UUID".
// Defaults are the product page's: lock and stop 5 ms / 5 mm, speed 1 mm/s, ...
class CProductConf : public CSubject {
public:
    explicit CProductConf(CPerDatabase* database = nullptr);
    // Values (with conveyor and trigger), UUID, name and time stamp; observers stay.
    CProductConf& operator=(const CProductConf& other);

    const char* GetClassName() const override { return "CProductConf"; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // An accepted text that changes the value sets the changed flag.
    bool SetAttribute(std::string_view name, const char* text) override;
    void Assign(const PPersistent& other) override;
    void SetDatabase(CPerDatabase* database) override;

    // 0 acceptable, 2 out of range, 1 a name it does not know: the six delays and
    // distances below 16000001, "HeadName" and "ZOffset" always, "StartTrigger" 1..8,
    // "ConsTrigger" 0..8, "StopTrigger" 0 or 2..7 (trigger codes), conveyor and
    // trigger attributes by their own checks.
    int CheckAttribute(std::string_view name, const char* value) const;

    // Takes the name when "Heads" holds a head of that name; false otherwise.
    bool SetHeadName(const char* name);
    const std::string& GetHeadName() const { return m_strHeadName; }
    // The head of that name in "Heads", else the first head there; null when none.
    PHead* GetHead() const;

    bool IsChanged() const { return m_bChanged; }
    // Clears the changed flag and tells the observers.
    void Notify() override;

    CConveyor& GetConveyor() { return m_conveyor; }
    const CConveyor& GetConveyor() const { return m_conveyor; }
    CTrigger& GetTrigger() { return m_trigger; }
    const CTrigger& GetTrigger() const { return m_trigger; }

    // StartDelay, StartDist, LockDelay, LockDist, StopDelay, StopDist in that order.
    uint32_t GetDelay(int index) const { return m_delays[index < 0 ? 0 : index > 5 ? 5 : index]; }
    int32_t GetZOffset() const { return m_iZOffset; }

private:
    qx::product::FieldTable<8> Fields() const;
    void CopyValues(const CProductConf& other);

    std::string m_strHeadName;
    int32_t m_iZOffset = 0;
    uint32_t m_delays[6] = {0, 0, 5000, 5000, 5000, 5000};
    CConveyor m_conveyor;
    CTrigger m_trigger;
    bool m_bChanged = false;
};
