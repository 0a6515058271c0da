// Statements whose handlers come with the text, geometry, field, logo, code and
// fill statements. Until then a text that uses them fails to parse, with the
// statement named in the error output.
#include "core/templatetext/CParser.h"

void CParser::ParseEol() { Unsupported(); }
void CParser::ParseFont() { Unsupported(); }
void CParser::ParseRing() { Unsupported(); }
void CParser::ParseBegTextComp() { Unsupported(); }
void CParser::ParseEndTextComp() { Unsupported(); }
void CParser::ParseText() { Unsupported(); }
void CParser::ParseHeight() { Unsupported(); }
void CParser::ParseFeed() { Unsupported(); }
void CParser::ParseRadius() { Unsupported(); }
void CParser::ParseMid() { Unsupported(); }
void CParser::ParseAlign() { Unsupported(); }
void CParser::ParseField() { Unsupported(); }
void CParser::ParseSpacing() { Unsupported(); }
