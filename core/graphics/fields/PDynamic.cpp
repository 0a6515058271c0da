/*
 * Keeps a field's two texts, the default and the value, and decides which one is in force. The
 * first text set becomes the default. A later, different one is stored as a value in the settings
 * block, ends default mode, and goes on to the slot and the drawing path. The getters choose by
 * the same default-mode flag, and the wide forms convert and then call the narrow virtual methods,
 * so a class that overrides those changes both. The remaining operations give the plain answers of
 * a field without repeat, time or copy.
 */
#include "core/graphics/fields/PDynamic.h"

#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/Guid.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

#include <charconv>
#include <cstring>

namespace {

std::optional<std::u16string> ToWide(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    std::u16string wide;
    if (!qx::DecodeUtf8(text, wide))
        return std::nullopt;
    return wide;
}

std::optional<std::string> ToUtf8(const char16_t* text)
{
    if (text == nullptr)
        return std::nullopt;
    std::string utf8;
    if (!qx::EncodeUtf8(text, utf8))
        return std::nullopt;
    return utf8;
}

// Counts UTF-16 units, so a character beyond U+FFFF counts as 2; a missing text counts 0 like an
// empty one.
int WideLength(const std::optional<std::u16string>& text)
{
    return text ? static_cast<int>(text->size()) : 0;
}

}  // namespace

PDynamic::PDynamic() = default;

PDynamic::~PDynamic()
{
    ReleasePaths();
}

bool PDynamic::Update(int /*mode*/)
{
    return true;
}

int PDynamic::SetValue(const char* text)
{
    if (text == nullptr)
        return 0;
    // The first text leaves the length, the slot and the drawing path untouched; SetValueW
    // therefore sets the length itself.
    if (!m_Default) {
        SetDefault(text);
        return 1;
    }
    // With default "A", setting "A" stays in default mode; "B" and then "A" leaves "A" held as a
    // value.
    if (m_Default.view() == text && m_bUsesDefault) {
        // The default again: the field stays in default mode.
        SetDefault(text);
        // SetDefault has returned at once for the equal text, so this slot write is the only
        // effect.
        WriteSlot(text);
        return 1;
    }
    // A field showing a value keeps showing one, even when it is the default.
    m_bUsesDefault = false;
    FieldText& value = MakeExtra().value;
    value = std::string_view(text);  // copied before the old value goes: text may lie in it
    m_iLength = static_cast<int>(value.size());
    // Reads the stored copy, since text may have pointed into the value just replaced.
    WriteSlot(value.c_str());
    m_bChanged = true;
    // Told last, so that the path finds the new text and length if it reads the field.
    if (m_pDrawingPath != nullptr)
        m_pDrawingPath->Update(0, 0.0f, nullptr);
    return 1;
}

void PDynamic::SetDefault(const char* text)
{
    if (text == nullptr || (m_Default && text == m_Default.c_str()))
        return;
    // The temporary string is needed because text may point into the old default, or into the
    // value dropped below.
    m_Default = std::string(text);
    if (m_pExtra != nullptr && m_pExtra->value) {
        m_pExtra->value.reset();
        m_bChanged = true;
    }
    m_bUsesDefault = true;
}

const char* PDynamic::GetValue() const
{
    if (!m_bUsesDefault && m_pExtra != nullptr && m_pExtra->value)
        return m_pExtra->value.c_str();
    return GetDefault();
}

std::optional<std::string> PDynamic::FormatValue(const char* text) const
{
    if (text == nullptr)
        return std::nullopt;
    return std::string(text);
}

bool PDynamic::Relayout()
{
    if (m_pDrawingPath == nullptr)
        return true;
    m_pDrawingPath->Update(1, 0.0f, nullptr);
    return m_pDrawingPath->IsValid();
}

const char* PDynamic::GetDefault() const
{
    return m_Default ? m_Default.c_str() : nullptr;
}

const char* PDynamic::GetDisplayText() const
{
    // Outside default mode a missing value gives null here, while GetValue falls back to the
    // default.
    if (m_bUsesDefault)
        return GetDefault();
    return m_pExtra != nullptr && m_pExtra->value ? m_pExtra->value.c_str() : nullptr;
}

int PDynamic::GetLength() const
{
    return m_iLength;
}

bool PDynamic::UsesDefault() const
{
    return m_bUsesDefault;
}

std::unique_ptr<PDynamic> PDynamic::Clone(bool /*newUuid*/) const
{
    return nullptr;
}

int PDynamic::SetValueW(const char16_t* text, int /*unused*/)
{
    const std::optional<std::string> utf8 = ToUtf8(text);
    if (!utf8)
        return 0;
    // Set beforehand because SetValue leaves the length alone for a first text, and put back if an
    // override refuses. It counts UTF-8 bytes: "é" gives 2.
    const int oldLength = m_iLength;
    m_iLength = static_cast<int>(utf8->size());
    const int result = SetValue(utf8->c_str());
    if (result == 0)
        m_iLength = oldLength;
    return result;
}

