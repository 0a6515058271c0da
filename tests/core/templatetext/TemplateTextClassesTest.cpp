/*
 * Registers the template text classes, then makes an object of each listed name and checks that it
 * reports the same name back through GetClassName.
 */
#include "core/templatetext/TemplateTextClasses.h"
#include "core/persist/PPersistent.h"

#include <gtest/gtest.h>

#include <string>

TEST(TemplateTextClasses, EveryClassIsMadeByItsRegisteredName)
{
    qx::RegisterTemplateTextClasses();
    for (const char* name : {"CP", "CG", "CLogo", "CScaleBitmap", "CFont", "CTemplate"}) {
        SCOPED_TRACE(name);
        auto object = PPersistent::CreateRegistered(name, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(std::string(object->GetClassName()), name);
    }
}
