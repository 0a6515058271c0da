#include "client/api/CQuorvantix.h"

// Members whose commands are not built yet: each reports qxcNotImplementedYet (texts come back
// empty, flags off) and sends nothing.
namespace qx::client {

int32_t CQuorvantix::XML__GetRoot(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetRoot(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetLaser(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetTemplate(int16_t, const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetDatabase(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML__GetDatabase(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetParameterSet(int16_t, const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetConfiguration(int16_t, const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

}  // namespace qx::client
