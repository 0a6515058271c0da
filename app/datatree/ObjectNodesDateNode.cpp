// The element of a date field: its offset, day change, format words, shown text
// and its four name lists.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <string>

#include "app/datatree/internal/BuilderText.h"
#include "core/graphics/fields/CDate.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

struct NameList {
    const char* element;
    const char* nameElement;
    const char* sequenceElement;
};

// In the order of CDate's lists: day, weekday, month, year.
constexpr NameList kNameLists[] = {
    {"DayFormat", "DayFormatName", "DayFormatSequence"},
    {"WeekdayFormat", "WeekdayFormatName", "WeekdayFormatSequence"},
    {"MonthFormat", "MonthFormatName", "MonthFormatSequence"},
    {"YearFormat", "YearFormatName", "YearFormatSequence"},
};

const char* ListName(const CDate& field, int kind)
{
    switch (kind) {
    case 0:
        return field.GetDayFormatName();
    case 1:
        return field.GetWeekdayFormatName();
    case 2:
        return field.GetMonthFormatName();
    default:
        return field.GetYearFormatName();
    }
}

// The first offset that is not zero, years before months before days. Weeks count
// as days: a field reads its offsets back as one day count, so "3 weeks" is the
// same as "21 days" and must not show as no offset at all.
void DateOffsetOf(const CDateOffset& offsets, const char*& unit, long long& value)
{
    const long long days = static_cast<long long>(offsets.weeks) * 7 + offsets.days;
    if (offsets.years != 0) {
        unit = "Years";
        value = offsets.years;
    } else if (offsets.months != 0) {
        unit = "Months";
        value = offsets.months;
    } else {
        unit = "Days";
        value = days;
    }
}

}  // namespace

std::string CObjectNodeBuilder::JoinTexts(const std::vector<std::string>* textList, const char* separator)
{
    std::string joined;
    if (!textList)
        return joined;
    for (const std::string& text : *textList) {
        joined += text;
        if (separator)
            joined += separator;
    }
    return joined;
}

bool CObjectNodeBuilder::AddDateFormats(xmlNodePtr dateElement, CDate* dateField)
{
    if (!dateElement || !dateField)
        return false;
    xmlNodePtr formats = W::NewChild(dateElement, "DateFormats");
    if (!formats)
        return false;
    for (int kind = 0; kind < 4; ++kind) {
        const NameList& list = kNameLists[kind];
        xmlNodePtr format = W::NewChild(formats, list.element);
        if (!format || !b::AddText(format, list.nameElement, ListName(*dateField, kind)) ||
            !b::AddText(format, list.sequenceElement, JoinTexts(dateField->GetNames(kind), ":")))
            return false;
    }
    return true;
}

xmlNodePtr CObjectNodeBuilder::CreateDateNode(CDate* dateField)
{
    if (!dateField)
        return nullptr;
    if (dateField->GetType() == 'T')
        return CreateTimeNode(dateField);

    const CDateOffset& offsets = dateField->GetOffsets();
    const char* unit = "Days";
    long long value = 0;
    DateOffsetOf(offsets, unit, value);

    b::OwnedElement element(W::NewNode("Date"));
    if (!element)
        return nullptr;
    xmlNodePtr e = element.get();
    xmlNodePtr offset = W::NewChild(e, "DateOffset");
    // A date field's hour offset is its day change, kept as minus the hour at
    // which the date changes.
    const bool made = offset && b::AddText(offset, "DateOffsetUnit", unit) &&
                      b::AddText(offset, "DateOffsetValue", b::IntText(value)) &&
                      b::AddText(e, "DateChangeOffset", b::IntText(-static_cast<long long>(offsets.hours))) &&
                      AddDateFormat(e, dateField) && b::AddText(e, "Value", dateField->GetDisplayText()) &&
                      AddDateFormats(e, dateField);
    return made ? element.release() : nullptr;
}
