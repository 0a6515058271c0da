#pragma once
// Small databases the scenarios start from.
#include <string>

class CPerDatabase;

namespace qx::workflow {

// A marking system in working order: the head "Ostvalen" with a field of 60 × 60 mm, its
// product configuration, and the job "Muster" (parameter set "Paper") whose template holds
// two rectangles of 10 × 5 mm.
void FillMarkingLine(CPerDatabase& database);

inline constexpr const char* kJob = "Muster";

}  // namespace qx::workflow
