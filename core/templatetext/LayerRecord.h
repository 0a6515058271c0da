#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qx {

// What a LAYER statement defines, one record per layer number. The reader owns
// its records (all of them, also those a later definition replaced) until it
// goes; the quoted names are those of the template's XML form.
struct LayerRecord {
    std::uint8_t m_bVisible = 1;         // "Visible"
    std::uint8_t m_bPrint = 1;           // "Print"
    std::uint8_t m_bActive = 1;          // "Active"
    std::uint8_t m_bLocked = 0;          // "Locked"
    std::uint8_t m_bDefined = 0;         // made by a LAYER statement
    std::uint8_t m_bHasStartScript = 0;  // a start script file was written
    std::uint8_t m_bHasEndScript = 0;    // an end script file was written
    std::int32_t m_iMSeq = 1;            // "MSeq": key of the layer's items and their order
    std::int32_t m_iVSeq = 1;            // "VSeq"
    std::int32_t m_iDefaultIndex = 1;    // "DefaultIndex"
    std::int32_t m_iDelay = 0;           // "Delay"
    std::int32_t m_iRepeat = 1;          // "LayerRepeat"
    std::int32_t m_iColour = 0;          // "Color"
    std::int32_t m_iTransparency = 0;    // "Transparency"
    std::int32_t m_iNumber = -1;         // key in the layer map; -1 is the default layer
    std::int32_t m_iScriptHeader = 0;    // the database's script header begins with "#!KEVORA"
    std::optional<std::string> m_Name;         // "Name"
    std::optional<std::string> m_StartScript;  // "StartScript"
    std::optional<std::string> m_EndScript;    // "EndScript"
    std::optional<std::string> m_Uid;          // "ID"
};

}  // namespace qx
