/*
 * Reduces an engine result and the reply held by the engine to a single number. The engine result
 * is looked at first, then the reply's keyword (argument 0), and for four keywords its field
 * (argument 1). Codes and plain values share the one return value, so a caller has to know which
 * command it sent to read the number.
 */
#include "client/api/internal/MapResponse.h"

#include "client/api/QuorvantixTypes.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"

namespace qx::client {

namespace {

// Names the origin in the AutomationError raised here and is handed to the number conversions as
// well.
constexpr const char* kSource = "CQuorvantix.MapResponse";

}  // namespace

// The server numbers shutdown 22 and configuration mode 23, older clients 26 and 27: both
// numberings are understood.
int32_t MapLaserState(int16_t state) {
    switch (state) {
        case 1: return qxcLaserStatusKeySwitchOpen;
        case 2: return qxcLaserStatusStartUp;
        case 3: return qxcLaserStatusReady;
        case 4: return qxcLaserStatusPrepareForMarking;
        case 5: return qxcLaserStatusWaitForTrigger;
        case 6: return qxcLaserStatusWaitFortriggerDelay;
        case 7: return qxcLaserStatusMarking;
        case 8: return qxcLaserStatusWaitForPause;
        case 9: return qxcLaserStatusPause;
        case 10: return qxcLaserStatusStandby;
        case 11: return qxcLaserStatusBleeding;
        case 12: return qxcLaserStatusInterlockOpen;
        case 13: return qxcLaserStatusProtectedServiceMode;
        case 14: return qxcLaserStatusServiceMode;
        case 15: return qxcLaserStatusFatalError;
        case 16:
        case 17: return qxcLaserStatusError;
        case 18: return qxcLaserStatusServiceLaserStartUp;
        case 19: return qxcLaserStatusTimeoutInterlock;
        case 20: return qxcLaserStatusInterlockRelease;
        case 22:
        case 26: return qxcLaserStatusShutdown;
        case 23:
        case 27: return qxcLaserStatusConfigMode;
        case 25: return qxcLaserStatusShutterlockOpen;
        // Numbers without a case, such as 21 and 24, come back as the server sent them.
        default: return state;
    }
}

int32_t MapResponse(const CEngine& engine, int16_t engineResult) {
    // The reply is consulted only after protOK.
    if (engineResult != protOK) return engineResult;
    const std::string keyword = engine.GetResponseArg(0);
    if (keyword == "ACK") return qxcOK;
    const bool valued = keyword == "Error" || keyword == "LaserStatus" || keyword == "ParameterValue" ||
                        keyword == "IndexLevels";
    if (!valued) return qxcOK;
    const std::string field = engine.GetResponseArg(1);
    const std::optional<double> number = ParseReplyNumber(field);
    if (keyword == "ParameterValue") {
        // Operating modes come as letters: "c" gives qxcCWMode, and an unlisted text gives
        // qxcUnknownPropertyError.
        if (!number) return OperatingModeIndex(field);
        // The decimal point in the text decides, not the value: "1.5" gives 150 and "2.0" gives
        // 200, but "2" stays 2.
        if (field.find('.') != std::string::npos) return ToInt32(*number * 100.0, kSource);
        return ToInt32(*number, kSource);
    }
    if (!number) return protNonNumericErrorCode;
    if (keyword == "IndexLevels") return ToInt32(*number, kSource);
    const int16_t value = ToInt16(*number, kSource);
    if (keyword == "LaserStatus") return MapLaserState(value);
    // Error n: kept in 16 bits as the codes always were; n above 12768 leaves that range.
    if (value > 12768) throw AutomationError(kErrOverflow, kSource, "Overflow");
    // Error 5 becomes -20005; the largest accepted number, 12768, gives -32768, the lowest 16-bit
    // value.
    return -20000 - value;
}

}  // namespace qx::client
