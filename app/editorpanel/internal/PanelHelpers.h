#pragma once
#include <string>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"

// What the panel's files share of the database client.
namespace qx::editorpanel {

// The actual job's order when it is a single job.
inline COrder* ActualOrder(CDatabaseClient& client) { return dynamic_cast<COrder*>(client.GetActualOrder()); }

}  // namespace qx::editorpanel
