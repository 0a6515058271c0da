#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

class CCFont;
class CDatabaseClient;
namespace qx {
class FontFace;
class FontLibrary;
}  // namespace qx

// The first page of the TrueType import sheet: an installed family, one of its styles and
// the Unicode ranges to import. While the user chooses, the page builds the font (codes
// 0..255 of a Unicode face, 0xF000..0xF0FE of a symbol face; a BIG5 face by the Unicode
// characters of its map) from the face's outlines for its preview and the second page, and
// keeps "_system.ccl" of the temporary folder in step with the chosen characters: the
// import reads that file.
class CTTFImportDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11606;  // "Auswahl der Schriftart"
    static constexpr int IDC_FAMILIES_LABEL = 11191;
    static constexpr int IDC_STYLES_LABEL = 11192;
    static constexpr int IDC_RANGES_LABEL = 11193;
    static constexpr int IDC_FAMILIES = 11194;
    static constexpr int IDC_STYLES = 11195;
    static constexpr int IDC_RANGES = 11196;
    static constexpr int IDC_PREVIEW_GROUP = 11197;
    static constexpr int IDC_SAMPLE = 11198;
    static constexpr int IDC_PREVIEW = 11199;
    static constexpr int IDC_SIZE = 11200;
    static constexpr int IDC_SAMPLE_LABEL = 11201;
    static constexpr int IDC_COUNT_LABEL = 11202;
    static constexpr int IDC_COUNT = 11203;
    static constexpr int kSampleText = 11336;   // "Test"
    static constexpr int kSizeText = 11337;     // "Abmessung der Simulationsbox :"
    static constexpr int kLoadProblem = 11338;  // a glyph outline that does not convert

    // database: the client whose local copy the built font is read into.
    explicit CTTFImportDlg(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CTTFImportDlg() override;

    // The faces come from this library (the shared one by default; tests give their own).
    void SetFontLibrary(qx::FontLibrary* library) { m_pLibrary = library; }
    // Told whether the sheet's OK is to be enabled (a selection change with no character).
    std::function<void(bool)> onEnableOk;

    // --- results after OK --------------------------------------------------------------
    CCFont* GetFont() const { return m_pFont.get(); }
    const std::u16string& GetFaceName() const { return m_strFaceName; }
    int GetSelectedCount() const { return m_nSelected; }
    // The chosen style name and the current range text, kept for the whole process.
    static const std::string& GetStyleName();
    static const std::string& GetRangeText();

    // --- events (the controls call them; tests too) ------------------------------------
    void OnFamilyChanged();
    void OnStyleChanged();
    void OnRangeSelChange();
    void OnRangeCloseUp();
    void OnSampleChanged();

    // The table index of each range item.
    const std::vector<int>& GetRangeIndices() const { return m_rangeIndex; }
    // The size text under the preview.
    std::string GetSizeText() const;

protected:
    bool OnInitDialog() override;
    bool OnControlNotify(int id, int code) override;

private:
    CDatabaseClient& m_Database;
    qx::FontFace* OpenChosenFont();
    void FillStyles();
    void UpdateRanges();
    void BuildFont();
    int CountSelected() const;
    std::vector<int> CheckedRanges() const;
    int WriteCodeTable();
    void ShowCount();
    void UpdatePreview();

    qx::FontLibrary* m_pLibrary = nullptr;
    std::vector<int> m_rangeIndex;
    std::u16string m_strSample;
    std::u16string m_strFaceName;
    std::unique_ptr<CCFont> m_pFont;
    std::vector<std::int32_t> m_glyphs;  // one flag per code 0..0xFFFE
    std::vector<std::int32_t> m_rangeCounts;
    int m_nSelected = 0;
    bool m_bPreviewOutdated = true;
};
