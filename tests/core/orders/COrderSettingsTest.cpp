/*
 * Pins down the lifetime of the COrderSettings singleton: the first Instance() makes it with both
 * scales at 1, and after ReleaseInstance() the next use starts fresh.
 */
#include "core/orders/COrderSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(COrderSettingsTest, MadeOnFirstUseWithItsDefaultsAndFreshAfterARelease)
{
    // Another test in the same process may have made it already.
    COrderSettings::ReleaseInstance();
    EXPECT_FALSE(COrderSettings::HasInstance());
    COrderSettings& settings = COrderSettings::Instance();
    EXPECT_TRUE(COrderSettings::HasInstance());
    EXPECT_EQ(settings.m_fScaleX, 1.0f);
    EXPECT_EQ(settings.m_fScaleY, 1.0f);
    EXPECT_EQ(&COrderSettings::Instance(), &settings);
    settings.m_fScaleX = 2.0f;

    COrderSettings::ReleaseInstance();
    EXPECT_FALSE(COrderSettings::HasInstance());
    EXPECT_EQ(COrderSettings::Instance().m_fScaleX, 1.0f);
    COrderSettings::ReleaseInstance();
}

}  // namespace
