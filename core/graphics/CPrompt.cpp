/*
 * Builds constant-text fields and checks text for binary prompts before the base class stores it.
 */
#include "core/graphics/CPrompt.h"

#include <cstring>

CPrompt::CPrompt() = default;

CPrompt::~CPrompt() = default;

std::unique_ptr<CPrompt> CPrompt::MakeConstant(const char* text)
{
    auto field = std::make_unique<CPrompt>();
    field->SetType('C');
    const int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    // The first text becomes the default, and that path sets no length, so both lengths are set by
    // hand.
    field->SetValue(text != nullptr ? text : "");
    field->SetLength(length);
    field->SetMaxLength(length);
    return field;
}

bool CPrompt::IsValidBinary(const char* text)
{
    if (text == nullptr)
        return true;
    const std::size_t length = std::strlen(text);
    if (length % 2 != 0)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

int CPrompt::SetValue(const char* text)
{
    if (m_bBinary && !IsValidBinary(text))
        return 0;
    // The first text only becomes the default and leaves the prompt stale. The test precedes the
    // base call, which may create that default.
    if (GetDefault() != nullptr)
        m_bStale = false;
    return PDynamic::SetValue(text);
}
