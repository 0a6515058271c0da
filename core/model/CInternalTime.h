#pragma once
#include "core/model/internal/FieldTable.h"
#include "core/persist/PPersistent.h"

#include <ctime>
#include <string>
#include <string_view>

// A time stamp as calendar values: year (four digits), month 1..12, day, hour,
// minute, second. Converts from and to the nine-integer struct tm of the records.
// Stored in category "Config".
//
// Attributes "Year", "Month", "Day", "Hour", "Minute", "Second" (decimal) and
// "Time", the text form "%.2dy%.2dm%.2dd%.2dh%.2dm%.2ds" with the year's last two
// digits ("24y06m12d10h05m07s"; read back as a year 2000..2099).
class CInternalTime : public PPersistent {
public:
    explicit CInternalTime(CPerDatabase* database = nullptr);
    explicit CInternalTime(const struct tm& time);
    CInternalTime& operator=(const CInternalTime& other);

    const char* GetClassName() const override { return "CInternalTime"; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    void Assign(const PPersistent& other) override;

    // From a struct tm: year + 1900, month + 1; the other fields are not used.
    void SetTime(const struct tm& time);
    // Back: year - 1900, month - 1, daylight saving -1 (let the library decide),
    // weekday and day of the year 0.
    void GetTime(struct tm& out) const;
    struct tm GetTime() const;
    void Set(int year, int month, int day, int hour, int minute, int second);

    int GetYear() const { return m_iYear; }
    int GetMonth() const { return m_iMonth; }
    int GetDay() const { return m_iDay; }
    int GetHour() const { return m_iHour; }
    int GetMinute() const { return m_iMinute; }
    int GetSecond() const { return m_iSecond; }

    std::string Format() const;
    // Takes a text of Format's form; false (nothing changed) otherwise.
    bool Parse(std::string_view text);

private:
    qx::product::FieldTable<6> Fields() const;

    int32_t m_iYear = 1900;
    int32_t m_iMonth = 1;
    int32_t m_iDay = 1;
    int32_t m_iHour = 0;
    int32_t m_iMinute = 0;
    int32_t m_iSecond = 0;
};
