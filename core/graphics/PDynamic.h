#pragma once

// A dynamic field: template content whose text is decided at marking time
// (dates, serial numbers, prompts, shift codes, logos chosen at run time, and
// the constant text pieces of codes). This declares what the drawing paths use;
// the field classes extend it.
class PDynamic {
public:
    PDynamic() = default;
    PDynamic(const PDynamic&) = delete;
    PDynamic& operator=(const PDynamic&) = delete;
    virtual ~PDynamic() = default;

    // Brings the field up to date. Modes: 0 first layout, 1 before a marking,
    // 2 after a marking, 3 refresh. The base has nothing to update.
    virtual bool Update(int /*mode*/) { return true; }

    // The text the field shows, without what its class trims off; may be null.
    virtual const char* GetTrimmedText() const = 0;

    // True for a prompt whose value is hexadecimal byte pairs.
    virtual bool IsBinaryPrompt() const { return false; }

    // Position of the field in the field list of its code's drawing path.
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }

private:
    int m_iIndex = 0;
};
