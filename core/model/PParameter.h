#pragma once
#include "core/persist/PPersistent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The values every laser parameter carries, in the units the sets store them.
// Starting values are the parameter editor's.
struct ParameterValues {
    int32_t markSpeed = 1000;         // "vMark", mm/s
    int32_t jumpSpeed = 10000;        // "vJump", mm/s
    int32_t jumpDelay = 300;          // µs
    int32_t markDelay = 0;            // µs
    int32_t strokeDelay = 150;        // µs
    int32_t laserOnDelay = 100;       // µs, may be negative
    int32_t laserOffDelay = 100;      // µs
    float laserFrequency = 10000.0f;  // Hz
    float markingIntensity = 50.0f;   // %
    int32_t lineWidth = 10;           // µm
    int32_t lineOverlap = 0;          // per mille; 0 counts as 1000
    float queueswitch = 10.0f;        // Q-switch opening time, µs
    char operatingMode = 'q';         // 'q' pulsed, 'c' continuous
    float fpsCorrection = 1.0f;       // factor
    uint32_t minVector = 10;          // µm
    uint32_t maxVector = 999999;      // µm
    float greyScale = 1.0f;           // factor 0..1 (the editor shows percent)
    int32_t pulseWidth = 50;          // ns

    friend bool operator==(const ParameterValues&, const ParameterValues&) = default;
};

// Base of the laser parameter classes. Class tree (the marking device acts on
// CSimpleParameter and everything derived from it):
//   PParameter <- CSimpleParameter <- CNdYAGParameter <- CCO2Parameter
// Every class answers all the value names of kValueNames; subclasses add
// their own settings through the protected hooks.
class PParameter : public PPersistent {
public:
    // The value attributes, in the order the controller's data tree lists them.
    static constexpr int kValueCount = 18;
    static const char* const kValueNames[kValueCount];

    // CheckValue results.
    static constexpr int kValid = 0;
    static constexpr int kUnknownName = 1;
    static constexpr int kOutOfRange = 2;

    ~PParameter() override;

    // 0-based position in the set that holds it.
    uint16_t GetIndex() const { return m_iIndex; }
    void SetIndex(uint16_t index) { m_iIndex = index; }

    int32_t GetLineWidth() const { return m_values.lineWidth; }
    // "LineOverlap" / 1000, or 1.0 when it is 0.
    float GetLineOverlapFactor() const;
    int32_t GetJumpDelay() const { return m_values.jumpDelay; }
    int32_t GetMarkDelay() const { return m_values.markDelay; }
    int32_t GetStrokeDelay() const { return m_values.strokeDelay; }
    int32_t GetJumpSpeed() const { return m_values.jumpSpeed; }
    int32_t GetMarkSpeed() const { return m_values.markSpeed; }
    uint32_t GetMinVector() const { return m_values.minVector; }
    uint32_t GetMaxVector() const { return m_values.maxVector; }
    float GetFrequency() const { return m_values.laserFrequency; }
    float GetMarkingIntensity() const { return m_values.markingIntensity; }
    const ParameterValues& GetValues() const { return m_values; }

    // A new parameter of the same class and database with the same settings and
    // index and a fresh UUID.
    std::unique_ptr<PParameter> Clone() const;

    // Same class and equal laser settings (values and the class's own); the
    // UUID, index and time stamp do not count.
    bool operator==(const PParameter& other) const;

    // Checks a value by name without changing anything: kValid, kUnknownName or
    // kOutOfRange (also for text that is no number of the value's kind).
    int CheckValue(std::string_view name, std::string_view value) const;

    // The values, the class's own settings and "UUID" (false when none).
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // Takes a value only when CheckValue finds it valid; "UUID" as the base.
    bool SetAttribute(std::string_view name, const char* text) override;
    // Values, own settings, UUID, index, name and time stamp of a parameter of
    // the same class (another class: only the base part).
    void Assign(const PPersistent& other) override;

    // Record: the value block ("UUID" when set, the values, the class's own
    // settings) and the trailer. Restore takes a record only as a whole.
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;

protected:
    explicit PParameter(CPerDatabase* database);

    // The class's own settings, as named text values.
    virtual std::vector<std::string> GetOwnNames() const { return {}; }
    virtual int CheckOwnValue(std::string_view name, std::string_view value) const { return kUnknownName; }
    virtual bool GetOwnAttribute(std::string_view name, std::string& value) const { return false; }
    virtual bool SetOwnAttribute(std::string_view name, std::string_view value) { return false; }
    // A new default object of the same class on the same database.
    virtual std::unique_ptr<PParameter> NewOfSameClass() const = 0;

    ParameterValues m_values;

private:
    uint16_t m_iIndex = 0;
};
