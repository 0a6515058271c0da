#pragma once
// Fault lines the rig finds that belong to behaviour still to be built: each is printed as a
// known gap (with what is missing) instead of failing the step it comes in. Whoever builds
// the behaviour removes its line here, and the scenarios then hold it.
#include <map>
#include <string>

namespace qx::workflow {

// Fault line → what is missing.
const std::map<std::string, std::string>& KnownGaps();

// Behaviours a scenario checks with Rig::Holds that do not work yet: name → what is missing.
// A listed behaviour that works fails its scenario until its line goes.
const std::map<std::string, std::string>& KnownBehaviourGaps();

}  // namespace qx::workflow
