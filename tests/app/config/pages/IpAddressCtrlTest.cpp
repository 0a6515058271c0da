/*
 * Drives the address field from both sides, whole texts through SetAddress and single keys into
 * its parts, and reads either result back through GetAddress, where a blank field counts as
 * 0.0.0.0.
 */
#include "app/config/pages/CIpAddressCtrl.h"

#include "tests/support/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(IpAddressCtrl, ReadsAndWritesDottedAddresses)
{
    struct Case {
        const char* text;
        bool taken;
        const char* read;
    } cases[] = {
        {"192.168.0.5", true, "192.168.0.5"}, {"0.0.0.0", true, "0.0.0.0"},   {"255.255.255.255", true, "255.255.255.255"},
        {"256.1.1.1", false, "0.0.0.0"},      {"1.2.3", false, "0.0.0.0"},     {"1.2.3.4.5", false, "0.0.0.0"},
        {"a.b.c.d", false, "0.0.0.0"},        {"", false, "0.0.0.0"},          {"1.2.3.-4", false, "0.0.0.0"},
        {"01.2.3.4 ", false, "0.0.0.0"},
    };
    CIpAddressCtrl field;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field.SetAddress("9.9.9.9");
        EXPECT_EQ(field.SetAddress(c.text), c.taken);
        EXPECT_EQ(field.GetAddress(), c.read);
    }
}

TEST(IpAddressCtrl, TypingKeepsEachPartInRangeAndMovesOn)
{
    CIpAddressCtrl field;
    int changes = 0;
    field.SetOnChange([&] { ++changes; });
    field.show();
    field.Part(0)->setFocus();
    QTest::keyClicks(field.Part(0), "10");
    QTest::keyClick(field.Part(0), Qt::Key_Period);
    QTest::keyClicks(field.Part(1), "999");  // the validator refuses the third 9
    EXPECT_EQ(field.Part(1)->text(), "99");
    field.Part(1)->clear();
    QTest::keyClicks(field.Part(1), "200");  // a full part moves on
    QTest::keyClicks(field.Part(2), "7");
    // The last part was not typed into and reads as 0, hence 10.200.7.0.
    EXPECT_EQ(field.GetAddress(), "10.200.7.0");
    EXPECT_GT(changes, 0);
    field.ClearAddress();
    EXPECT_TRUE(field.IsBlank());
    EXPECT_EQ(field.GetAddress(), "0.0.0.0");
}

}  // namespace
