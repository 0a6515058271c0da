#pragma once
#include <string>

#include "app/remote/IImportCommands.h"

class CQuorvantixUICommands;

// The executor's file imports: the converter's density and options put in place while the
// file manager stores a logo, bitmap copies in a folder of their own, the glyph-set
// selection of a font import, and the refreshes that follow. The stores themselves are the
// executor's (the file manager panel's import), which tests replace.
class CImportOperations final : public qx::remote::IImportCommands {
public:
    explicit CImportOperations(CQuorvantixUICommands& executor) : m_Executor(executor) {}

    int ImportAi(const std::string& name, const std::string& options, const std::string& path, int density) override;
    int ImportLogoFile(const std::string& name, const std::string& path) override;
    int ImportBmp(const std::string& name, const std::string& path, const std::string& intensity,
                  const std::string& mode) override;
    int ImportGif(const std::string& name, const std::string& path, const std::string& intensity,
                  const std::string& mode) override;
    int ImportTTF(const std::string& name, const std::string& path, std::string& style,
                  std::string& glyphSet) override;
    int ImportTrace(const std::string& name, const std::string& options, const std::string& path) override;
    int ImportSVG(const std::string& name, const std::string& path) override;

    // Sets the density element of "ImportParameter.xml" in the folder (see the .cpp);
    // false when the file is missing, lacks the tags or cannot be replaced.
    static bool WriteImportParameter(const std::string& directory, int density);
    // The index of a glyph-set name in the code-range table, case-insensitive; unknown
    // names select Basic Latin.
    static int GlyphSetIndex(const std::string& name);
    // An uncompressed 24-bit BMP copy of an image file in the folder; the copy's path, or
    // empty when the file cannot be loaded or the copy not written.
    static std::string CopyBitmapToFolder(const std::string& path, const std::string& folder);

private:
    CQuorvantixUICommands& m_Executor;
};
