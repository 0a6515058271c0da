#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace qx::client::test {

// Points XDG_STATE_HOME at a fresh folder while it lives (the client's logs and dumps go there).
class StateHome {
public:
    StateHome() {
        const char* old = std::getenv("XDG_STATE_HOME");
        m_had = old != nullptr;
        if (old) m_old = old;
        ::setenv("XDG_STATE_HOME", m_dir.path().c_str(), 1);
    }
    ~StateHome() {
        if (m_had)
            ::setenv("XDG_STATE_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    std::filesystem::path LogFolder() const { return m_dir.path() / "quorvantix" / "qxc_log"; }

private:
    qx::test::TempDir m_dir;
    std::string m_old;
    bool m_had = false;
};

}  // namespace qx::client::test
