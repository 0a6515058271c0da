#include "app/ui/ProgramInstance.h"

#include <iostream>
#include <memory>
#include <string>

#include "platform/instance/InstanceRegistry.h"

namespace qx::appui {

bool RegisterProgramInstance()
{
    // Released when the process ends, which removes the entry.
    static std::unique_ptr<qx::platform::InstanceHandle> handle;
    if (handle)
        return true;
    std::string error;
    handle = qx::platform::RegisterSelf(&error);
    if (!handle)
        std::cerr << "*** <Error> instance registry: " << error << '\n';
    return handle != nullptr;
}

}  // namespace qx::appui
