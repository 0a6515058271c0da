// Elements of the dynamic fields of a template: serial numbers, prompts, shift codes,
// time fields and the format words of date and time fields.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <string>

#include "app/datatree/internal/BuilderText.h"
#include "core/graphics/fields/DateFormatWords.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/Guid.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

// Starts with Monday, since weekday 1 of a shift code is looked up at index 0.
constexpr const char* kWeekdayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};

// Adds one "ShiftCode" child with its ID, text, start time and weekday. On false, the unfinished
// child stays under the parent, so the caller has to give up the whole element.
bool AddShiftCode(xmlNodePtr parent, const CShiftCode& entry, bool weekdayMode)
{
    xmlNodePtr code = W::NewChild(parent, "ShiftCode");
    if (!code)
        return false;
    // A fresh ID is made on each call, so building the same field twice gives different IDs. They
    // can't be used to recognise an entry later.
    const std::string id = NewGuidId();
    if (id.empty() || !W::NewProp(code, "ID", id.c_str()))
        return false;
    if (!b::AddText(code, "ShiftCodeString", entry.GetText()))
        return false;
    // The two numbers are joined with a colon, and no padding is added here.
    if (!b::AddText(code, "StartingTime", b::IntText(entry.GetHour()) + ":" + b::IntText(entry.GetMinute())))
        return false;
    // Without weekday mode the entry's own weekday is not looked at.
    if (!weekdayMode)
        return b::AddText(code, "Weekday", "Everyday");
    const int weekday = entry.GetWeekday();
    // A weekday outside 1 to 7 would index past the table. Such an entry is kept without a
    // "Weekday" child and still counts as written.
    if (weekday < 1 || weekday > 7)
        return true;
    return b::AddText(code, "Weekday", kWeekdayNames[weekday - 1]);
}

// The format words take these names by position. AddFormat accepts only arrays of exactly six
// names, so a table of another length does not compile.
constexpr const char* kDateWordNames[] = {"DateTextField_1", "DateTextField_2", "DateTextField_3",
                                          "DateTextField_4", "DateTextField_5", "DateTextField_6"};
constexpr const char* kTimeWordNames[] = {"TimeTextField_1", "TimeTextField_2", "TimeTextField_3",
                                          "TimeTextField_4", "TimeTextField_5", "TimeTextField_6"};

// The six format words of a field's item list under `element`.
bool AddFormat(xmlNodePtr element, CDate* field, const char* formatName, const char* const (&childNames)[6],
               bool time)
{
    if (!element || !field)
        return false;
    xmlNodePtr format = W::NewChild(element, formatName);
    if (!format)
        return false;
    // The flag picks whether the items are read as time or as date words; it has to agree with the
    // names passed in.
    const std::vector<std::string> words = qx::FormatWords(field->GetItems(), field->GetItemCount(), time);
    // Both limits are needed: fewer than six words leave the later children out, and words after
    // the sixth are dropped.
    for (std::size_t i = 0; i < words.size() && i < 6; ++i) {
        if (!b::AddText(format, childNames[i], words[i]))
            return false;
    }
    return true;
}

}  // namespace

// Writes the counter's current value, its limits and its repeat settings as text children. If one
// can't be added, the whole element is given up.
xmlNodePtr CObjectNodeBuilder::CreateSerialNode(CSerial* field)
{
    if (!field)
        return nullptr;
    b::OwnedElement element(W::NewNode("SerialNumber"));
    xmlNodePtr e = element.get();
    // The range limits are single characters, so each gets a terminating zero to be usable as
    // text. A zero character gives an empty string.
    const char rangeStart[2] = {field->GetRangeStart(), 0};
    const char rangeEnd[2] = {field->GetRangeEnd(), 0};
    // The first operand tests the node, which was fetched above without a check.
    const bool made = e && b::AddText(e, "Value", field->GetValue()) &&
                      b::AddText(e, "StartValue", field->GetDefault()) &&
                      b::AddText(e, "EndValue", field->GetEndValue()) &&
                      b::AddText(e, "Increment", b::IntText(field->GetIncrement())) &&
                      b::AddText(e, "Repeat", b::IntText(field->GetRepeat())) &&
                      b::AddText(e, "StartCharVisible", b::BoolText(field->GetLeading())) &&
                      b::AddText(e, "StartRange", rangeStart) && b::AddText(e, "EndRange", rangeEnd) &&
                      b::AddText(e, "RepeatValue", b::IntText(field->GetRepeatCount())) &&
                      b::AddText(e, "StopOnEnd", b::BoolText(field->GetStopOnEnd()));
    return made ? element.release() : nullptr;
}