std::optional<std::u16string> PDynamic::GetValueW(int /*unused*/) const
{
    return ToWide(GetValue());
}

int PDynamic::GetDisplayLengthW() const
{
    return WideLength(GetDisplayTextW(0));
}

int PDynamic::GetTrimmedLengthW() const
{
    return WideLength(GetTrimmedTextW(0));
}

std::optional<std::u16string> PDynamic::GetDefaultW(int /*unused*/) const
{
    return ToWide(GetDefault());
}

std::optional<std::u16string> PDynamic::GetDisplayTextW(int /*unused*/) const
{
    return ToWide(GetDisplayText());
}

std::optional<std::u16string> PDynamic::GetTrimmedTextW(int /*unused*/) const
{
    return ToWide(GetTrimmedText());
}

void PDynamic::SetDefaultW(const char16_t* text, int /*unused*/)
{
    const std::optional<std::string> utf8 = ToUtf8(text);
    if (!utf8)
        return;
    m_iLength = static_cast<int>(utf8->size());
    SetDefault(utf8->c_str());
}

int PDynamic::GetMaxLength() const
{
    return m_iMaxLength;
}

std::unique_ptr<PDynamic> PDynamic::CloneWithPaths(bool newUuid) const
{
    return Clone(newUuid);
}

int PDynamic::GetStoreSize() const
{
    return BaseStoreSize();
}

int PDynamic::GetRepeat() const
{
    return 1;
}

void PDynamic::SetRepeat(int /*repeat*/) {}

int PDynamic::GetRepeatCount() const
{
    return 1;
}

bool PDynamic::SetRepeatCount(int /*count*/)
{
    return false;
}

bool PDynamic::IsVariable() const
{
    // An empty name counts as none here, though GetVariableKey tells the two apart.
    const char* name = GetName();
    return name != nullptr && *name != '\0';
}

int PDynamic::ReservedA(int value)
{
    return value;
}

int PDynamic::ReservedB(int value)
{
    return value;
}

int PDynamic::ReservedSize() const
{
    return 0;
}

// With | for the separator, a 'P' field named "LOT" of maximum length 8 and base store size gives
// P|=LOT|8|8, and without a name P||8|8.
std::string PDynamic::GetVariableKey() const
{
    // Separators no name holds; a field without name differs from one named "".
    std::string key(1, m_cType);
    key += '\x1f';
    if (const char* name = GetName())
        key.append(1, '=').append(name);
    AppendKeyNumber(key, GetStoreSize());
    AppendKeyNumber(key, GetMaxLength());
    return key;
}

void PDynamic::AppendKeyNumber(std::string& key, int value)
{
    // A 32-bit int needs at most 11 characters. to_chars writes no terminator, so the length comes
    // from end.
    char number[16];
    const auto [end, ec] = std::to_chars(number, number + sizeof number, value);
    key += '\x1f';
    key.append(number, ec == std::errc() ? end : number);
}

bool PDynamic::GetTimeRecord(CTimeRecord& /*record*/) const
{
    return false;
}

void PDynamic::SetFixedTime(const CTimeRecord& /*time*/) {}

const char* PDynamic::GetTrimmedText() const
{
    return GetDisplayText();
}

void PDynamic::SetName(const char* name)
{
    // Clearing a name never makes a settings block just to hold nothing.
    if (name != nullptr)
        MakeExtra().name = name;
    else if (m_pExtra != nullptr)
        m_pExtra->name.reset();
}

void PDynamic::SetFontName(const char* name)
{
    if (name != nullptr)
        MakeExtra().fontName = name;
    else if (m_pExtra != nullptr)
        m_pExtra->fontName.reset();
}

void PDynamic::SetUuid(const char* uuid)
{
    if (uuid != nullptr)
        MakeUid() = uuid;
    else
        MakeUid() = NewGuidId();
}

void PDynamic::SetUuidOf(const PDynamic& field)
{
    // Goes through the virtual accessors, so the two fields may keep their uids in different
    // places.
    if (const qx::CompactUid* uid = field.HeldUid(); uid != nullptr && *uid)
        MakeUid() = *uid;
    else
        SetUuid(nullptr);
}

// A class that keeps its uid elsewhere must override this together with MakeUid, or reads and
// writes would go to different places.
const qx::CompactUid* PDynamic::HeldUid() const
{
    return m_pExtra != nullptr ? m_pExtra->uid.get() : nullptr;
}

qx::CompactUid& PDynamic::MakeUid()
{
    Extra& extra = MakeExtra();
    if (!extra.uid)
        extra.uid = std::make_unique<qx::CompactUid>();
    return *extra.uid;
}

void PDynamic::NotifyPath(float width)
{
    if (m_pDrawingPath != nullptr)
        m_pDrawingPath->Update(0, width, this);
}
