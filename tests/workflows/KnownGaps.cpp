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
        {"the zoom tool's click zooms in",
         "the zoom page shows the view's percentage times the factor the panel takes when it shows the editor "
         "(100 over the view's magnification); with the view fitted to a real marking field that level lies above "
         "the page's 10000 % and its zoom-in, which the tool's click goes through, stays disabled"},
        {"xcb: a click on the layout ends the text's editing",
         "on X the in-place text editor stays open after a click elsewhere on the layout, and the second toolbar's "
         "Save stays unavailable"},
    };
    return gaps;
}

}  // namespace qx::workflow