xmlNodePtr CObjectNodeBuilder::CreatePromptNode(CPrompt* field)
{
    if (!field)
        return nullptr;
    // The name can be null, in which case "Standard" is written below.
    const char* once = CPrompt::GetPromptOnceModeName(field->GetPromptOnceMode());
    b::OwnedElement element(W::NewNode("Prompt"));
    xmlNodePtr e = element.get();
    const bool made = e && b::AddText(e, "Value", field->GetValue()) &&
                      b::AddText(e, "MaxLength", b::IntText(field->GetMaxLength())) &&
                      b::AddText(e, "Default", field->GetDefault()) &&
                      b::AddText(e, "PromptOnce", once ? once : "Standard") &&
                      b::AddText(e, "Binary", b::BoolText(field->IsBinary()));
    return made ? element.release() : nullptr;
}

// Writes the current value followed by one child per listed shift. Null means either that there is
// nothing to list or that building failed.
xmlNodePtr CObjectNodeBuilder::CreateShiftCodesNode(CShift* field)
{
    if (!field)
        return nullptr;
    // Entry 0 holds before the first listed start time and is never written, so a
    // table of one entry has nothing to show.
    const std::vector<CShiftCode>& entries = field->GetShiftCodes();
    if (entries.size() < 2)
        return nullptr;
    b::OwnedElement element(W::NewNode("ShiftCodes"));
    if (!element || !b::AddText(element.get(), "Value", field->GetValue()))
        return nullptr;
    // Three entries in the table therefore give two "ShiftCode" children, taken from entries 1 and
    // 2.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!AddShiftCode(element.get(), entries[i], field->GetWeekdayMode()))
            return nullptr;
    }
    return element.release();
}

// Also serves CreateDateNode, which passes on fields of type 'T'. Only one offset is written, with
// its unit beside it.
xmlNodePtr CObjectNodeBuilder::CreateTimeNode(CDate* field)
{
    if (!field)
        return nullptr;
    const CDateOffset& offsets = field->GetOffsets();
    const char* unit = "Hours";
    int value = offsets.hours;
    // Seconds are tested first, then minutes, and hours are what remains. Minutes of 30 with no
    // seconds give "Minutes" and "30"; with all offsets zero the result is "Hours" and "0".
    if (offsets.seconds != 0) {
        unit = "Seconds";
        value = offsets.seconds;
    } else if (offsets.minutes != 0) {
        unit = "Minutes";
        value = offsets.minutes;
    }
    b::OwnedElement element(W::NewNode("Time"));
    if (!element)
        return nullptr;
    xmlNodePtr offset = W::NewChild(element.get(), "TimeOffset");
    // AddTimeFormat runs between the offset and the value because the order of the calls is the
    // order of the children.
    const bool made = offset && b::AddText(offset, "TimeOffsetUnit", unit) &&
                      b::AddText(offset, "TimeOffsetValue", b::IntText(value)) &&
                      AddTimeFormat(element.get(), field) &&
                      b::AddText(element.get(), "Value", field->GetDisplayText());
    return made ? element.release() : nullptr;
}

// The last two arguments belong together: the date names go with false, the time names in
// AddTimeFormat with true.
bool CObjectNodeBuilder::AddDateFormat(xmlNodePtr element, CDate* field)
{
    return AddFormat(element, field, "DateFormat", kDateWordNames, false);
}

bool CObjectNodeBuilder::AddTimeFormat(xmlNodePtr element, CDate* field)
{
    return AddFormat(element, field, "TimeFormat", kTimeWordNames, true);
}
