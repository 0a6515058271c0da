#pragma once
#include <optional>
#include <string_view>

class CDatabaseClient;

namespace qx::dbclient {

// The "MaxUsedIndex" of the actual job's parameter set, as the editor's pages, its layer
// dialog and its controller offer and check parameter-set indexes. The set is the "PSet"
// entry the job names; a job that names none uses its own set once it is prepared (the
// "PSet" entry of the empty name when it has none). Each caller keeps its own answer for
// the cases without a count.
struct ActualIndexCount {
    // A set was looked for: there are a database and an actual job, and the job is not
    // one naming none that waits for its preparation.
    bool looked = false;
    // The job names its parameter set.
    bool named = false;
    // The set's highest index in use; none without a database, an actual job, a set (a job
    // naming none that is not prepared yet has none) or a value that reads as a number.
    std::optional<int> count;
};
ActualIndexCount ReadActualIndexCount(const CDatabaseClient* client);

// The attribute's decimal text: blanks, a sign, digits; what follows them is ignored; a
// value beyond the int range is held at its end. None without a digit.
std::optional<int> ParseIndexCount(std::string_view text);

}  // namespace qx::dbclient
