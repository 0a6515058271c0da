#pragma once
#include <string>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"

// What the panel's files share of the database client.
namespace qx::editorpanel {

inline CDatabaseClient* Client() { return CDatabaseClient::GetInstance(); }

inline std::string ActualJobName()
{
    CDatabaseClient* client = Client();
    return client ? client->GetActualJobName() : std::string();
}

// The actual job's order when it is a single job.
inline COrder* ActualOrder()
{
    CDatabaseClient* client = Client();
    return client ? dynamic_cast<COrder*>(client->GetActualOrder()) : nullptr;
}

}  // namespace qx::editorpanel
