#pragma once
#include <string>
#include <vector>

class CPerDatabase;
class CSysFontPool;

namespace qx::sim {

// What the controller marks for a job of its own database: the job drawn by the order code a
// host uses for direct marking, its words read back by the marking-data reader (SimMarkData),
// so that a test reads a controller's marking the way it reads a direct one.
struct SimJobMarking {
    std::vector<std::string> steps;  // "jump x y", "mark x y", ..., "endjob" last
    std::string error;               // why nothing was drawn
};

// Draws the job ("Order" entry) with the database's fonts from the pool.
SimJobMarking DrawJob(CPerDatabase& database, const std::string& job, CSysFontPool* fonts);

// After the job's marking: its fields move on (serial numbers step) and the variable block of
// the database learns their values, as the controller keeps them for the next marking. True
// when a serial number stepped.
bool JobMarked(CPerDatabase& database, const std::string& job);

}  // namespace qx::sim
