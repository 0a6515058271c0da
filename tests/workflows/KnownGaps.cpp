#include "tests/workflows/KnownGaps.h"

namespace qx::workflow {

const std::map<std::string, std::string>& KnownGaps()
{
    static const std::map<std::string, std::string> gaps{
        {"unfilled seam qx::shell::IFilePanel::OnLaserConnected in CQuorvantixFileDialog",
         "the file manager does not follow the main window's connection events (its controller pane "
         "learns of the connection only when a marking system is chosen)"},
        {"unfilled seam qx::shell::IFilePanel::OnLaserDisconnected in CQuorvantixFileDialog",
         "the file manager does not follow the main window's connection events"},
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
