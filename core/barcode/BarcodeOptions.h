#pragma once
// The settings a barcode statement gives beyond its data, and the two narrow
// views through which a code reads them from statement text and writes them
// back from the data tree. The template-text side implements both; the codes
// see neither the parser nor the tree.
#include <string>
#include <string_view>

namespace qx {

// The widest module a barcode statement takes, in mm (the barcode page's limit too).
// A bar is filled with strokes a line width apart: wider modules fill no marking
// field and only cost time, their stroke count growing with the width.
inline constexpr float kMaxModuleWidth = 30.0f;

// Every value of the BC statement and of the tree's "Barcode" element. The
// defaults are those of the statement; names in quotes are the element's.
struct BarcodeOptions {
    float moduleWidth = 0.0f;             // "ModuleWidth", mm
    float height = 0.0f;                  // "BCodeHeight", mm
    float quietZone = 0.0f;               // "QuietZone", modules
    bool inverted = false;                // "Inverted"
    bool bearerBar = false;               // "BearerBar"
    int bc128Mode = -1;                   // "BC128Mode"
    int textDisplay = 0;                  // "TextDisplay": 0 NONE, 1 UP, 2 DOWN
    bool checkNumber = false;             // "CheckNumber"
    bool displayCheckGiven = false;
    bool displayCheck = false;            // "DisplayCheckNumber"
    float moduleGap = 1.0f;               // "ModuleGap"
    bool bearerOnTopBottom = false;       // "BearerOnTopBottom"
    bool bearerCustomThick = false;       // "BearerCustomThick"
    float bearerThick = 0.0f;             // "BearerThick", mm
    float wideNarrow = 2.0f;              // "WideNarrow"
    float gapNarrow = 1.0f;               // "GapNarrow"
    float separatorHeight = 0.0f;         // "SeparatorLineHeight"
    int segmentNumber = 0;                // "SegmentNumber"
    bool compositeEnabled = false;        // "CCEnabled"
    float separationHeightCC = 0.0f;      // "SeparationHeightCC", modules
    float heightCC = 0.0f;                // "CCHeight", modules
    float quietZoneCC = 1.0f;             // "QuietZoneCC"
    bool linearPart = false;              // on: "LinearPartEnabled" false
    bool rightQuietZoneOn = false;
    float rightQuietZone = 0.0f;          // "QuietZoneRight"
};

// Where in the statement a code's own values stand:
// BC(…, word, width, height, quiet zone, inverted [kAfterInverted], display,
//    check [kAfterCheck], module gap [kTail], layer).
enum class BarcodeSlot { kAfterInverted, kAfterCheck, kTail };

// The statement's values, read one by one from behind the current position.
// The template-text reader stops with its error at anything missing or out of
// range; the tree-building reader takes what is there and keeps the defaults.
class IBarcodeArgs {
public:
    virtual ~IBarcodeArgs() = default;
    // The comma in front of the next value.
    virtual void Comma() = 0;
    // A comma that is not the one in front of the layer reference; when it is,
    // nothing is read. With `required`, a missing comma is an error.
    virtual bool CommaBeforeLayer(bool required = false) = 0;
    virtual void Number(float& value) = 0;
    // A number in [low, high]; with `lowExclusive` low itself is out of range.
    virtual void Number(float& value, float low, float high, bool lowExclusive = false) = 0;
    virtual void OnOff(bool& value) = 0;
    // An optional comma and whole number, there when the element behind the
    // comma does not start with a letter.
    virtual void OptionalWhole(int& value) = 0;
};

// The tree's values of one "Barcode" element, written as statement text.
class IBarcodeTextSink {
public:
    virtual ~IBarcodeTextSink() = default;
    // The element's text; empty when the element is missing or empty.
    virtual std::string Text(std::string_view element) const = 0;
    // The element's text when it is a number (a whole number); false otherwise.
    virtual bool NumberText(std::string_view element, std::string& text) const = 0;
    virtual bool WholeText(std::string_view element, std::string& text) const = 0;
    // The element's number; false when it holds none.
    virtual bool NumberValue(std::string_view element, float& value) const = 0;
    virtual void Append(std::string_view text) = 0;

    static const char* OnOffWord(std::string_view text) { return text == "false" ? "off" : "on"; }
    // ",<number>" from the element; false when it holds none.
    bool Number(std::string_view element)
    {
        std::string text;
        if (!NumberText(element, text))
            return false;
        Append(",");
        Append(text);
        return true;
    }
    bool Whole(std::string_view element)
    {
        std::string text;
        if (!WholeText(element, text))
            return false;
        Append(",");
        Append(text);
        return true;
    }
    // ",on", or ",off" when the element says "false".
    void OnOff(std::string_view element)
    {
        Append(",");
        Append(OnOffWord(Text(element)));
    }
};

}  // namespace qx
