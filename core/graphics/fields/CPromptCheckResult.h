#pragma once
#include <optional>
#include <string>

// Outcome of a prompt's once-check before a marking: state 0 none, 1 warning,
// 2 error (which makes the job's update fail), and the text to show.
class CPromptCheckResult {
public:
    static constexpr int kNone = 0;
    static constexpr int kWarning = 1;
    static constexpr int kError = 2;

    CPromptCheckResult() = default;

    // States outside 0..2 are ignored.
    void SetState(int state)
    {
        if (state >= kNone && state <= kError)
            m_iState = state;
    }
    int GetState() const { return m_iState; }
    // Keeps a copy; null clears.
    void SetText(const char* text)
    {
        if (text != nullptr)
            m_Text = text;
        else
            m_Text.reset();
    }
    // Null when there is none.
    const char* GetText() const { return m_Text ? m_Text->c_str() : nullptr; }
    void ClearText() { m_Text.reset(); }

private:
    int m_iState = kNone;
    std::optional<std::string> m_Text;
};
