#pragma once
#include "core/graphics/fields/CPromptCheckResult.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/LazyOwned.h"

#include <memory>
#include <optional>
#include <string>

// The field whose text an operator or a remote client enters. A once prompt
// must get a new value for every marking: after a marking without one it is
// stale, and the check before the next marking reports a warning or an error.
// A binary prompt takes hexadecimal byte pairs only. Inside barcodes and 2-D
// codes, literal text is held in prompts of kind 'C' without a name
// (MakeConstant), so that every part of a code's data is a dynamic field.
class CPrompt : public PDynamic {
public:
    // Names of the settings in the controller data tree.
    static constexpr const char* kPromptOnceSetting = "PromptOnce";
    static constexpr const char* kBinarySetting = "Binary";
    // The once modes ("Standard", "Once-Warning", "Once-Error").
    enum PromptOnce : int { kStandard = 0, kOnceWarning = 1, kOnceError = 2 };
    static constexpr int kReservedSize = 57;

    CPrompt();
    ~CPrompt() override;
    // The job copy: the base copy, then the once settings, last value and
    // binary flag. The check result stays the target's own.
    CPrompt& operator=(const CPrompt& source);

    // A constant-text field ('C') showing `text` as its default; its length
    // and maximum length are the text's byte length.
    static std::unique_ptr<CPrompt> MakeConstant(const char* text);
    // "Standard", "Once-Warning", "Once-Error"; null for other modes.
    static const char* GetPromptOnceModeName(int mode);
    // The mode of one of those words; -1 for any other text.
    static int PromptOnceModeFromName(const char* name);
    // Even length and only '0'-'9' and 'A'-'F'; an empty text is valid.
    static bool IsValidBinary(const char* text);

    // Renders in mode 0, and in modes 1 and 3 after a change; mode 2 makes a
    // once prompt without a new value stale; mode 1 runs the once-check and
    // returns false for a stale prompt in error mode.
    bool Update(int mode) override;
    // The slot is four bytes per character (GetStoreSize).
    char* StoreValue(char* slot) override;
    // A value read back counts as not entered (stale).
    char* RestoreValue(char* slot) override;
    // A binary prompt refuses (0) a text that is not hexadecimal pairs;
    // entering a value clears the stale flag.
    int SetValue(const char* text) override;
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override;
    int SetValueW(const char16_t* text, int unused) override;
    // Four times the maximum length, so that the longest UTF-8 value fits.
    int GetStoreSize() const override;
    int ReservedSize() const override { return kReservedSize; }
    bool IsBinaryPrompt() const override { return IsBinary(); }
    // SetValueW, refusing a wide text that breaks the binary rule.
    virtual int SetValueWChecked(const char16_t* text, int unused);

    void SetPromptOnce(bool once);
    bool IsPromptOnce() const { return m_Check.IfMade() != nullptr && m_Check.IfMade()->once; }
    // Also gives the check result that state (modes above 2 leave it).
    void SetPromptOnceMode(int mode);
    int GetPromptOnceMode() const { return m_Check.IfMade() != nullptr ? m_Check.IfMade()->mode : kStandard; }
    void SetBinary(bool binary);
    bool IsBinary() const { return m_Check.IfMade() != nullptr && m_Check.IfMade()->binary; }
    // Made on first use (safe from any thread): most prompts of a template are
    // never checked, and every text line is a prompt.
    CPromptCheckResult* GetCheckResult() const { return &m_Check.Get().result; }
    // The value that passed the last check; null before the first.
    const char* GetLastValue() const;

protected:
    // Gives `clone` this prompt's value, settings and UUID (a new one when asked).
    void CopyInto(CPrompt& clone, bool newUuid) const;
    // In place: every prompt statement's prompt has one (a text line's or a
    // code's constant text leaves it unset).
    const qx::CompactUid* HeldUid() const override { return &m_Uid; }
    qx::CompactUid& MakeUid() override { return m_Uid; }

private:
    bool IsOnce() const { return IsPromptOnce() || GetPromptOnceMode() > 0; }
    // The path is a barcode that asks for two records per character; the
    // field then sets no glyphs of its own.
    bool PathDoublesPositions() const;
    void RunOnceCheck(bool& passed);

    // The check result, the last value that passed, the once and binary
    // settings: one block, made when a setting leaves its default or on the
    // first check. Every text line is a prompt, and these took 24 bytes in
    // each. A made block with default settings reads as none.
    struct Check {
        CPromptCheckResult result;
        FieldText lastValue;
        int mode = kStandard;
        bool once = false;
        bool binary = false;
    };
    qx::LazyOwned<Check> m_Check;
    qx::CompactUid m_Uid;
};
