#pragma once
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/fields/internal/SerialStepping.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A serial number: a counter over a range of 8-bit characters that steps after
// every repeat-th marking, from a start to an end value and back to the start
// (optionally reporting the end to the job). Its slot in the variable block
// holds the value, a zero byte and the count of markings done with the value,
// so that a restarted controller or program continues the count.
class CSerial : public PDynamic {
public:
    // The settings as the controller data tree names them (GetSettingName).
    enum class Setting {
        StartValue,
        EndValue,
        Increment,
        Repeat,
        StartCharVisible,  // the leading flag
        StartRange,
        EndRange,
        RepeatValue,  // the repeat count
        StopOnEnd,
    };
    static const char* GetSettingName(Setting setting);

    CSerial();
    ~CSerial() override;
    // The job copy: the base copy and the counter settings with the repeat
    // count; no repeat-count slot is taken over.
    CSerial& operator=(const CSerial& source);

    // The counter: the start text right-aligned into `length` characters (padded
    // with the range start character when `leading`, else with spaces), the end
    // as given, the increment (0 or below counts down), markings per value and
    // the range. The field shows the start value with repeat count 0.
    void SetParameters(const char* start, const char* end, int increment, int repeat, int length,
                       bool leading, char rangeStart, char rangeEnd, bool stopOnEnd);
    bool GetStopOnEnd() const { return m_bStopOnEnd; }
    const char* GetStartValue() const { return m_Settings.start.c_str(); }
    const char* GetEndValue() const { return m_Settings.end.c_str(); }
    int GetIncrement() const { return m_Settings.increment; }
    int GetCounterLength() const { return m_Settings.length; }
    bool GetLeading() const { return m_Settings.leading; }
    char GetRangeStart() const { return m_Settings.rangeStart; }
    char GetRangeEnd() const { return m_Settings.rangeEnd; }

    // Right-aligns and checks a counter text, then makes it the value with
    // repeat count 0; 0 and nothing changed when it lies outside start..end.
    int SetCounterText(std::string text);
    // The range arithmetic of this field's range.
    int TextToCounterValue(const char* text) const;
    std::string CounterValueToText(int value) const;

    // Mode 2 counts the marking and steps the value every repeat-th time;
    // mode 0, and modes 1 and 3 after a change, render the value.
    bool Update(int mode) override;
    // Value, zero byte, repeat count ("%d" and a zero byte).
    char* StoreValue(char* slot) override;
    // Reads the value and the repeat count back; a slot of the older layout
    // without repeat count is reported ("old version ") and ends after the value.
    char* RestoreValue(char* slot) override;
    // A counter text within start..end (padding is added); resets the repeat count.
    int SetValue(const char* text) override;
    // The text padded to the maximum length; none when empty or too long.
    std::optional<std::string> FormatValue(const char* text) const override;
    // The start value.
    const char* GetDefault() const override;
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override;
    // Value, zero byte and repeat count.
    int GetStoreSize() const override;
    // The shown text without its leading spaces.
    const char* GetTrimmedText() const override;
    int GetRepeat() const override { return m_iRepeat; }
    void SetRepeat(int repeat) override;
    int GetRepeatCount() const override { return m_iRepeatCount; }
    // False, and nothing changed, outside 0..repeat.
    bool SetRepeatCount(int count) override;

protected:
    const qx::CompactUid* HeldUid() const override { return &m_Uid; }
    qx::CompactUid& MakeUid() override { return m_Uid; }

private:
    void WriteRepeatCount();
    void Render();

    // The repeat count's part of the slot; null when the field has none.
    char* RepeatSlot() const;

    // Flags first, in the room the base leaves at its end, and the settings'
    // spare room used: a template has a serial in many text blocks, and
    // 136 bytes take a 144-byte heap chunk (StorageSizes).
    bool m_bHasStart = false;
    bool m_bStopOnEnd = false;
    [[no_unique_address]] qx::SerialSettings m_Settings;
    // Characters of the repeat count's part of the slot, its zero byte
    // included: at most 12.
    std::uint8_t m_RepeatWidth = 2;
    int m_iRepeat = 1;
    int m_iRepeatCount = 0;
    // Where the repeat count's part lies from the start of the slot; -1 for
    // nowhere (no slot taken, or one of the older layout).
    int m_iRepeatOffset = -1;
    // Every serial gets a UUID: in place, not in the base's settings block.
    qx::CompactUid m_Uid;
};
