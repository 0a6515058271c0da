// Bringing a prompt up to date around a marking, with its once-check.
#include "core/graphics/fields/CPrompt.h"

#include "core/graphics/paths/PDrawingPath.h"

bool CPrompt::PathDoublesPositions() const
{
    const PDrawingPath* path = GetDrawingPath();
    return path != nullptr && path->GetPathKind() == qx::PathKind::Barcode && path->GetPositionCount(1) > 1;
}

bool CPrompt::Update(int mode)
{
    FetchSystemFont();
    // Rendering clears the changed flag, so a flag still set here belongs to a change made since
    // then, and the prompt is not made stale. A value that was already rendered goes stale with
    // this marking.
    if (mode == 2 && IsOnce() && !IsChanged())
        SetStale(true);

    if (mode == 0 || ((mode == 1 || mode == 3) && IsChanged())) {
        SetChanged(false);
        float width = 0.0f;
        const bool skipped = GetPaths() == nullptr || PathDoublesPositions();
        bool changed = false;
        if (!skipped)
            changed = RenderText(GetPaths(), GetValue(), GetMaxLength(), GetTextDirection(), this, &width);
        // The path lays out again even when it draws the text itself.
        if (skipped || changed)
            NotifyPath(width);
    }

    bool passed = true;
    if (mode == 1)
        RunOnceCheck(passed);
    return passed;
}

void CPrompt::RunOnceCheck(bool& passed)
{
    // The last value that passed is shown in preference to the current one: name Lot with last
    // value A1 gives "Lot: A1". This method only ever lowers passed, so the caller must start it
    // at true.
    if (IsOnce() && IsStale()) {
        const char* name = GetName();
        const char* last = GetLastValue();
        const char* shown = last != nullptr ? last : GetValue();
        std::string text = name != nullptr ? name : "";
        text += ": ";
        if (shown != nullptr)
            text += shown;
        CPromptCheckResult* check = GetCheckResult();
        check->SetText(text.c_str());
        if (GetPromptOnceMode() == kOnceWarning) {
            check->SetState(CPromptCheckResult::kWarning);
        } else {
            // A prompt with the once flag set but mode kStandard ends here too, as an error.
            check->SetState(CPromptCheckResult::kError);
            passed = false;
        }
        return;
    }
    // A null value leaves the earlier result and last value as they were.
    if (const char* value = GetValue()) {
        GetCheckResult()->SetState(CPromptCheckResult::kNone);
        m_Check.Get().lastValue = std::string_view(value);
    }
}
