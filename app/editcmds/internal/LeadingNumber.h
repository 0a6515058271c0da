#pragma once
#include <QString>

namespace qx::editcmds {

// The leading number of a trimmed text, as "%d" and "%f" read it ("110 %" → 110), in the
// C locale's form; 0 when the text starts with none.
int LeadingInt(const QString& text);
double LeadingDouble(const QString& text);

}  // namespace qx::editcmds
