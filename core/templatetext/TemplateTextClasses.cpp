/*
 * Delegates to two registration functions, the graphics library's first, then the template's.
 */
#include "core/templatetext/TemplateTextClasses.h"

#include "core/graphics/GraphicsClasses.h"
#include "core/templatetext/CTemplate.h"

void qx::RegisterTemplateTextClasses()
{
    RegisterGraphicsClasses();
    RegisterTemplateClass();
}
