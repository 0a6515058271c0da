#include "core/graphics/fields/CShift.h"

#include "core/graphics/fields/internal/FieldGlyphs.h"
#include "core/persist/Bidi.h"
#include "core/persist/Clock.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

#include <algorithm>
#include <cstring>

CShift::CShift(std::vector<CShiftCode> codes) : m_Codes(std::move(codes))
{
    SetType('C');
    // Sizes of the longest text: the reader may set others.
    int bytes = 0;
    for (const CShiftCode& code : m_Codes) {
        bytes = std::max(bytes, static_cast<int>(code.GetText().size()));
        const std::optional<std::u16string> wide = Utf8ToWide(code.GetText());
        m_iPositions = std::max(m_iPositions, wide ? static_cast<int>(wide->size()) : 0);
    }
    SetLength(bytes);
    SetMaxLength(m_iPositions);
}

CShift::~CShift() = default;

CShift& CShift::operator=(const CShift& source)
{
    if (&source == this)
        return *this;
    PDynamic::operator=(source);
    m_bWeekdayMode = source.m_bWeekdayMode;
    m_Codes = source.m_Codes;
    return *this;
}

bool CShift::GetTimeRecord(CTimeRecord& record) const
{
    struct tm now {};
    if (GetCurrentLocalTime(now) == kNoTime)
        return false;
    record = qx::TimeRecordFromTm(now);
    record.week = -1;
    return true;
}

void CShift::SetFixedTime(const CTimeRecord& time)
{
    m_FixedTime = time;
    m_bFixed = true;
}

bool CShift::Update(int mode)
{
    if (mode == 2)
        return true;
    CTimeRecord time;
    if (m_bFixed)
        time = m_FixedTime;
    else if (!GetTimeRecord(time))
        time = CTimeRecord{};  // no clock: midnight, so row 0 or an all-day row
    m_iRow = qx::SelectShiftRow(m_Codes, time.hour, time.minute, time.weekday);
    if (m_iRow < 0)
        return true;
    const std::string& text = m_Codes[static_cast<std::size_t>(m_iRow)].GetText();

    bool changed = false;
    float width = 0.0f;
    if (STLpIntVector* records = GetPaths()) {
        std::u16string wide;
        if (!qx::DecodeUtf8(text, wide))
            wide.clear();
        ShapeArabic(wide);
        BidiReorder(wide, GetTextDirection());
        // Every position of the longest text, not the length of the text shown
        // last: a longer text must get all its records back.
        const int length = std::max(m_iPositions, GetMaxLength());
        for (int k = 0; k < records->Count(); ++k) {
            PPolygroup* glyph = nullptr;
            if (k < length)
                glyph = LookupGlyph(k < static_cast<int>(wide.size()) ? wide[static_cast<std::size_t>(k)] : 0, false);
            changed |= qx::PointRecordAt(records, k, glyph, width);
        }
    }
    // The value follows the row, with or without records (a variable shows it).
    const char* value = GetValue();
    if (changed || value == nullptr || text != value) {
        const std::optional<std::u16string> wide = Utf8ToWide(text);
        SetValueW(wide ? wide->c_str() : u"", 0);
    }
    if (changed)
        NotifyPath(width);
    return true;
}

std::unique_ptr<PDynamic> CShift::Clone(bool newUuid) const
{
    auto clone = std::make_unique<CShift>(m_Codes);
    clone->m_iPositions = m_iPositions;
    // The value while the clone has no drawing path yet.
    if (const char* value = GetValue()) {
        const std::string head(value, std::min<std::size_t>(std::strlen(value),
                                                            static_cast<std::size_t>(std::max(GetLength(), 0))));
        clone->SetValue(head.c_str());
    }
    CopySettingsTo(*clone, newUuid);
    clone->m_bWeekdayMode = m_bWeekdayMode;
    return clone;
}
