// Statements whose handlers come with the text, geometry, field, logo, code and
// fill statements. Until then a text that uses them fails to parse, with the
// statement named in the error output.
#include "core/templatetext/CParser.h"

void CParser::ParseEol() { Unsupported(); }
void CParser::ParseFont() { Unsupported(); }
void CParser::ParseRing() { Unsupported(); }
void CParser::RegisterDynamic(PDynamic* field)
{
    // Nothing registers fields yet: the field statements arrive later.
    std::unique_ptr<PDynamic> dropped(field);
    Unsupported();
}
void CParser::ParseBegTextComp() { Unsupported(); }
void CParser::ParseEndTextComp() { Unsupported(); }
void CParser::ParseText() { Unsupported(); }
void CParser::ParseSerial() { Unsupported(); }
void CParser::ParseDate() { Unsupported(); }
void CParser::ParseTime() { Unsupported(); }
void CParser::ParsePrompt() { Unsupported(); }
void CParser::ParseShift() { Unsupported(); }
void CParser::ParseHeight() { Unsupported(); }
void CParser::ParseFeed() { Unsupported(); }
void CParser::ParseRadius() { Unsupported(); }
void CParser::ParseMid() { Unsupported(); }
void CParser::ParseAlign() { Unsupported(); }
void CParser::ParseField() { Unsupported(); }
void CParser::ParseSpacing() { Unsupported(); }
void CParser::ParseSetDay() { Unsupported(); }
void CParser::ParseSetWday() { Unsupported(); }
void CParser::ParseSetMonth() { Unsupported(); }
void CParser::ParseSetYear() { Unsupported(); }
