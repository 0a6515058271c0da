#pragma once
#include <string>
#include <string_view>

namespace qx {
class DispatchDriver;
}

namespace qx::shell {

// A controller value through a hosted laser control (its GetPropertyW and SetPropertyW),
// as UTF-8 text. The production panel and its counters read and write the controller
// this way; a control that is missing or not connected answers false.
bool ReadLaserProperty(qx::DispatchDriver& laser, std::string_view name, std::string& value);
bool WriteLaserProperty(qx::DispatchDriver& laser, std::string_view name, const std::string& value);

}  // namespace qx::shell
