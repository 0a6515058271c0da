#pragma once
#include <cstddef>
#include <string>

class CPerDatabase;
class PDynamic;

namespace qx {

// What the element reader takes from the job named like the template: the
// parameter set behind a parameter index and the variable IDs of fields. Jobs
// live above template text; their library registers the look-up, and without
// one the reader writes as if there were no such job.
class ITemplateJobs {
public:
    virtual ~ITemplateJobs() = default;
    // For a job of that name with its working order: the level and the UUID of
    // the parameter set that the index falls in; true when there was such a job
    // (level and setId are left as they are otherwise, or where the job says nothing).
    virtual bool FindParameterIndex(CPerDatabase* database, const std::string& jobName, int index, int& level,
                                    std::string& setId) const = 0;
    // The field takes the variable ID of the job's last field of the same name.
    virtual void AdoptVariableId(CPerDatabase* database, const std::string& jobName, PDynamic& field) const = 0;
    // A field without name takes the variable ID of the job's field at that
    // place of its list (counted from 0), when that field is of its kind.
    virtual void AdoptVariableIdAt(CPerDatabase* database, const std::string& jobName, std::size_t position,
                                   PDynamic& field) const = 0;
};

// Null unregisters. The look-up is not owned.
void SetTemplateJobs(const ITemplateJobs* jobs);
const ITemplateJobs* GetTemplateJobs();

}  // namespace qx
