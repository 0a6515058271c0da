/*
 * Checks how LockLayoutEditor reaches the layout editor: from the hook to the viewport, to its
 * controller, to EnableEditing with the opposite of the lock. The hooks are one shared instance,
 * so each test first takes a ScopedUiHooks, which puts them back after the local fakes are gone.
 */
#include <gtest/gtest.h>

#include "app/ui/UiHooks.h"
#include "app/ui/controls/EditorLock.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/app/ui/EditorFakes.h"

using qx::test::FakeEditorViewport;
using qx::test::RecordingEditorController;

TEST(UiHooks, TheEditorLockDoesNothingUntilTheEditorFillsItsHook)
{
    qx::test::ScopedUiHooks hooks;
    qx::UiHooks::Instance() = qx::UiHooks{};
    EXPECT_FALSE(qx::UiHooks::Instance().editorViewport);
    LockLayoutEditor(true);
    LockLayoutEditor(false);
}

TEST(UiHooks, LockingDisablesTheEditorsControllerAndUnlockingEnablesIt)
{
    qx::test::ScopedUiHooks hooks;
    RecordingEditorController controller;
    FakeEditorViewport viewport(&controller);
    qx::test::UseEditorViewport(&viewport);
    LockLayoutEditor(true);
    LockLayoutEditor(false);
    EXPECT_EQ((std::vector<bool>{false, true}), controller.calls);
}

TEST(UiHooks, NoViewportOrNoControllerIsNoCallAndAThrowingEditorIsSwallowed)
{
    qx::test::ScopedUiHooks hooks;
    qx::test::UseEditorViewport(nullptr);
    LockLayoutEditor(true);

    FakeEditorViewport withoutController(nullptr);
    qx::test::UseEditorViewport(&withoutController);
    LockLayoutEditor(true);

    RecordingEditorController controller;
    controller.Throw(true);
    FakeEditorViewport viewport(&controller);
    qx::test::UseEditorViewport(&viewport);
    EXPECT_NO_THROW(LockLayoutEditor(true));
    // The fake throws before it records, so its list stays empty.
    EXPECT_TRUE(controller.calls.empty());

    // Now the hook itself throws, and an int, so catching std::exception alone would not do.
    qx::UiHooks::Instance().editorViewport = []() -> qx::IEditorViewport* { throw 42; };
    EXPECT_NO_THROW(LockLayoutEditor(false));
}
