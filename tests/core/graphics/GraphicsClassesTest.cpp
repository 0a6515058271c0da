/*
 * Registers the graphics classes, then creates an object for each listed name and checks that it
 * reports that same name.
 */
#include "core/graphics/GraphicsClasses.h"
#include "core/persist/PPersistent.h"

#include <gtest/gtest.h>

#include <string>

TEST(GraphicsClasses, EveryClassIsMadeByItsRegisteredName)
{
    qx::RegisterGraphicsClasses();
    for (const char* name : {"CP", "CG", "CLogo", "CScaleBitmap", "CFont"}) {
        SCOPED_TRACE(name);
        auto object = PPersistent::CreateRegistered(name, nullptr);
        // Stops here on null, before the dereference below.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(std::string(object->GetClassName()), name);
    }
}
