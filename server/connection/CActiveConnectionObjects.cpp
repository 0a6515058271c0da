// Objects and lists of the controller's database, or of the open database file.
#include "server/connection/CActiveConnection.h"
#include "server/connection/internal/Timeouts.h"

#include "core/persist/CCountDevice.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "server/controller/PPCInterface.h"

using namespace qx::connection;


bool CActiveConnection::ExportFromController(const std::string& category, const std::string& name, std::string& data,
                                             std::size_t& length)
{
    if (!EndpointConnected())
        return false;
    std::string command = "TExport:";
    if (!category.empty() || !name.empty()) {
        command += category + ":";
        if (!name.empty())
            command += name + ":";
    }
    data.clear();
    length = 0;
    return m_pInterface->SendAndWait(command, kTransferTimeoutMs, data, length);
}
