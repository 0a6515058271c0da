#include "core/graphics/GraphicsClasses.h"

#include "core/graphics/CCFont.h"
#include "core/graphics/CGraphObject.h"
#include "core/graphics/CLogo.h"
#include "core/graphics/CPolygroup.h"
#include "core/graphics/CScaleBitmap.h"
#include "core/graphics/CTemplate.h"

void qx::RegisterGraphicsClasses()
{
    RegisterPolygroupClass();
    RegisterGraphObjectClass();
    RegisterLogoClass();
    RegisterScaleBitmapClass();
    RegisterFontClass();
    RegisterTemplateClass();
}
