#pragma once
#include <libxml/xmlstring.h>

namespace qx::xml {

// A C string as libxml2 takes it: the same UTF-8 bytes.
inline const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace qx::xml
