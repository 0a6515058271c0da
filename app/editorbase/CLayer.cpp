/*
 * Turns a layer record into its Layer statement and keeps its derived values in step. Alpha is
 * what the statement carries; the percent is only the figure for editing and is worked out again
 * from alpha when the record is cloned. Both Clone and GetTemplateText can change the record they
 * are called on.
 */
#include "app/editorbase/CLayer.h"

#include <cmath>

#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "core/persist/Guid.h"

namespace {

std::string Trimmed(const std::string& text)
{
    constexpr const char* kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    // A character that is no blank exists here, so the second search cannot fail. "  a b " gives
    // first 2 and last 4, hence three characters, with the inner blank kept.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

std::string LayerQuoted(const std::string& text) { return "\"" + CGraphTemplateTextGenerator::DoubleQuotes(text) + "\""; }

}  // namespace

void CLayer::SetOpacity(int percent)
{
    m_iOpacity = percent;
    m_iAlpha = static_cast<int>(static_cast<double>(percent) / 100.0 * 255.0);
}

std::unique_ptr<CLayer> CLayer::Clone()
{
    // Rounding up undoes the truncation in SetOpacity: 50 percent gives alpha 127, which is 49.8
    // percent and becomes 50 again.
    m_iOpacity = static_cast<int>(std::ceil(static_cast<double>(m_iAlpha) / 255.0 * 100.0));
    m_strStartScript = Trimmed(m_strStartScript);
    m_strEndScript = Trimmed(m_strEndScript);
    return std::make_unique<CLayer>(*this);
}

std::string CLayer::GetTemplateText()
{
    if (m_strUuid.empty())
        m_strUuid = NewGuidId();
    // The order of the fields is the format. The fifth field says locked, hence the negation, and
    // the marking place comes before the view place.
    return "Layer(" + LayerQuoted(m_strName) + "," + OnOff(m_bVisible) + "," + OnOff(m_bPrint) + "," + OnOff(m_bActive) +
           "," + OnOff(!m_bUnlocked) + "," + std::to_string(m_iMSeq) + "," + std::to_string(m_iVSeq) + "," +
           std::to_string(m_iIndexLevel) + "," + LayerQuoted(Trimmed(m_strStartScript)) + "," +
           LayerQuoted(Trimmed(m_strEndScript)) + "," + std::to_string(m_iDelay) + "," + std::to_string(m_iRepeat) + "," +
           std::to_string(static_cast<std::int32_t>(m_uColour)) + "," + std::to_string(m_iAlpha) + "," +
           std::to_string(m_iNumber) + "," + LayerQuoted(Trimmed(m_strUuid)) + ")";
}
