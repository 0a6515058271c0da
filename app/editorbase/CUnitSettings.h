#pragma once
#include <string>

// The template-wide editor settings: bound mode, unit, sort angle and mode, centring
// point, grid centre, spacing and switches. The editor model owns one, each template
// reader makes one; they travel as the TemplateParam statement.
class CUnitSettings {
public:
    // The defaults; the unit from the profile ("Unit"/"Unit", 0 millimetres, 1 inch).
    CUnitSettings();

    // 25.4 for inch (unit 1), else 1.
    double GetUnitFactor() const { return m_iUnit == 1 ? 25.4 : 1.0; }
    // "TemplateParam(...)", numbers in the C locale's form.
    void GetTemplateParamText(std::string& text) const;
    static const char* OnOffText(int flag) { return (flag & 0xFF) != 0 ? "ON" : "OFF"; }

    int m_iBoundMode = 0;  // 0 bounds at the line centre, else at its outer edge
    int m_iUnit = 0;
    int m_iSortAngle = 1;
    int m_iSortMode = 0;
    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    float m_fGridCentreX = 0.0f;
    float m_fGridCentreY = 0.0f;
    float m_fGridSpacingX = 2.0f;
    float m_fGridSpacingY = 2.0f;
    unsigned char m_bGrid = 1;
    unsigned char m_bSecondSwitch = 0;
};
