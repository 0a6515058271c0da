#pragma once
#include <string>
#include <string_view>

// Small pieces both console tools share: the author line they write into their data
// blocks (and recognise again), the version file, XML escaping and C-locale numbers.

namespace qx::tools {

// Written after "%%Author: " by both tools; a file carrying it was made by them.
inline constexpr std::string_view kAuthorText = "Brenvald Quorvantix import tools";

// Appends "<name>version</name>" and a line end to "./temp/versions.xml" (the folder and the
// file are created when missing). 0, or the errno of the failure.
int AppendVersionEntry(std::string_view name, std::string_view version);

// Text safe inside XML content and double-quoted attributes.
std::string EscapeXml(std::string_view text);

// "%.<precision>f" in the C locale; "%#.<precision>f" is the same for precision > 0.
std::string Fixed(double value, int precision);

// The number at the start of text (blanks before it skipped), as atof reads it but in the C
// locale; 0 when there is none.
double LeadingNumber(std::string_view text);

// The whole text (blanks around it allowed) is one decimal number in the C locale.
bool ParseNumber(std::string_view text, double& value);

// "mm/dd/yy" and "hh:mm:ss" of the current local time.
std::string DateText();
std::string TimeText();

}  // namespace qx::tools
