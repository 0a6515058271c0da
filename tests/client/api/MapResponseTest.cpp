/*
 * Runs scripted server replies through a real engine and checks the code that MapResponse makes of
 * them. The replies sit in a fake server on the loopback address; the engine sends a command and
 * parses its reply, and MapResponse then turns what the engine holds into a result or a raised
 * error. Each mapping therefore has to come before the next command is sent. A second test hands
 * failure results to MapResponse directly, on an engine that was never connected.
 */
#include "client/api/internal/MapResponse.h"

#include <gtest/gtest.h>

#include "client/api/QuorvantixTypes.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"
#include "tests/client/StateHome.h"
#include "tests/support/FakeRemoteServer.h"

namespace qx::client {
namespace {

using qx::test::FakeRemoteServer;

// Each reply answers a command whose row in the response table takes it; the engine parses it
// and the mapping turns it into the member's result.
TEST(MapResponseTest, RepliesMapToCodes) {
    struct Row {
        std::string command;
        std::string reply;
        int32_t expected;
        int32_t raised;  // AutomationError number, 0 when none
    };
    // Error numbers map to -20000 - n, so 12768 gives exactly -32768, the 16-bit minimum, while
    // 13000 would give -33000 and raises. Some laser states share a code (16 and 17, 22 and 26, 23
    // and 27), and 0, 21 and 24 come back as sent. A whole parameter value is returned as it is;
    // one with a fraction is multiplied by 100 and rounded half to even, so 0.125 becomes 12.5 and
    // then 12, and 0.375 becomes 37.5 and then 38. Mode letters are case-sensitive.
    const Row rows[] = {
        {"Version", ":ACK:", qxcOK, 0},
        {"Version", ":Error:8:", qxcDatabaseNotFound, 0},
        {"Version", ":Error: 8 :", qxcDatabaseNotFound, 0},
        {"Version", ":Error:+8.0:", qxcDatabaseNotFound, 0},
        {"Version", ":Error:x:", protNonNumericErrorCode, 0},
        {"Version", ":Error:inf:", protNonNumericErrorCode, 0},
        {"Version", ":Error::", protNonNumericErrorCode, 0},
        {"Version", ":Error:12768:", -32768, 0},
        {"Version", ":Error:13000:", 0, kErrOverflow},
        {"Version", ":Error:40000:", 0, kErrOverflow},
        {"GetLaserStatus", ":LaserStatus:3:", qxcLaserStatusReady, 0},
        {"GetLaserStatus", ":LaserStatus:1:", qxcLaserStatusKeySwitchOpen, 0},
        {"GetLaserStatus", ":LaserStatus:8:", qxcLaserStatusWaitForPause, 0},
        {"GetLaserStatus", ":LaserStatus:10:", qxcLaserStatusStandby, 0},
        {"GetLaserStatus", ":LaserStatus:16:", qxcLaserStatusError, 0},
        {"GetLaserStatus", ":LaserStatus:17:", qxcLaserStatusError, 0},
        {"GetLaserStatus", ":LaserStatus:20:", qxcLaserStatusInterlockRelease, 0},
        {"GetLaserStatus", ":LaserStatus:21:", 21, 0},
        {"GetLaserStatus", ":LaserStatus:22:", qxcLaserStatusShutdown, 0},
        {"GetLaserStatus", ":LaserStatus:26:", qxcLaserStatusShutdown, 0},
        {"GetLaserStatus", ":LaserStatus:23:", qxcLaserStatusConfigMode, 0},
        {"GetLaserStatus", ":LaserStatus:27:", qxcLaserStatusConfigMode, 0},
        {"GetLaserStatus", ":LaserStatus:24:", 24, 0},
        {"GetLaserStatus", ":LaserStatus:25:", qxcLaserStatusShutterlockOpen, 0},
        {"GetLaserStatus", ":LaserStatus:0:", 0, 0},
        {"GetLaserStatus", ":LaserStatus:x:", protNonNumericErrorCode, 0},
        {"GetLaserStatus", ":Error:3:", qxcConnectionError, 0},
        {"GetParameterValue", ":ParameterValue:12.5:", 1250, 0},
        {"GetParameterValue", ":ParameterValue:0.125:", 12, 0},
        {"GetParameterValue", ":ParameterValue:0.375:", 38, 0},
        {"GetParameterValue", ":ParameterValue:250:", 250, 0},
        {"GetParameterValue", ":ParameterValue:-3:", -3, 0},
        {"GetParameterValue", ":ParameterValue:c:", qxcCWMode, 0},
        {"GetParameterValue", ":ParameterValue:q:", qxcPulseMode, 0},
        {"GetParameterValue", ":ParameterValue:z:", qxcUnknownPropertyError, 0},
        {"GetParameterValue", ":ParameterValue:Q:", qxcUnknownPropertyError, 0},
        {"GetParameterValue", ":ParameterValue:3000000000:", 0, kErrOverflow},
        {"GetParameterValue", ":ParameterValue:30000000.5:", 0, kErrOverflow},
        {"GetNumberIndexLevels", ":IndexLevels:4:", 4, 0},
        {"GetNumberIndexLevels", ":IndexLevels:x:", protNonNumericErrorCode, 0},
        {"GetDBName", ":SendDBName:online:Standard.ydb:", qxcOK, 0},
    };
    test::StateHome state;
    FakeRemoteServer server;
    // The table order is also the script order, so the loop below has to send the commands in the
    // same sequence over the one connection.
    for (const Row& row : rows) server.ExpectBody(":" + row.command + ":").Reply(row.reply);
    server.Start();
    CEngine engine;
    ASSERT_EQ(engine.Connect("TCP", "127.0.0.1", server.PortText()), protOK);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " " << row.reply);
        const int16_t parsed = engine.ExecuteCommand(true, 0, row.command);
        // An error reply still counts as parsed and gives protOK here; its number comes out only
        // through MapResponse.
        ASSERT_EQ(parsed, protOK);
        if (row.raised != 0) {
            try {
                MapResponse(engine, parsed);
                ADD_FAILURE() << "no error raised";
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.number, row.raised);
            }
        } else {
            EXPECT_EQ(MapResponse(engine, parsed), row.expected);
        }
    }
    EXPECT_TRUE(server.WaitDone());
    EXPECT_TRUE(server.Failures().empty());
}

TEST(MapResponseTest, EngineResultsOtherThanOkPassUnchanged) {
    CEngine engine;
    // This engine has received no reply, so the result passed in is all that MapResponse has to go
    // on.
    for (const int16_t result : {int16_t{0}, int16_t{protTimeout}, int16_t{-10006}, int16_t{-12009}, int16_t{-1}}) {
        SCOPED_TRACE(result);
        EXPECT_EQ(MapResponse(engine, result), result);
    }
}

}  // namespace
}  // namespace qx::client
