/*
 * Calls the registration functions by name, which ties their object files into the program; a
 * class added later needs its own call.
 */
#include "core/graphics/GraphicsClasses.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/logos/CScaleBitmap.h"

void qx::RegisterGraphicsClasses()
{
    RegisterPolygroupClass();
    RegisterGraphObjectClass();
    RegisterLogoClass();
    RegisterScaleBitmapClass();
    RegisterFontClass();
}
