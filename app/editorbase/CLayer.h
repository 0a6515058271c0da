#pragma once
#include <cstdint>
#include <memory>
#include <string>

// One layer of a template: its name, uid, switches, colour and opacity, marking count,
// delay, index level, its places in the view and marking order, its number (the key in
// the layer list) and its start and end scripts. The layer dialogs edit it; it is stored
// as one Layer statement of the template text.
class CLayer {
public:
    CLayer() = default;

    // Opacity in percent; alpha follows, truncated (50 gives 127).
    void SetOpacity(int percent);
    // A new record with every field, the uid included; first the source's percent is
    // recomputed from its alpha (rounded up) and its scripts are trimmed.
    std::unique_ptr<CLayer> Clone();
    // The Layer statement without a line end; a missing uid is made first and kept.
    std::string GetTemplateText();

    std::string m_strName;
    std::string m_strUuid;
    bool m_bActive = false;
    bool m_bVisible = true;
    std::uint32_t m_uColour = 0;  // 0x00BBGGRR
    int m_iAlpha = 255;
    int m_iOpacity = 100;
    int m_iRepeat = 1;
    bool m_bPrint = true;
    bool m_bUnlocked = true;
    int m_iDelay = 0;
    int m_iIndexLevel = 1;
    int m_iVSeq = 0;
    int m_iMSeq = 0;
    int m_iNumber = -1;
    std::string m_strStartScript;
    std::string m_strEndScript;
};
