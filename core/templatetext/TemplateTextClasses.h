#pragma once

namespace qx {
// Enters the persistent classes of the graphics library and the template
// ("CTemplate") in the class registry. Programs call it once at start-up.
void RegisterTemplateTextClasses();
}  // namespace qx
