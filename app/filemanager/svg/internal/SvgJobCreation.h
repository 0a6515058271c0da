#pragma once
#include <string>

class CDatabaseClient;

namespace qx::svg {

// Creates or replaces, in the database the client has selected, the job and the template
// of that name, the template holding the text, the job naming the default parameter set
// and product configuration. False when it fails.
bool CreateJobFromText(CDatabaseClient& client, const std::string& name, const std::string& text);

}  // namespace qx::svg
