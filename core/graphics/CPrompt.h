#pragma once
#include "core/graphics/PDynamic.h"

#include <memory>

// The field whose text an operator or a remote client enters. Inside barcodes
// and 2-D codes, literal text is held in prompts of kind 'C' without a name
// (MakeConstant), so that every part of a code's data is a dynamic field.
class CPrompt : public PDynamic {
public:
    CPrompt();
    ~CPrompt() override;

    // A constant-text field ('C') showing `text` as its default; its length
    // and maximum length are the text's byte length.
    static std::unique_ptr<CPrompt> MakeConstant(const char* text);

    // A binary prompt refuses (0) a text that is not pairs of upper-case
    // hexadecimal digits.
    int SetValue(const char* text) override;
    // Four bytes per character, so that the longest UTF-8 value fits.
    int GetStoreSize() const override { return 4 * GetMaxLength(); }
    bool IsBinaryPrompt() const override { return m_bBinary; }

    bool IsBinary() const { return m_bBinary; }
    void SetBinary(bool binary) { m_bBinary = binary; }
    // No value was entered since the last marking.
    bool IsStale() const { return m_bStale; }
    void SetStale(bool stale) { m_bStale = stale; }

    // Even length and only '0'-'9' and 'A'-'F'; an empty text is valid.
    static bool IsValidBinary(const char* text);

private:
    bool m_bBinary = false;
    bool m_bStale = true;
};
