#pragma once
#include "core/graphics/fields/CDateOffset.h"
#include "core/graphics/fields/PDynamic.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A date ('D') or time ('T') field. It shows the clock, moved by its offsets, in
// a format of items (digits of the date and time, characters of user-defined
// names, separators). Its value is not the date but the offsets, as the 24-
// character text that variables carry (see CDateOffset.h); the shown text is
// composed again at every update before a marking.
class CDate : public PDynamic {
public:
    CDate();
    ~CDate() override;
    // The job copy: the base copy, then items, offsets, composed text, name
    // lists with their names and widths, and the fixed time.
    CDate& operator=(const CDate& source);

    // The items (codes 0-39, see internal/DateFormat.h) and offsets; the value
    // text of the offsets becomes the field's (first) text. Clears the fixed
    // time. Returns 0.
    int SetFormat(const int* items, int count, const CDateOffset& offsets);
    // The name lists: a copy of `names` (null: none), the items of one name run,
    // and the list's name in the template (null clears it).
    void SetDayFormat(const char* listName, const std::vector<std::string>* names, int width);
    void SetWeekdayFormat(const char* listName, const std::vector<std::string>* names, int width);
    void SetMonthFormat(const char* listName, const std::vector<std::string>* names, int width);
    void SetYearFormat(const char* listName, const std::vector<std::string>* names, int width);
    const char* GetDayFormatName() const { return ListName(0); }
    const char* GetWeekdayFormatName() const { return ListName(1); }
    const char* GetMonthFormatName() const { return ListName(2); }
    const char* GetYearFormatName() const { return ListName(3); }
    // Lists in the order day, weekday (Monday first), month, year; null when none.
    const std::vector<std::string>* GetNames(int kind) const;
    int GetNameWidth(int kind) const;

    int GetItemCount() const { return m_pItems != nullptr ? m_pItems[0] : 0; }
    // Null while there are none.
    const int* GetItems() const { return m_pItems != nullptr ? m_pItems + 1 : nullptr; }
    const CDateOffset& GetOffsets() const;
    bool HasFixedTime() const { return m_pRare != nullptr && m_pRare->fixedTime.has_value(); }

    // Modes 0, 1 and 3 compose the text and point the records at its glyphs;
    // mode 2 does nothing.
    bool Update(int mode) override;
    // An offsets text: refused (0, offsets kept) when it does not read or does
    // not format back into 24 characters. A date field keeps its own hours.
    int SetValue(const char* text) override;
    // The composed text; null before the first update.
    const char* GetDisplayText() const override;
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override;
    // Clone, owning new records on the same glyphs.
    std::unique_ptr<PDynamic> CloneWithPaths(bool newUuid) const override;
    // The clock moved by the offsets; the 1 January 1970 record and false when
    // no time can be had.
    bool GetTimeRecord(CTimeRecord& record) const override;
    // Shows this time instead of the clock until the format is set again.
    void SetFixedTime(const CTimeRecord& time) override;

protected:
    const qx::CompactUid* HeldUid() const override { return &m_Uid; }
    qx::CompactUid& MakeUid() override { return m_Uid; }

private:
    void SetNameFormat(int kind, const char* listName, const std::vector<std::string>* names, int width);
    const char* ListName(int kind) const;
    // Composes the text and renders it; tells the path when asked and something changed.
    void Refresh(bool notify);

    // User-defined name lists of the day, weekday, month and year items.
    struct NameFormats {
        int widths[4] = {0, 0, 0, 0};
        FieldText listNames[4];
        std::unique_ptr<std::vector<std::string>> names[4];
    };

    void SetItems(const int* items, int count);
    void SetOffsets(const CDateOffset& offsets);
    NameFormats* Names() const { return m_pRare != nullptr ? m_pRare->nameFormats.get() : nullptr; }

    // First, so that it lies in the room the base leaves at its end.
    bool m_bFreshCopy = false;
    // The count and then the items, and the shown text as a field text: a
    // template has a date or time field in many text blocks, and a vector and
    // an optional string took 64 bytes in each. The items lie in a row of a
    // table the whole program shares (its few formats), or in a block of the
    // field's own when the table has no room.
    const int* m_pItems = nullptr;
    FieldText m_Composed;
    // Offsets, a fixed time and name lists, which most dates lack: a block
    // made when one is set (the lists in a block of their own inside). None
    // reads as no offsets, the clock and no lists.
    struct Rare {
        CDateOffset offsets;
        std::optional<CTimeRecord> fixedTime;  // none: the clock
        std::unique_ptr<NameFormats> nameFormats;
    };
    Rare& MakeRare();
    std::unique_ptr<Rare> m_pRare;
    // Every date gets a UUID: in place, not in the base's settings block.
    qx::CompactUid m_Uid;
};
