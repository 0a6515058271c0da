#pragma once
// The replies the database and import handlers share.
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"

namespace qx::remote::handlers {

// ACK for 0, else "Error" with the code.
inline bool SendResult(InterfaceProtocolV1& connection, int result)
{
    if (result == CQuorvantixCommands::qxcOk) {
        connection.SendAck();
        return true;
    }
    connection.SendError(result);
    return false;
}

inline bool SendRefusal(InterfaceProtocolV1& connection, int code)
{
    connection.SendError(code);
    return false;
}

// The next field as a flag, exactly "0" or "1".
inline bool ReadFlag(CommandV1& command, bool& flag)
{
    std::string field;
    return command.NextField(field) && CommandV1::ToFlag(field, flag);
}

// Registers the file-import handlers (RegisterDatabaseCommands calls it).
void RegisterImportCommands();

}  // namespace qx::remote::handlers
