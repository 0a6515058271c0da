#include "tests/workflows/KnownGaps.h"

namespace qx::workflow {

const std::map<std::string, std::string>& KnownGaps()
{
    static const std::map<std::string, std::string> gaps{
        {"window CGraphEditTextDialog stays shown on tab 1",
         "the layout editor's floating text editor stays open when another panel is chosen"},
        {"window CGraphEditTextDialog stays shown on tab 4",
         "the layout editor's floating text editor stays open when another panel is chosen"},
        {"window CGraphTextEditToolbar stays shown on tab 1",
         "the floating text editor's format toolbar stays open when another panel is chosen"},
        {"window CGraphTextEditToolbar stays shown on tab 4",
         "the floating text editor's format toolbar stays open when another panel is chosen"},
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
