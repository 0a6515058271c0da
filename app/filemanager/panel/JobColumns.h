#pragma once
#include <string>

class CPerDatabase;
class POrder;

// The three columns of a job entry in a database tree, from the local copy of the pane's
// database: its count suffix (sequences and order maps), its marking vectors and its
// marking time (µs/1000 as a duration). What the local copy lacks stays empty, and so does
// what cannot be measured: a template without a parameter set has no dry run (a sequence or
// map holding one has no sum or largest either), which a zero would misstate.
namespace qx::filemanager {

struct JobColumns {
    std::string vectors;
    std::string time;
};

// A single-template job: its template's dry run plus the actual job's extra time.
JobColumns GetJobColumns(CPerDatabase* database, POrder* actualOrder, const std::string& name);
// A sequence: the sums over its elements with a template; the name gets the count of all
// its elements. False (nothing changed) when the local order is no sequence.
bool GetSequenceColumns(CPerDatabase* database, std::string& name, JobColumns& columns);
// An order map: the largest time and vectors of its templates; the name gets the count
// of indices holding an existing template. False when the local order is no order map.
bool GetOrderMapColumns(CPerDatabase* database, std::string& name, JobColumns& columns);

// The duration text of a marking time in µs.
std::string FormatMarkingTime(std::int64_t microseconds);

}  // namespace qx::filemanager
