#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CDatabaseClient;

// Where a logo becomes a glyph: an existing font of the local copy or a new font's name,
// the character, and the glyph's margins and baseline offset in per cent.
class CLogoToGlyphDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11622;  // "Konvertiere Logo zu Glyphe"
    static constexpr int IDC_RIGHT = 11239;
    static constexpr int IDC_CHARACTER = 11240;
    static constexpr int IDC_LEFT = 11241;
    static constexpr int IDC_CHARACTER_LABEL = 11242;
    static constexpr int IDC_LEFT_LABEL = 11243;
    static constexpr int IDC_RIGHT_LABEL = 11244;
    static constexpr int IDC_NEW_FONT = 11245;
    static constexpr int IDC_USE_EXISTING = 11246;
    static constexpr int IDC_USE_NEW = 11247;
    static constexpr int IDC_EXISTING_LABEL = 11248;
    static constexpr int IDC_NEW_LABEL = 11249;
    static constexpr int IDC_FONTS = 11250;
    static constexpr int IDC_BASELINE_LABEL = 11251;
    static constexpr int IDC_BASELINE = 11252;
    static constexpr int kEmptyCharacter = 11827;
    static constexpr int kEmptyFontName = 11828;
    static constexpr int kFontExists = 11829;
    static constexpr int kCharacterExists = 11830;
    static constexpr int kNameTooLong = 7426;
    static constexpr int kInvalidName = 7391;

    // database: the client whose local copy holds the fonts offered and checked.
    explicit CLogoToGlyphDlg(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CLogoToGlyphDlg() override;

    // After OK: the font name (UTF-8), the character (one UTF-16 unit at most), the margins
    // and the baseline offset.
    void GetResult(std::string& fontName, std::u16string& character, float& left, float& right, float& baseline) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override;

private:
    void UseNewFont(bool on);

    CDatabaseClient& m_Database;
    void OnCharacterChanged();
    // The first of the three numbers that is not a number in its range; 0 when all are.
    int FirstBadNumber();
    void SelectNewFontName();

    std::string m_strFontName;
    std::u16string m_strCharacter;
    float m_fLeft = 0.0f;
    float m_fRight = 0.0f;
    float m_fBaseline = 0.0f;
};
