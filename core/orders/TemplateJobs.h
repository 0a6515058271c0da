#pragma once

namespace qx {
// Lets the template-text element reader find jobs (COrder) in the database. COrder's
// file calls it at start-up, so the look-up is there wherever jobs can be.
void RegisterTemplateJobs();
}  // namespace qx
