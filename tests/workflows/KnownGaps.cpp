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
        {"xcb: a click on the layout ends the text's editing",
         "on X the in-place text editor stays open after a click elsewhere on the layout, and the second toolbar's "
         "Save stays unavailable"},
    };
    return gaps;
}

}  // namespace qx::workflow
