/*
 * Implements a text field that can be limited to pairs of hex digits and can carry once-check
 * settings with a last value. These settings lie in a block made on demand; a missing block reads
 * as the defaults, so setters avoid making one just to store a default. New texts are checked
 * before the base takes them, and a refusal returns 0 with the old value kept. The text can also
 * be written to and read back from a slot of fixed size.
 */
#include "core/graphics/fields/CPrompt.h"

#include "core/graphics/paths/PDrawingPath.h"
#include "core/persist/Utf.h"

#include <climits>
#include <cstring>

namespace {

// Indexed by the mode number and searched by name, so the order must match the modes from
// kStandard to kOnceError.
constexpr const char* kOnceModeNames[] = {"Standard", "Once-Warning", "Once-Error"};

bool IsUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

CPrompt::CPrompt() = default;

CPrompt::~CPrompt() = default;

CPrompt& CPrompt::operator=(const CPrompt& source)
{
    if (&source == this)
        return *this;
    PDynamic::operator=(source);
    // The settings and the last value; this prompt's check result stays.
    const Check* from = source.m_Check.IfMade();
    // With no block on either side there is nothing to copy. If just this prompt has one, its
    // settings go back to the defaults and its last value is cleared.
    if (from != nullptr || m_Check.IfMade() != nullptr) {
        Check& to = m_Check.Get();
        to.once = from != nullptr && from->once;
        to.mode = from != nullptr ? from->mode : kStandard;
        to.binary = from != nullptr && from->binary;
        if (from != nullptr)
            to.lastValue = from->lastValue;
        else
            to.lastValue.reset();
    }
    return *this;
}

std::unique_ptr<CPrompt> CPrompt::MakeConstant(const char* text)
{
    auto field = std::make_unique<CPrompt>();
    field->SetType('C');
    // Counts bytes, not characters. Length and maximum length are both set to it, and null gives
    // an empty constant of length 0.
    const int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    field->SetValue(text != nullptr ? text : "");
    field->SetLength(length);
    field->SetMaxLength(length);
    return field;
}

const char* CPrompt::GetPromptOnceModeName(int mode)
{
    if (mode < kStandard || mode > kOnceError)
        return nullptr;
    return kOnceModeNames[mode];
}

int CPrompt::PromptOnceModeFromName(const char* name)
{
    if (name == nullptr)
        return -1;
    // The match is exact, including upper and lower case.
    for (int mode = kStandard; mode <= kOnceError; ++mode)
        if (std::strcmp(name, kOnceModeNames[mode]) == 0)
            return mode;
    return -1;
}

bool CPrompt::IsValidBinary(const char* text)
{
    // Null and the empty text are valid. "0A" passes, while "0a" fails on its lower-case digit and
    // "0A1" on its odd length.
    if (text == nullptr)
        return true;
    const std::size_t length = std::strlen(text);
    if (length % 2 != 0)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (!IsUpperHexDigit(text[i]))
            return false;
    return true;
}

void CPrompt::SetPromptOnce(bool once)
{
    if (once || m_Check.IfMade() != nullptr)
        m_Check.Get().once = once;
}

void CPrompt::SetBinary(bool binary)
{
    if (binary || m_Check.IfMade() != nullptr)
        m_Check.Get().binary = binary;
}

const char* CPrompt::GetLastValue() const
{
    const Check* check = m_Check.IfMade();
    // The pointer refers to the string inside the block and holds until the last value is changed
    // or cleared.
    return check != nullptr && check->lastValue ? check->lastValue.c_str() : nullptr;
}

void CPrompt::SetPromptOnceMode(int mode)
{
    if (mode != kStandard || m_Check.IfMade() != nullptr)
        m_Check.Get().mode = mode;
    // A result not made yet would read as a new one: state none, which the
    // standard mode and the modes it ignores leave as it is.
    const bool keepsNone = mode <= CPromptCheckResult::kNone || mode > CPromptCheckResult::kError;
    if (keepsNone && m_Check.IfMade() == nullptr)
        return;
    GetCheckResult()->SetState(mode);
}

int CPrompt::GetStoreSize() const
{
    // Four bytes, the most UTF-8 needs for a character, per unit of the maximum length: 20 gives
    // 80. The 64-bit product lets 600000000 be capped at INT_MAX instead of overflowing.
    const long long size = 4LL * GetMaxLength();
    return size < 0 ? 0 : (size > INT_MAX ? INT_MAX : static_cast<int>(size));
}

int CPrompt::SetValue(const char* text)
{
    // Refused before the stale mark is cleared, so a bad text changes neither the mark nor the
    // value.
    if (IsBinary() && !IsValidBinary(text))
        return 0;
    if (GetDefault() != nullptr)
        SetStale(false);
    return PDynamic::SetValue(text);
}

int CPrompt::SetValueWChecked(const char16_t* text, int unused)
{
    if (IsBinary()) {
        std::string utf8;
        // Null is refused here for a binary prompt, although IsValidBinary accepts it.
        if (text == nullptr || !qx::EncodeUtf8(text, utf8) || !IsValidBinary(utf8.c_str()))
            return 0;
    }
    return PDynamic::SetValueW(text, unused);
}

int CPrompt::SetValueW(const char16_t* text, int unused)
{
    // One pass through SetValue: a refused text neither sets a value nor
    // counts as entered for the once-check.
    return SetValueWChecked(text, unused);
}

char* CPrompt::StoreValue(char* slot)
{
    return StoreInSlot(slot, GetStoreSize());
}

char* CPrompt::RestoreValue(char* slot)
{
    if (slot == nullptr)
        return nullptr;
    // The slot has no size of its own in this call: the maximum length must be the one it was
    // stored with, or this slot and those after it are read at wrong places.
    const int size = GetStoreSize();
    const std::string text = ReadSlot(slot, size);
    SetLength(static_cast<int>(text.size()));
    SetSlot(slot, size);
    if (SetValue(text.c_str()) == 0) {
        // A binary prompt refused it: the old text stays, with its length.
        const char* kept = GetValue();
        SetLength(kept != nullptr ? static_cast<int>(std::strlen(kept)) : 0);
    }
    // Must come after SetValue, which clears the mark when the prompt has a default.
    SetStale(true);
    // The start of the next slot, so that calls can be chained over one buffer.
    return slot + size;
}

std::unique_ptr<PDynamic> CPrompt::Clone(bool newUuid) const
{
    auto clone = std::make_unique<CPrompt>();
    CopyInto(*clone, newUuid);
    return clone;
}

void CPrompt::CopyInto(CPrompt& clone, bool newUuid) const
{
    // The value first, while the clone has no drawing path to tell.
    clone.SetValue(GetValue());
    CopySettingsTo(clone, newUuid);
    clone.SetStale(IsStale());
    // The last value is not copied, unlike in operator=, and a clone with default settings gets no
    // block here.
    if (const Check* from = m_Check.IfMade(); from != nullptr && (from->once || from->mode != kStandard || from->binary)) {
        Check& to = clone.m_Check.Get();
        to.once = from->once;
        to.mode = from->mode;
        to.binary = from->binary;
    }
}

