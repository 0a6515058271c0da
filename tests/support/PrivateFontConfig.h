#pragma once
// A fontconfig configuration of the test's own: the installed fonts are replaced by a folder
// of fixture fonts, so that family and style lists do not depend on the machine. The folder
// holds DejaVu Sans regular and bold (fonts-dejavu-core), optionally its oblique face
// (fonts-dejavu-extra), and the two tiny character-map fonts of tests/data/fonts
// ("Qx Symbol Map" with a (3, 0) map, "Qx Big5 Map" with a (3, 4) map). The previous
// configuration comes back when the object goes. Link Fontconfig::Fontconfig.
#include <fontconfig/fontconfig.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "tests/support/TestSupport.h"

namespace qx::test {

class PrivateFontConfig {
public:
    static constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

    explicit PrivateFontConfig(bool withOblique = true)
    {
        namespace fs = std::filesystem;
        // A killed case's folder is removed by a later program (TempDir).
        m_dir = std::make_unique<TempDir>("qx-fontconfig");
        m_folder = m_dir->path().string();
        fs::create_directories(m_folder + "/fonts");
        std::error_code ignored;
        auto link = [&](const std::string& from, const std::string& name) {
            fs::create_symlink(from, m_folder + "/fonts/" + name, ignored);
        };
        link(std::string(kDejaVuFolder) + "DejaVuSans.ttf", "DejaVuSans.ttf");
        link(std::string(kDejaVuFolder) + "DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
        if (withOblique)
            link(std::string(kDejaVuFolder) + "DejaVuSans-Oblique.ttf", "DejaVuSans-Oblique.ttf");
        const char* data = std::getenv("QX_TEST_DATA");
        const std::string fixtures = std::string(data ? data : "tests/data") + "/fonts/";
        link(fixtures + "SymbolMapTest.ttf", "SymbolMapTest.ttf");
        link(fixtures + "Big5MapTest.ttf", "Big5MapTest.ttf");
        {
            std::ofstream conf(m_folder + "/fonts.conf");
            conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                 << "  <dir>" << m_folder << "/fonts</dir>\n  <cachedir>" << m_folder << "/cache</cachedir>\n"
                 << "</fontconfig>\n";
        }
        if (const char* old = std::getenv("FONTCONFIG_FILE")) {
            m_hadOld = true;
            m_old = old;
        }
        ::setenv("FONTCONFIG_FILE", (m_folder + "/fonts.conf").c_str(), 1);
        FcInit();
        FcInitReinitialize();
    }
    ~PrivateFontConfig()
    {
        if (m_hadOld)
            ::setenv("FONTCONFIG_FILE", m_old.c_str(), 1);
        else
            ::unsetenv("FONTCONFIG_FILE");
        FcInitReinitialize();
    }
    PrivateFontConfig(const PrivateFontConfig&) = delete;
    PrivateFontConfig& operator=(const PrivateFontConfig&) = delete;

    static bool HasObliqueFile()
    {
        return std::filesystem::exists(std::string(kDejaVuFolder) + "DejaVuSans-Oblique.ttf");
    }
    const std::string& Folder() const { return m_folder; }

private:
    std::unique_ptr<TempDir> m_dir;
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

}  // namespace qx::test
