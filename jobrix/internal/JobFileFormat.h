#pragma once
#include <stdexcept>
#include <string>

#include <libxml/tree.h>

#include "jobrix/FlexGrid.h"
#include "jobrix/ProgramState.h"

// The job file (root TBR_Job, ISO-8859-1): its reading into the job settings and the grid,
// and its writing from them.

namespace qx::jobrix {

// A job file that cannot be read or written; the description is shown to the user.
struct JobFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the settings and the job lines of a parsed document (null for one that did not
// parse) into settings and the grid's rows from 1, matching the line's elements to the
// trimmed header texts of columns 2 to 9. Raises JobFileError at the first failure; what was
// read before it stays.
void ReadJobDocument(xmlDoc* doc, JobSettings& settings, FlexGrid& grid);

// The job file's bytes: the settings and the rows from 1 down to the first row without an
// Action (or the grid's last row). Raises JobFileError when a text cannot be written.
std::string WriteJobDocument(const JobSettings& settings, const FlexGrid& grid);

}  // namespace qx::jobrix
