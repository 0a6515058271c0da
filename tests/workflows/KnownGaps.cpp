/*
 * Holds both gap tables as function-local statics, built on first call; both are empty, so lookups
 * find nothing.
 */
#include "tests/workflows/KnownGaps.h"

namespace qx::workflow {

const std::map<std::string, std::string>& KnownGaps()
{
    static const std::map<std::string, std::string> gaps{
    };
    return gaps;
}

const std::map<std::string, std::string>& KnownBehaviourGaps()
{
    static const std::map<std::string, std::string> gaps{
    };
    return gaps;
}

}  // namespace qx::workflow
