// Barcodes and 2-D codes written back as BC and IDMATRIX statements with their
// fill, position, human-readable text settings and data.
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "core/persist/NumberText.h"

#include <cstdio>
#include <cstring>

using W = CXmlDom2TemplateText;

namespace {

const char* OnOff(xmlNodePtr node) { return W::TextOf(node) == "false" ? "off" : "on"; }

enum Tail { kWideGap, kWideOnly, kNone, kBearers, kDataBar };

struct Symbology {
    const char* tree;
    const char* written;
    Tail tail;
};

constexpr Symbology kSymbologies[] = {
    {"BC25", "BC25", kWideGap},       {"BC39", "BC39", kWideGap},       {"BC39E", "BC39E", kWideGap},
    {"PZN", "PZN", kWideGap},         {"BC93", "BC93", kWideGap},       {"BC128", "BC128", kWideGap},
    {"EAN128", "EAN128", kWideGap},   {"POSTNET", "POSTNET", kWideGap}, {"BC25I", "BC25I", kWideOnly},
    {"EAN8", "EAN8", kNone},          {"EAN13", "EAN13", kNone},        {"UPC_A", "UPC_A", kNone},
    {"UPC_E", "UPC_E", kNone},        {"RSS14TR", "RSS14", kNone},      {"SCC14", "SCC14", kBearers},
    {"RSS14ST", "RSS14S", kDataBar},  {"RSS14STO", "RSS14SO", kDataBar}, {"RSSLIM", "RSSLIM", kDataBar},
    {"RSSEXP", "RSSEXP", kDataBar},
};

// The text of a barcode's text setting node; prints the old message when the
// node holds none.
bool SettingText(xmlNodePtr node, std::string& text)
{
    if (W::GetText(node, text))
        return true;
    std::fputs("Could not read node content or maybe null.", stdout);
    std::fflush(stdout);
    return false;
}

void Message(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

bool CXmlDom2TemplateText::WriteBarcode(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                        const std::string& name, const qx::ITemplateTree* tree)
{
    if (shape == nullptr)
        return false;
    std::string x, y, height, moduleWidth, quietZone;
    if (!NumberText(ElementAt(shape, 0, "BCodeX"), x) || !NumberText(ElementAt(shape, 1, "BCodeY"), y) ||
        !NumberText(ElementAt(shape, 3, "BCodeHeight"), height) || !NumberText(ElementAt(shape, 4, "ModuleWidth"), moduleWidth) ||
        !NumberText(ElementAt(shape, 5, "QuietZone"), quietZone))
        return false;
    const std::string type = TextOf(ElementAt(shape, 2, "BarcodeTyp"));
    const Symbology* symbology = nullptr;
    for (const Symbology& s : kSymbologies)
        if (type == s.tree)
            symbology = &s;
    if (symbology == nullptr)
        return false;
    const std::string word = symbology->tree;

    // The right quiet zone: RSSLIM only, 5 to 20; every other code loses it.
    std::optional<std::string> rightQuietZone;
    if (xmlNodePtr right = FindElement(shape, "QuietZoneRight")) {
        if (word == "RSSLIM") {
            std::string text = TextOf(right);
            float value = 0.0f;
            if (ParseNumber(text, value) && value != 0.0f) {
                if (value > 20.0f)
                    text = qx::FormatFixed(20.0, 4);
                else if (value < 5.0f)
                    text = qx::FormatFixed(5.0, 4);
                rightQuietZone = text;
            }
        } else {
            CXmlLibWrapper::SetContent(right, qx::FormatFixed(0.0, 4).c_str());
        }
    }

    // Everything after WideNarrow by position; the three bearer values only in
    // trees that have them.
    xmlNodePtr wide = FindElement(shape, "WideNarrow");
    static constexpr const char* kAfterWide[] = {
        "ModuleGap",     "GapNarrow", "Inverted",           "BearerBar", "BC128Mode",   "CheckNumber",
        "DisplayCheckNumber", "SeparatorLineHeight", "SegmentNumber", "CCEnabled", "SeparationHeightCC",
        "CCHeight",      "QuietZoneCC"};
    xmlNodePtr after[14];
    xmlNodePtr node = wide;
    for (int k = 0; k < 14; ++k) {
        node = NextElement(node);
        after[k] = node;
        if (k < 13 && !IsNamed(node, kAfterWide[k]))
            return false;
    }
    if (wide == nullptr || after[13] == nullptr)
        return false;
    xmlNodePtr moduleGap = after[0], gapNarrow = after[1], inverted = after[2], bearerBar = after[3],
               bc128Mode = after[4], checkNumber = after[5], displayCheck = after[6], separator = after[7],
               segments = after[8], ccEnabled = after[9], ccSeparation = after[10], ccHeight = after[11],
               ccQuietZone = after[12];
    xmlNodePtr bearerTopBottom = nullptr, bearerCustom = nullptr, bearerThick = nullptr;
    node = after[13];
    if (IsNamed(node, "BearerOnTopBottom")) {
        bearerTopBottom = node;
        bearerCustom = NextElement(bearerTopBottom);
        bearerThick = NextElement(bearerCustom);
        node = NextElement(bearerThick);
    }
    xmlNodePtr linearPart = node;
    xmlNodePtr textDisplay = NextElement(linearPart);
    xmlNodePtr textBlock = NextElement(textDisplay);
    if (!IsNamed(linearPart, "LinearPartEnabled") || !IsNamed(textDisplay, "TextDisplay") ||
        !IsNamed(textBlock, "BCodeText"))
        return false;

    std::string text = "Abs(" + x + "," + y + ")\n";
    text += "BC(uid=" + Quoted(uid) + ",name=" + Quoted(name) + "," + symbology->written + ",";
    text += moduleWidth + "," + height + "," + quietZone + ",";
    text += std::string(OnOff(inverted)) + ",";
    if (word == "SCC14")
        text += std::string(OnOff(bearerBar)) + ",";
    if (word == "BC128") {
        std::string mode;
        if (!IntegerText(bc128Mode, mode))
            return false;
        text += mode + ",";
    }
    const std::string display = TextOf(textDisplay);
    text += std::string(display == "None" ? "NONE" : display == "Top" ? "UP" : "DOWN") + ",";
    text += std::string(OnOff(checkNumber)) + ",";
    if (word == "BC25I")
        text += std::string(OnOff(displayCheck)) + ",";
    std::string gap;
    if (!NumberText(moduleGap, gap))
        return false;
    text += gap;

    std::string value;
    switch (symbology->tail) {
    case kWideGap:
    case kWideOnly:
        if (!NumberText(wide, value))
            return false;
        text += "," + value;
        if (symbology->tail == kWideGap) {
            if (!NumberText(gapNarrow, value))
                return false;
            text += "," + value;
        }
        break;
    case kNone:
        break;
    case kBearers:
        // The reader takes no wide/narrow values for SCC14, only the bearers.
        if (bearerTopBottom != nullptr && bearerCustom != nullptr && NumberText(bearerThick, value) &&
            !TextOf(bearerTopBottom).empty() && !TextOf(bearerCustom).empty())
            text += std::string(",") + OnOff(bearerTopBottom) + "," + OnOff(bearerCustom) + "," + value;
        break;
    case kDataBar:
        if (word != "RSSLIM") {
            if (!NumberText(separator, value))
                return false;
            text += "," + value;
        }
        if (word == "RSSEXP") {
            if (!IntegerText(segments, value))
                return false;
            text += "," + value;
        }
        if (word == "RSS14ST" || word == "RSSLIM") {
            if (TextOf(ccEnabled) == "false") {
                text += ",off";
            } else {
                std::string a, b, c;
                if (!NumberText(ccSeparation, a) || !NumberText(ccHeight, b) || !NumberText(ccQuietZone, c))
                    return false;
                text += ",on," + a + "," + b + "," + c + "," + (TextOf(linearPart) == "true" ? "off" : "on");
            }
        }
        if (word == "RSSLIM")
            text += rightQuietZone ? ",on," + *rightQuietZone : std::string(",off");
        break;
    }
    text += ",L" + std::to_string(layer) + ")\n";

    // Height, Font and Align in front, from the first line and fragment.
    xmlNodePtr firstLine = FindElement(textBlock, "TextLine");
    xmlNodePtr align = FindElement(firstLine, "Align");
    xmlNodePtr format = FindElement(FindElement(firstLine, "TextFragment"), "TextFormat");
    if (align == nullptr || format == nullptr)
        return false;
    std::string alignText, font, size;
    if (!SettingText(align, alignText) || !IsLeadingWord(alignText, {"LEFT", "RIGHT", "CENTER", "BLOCK", "FIT"}))
        return false;
    xmlNodePtr fontNode = FirstElement(format);
    if (fontNode == nullptr || NextElement(fontNode) == nullptr || !SettingText(fontNode, font) ||
        !SettingText(NextElement(fontNode), size) || !IsNumber(size))
        return false;
    text.insert(0, "Align(" + alignText + ")\n");
    text.insert(0, "Font(" + Quoted(font) + ", 0)\n");
    text.insert(0, "Height(" + size + ")\n");

    if (!WriteTextBlock(textBlock, text, layer, uid, name, tree, std::nullopt, false, false))
        return false;
    out += text;
    return true;
}

bool CXmlDom2TemplateText::WriteIdMatrix(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                         const std::string& name, const qx::ITemplateTree* tree)
{
    if (shape == nullptr)
        return false;
    std::string x, y, rowsText, colsText;
    if (!NumberText(ElementAt(shape, 0, "IDMatrixX"), x) || !NumberText(ElementAt(shape, 1, "IDMatrixY"), y) ||
        !IntegerText(ElementAt(shape, 3, "IDMatrixRows"), rowsText) || !IntegerText(ElementAt(shape, 4, "IDMatrixCols"), colsText) ||
        ElementAt(shape, 5, "Representation") == nullptr)
        return false;
    const std::string type = TextOf(ElementAt(shape, 2, "IDMatrixType"));
    static constexpr const char* kTypes[] = {"ECC000", "ECC050", "ECC080", "ECC100", "ECC140",  "ECC200",
                                             "ECCplain", "QR",   "microQR", "DotCode", "Aztec", "PDF417"};
    bool known = false;
    for (const char* t : kTypes)
        known = known || type == t;
    if (!known)
        return false;
    int rows = 0, cols = 0;
    ParseInteger(rowsText, rows);
    ParseInteger(colsText, cols);
    bool result = true;

    // The fill line.
    const std::string representation = TextOf(ElementAt(shape, 5));
    std::string pattern, extra;
    if (representation == "DOT") {
        pattern = "DOT";
    } else if (representation == "MEANDER") {
        pattern = "MEANDER";
    } else if (representation == "GRID") {
        pattern = "SQUARE";
    } else if (representation == "SWIPE") {
        pattern = "SWIPE";
        for (const char* child : {"SwipeJumpDistance", "SwipeLineDisplacement"}) {
            xmlNodePtr node = FindElement(shape, child);
            std::string value = "0.0";
            if (node != nullptr && GetText(node, value) && !IsNumber(value))
                return false;
            extra += "," + value;
        }
    } else {
        return false;
    }
    const std::string fill = "FillParam(" + pattern + ",NORMAL,NO," +
                             (TextOf(FindElement(shape, "Inverted")) == "false" ? "NO" : "YES") +
                             ",100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES" + extra + ")\n";

    std::string text = "Abs(" + x + "," + y + ")\n";
    text += "IDMatrix(uid=" + Quoted(uid) + ",name=" + Quoted(name) + "," + type + ",";
    if (type == "ECCplain") {
        text += std::to_string(rows == 0 ? 20 : rows) + "," + std::to_string(cols == 0 ? 20 : cols) + ",";
    } else if (type == "ECC200") {
        if (rows > 0 && cols > 0)
            text += std::to_string(rows) + "," + std::to_string(cols) + ",";
    } else if (type == "DotCode") {
        if (rows < 0 || cols < 0) {
            result = false;
        } else {
            text += std::to_string(rows) + "," + std::to_string(cols) + ",";
            float gap = 0.0f;
            if (ParseNumber(TextOf(FindElement(shape, "DotCodeGap")), gap) && gap >= 0.0f && gap <= 10000.0f)
                text += qx::FormatFixed(gap, 6) + ",";
            else
                result = false;
            for (const char* child : {"DotCodeEncoding", "DotCodeFixedSize"}) {
                int n = 0;
                ParseInteger(TextOf(FindElement(shape, child)), n);
                text += std::string(child[7] == 'E' ? "I" : "F") + (n == 1 ? "1" : "0") + ",";
            }
        }
    } else if (type == "Aztec") {
        bool bad = false;
        int mode = 0;
        xmlNodePtr modeNode = FindElement(shape, "AztecSizeMode");
        std::string modeText;
        if (!GetText(modeNode, modeText)) {
            Message("Missing Node AztecSizeMode");
            bad = true;
        } else if (modeText == "Auto" || modeText == "Compact" || modeText == "Standard") {
            mode = modeText == "Auto" ? 3 : modeText == "Compact" ? 2 : 1;
        } else {
            Message("Invalid Aztec size mode ");
            bad = true;
        }
        std::string layers;
        if (!GetText(FindElement(shape, "AztecNbLayers"), layers)) {
            Message("Node missing: AztecNbLayers");
            bad = true;
        } else if (!IsInteger(layers)) {
            bad = true;
        }
        xmlNodePtr correctionNode = FindElement(shape, "AztecCorrection");
        int correction = 0;
        std::string correctionText;
        if (!GetText(correctionNode, correctionText)) {
            Message("Node missing: AztecCorrection");
            bad = true;
        } else if (!ParseInteger(correctionText, correction)) {
            bad = true;
        } else if (correction < 5 || correction > 100) {
            correction = correction < 5 ? 5 : 100;
            CXmlLibWrapper::SetContent(correctionNode, std::to_string(correction).c_str());
        }
        if (bad)
            result = false;
        else
            text += std::to_string(mode) + "," + layers + "," + std::to_string(correction);
    } else if (type == "QR" || type == "microQR") {
        xmlNodePtr version = FindElement(shape, "QrVersion");
        xmlNodePtr level = NextElement(version);
        xmlNodePtr mode = NextElement(level);
        xmlNodePtr caseSensitive = NextElement(mode);
        std::string v, l, m;
        if (!IntegerText(version, v) || !IsNamed(level, "QrLevel") || !IntegerText(level, l) ||
            !IsNamed(mode, "QrMode") || !IntegerText(mode, m) || !IsNamed(caseSensitive, "QrCaseSensitive"))
            return false;
        text += "V" + v + ",L" + l + ",M" + m + "," + (TextOf(caseSensitive) == "false" ? "0" : "1") + ",";
    } else if (type == "PDF417") {
        const std::string compaction = TextOf(FindElement(shape, "PDF417CompactionMode"));
        text += std::string(compaction == "1"   ? "AUTO"
                            : compaction == "2" ? "TEXT"
                            : compaction == "3" ? "BYTE"
                            : compaction == "4" ? "NUM"
                                                : "NONE") +
                ",";
        std::string level;
        if (GetText(FindElement(shape, "PDF417CorrectionLevel"), level)) {
            if (!IsInteger(level))
                return false;
            text += level + ",";
        } else {
            text += "0,";
        }
    }

    // Layer and quiet zone. DotCode needs at least 3 and has no zone of 1 of
    // its own: a 1 there means none was given.
    std::string zoneText = "1";
    GetText(FindElement(shape, "IDMQuietZone"), zoneText);
    int zone = 0;
    if (!ParseInteger(zoneText, zone))
        return false;
    text += "L" + std::to_string(layer);
    if (zone < 0 || zone > 20) {
        Message("IDMatrix QuietZone out of range 0..20");
        result = false;
    }
    if (type == "DotCode" && zone == 1) {
        text += ")\n";
    } else {
        text += "," + zoneText + ")\n";
        const int least = type == "DotCode" ? 3 : type == "Aztec" ? 0 : 1;
        if (zone < least)
            result = false;
    }

    xmlNodePtr data = FindElement(shape, "IDMatrixText");
    if (data == nullptr)
        return false;
    for (xmlNodePtr token = FirstElement(data); token != nullptr; token = NextElement(token)) {
        xmlNodePtr piece = FirstElement(token);
        if (piece == nullptr) {
            result = false;
            continue;
        }
        if (IsNamed(piece, "IDMTextToken")) {
            char* raw = CXmlLibWrapper::GetContent(piece);
            if (raw == nullptr)
                return false;
            const std::string value = raw;
            CXmlLibWrapper::Free(raw);
            if (!value.empty())
                text += Quoted(value) + "\n";
        } else if (!WriteVariable(piece, text, tree)) {
            return false;
        }
    }
    out += fill + text;
    return result;
}
