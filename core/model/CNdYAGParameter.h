#pragma once
#include "core/model/CSimpleParameter.h"

// Laser parameter of pulsed (Q-switched) lasers. A new one takes its frequency,
// Q-switch time and pulse width from the database's "Laser" entries when they
// are there (see docs/model.md); the template's laser statements make single-
// value objects of it (SetValueKind).
class CNdYAGParameter : public CSimpleParameter {
public:
    static constexpr const char* kClassName = "CNdYAGParameter";

    // Which value a single-value object carries.
    static constexpr int kKindNone = 0;
    static constexpr int kKindFrequency = 1;
    static constexpr int kKindIntensity = 2;
    static constexpr int kKindSpeed = 3;
    static constexpr int kKindAll = 4;

    explicit CNdYAGParameter(CPerDatabase* database = nullptr);
    const char* GetClassName() const override { return kClassName; }

    // Setters of the laser statements; a value outside the record's range is
    // refused (false, value unchanged).
    bool SetPulseFrequency(float hertz);
    bool SetMarkingIntensity(float percent);
    // Rounded half away from zero to whole mm/s.
    bool SetMarkSpeed(double millimetresPerSecond);

    // 0 none, 1 frequency, 2 marking intensity, 3 speed, 4 all values; other
    // kinds are ignored.
    void SetValueKind(int kind);
    int GetValueKind() const { return m_iValueKind; }

protected:
    std::unique_ptr<PParameter> NewOfSameClass() const override;
    std::vector<std::string> GetOwnNames() const override;
    int CheckOwnValue(std::string_view name, std::string_view value) const override;
    bool GetOwnAttribute(std::string_view name, std::string& value) const override;
    bool SetOwnAttribute(std::string_view name, std::string_view value) override;

private:
    int32_t m_iValueKind = kKindNone;
};
