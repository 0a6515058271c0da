#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "app/ui/access/CAccessRights.h"
#include "tests/support/TestSupport.h"

// Support for the tests of the access levels: a configuration folder of the test's own,
// and access rights that hash cheaply and can be made to fail writing their file.

namespace qx::test {

// A fresh configuration folder (XDG_CONFIG_HOME) for the test's life, with the rights
// file when one is given.
class TempConfigFolder {
public:
    explicit TempConfigFolder(const char* rightsXml = nullptr) : m_env("XDG_CONFIG_HOME", m_dir.path().string())
    {
        std::filesystem::create_directories(Root());
        if (rightsXml)
            WriteRights(rightsXml);
    }
    std::string Root() const { return m_dir.file("quorvantix"); }
    std::string PasswordFile() const { return Root() + "/Quorvantix.sec"; }
    void WriteRights(const std::string& xml) const { WriteAll(Root() + "/AccessRights.xml", xml); }

private:
    TempDir m_dir;
    ScopedEnv m_env;
};

// The built-in codes "7093" and "6417" hashed at the least cost.
inline const CAccessRights::CodeHashes& CheapCodeHashes()
{
    static const CAccessRights::CodeHashes codes{*qx::appui::HashPassword("7093", qx::appui::LeastHashCost()),
                                                 *qx::appui::HashPassword("6417", qx::appui::LeastHashCost())};
    return codes;
}

class TestAccessRights : public CAccessRights {
public:
    TestAccessRights() : CAccessRights(CheapCodeHashes()) { SetHashCost(qx::appui::LeastHashCost()); }

    bool failWrites = false;
    int writes = 0;

protected:
    bool WriteFileBytes(const std::string& path, std::string_view bytes) override
    {
        ++writes;
        return !failWrites && CAccessRights::WriteFileBytes(path, bytes);
    }
};

}  // namespace qx::test
