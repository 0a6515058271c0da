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
        {"text typed after drawing it goes into the text",
         "the in-place text editor does not take the focus: the floating toolbar's font chooser has it"},
        {"xcb: a click on the layout ends the text's editing",
         "on X the in-place text editor stays open after a click elsewhere on the layout, and the second toolbar's "
         "Save stays unavailable"},
    };
    return gaps;
}

}  // namespace qx::workflow
