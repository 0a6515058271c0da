#pragma once
#include <string>

namespace qx::svg {

// Creates or replaces, in the database the database client has selected, the job and the
// template of that name, the template holding the text, the job naming the default
// parameter set and product configuration. False when there is no client or it fails.
bool CreateJobFromText(const std::string& name, const std::string& text);

}  // namespace qx::svg
