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
        {"a matrix resized on its page is undone and done again as it was",
         "the scale command's undo of a matrix leaves its frame one unit off, and its redo scales the matrix by "
         "the square of the factor (a 2 x 2 matrix made 14 mm wide comes back 11.5 mm wide)"},
    };
    return gaps;
}

}  // namespace qx::workflow
