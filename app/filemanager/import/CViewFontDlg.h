#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CCFont;
class CDatabaseClient;

// Shows a font of the database: a sample text drawn in it through the preview template.
class CViewFontDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11610;  // "Zeichensatz"
    static constexpr int IDC_GROUP = 11161;
    static constexpr int IDC_SAMPLE = 11162;
    static constexpr int IDC_SAMPLE_LABEL = 11163;
    static constexpr int IDC_CLOSE = 11164;
    static constexpr int IDC_PREVIEW = 11165;
    static constexpr int IDC_NAME = 11166;

    // database: the client whose local copy the preview draws from.
    explicit CViewFontDlg(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CViewFontDlg() override;

    // The font to show and its name (UTF-8), before the dialog runs.
    void SetFont(CCFont* font, const std::string& name);
    const std::string& GetSample() const { return m_strSample; }
    // The template text the preview draws now.
    std::string GetPreviewTemplate() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    bool OnControlNotify(int id, int code) override;

private:
    void DrawPreview();

    CDatabaseClient& m_Database;

    CCFont* m_pFont = nullptr;
    std::string m_strName;
    std::string m_strSample = "Test";
};
