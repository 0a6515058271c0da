/*
 * Turns typed arguments into the text fields of server commands for variables, clock, windows,
 * preview and centre position. Most methods send one command and return its result. Variable lists
 * are built up instead: SetVarList appends an entry to m_strVarList without contacting the server,
 * SetVarListApply sends the collected text, and SetVarListClear drops it. Units and types without
 * a keyword are refused before anything is sent or appended.
 */
#include <charconv>
#include <cmath>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"
#include "client/engine/CLog.h"
#include "client/engine/Unicode.h"

// Variables of the running production, the controller's clock, the main window and the preview.
// None of these touches the cached model.
namespace qx::client {

namespace {

constexpr int32_t kVarErrTypeMismatch = 13;
// Accepted from callers but not sent: SetVarDate and SetVarList change it to days first, because
// DateUnit has no word for it.
constexpr int16_t kWeeksUnit = 7;

// The signed-field form: a blank in place of a plus sign.
std::string SignedField(int32_t value) { return value < 0 ? IntegerText(value) : " " + IntegerText(value); }

// The same for a double: the shortest fixed text that reads back the same, "." as the point.
// The server's plain decimal parse cannot read "nan" or "inf": such values are refused.
std::string SignedField(double value, const char* source) {
    if (!std::isfinite(value)) throw AutomationError(kErrOverflow, source, "Overflow");
    // Negative zero compares equal to zero, so this assignment removes its sign and the field
    // becomes " 0".
    if (value == 0) value = 0;  // no "-0"
    // Fixed notation can be long: the largest double has 309 digits, and the tiniest need over 320
    // characters, which still fit. 2.5 comes out as " 2.5" and -0.1 as "-0.1".
    char digits[400];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (ec != std::errc()) throw AutomationError(kErrOverflow, source, "Overflow");
    const std::string text(digits, end);
    return value < 0 ? text : " " + text;
}

// A weeks value as days: the product must stay a 16-bit number.
int16_t WeeksToDays(int16_t weeks, const char* source) { return ToInt16(weeks * 7.0, source); }

std::string DateUnit(int16_t unit) {
    switch (unit) {
        case qxcDaysUnit: return "days";
        case qxcMonthsUnit: return "months";
        case qxcYearsUnit: return "years";
        default: return {};
    }
}

std::string TimeUnit(int16_t unit) {
    switch (unit) {
        case qxcSecondsUnit: return "sec";
        case qxcMinutesUnit: return "min";
        case qxcHoursUnit: return "hours";
        default: return {};
    }
}

// Zero-filled to at least six digits.
std::string PromptLength(int32_t bytes) {
    // 5 becomes "000005"; a number of seven digits or more stays whole, so the field can be wider
    // than six.
    std::string digits = IntegerText(bytes);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return digits;
}

}  // namespace

int32_t CQuorvantix::SetLaserDate(int16_t iYear, int16_t iMonth, int16_t iDay) {
    return Command("SetLaserDate", {IntegerText(iYear), IntegerText(iMonth), IntegerText(iDay)});
}

int32_t CQuorvantix::SetLaserTime(int16_t iHour, int16_t iMinute, int16_t iSecond) {
    return Command("SetLaserTime", {IntegerText(iHour), IntegerText(iMinute), IntegerText(iSecond)});
}

int32_t CQuorvantix::GetLaserDateTime(int16_t& iYear, int16_t& iMonth, int16_t& iDay, int16_t& iHour, int16_t& iMinute,
                                      int16_t& iSecond) {
    const int32_t result = Command("GetLaserDateTime", {});
    if (result != qxcOK) return result;
    // The tag is checked before any field is read, so a reply of another kind leaves the caller's
    // variables alone.
    if (m_engine->GetResponseArg(0) != "SendLaserDateTime") return protInvalidResponse;
    int16_t* fields[] = {&iYear, &iMonth, &iDay, &iHour, &iMinute, &iSecond};
    // Field 0 is the tag, so the values are fields 1 to 6. They are written one at a time: if the
    // fourth is not a number, the exception leaves year, month and day already set.
    for (int16_t i = 0; i < 6; ++i) {
        const auto value = ParseReplyNumber(m_engine->GetResponseArg(static_cast<int16_t>(i + 1)));
        if (!value) throw AutomationError(kVarErrTypeMismatch, "CQuorvantix.GetLaserDateTime", "Type mismatch");
        *fields[i] = ToInt16(*value, "CQuorvantix.GetLaserDateTime");
    }
    return qxcOK;
}

int32_t CQuorvantix::SetVarPrompt(const std::string& strVarName, const std::string& strValue) {
    return Command("SetExternText", {strVarName, strValue});
}

int32_t CQuorvantix::SetVar(const std::string& strVarName, const std::string& strValue) {
    return SetVarPrompt(strVarName, strValue);
}

int32_t CQuorvantix::SetVarDate(const std::string& strVarName, int16_t iValue, int16_t iUnit) {
    if (iUnit == kWeeksUnit) {
        // 2 weeks are sent as 14 days. The limit is 4681 weeks, which is 32767 days; 4682 would
        // give 32774, too large for 16 bits.
        iValue = WeeksToDays(iValue, "CQuorvantix.SetVarDate");
        iUnit = qxcDaysUnit;
    }
    const std::string unit = DateUnit(iUnit);
    if (unit.empty()) return qxcWrongValue;
    return Command("SetDate", {strVarName, unit, SignedField(iValue)});
}

int32_t CQuorvantix::SetVarTime(const std::string& strVarName, int16_t iValue, int16_t& iUnit) {
    // The unit is only read, although it comes by reference, and weeks are not converted here.
    const std::string unit = TimeUnit(iUnit);
    if (unit.empty()) return qxcWrongValue;
    return Command("SetTime", {strVarName, unit, SignedField(iValue)});
}

int32_t CQuorvantix::SetVarSerial(const std::string& strVarName, int32_t lValue) {
    return Command("SetSerial", {strVarName, IntegerText(lValue)});
}

int32_t CQuorvantix::SetVarList(int16_t iType, const std::string& strVarName, std::string& strValue, int16_t iUnit) {
    constexpr const char* kSource = "CQuorvantix.SetVarList";
    // Changes are made to a copy, so the caller's string stays as it was.
    std::string value = strValue;
    const char* head = nullptr;
    switch (iType) {
        case qxcSerialType: head = "Serial:"; break;
        case qxcPromptType: head = "Prompt:"; break;
        case qxcDateType: head = "DateOffset:"; break;
        case qxcTimeType: head = "TimeOffset:"; break;
        default: return qxcTypeError;
    }
    if (iType == qxcDateType && iUnit == kWeeksUnit) {
        const auto weeks = ParseReplyNumber(value);
        if (!weeks) throw AutomationError(kVarErrTypeMismatch, kSource, "Type mismatch");
        // The weeks text is parsed, multiplied and written back in signed form: "2" becomes " 14".
        // Dates in other units go into the list as the caller wrote them.
        value = SignedField(WeeksToDays(ToInt16(*weeks, kSource), kSource));
        iUnit = qxcDaysUnit;
    }
    // The length is counted in UTF-8 bytes, not characters, and tells where the text ends even if
    // it contains colons: "Hello" becomes "000005:Hello", and a single "é" has length 000002.
    if (iType == qxcPromptType) value = PromptLength(Unicode::Utf8ByteLength(value)) + ":" + value;
    std::string unit;
    if (iType == qxcDateType || iType == qxcTimeType) {
        unit = iType == qxcDateType ? DateUnit(iUnit) : TimeUnit(iUnit);
        if (unit.empty()) return qxcWrongValue;
        unit.insert(0, ":");
    }
    // Entries are joined by colons. Serial "Nr" with 12, then date "Exp" with 2 weeks, gives
    // "Serial:Nr:12:DateOffset:Exp: 14:days". The earlier returns all come before this line, so a
    // refused entry leaves the list unchanged.
    m_strVarList += (m_strVarList.empty() ? "" : ":") + std::string(head) + strVarName + ":" + value + unit;
    CLog& log = m_engine->get_m_cl();
    if (log.get_m_bDoLog()) log.Log2("i", "SETVARLIST " + m_strVarList);
    return qxcOK;
}

int32_t CQuorvantix::SetVarListApply(int16_t iOnOffline, const std::string& strTemplateName) {
    const std::string database = ConnectionTypeName(iOnOffline);
    if (database.empty()) {
        // An unknown database drops the collected entries, while a failed command below keeps
        // them, so that the call can be repeated.
        m_strVarList.clear();
        return qxcDatabaseNotFound;
    }
    const int32_t result = Command("SetVarList", {database, strTemplateName, m_strVarList});
    if (result != qxcOK) return result;
    m_strVarList.clear();
    return qxcOK;
}

int32_t CQuorvantix::SetVarListClear() {
    m_strVarList.clear();
    return qxcOK;
}

int32_t CQuorvantix::MinimizeWindow() { return Command("MinimizeWnd", {}); }
int32_t CQuorvantix::MaximizeWindow() { return Command("MaximizeWnd", {}); }
int32_t CQuorvantix::RestoreWindow() { return Command("RestoreWnd", {}); }

int32_t CQuorvantix::SetWindowState(int16_t iWindowState) {
    switch (iWindowState) {
        case qxcWindowMinimize: return MinimizeWindow();
        case qxcWindowMaximize: return MaximizeWindow();
        case qxcWindowRestore: return RestoreWindow();
        // An unknown state sends nothing and returns 0.
        default: return 0;
    }
}

int32_t CQuorvantix::ShowTemplateDlg() { return Command("ShowTemplateDlg", {}); }

int32_t CQuorvantix::ShowMarkingDlg() { return Command("ShowMarkingDlg", {}); }

int32_t CQuorvantix::SetUIServiceMode(bool bServiceMode) { return Command("UIServiceMode", {bServiceMode ? "1" : "0"}); }

int32_t CQuorvantix::ShowPreview(int16_t iPreviewState) { return Command("ShowPreview", {IntegerText(iPreviewState)}); }

int32_t CQuorvantix::SetPreviewSource(int16_t iPreviewSource) {
    return Command("SetPreviewSource", {IntegerText(iPreviewSource)});
}

int32_t CQuorvantix::SetCenter(double fCenterPosX, double fCenterPosY) {
    constexpr const char* kSource = "CQuorvantix.SetCenter";
    // Both coordinates are converted before the command goes out, so a value that is not finite
    // throws with nothing sent.
    std::string x = SignedField(fCenterPosX, kSource), y = SignedField(fCenterPosY, kSource);
    return Command("CenterXY", {std::move(x), std::move(y)});
}

int32_t CQuorvantix::Center(double fCenterPosX, double fCenterPosY) { return SetCenter(fCenterPosX, fCenterPosY); }

}  // namespace qx::client
