#pragma once
#include "core/model/CNdYAGParameter.h"

// Laser parameter of CO2 lasers: the pulsed-laser values plus a power scale,
// the share (percent) of the marking intensity that the laser gets.
class CCO2Parameter : public CNdYAGParameter {
public:
    static constexpr const char* kClassName = "CCO2Parameter";
    static constexpr int32_t kDefaultPowerScale = 100;

    // The trailing arguments exist for callers that pass 0; they carry nothing.
    explicit CCO2Parameter(CPerDatabase* database = nullptr, int = 0, int = 0);
    const char* GetClassName() const override { return kClassName; }

    // Sets the power scale (0..100 %); other values are refused (false).
    bool SetValue30(int value);
    int32_t GetPowerScale() const { return m_iPowerScale; }

protected:
    std::unique_ptr<PParameter> NewOfSameClass() const override;
    std::vector<std::string> GetOwnNames() const override;
    int CheckOwnValue(std::string_view name, std::string_view value) const override;
    bool GetOwnAttribute(std::string_view name, std::string& value) const override;
    bool SetOwnAttribute(std::string_view name, std::string_view value) override;

private:
    int32_t m_iPowerScale = kDefaultPowerScale;
};
