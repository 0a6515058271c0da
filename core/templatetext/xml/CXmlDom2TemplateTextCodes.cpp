// Barcodes and 2-D codes written back as BC and IDMATRIX statements with their
// fill, position, human-readable text settings and data.
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "core/barcode/BarcodeLimits.h"
#include "core/barcode/Symbology.h"
#include "core/persist/NumberText.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using W = CXmlDom2TemplateText;

namespace {

const char* OnOff(xmlNodePtr node) { return W::TextOf(node) == "false" ? "off" : "on"; }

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

// The "Barcode" element's nodes by name, for the parts of the text a code
// writes itself.
class ElementSink : public qx::IBarcodeTextSink {
public:
    explicit ElementSink(std::string& text) : m_Text(text) {}
    void Add(const char* name, xmlNodePtr node) { m_Nodes.emplace_back(name, node); }
    xmlNodePtr Node(std::string_view element) const
    {
        for (const auto& [name, node] : m_Nodes)
            if (element == name)
                return node;
        return nullptr;
    }

    std::string Text(std::string_view element) const override { return W::TextOf(Node(element)); }
    bool NumberText(std::string_view element, std::string& text) const override
    {
        return W::NumberText(Node(element), text);
    }
    bool WholeText(std::string_view element, std::string& text) const override
    {
        return W::IntegerText(Node(element), text);
    }
    bool NumberValue(std::string_view element, float& value) const override
    {
        return W::ParseNumber(Text(element), value);
    }
    void Append(std::string_view text) override { m_Text += text; }

private:
    std::vector<std::pair<const char*, xmlNodePtr>> m_Nodes;
    std::string& m_Text;
};

// Everything after WideNarrow by position; the three bearer values only in
// trees that have them. False when the element is not laid out so.
bool CollectOptionNodes(xmlNodePtr shape, ElementSink& nodes)
{
    xmlNodePtr wide = W::FindElement(shape, "WideNarrow");
    static constexpr const char* kAfterWide[] = {
        "ModuleGap",     "GapNarrow", "Inverted",           "BearerBar", "BC128Mode",   "CheckNumber",
        "DisplayCheckNumber", "SeparatorLineHeight", "SegmentNumber", "CCEnabled", "SeparationHeightCC",
        "CCHeight",      "QuietZoneCC"};
    nodes.Add("WideNarrow", wide);
    xmlNodePtr node = wide;
    for (int k = 0; k < 14; ++k) {
        node = W::NextElement(node);
        if (k == 13)
            break;
        if (!W::IsNamed(node, kAfterWide[k]))
            return false;
        nodes.Add(kAfterWide[k], node);
    }
    if (wide == nullptr || node == nullptr)
        return false;
    if (W::IsNamed(node, "BearerOnTopBottom")) {
        xmlNodePtr custom = W::NextElement(node);
        xmlNodePtr thick = W::NextElement(custom);
        nodes.Add("BearerOnTopBottom", node);
        nodes.Add("BearerCustomThick", custom);
        nodes.Add("BearerThick", thick);
        node = W::NextElement(thick);
    }
    xmlNodePtr linearPart = node;
    xmlNodePtr textDisplay = W::NextElement(linearPart);
    // A code whose text gave no data has no text block.
    xmlNodePtr textBlock = W::NextElement(textDisplay);
    if (!W::IsNamed(linearPart, "LinearPartEnabled") || !W::IsNamed(textDisplay, "TextDisplay") ||
        (textBlock != nullptr && !W::IsNamed(textBlock, "BCodeText")))
        return false;
    nodes.Add("LinearPartEnabled", linearPart);
    nodes.Add("TextDisplay", textDisplay);
    nodes.Add("BCodeText", textBlock);
    nodes.Add("QuietZoneRight", W::FindElement(shape, "QuietZoneRight"));
    return true;
}

// Height, Font and Align in front, from the first line and fragment.
bool PrependTextSettings(xmlNodePtr textBlock, std::string& text)
{
    xmlNodePtr firstLine = W::FindElement(textBlock, "TextLine");
    xmlNodePtr align = W::FindElement(firstLine, "Align");
    xmlNodePtr format = W::FindElement(W::FindElement(firstLine, "TextFragment"), "TextFormat");
    if (align == nullptr || format == nullptr)
        return false;
    std::string alignText, font, size;
    if (!SettingText(align, alignText) || !W::IsLeadingWord(alignText, {"LEFT", "RIGHT", "CENTER", "BLOCK", "FIT"}))
        return false;
    xmlNodePtr fontNode = W::FirstElement(format);
    if (fontNode == nullptr || W::NextElement(fontNode) == nullptr || !SettingText(fontNode, font) ||
        !SettingText(W::NextElement(fontNode), size) || !W::IsNumber(size))
        return false;
    text.insert(0, "Align(" + alignText + ")\n");
    text.insert(0, "Font(" + W::Quoted(font) + ", 0)\n");
    text.insert(0, "Height(" + size + ")\n");
    return true;
}

// The part of IDMATRIX that depends on the code's kind, after the kind.
// False when the element cannot be written at all; `result` false when the
// text is written but the element holds values the reader refuses.
bool WriteIdMatrixKind(xmlNodePtr shape, const std::string& type, int rows, int cols, std::string& text,
                       bool& result)
{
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
            if (W::ParseNumber(W::TextOf(W::FindElement(shape, "DotCodeGap")), gap) && gap >= 0.0f && gap <= 10000.0f)
                text += qx::FormatFixed(gap, 6) + ",";
            else
                result = false;
            for (const char* child : {"DotCodeEncoding", "DotCodeFixedSize"}) {
                int n = 0;
                W::ParseInteger(W::TextOf(W::FindElement(shape, child)), n);
                text += std::string(child[7] == 'E' ? "I" : "F") + (n == 1 ? "1" : "0") + ",";
            }
        }
    } else if (type == "Aztec") {
        bool bad = false;
        int mode = 0;
        xmlNodePtr modeNode = W::FindElement(shape, "AztecSizeMode");
        std::string modeText;
        if (!W::GetText(modeNode, modeText)) {
            Message("Missing Node AztecSizeMode");
            bad = true;
        } else if (modeText == "Auto" || modeText == "Compact" || modeText == "Standard") {
            mode = modeText == "Auto" ? 3 : modeText == "Compact" ? 2 : 1;
        } else {
            Message("Invalid Aztec size mode ");
            bad = true;
        }
        std::string layers;
        if (!W::GetText(W::FindElement(shape, "AztecNbLayers"), layers)) {
            Message("Node missing: AztecNbLayers");
            bad = true;
        } else if (!W::IsInteger(layers)) {
            bad = true;
        }
        xmlNodePtr correctionNode = W::FindElement(shape, "AztecCorrection");
        int correction = 0;
        std::string correctionText;
        if (!W::GetText(correctionNode, correctionText)) {
            Message("Node missing: AztecCorrection");
            bad = true;
        } else if (!W::ParseInteger(correctionText, correction)) {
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
        xmlNodePtr version = W::FindElement(shape, "QrVersion");
        xmlNodePtr level = W::NextElement(version);
        xmlNodePtr mode = W::NextElement(level);
        xmlNodePtr caseSensitive = W::NextElement(mode);
        std::string v, l, m;
        if (!W::IntegerText(version, v) || !W::IsNamed(level, "QrLevel") || !W::IntegerText(level, l) ||
            !W::IsNamed(mode, "QrMode") || !W::IntegerText(mode, m) || !W::IsNamed(caseSensitive, "QrCaseSensitive"))
            return false;
        text += "V" + v + ",L" + l + ",M" + m + "," + (W::TextOf(caseSensitive) == "false" ? "0" : "1") + ",";
    } else if (type == "PDF417") {
        const std::string compaction = W::TextOf(W::FindElement(shape, "PDF417CompactionMode"));
        text += std::string(compaction == "1"   ? "AUTO"
                            : compaction == "2" ? "TEXT"
                            : compaction == "3" ? "BYTE"
                            : compaction == "4" ? "NUM"
                                                : "NONE") +
                ",";
        std::string level;
        if (W::GetText(W::FindElement(shape, "PDF417CorrectionLevel"), level)) {
            if (!W::IsInteger(level))
                return false;
            text += level + ",";
        } else {
            text += "0,";
        }
    }
    return true;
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
    // A width the statement refuses is not written: the reader would refuse the code.
    float width = 0.0f;
    if (!ParseNumber(moduleWidth, width) || !qx::BarcodeValueTaken("ModuleWidth", width)) {
        Message("Barcode ModuleWidth out of range 0.01..30");
        return false;
    }
    const qx::Symbology* row = qx::FindSymbologyByTreeWord(TextOf(ElementAt(shape, 2, "BarcodeTyp")));
    const std::unique_ptr<CBarcode> code = row != nullptr ? row->make() : nullptr;
    if (!code)
        return false;

    // Every code but those that take it loses the right quiet zone.
    if (xmlNodePtr right = FindElement(shape, "QuietZoneRight"); right != nullptr && !code->TakesRightQuietZone())
        CXmlLibWrapper::SetContent(right, qx::FormatFixed(0.0, 4).c_str());

    std::string text = "Abs(" + x + "," + y + ")\n";
    ElementSink nodes(text);
    if (!CollectOptionNodes(shape, nodes))
        return false;
    text += "BC(uid=" + Quoted(uid) + ",name=" + Quoted(name) + "," + row->word + ",";
    text += moduleWidth + "," + height + "," + quietZone + ",";
    text += OnOff(nodes.Node("Inverted"));
    if (!code->WriteOptions(qx::BarcodeSlot::kAfterInverted, nodes))
        return false;
    const std::string display = TextOf(nodes.Node("TextDisplay"));
    text += std::string(",") + (display == "None" ? "NONE" : display == "Top" ? "UP" : "DOWN");
    text += std::string(",") + OnOff(nodes.Node("CheckNumber"));
    if (!code->WriteOptions(qx::BarcodeSlot::kAfterCheck, nodes))
        return false;
    // The codes that print their text on either side read whether it shows
    // the check digit here, every one of them (not given, it does not).
    if (row->textSide == qx::BarcodeTextSide::kAnySide)
        nodes.OnOff("DisplayCheckNumber");
    if (!nodes.Number("ModuleGap") ||
        !code->WriteOptions(qx::BarcodeSlot::kTail, nodes))
        return false;
    text += ",L" + std::to_string(layer) + ")\n";

    xmlNodePtr textBlock = nodes.Node("BCodeText");
    if (textBlock == nullptr) {
        out += text;  // no data: the statement alone
        return true;
    }
    if (!PrependTextSettings(textBlock, text))
        return false;
    if (!WriteTextBlock(textBlock, text, layer, uid, name, tree, std::nullopt, false, false))
        return false;
    // A composite code keeps the reader at its place until the second line end
    // of its data (the one that closes the composite part); without it the
    // next object's Abs would be ignored. The lines wrote one fewer than their
    // count; the rest go before the closing Field(0).
    if (code->TakesComposite() && TextOf(nodes.Node("CCEnabled")) != "false") {
        int lines = 0;
        for (xmlNodePtr line = FindElement(textBlock, "TextLine"); line != nullptr; line = NextElement(line))
            ++lines;
        static constexpr std::string_view kClose = "Field(0)\n";
        if (!text.ends_with(kClose))
            return false;
        for (int written = lines - 1; written < 2; ++written)
            text.insert(text.size() - kClose.size(), "EOL\n");
    }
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
    // Scalable pixels, as a code without a fill statement of its own is drawn (and as the
    // other shapes' fill lines say): "NO" snapped the modules to whole line widths.
    const std::string fill = "FillParam(" + pattern + ",NORMAL,YES," +
                             (TextOf(FindElement(shape, "Inverted")) == "false" ? "NO" : "YES") +
                             ",100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES" + extra + ")\n";

    std::string text = "Abs(" + x + "," + y + ")\n";
    text += "IDMatrix(uid=" + Quoted(uid) + ",name=" + Quoted(name) + "," + type + ",";
    if (!WriteIdMatrixKind(shape, type, rows, cols, text, result))
        return false;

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

    // Without "IDMatrixText" the code had no data: the statement alone.
    xmlNodePtr data = FindElement(shape, "IDMatrixText");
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
