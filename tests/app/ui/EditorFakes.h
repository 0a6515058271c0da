#pragma once
#include <stdexcept>
#include <vector>

#include "app/ui/UiHooks.h"

// Recording stand-ins for the layout editor behind qx::UiHooks.

namespace qx::test {

class RecordingEditorController final : public qx::IEditorController {
public:
    void EnableEditing(bool enable) override
    {
        if (m_bThrow)
            throw std::runtime_error("editor gone");
        calls.push_back(enable);
    }
    void Throw(bool on) { m_bThrow = on; }

    std::vector<bool> calls;

private:
    bool m_bThrow = false;
};

class FakeEditorViewport final : public qx::IEditorViewport {
public:
    explicit FakeEditorViewport(qx::IEditorController* controller) : m_pController(controller) {}
    qx::IEditorController* GetEditorController() override { return m_pController; }

private:
    qx::IEditorController* m_pController;
};

// Fills the editor lock's hook with the viewport (null: no viewport).
inline void UseEditorViewport(qx::IEditorViewport* viewport)
{
    qx::UiHooks::Instance().editorViewport = [viewport] { return viewport; };
}

}  // namespace qx::test
