/*
 * Maps the statement names of the template language to the CParser methods that read them. One
 * list literal is the source: the lookup map is filled from it once the list is complete, and both
 * then sit together in one constant object. GetKeywordTable hands out the list with its flags,
 * while FindKeyword answers from the map with the handler alone. A new statement therefore needs
 * just one new entry in the list.
 */
#include "core/templatetext/CParser.h"

#include <string_view>
#include <unordered_map>

// The table is built once by the first caller; function-local statics are
// initialised thread-safely, so readers may start on any thread.

namespace {

// The map's keys are views that own no characters, so the text behind the names in the list has to
// live as long as the map.
struct Tables {
    std::vector<CParser::Keyword> list;
    std::unordered_map<std::string_view, CParser::Handler> byName;
};

const Tables& GetTables()
{
    static const Tables tables = [] {
        Tables t;
        t.list = {
            {"YAGFREQUENCY", &CParser::ParseYagFrequency, false},
            {"YAGMARKINGINTENSITY", &CParser::ParseYagMarkingIntensity, false},
            {"YAGSPEED", &CParser::ParseYagSpeed, false},
            {"FONT", &CParser::ParseFont, true},
            {"HEIGHT", &CParser::ParseHeight, false},
            {"FEED", &CParser::ParseFeed, false},
            {"RADIUS", &CParser::ParseRadius, false},
            {"ABS", &CParser::ParseAbs, true},
            {"REL", &CParser::ParseRel, false},
            {"PARAMETER", &CParser::ParseParameter, true},
            {"SCALE", &CParser::ParseScale, true},
            {"TRANSLATE", &CParser::ParseTranslate, false},
            {"ROTATE", &CParser::ParseRotate, true},
            {"EOL", &CParser::ParseEol, true},
            {"DATE", &CParser::ParseDate, true},
            {"TIME", &CParser::ParseTime, true},
            {"PROMPT", &CParser::ParsePrompt, true},
            {"SERIAL", &CParser::ParseSerial, true},
            {"SHIFT", &CParser::ParseShift, true},
            {"ARC", &CParser::ParseArc, true},
            {"ELLIPSE", &CParser::ParseEllipse, false},
            {"LINE", &CParser::ParseLine, true},
            {"RLINE", &CParser::ParseRLine, true},
            {"POLYGON", &CParser::ParsePolygon, true},
            {"RECT", &CParser::ParseRect, true},
            {"BBSPLINE", &CParser::ParseBbSpline, true},
            {"DOT", &CParser::ParseDot, false},
            {"LOGO", &CParser::ParseLogo, true},
            {"LOGOMCL", &CParser::ParseLogoMcl, false},
            {"MID", &CParser::ParseMid, false},
            {"ALIGN", &CParser::ParseAlign, false},
            {"FIELD", &CParser::ParseField, false},
            {"RING", &CParser::ParseRing, true},
            {"SPACING", &CParser::ParseSpacing, false},
            {"BC", &CParser::ParseBc, true},
            {"BMPPARAM", &CParser::ParseBmpParam, false},
            {"FILLPARAM", &CParser::ParseFillParam, true},
            {"IDMATRIX", &CParser::ParseIdMatrix, true},
            {"PROJECT", &CParser::ParseProject, false},
            {"SETDAY", &CParser::ParseSetDay, false},
            {"SETWDAY", &CParser::ParseSetWday, false},
            {"SETMONTH", &CParser::ParseSetMonth, false},
            {"SETYEAR", &CParser::ParseSetYear, false},
            {"BEG_TEXTCOMP", &CParser::ParseBegTextComp, true},
            {"END_TEXTCOMP", &CParser::ParseEndTextComp, true},
            {"TRANSMATRIX", &CParser::ParseTransMatrix, true},
            {"FIXED_WIDTH", &CParser::ParseFixedWidth, true},
            {"MATRIX", &CParser::ParseMatrix, true},
            {"MATRIXCELL", &CParser::ParseMatrixCell, true},
            {"ENDMATRIXCELL", &CParser::ParseEndMatrixCell, true},
            {"LAYER", &CParser::ParseLayer, true},
            {"TEMPLATEPARAM", &CParser::ParseTemplateParam, true},
            {"GROUP", &CParser::ParseGroup, true},
            {"END_GROUP", &CParser::ParseEndGroup, true},
            {"ZOFFSET", &CParser::ParseZOffset, true},
        };
        // emplace keeps the first entry of a key: if a name stood in the list twice, the map would
        // hold the earlier handler while the list still showed both.
        for (const CParser::Keyword& k : t.list)
            t.byName.emplace(k.name, k.handler);
        return t;
    }();
    return tables;
}

}  // namespace

// The reference stays valid until the program's statics are destroyed, so callers need no copy.
// The third value of an entry can be had only here, since the map drops it.
const std::vector<CParser::Keyword>& CParser::GetKeywordTable() { return GetTables().list; }

// The match is exact and case-sensitive: "FONT" gives ParseFont, "font" gives null. Null means
// that the name is no statement, so the result must be tested before it is called.
CParser::Handler CParser::FindKeyword(const char* upperName)
{
    // Must come before the lookup, which builds a string_view from the pointer: doing that with
    // null is undefined behaviour.
    if (upperName == nullptr)
        return nullptr;
    const auto& byName = GetTables().byName;
    auto it = byName.find(upperName);
    return it == byName.end() ? nullptr : it->second;
}
