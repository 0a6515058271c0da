// Statements whose handlers come with the text, geometry, field, logo, code and
// fill statements. Until then a text that uses them fails to parse, with the
// statement named in the error output.
#include "core/templatetext/CParser.h"

