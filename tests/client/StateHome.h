#pragma once
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace qx::client::test {

// Points XDG_STATE_HOME at a fresh folder while it lives (the client's logs and dumps go there).
class StateHome {
public:
    StateHome() : m_env("XDG_STATE_HOME", m_dir.path().string()) {}
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    std::filesystem::path LogFolder() const { return m_dir.path() / "quorvantix" / "qxc_log"; }

private:
    qx::test::TempDir m_dir;
    qx::test::ScopedEnv m_env;
};

}  // namespace qx::client::test
